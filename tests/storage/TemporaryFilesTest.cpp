// The clean-up of temporary files removes only what a killed writer of ours
// left: never another user's file, never a live writer's, never what a
// symbolic link named like one points to.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "storage/TemporaryFiles.h"

namespace velkar {
namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void Write(const std::string& path, const char* text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
}

TEST(TemporaryFiles, CleanUpRemovesOnlyAbandonedFilesOfOurs) {
    char pattern[] = "/tmp/velkar-temporaries-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    const std::string file = dir + "/tree.klz";
    Write(file, "level");
    // The pid in a name says nothing: a live process's (ours) as much as any.
    const std::string self = std::to_string(::getpid());
    const std::string abandoned = dir + "/.klz-" + self + "-0123456789ab.tmp";
    const std::string older = dir + "/.tree.klz." + self + ".0123456789ab.tmp";
    const std::string live = dir + "/.klz-" + self + "-aaaaaaaaaaaa.tmp";
    const std::string othersFile = dir + "/.klz-1-bbbbbbbbbbbb.tmp";
    const std::string link = dir + "/.klz-2-cccccccccccc.tmp";
    const std::string target = dir + "/kept";
    const std::string young = dir + "/.klz-3-dddddddddddd.tmp";
    const std::string unlike = dir + "/.klz-3-notatemporary.tmp";
    for (const std::string& path : {abandoned, older, live, othersFile, target, unlike}) Write(path, "bytes");
    Write(young, "");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(othersFile.c_str(), 4242, 4242), 0);
    }
    // A live writer holds its lock for the temporary file's whole life.
    const int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    RemoveAbandonedTemporaries(file, SystemFileSystem());

    EXPECT_FALSE(Exists(abandoned)) << "an abandoned temporary file of ours stayed";
    EXPECT_FALSE(Exists(older)) << "an abandoned temporary file of the older name stayed";
    EXPECT_TRUE(Exists(live)) << "a live writer's temporary file was removed";
    if (root) {
        EXPECT_TRUE(Exists(othersFile)) << "another user's file was removed";
    }
    EXPECT_TRUE(Exists(link)) << "a symbolic link named like a temporary file was removed";
    EXPECT_TRUE(Exists(target));
    EXPECT_TRUE(Exists(young)) << "a writer's file just made, not yet locked, was removed";
    EXPECT_TRUE(Exists(unlike));
    EXPECT_TRUE(Exists(file));

    // Its writer gone, the live one is abandoned too.
    ::close(held);
    RemoveAbandonedTemporaries(file, SystemFileSystem());
    EXPECT_FALSE(Exists(live));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace velkar
