/*
 * Checks MappedFile and the collision-file loaders on inputs that are not ordinary readable files.
 * Non-regular and missing paths are refused with FileError, and an empty file maps to no bytes. A
 * file truncated after mapping turns a read inside ReadMapped or ReadCollisionFile into a
 * FileError with a fixed message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "storage/MappedFile.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

// A FIFO would hang an open for reading until a writer came: it is refused at once.
TEST(MappedFile, RefusesWhatIsNotARegularFileWithoutWaiting) {
    // WriteTempFile gives a path to an empty file, and the FIFO is made next to it in the same
    // directory.
    const std::string path = test::WriteTempFile({});
    const std::string fifo = path + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO, the containing directory, a device and a missing name are each refused by both the
    // mapping and the loader.
    for (const std::string& what :
         {fifo, std::filesystem::path(path).parent_path().string(), std::string("/dev/null"), path + ".missing"}) {
        EXPECT_THROW(MappedFile{what}, FileError) << what;
        EXPECT_THROW(LoadCollisionFile(what), FileError) << what;
    }
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(MappedFile, AnEmptyFileHasNoBytesAndIsRefusedAsACollisionFile) {
    const std::string path = test::WriteTempFile({});
    EXPECT_TRUE(MappedFile(path).bytes().empty());
    // Unlike the paths above, the empty file opens and maps, so the loader's refusal is a
    // FormatError.
    EXPECT_THROW(LoadCollisionFile(path), FormatError);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(MappedFile, AFileThatShrinksWhileItIsReadGivesAFileErrorNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer takes SIGBUS for itself";
#endif
    const std::string path = test::WriteTempFile(std::vector<std::uint8_t>(1 << 16, 7));
    const MappedFile file(path);
    // The file is cut to zero after mapping, so index 40000 of the 64 KiB mapping lies past the
    // file's end.
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    // volatile keeps the read from being dropped, since its value is never otherwise used before
    // the throw.
    volatile std::uint8_t seen = 0;
    try {
        ReadMapped(file, [&] { seen = file.bytes()[40000]; });
        FAIL() << "a vanished page was read";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("became shorter while it was being read"), std::string::npos) << e.what();
    }
    // The guard is gone afterwards, and reads that succeed pass through.
    const std::string other = test::WriteTempFile(std::vector<std::uint8_t>(64, 9));
    const MappedFile good(other);
    ReadMapped(good, [&] { seen = good.bytes()[10]; });
    EXPECT_EQ(seen, 9);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    std::filesystem::remove_all(std::filesystem::path(other).parent_path());
}

// Names read in place are read under the mapping's guard: a file cut short
// while a reader still shows them is an error, not a crash.
TEST(MappedFile, NamesReadInPlaceFromAFileCutShortGiveAFileError) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer takes SIGBUS for itself";
#endif
    test::FileSpec fixture = test::WorkedExample();
    // Five thousand long names make the name data span many pages, so reads after the truncation
    // touch pages the file no longer backs.
    fixture.names.assign(5000, "a name long enough to fill pages");
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    std::size_t shown = 0;
    try {
        ReadCollisionFile(path, ParseDepth::Checked, [&](CollisionFile& f) {
            ASSERT_EQ(::truncate(path.c_str(), 0), 0);
            // Summing the visible sizes forces each name to be read after the cut.
            for (const ObjectName& name : f.ObjectNames) shown += VisibleName(name).size();
        });
        FAIL() << "names of a vanished file were read";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("became shorter while it was being read"), std::string::npos) << e.what();
    }
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

} // namespace
} // namespace velkar
