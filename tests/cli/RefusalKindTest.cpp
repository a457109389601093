/*
 * Checks that each refusal arrives as a velkar::Error with the expected ErrorKind and message
 * prefix: a truncated file on load, a name the chosen code page cannot hold, and a sample shape
 * that is too large or empty. KindThrown runs a call, checks the message prefix and returns the
 * kind. A separate test checks that ForEachFile lets a UsageError escape rather than report it as
 * one file's failure.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "base/Error.h"
#include "cli/Commands.h"
#include "cli/EachFile.h"
#include "cli/FileLoading.h"
#include "cli/UsageError.h"
#include "sample/SampleFile.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

// The kind of what `run` throws, which must be a velkar::Error whose message
// begins with `begins`.
template <typename Run>
ErrorKind KindThrown(Run run, const std::string& begins) {
    try {
        run();
    } catch (const Error& e) {
        // rfind with a start of 0 can only match at position 0, so this is a prefix test.
        EXPECT_EQ(std::string(e.what()).rfind(begins, 0), 0u) << e.what();
        return e.kind();
    }
    ADD_FAILURE() << "nothing was thrown";
    // No test here expects Usage, so after an empty run the caller's EXPECT_EQ fails too.
    return ErrorKind::Usage;
}

TEST(RefusalKind, ARefusalNamedAfterItsFileKeepsItsKind) {
    auto bytes = test::BuildFile(test::WorkedExample());
    // Dropping the last byte makes the file end early; the loader must report PastEnd with the
    // path as the message prefix.
    bytes.pop_back();
    const std::string truncated = test::WriteTempFile(bytes);
    EXPECT_EQ(KindThrown([&] { cli::LoadFile(truncated); }, truncated + ": "), ErrorKind::PastEnd);
}

TEST(RefusalKind, ANameTheCodePageCannotHoldIsRefusedAsTheArgumentWithItsKind) {
    cli::AddCubeOptions options;
    options.file = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    options.center = "5,0,5";
    options.size = "1,1,1";
    options.material = "0";
    options.name = "\xe6\x97\xa5";
    options.codePage = "windows-1252";
    std::ostringstream out;
    EXPECT_EQ(KindThrown([&] { cli::RunAddCube(options, out, out); }, "--name: "), ErrorKind::Unencodable);
}

TEST(RefusalKind, ASampleBeyondTwoGibibytesIsAnOverflow) {
    sample::SampleShape shape;
    // 2^20 by 2^20 cells is far more than a file under two gibibytes can hold.
    shape.cellsX = 1 << 20;
    shape.cellsZ = 1 << 20;
    EXPECT_EQ(KindThrown([&] { sample::MakeSampleFile(shape); }, "a sample of "), ErrorKind::Overflow);
    shape.cellsX = 0;
    // With zero cells along X, the shape is refused as input rather than sized.
    EXPECT_EQ(KindThrown([&] { sample::MakeSampleFile(shape); }, "a sample needs"), ErrorKind::InputRefused);
}

// A usage error is the command line's, not the file's: it ends the run
// (exit 2) instead of being reported as one file's failure.
TEST(RefusalKind, AUsageErrorInsideOneFilesRunPassesOn) {
    std::ostringstream out, err;
    const auto one = [](const std::string&) -> int { throw cli::UsageError("FILE: - cannot be written"); };
    // Two files are given, so a swallowed throw would let the run go on to b.klz; the empty err
    // shows no per-file line was written.
    EXPECT_THROW(cli::ForEachFile({"a.klz", "b.klz"}, false, out, err, one), cli::UsageError);
    EXPECT_EQ(err.str(), "");
}

} // namespace
} // namespace velkar
