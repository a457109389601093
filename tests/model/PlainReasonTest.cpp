/*
 * Ties each ErrorKind to the sentence the user reads, and real failing operations to the kind they
 * throw. PlainReason must choose the sentence from the kind alone, never from the message text,
 * and give the general sentence to anything that is not an Error. The RealFailure table runs one
 * failing operation per throw site. These are parsing damaged bytes, computing a cube box,
 * encoding a name, finding a converter, saving a size limit, restoring a record, loading a missing
 * file and deleting a clip. Each must carry a message fragment, its kind and its sentence
 * together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "base/Error.h"
#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "model/PlainReason.h"
#include "model/SizeLimitWriter.h"
#include "search/ClipEditor.h"
#include "search/RecordRestore.h"
#include "tests/support/FileBuilder.h"
#include "text/CodePage.h"
#include "text/CodePageChoice.h"

namespace velkar {
namespace {

// The sentences as the user reads them; a change to one of them is a change
// to what the window says, and belongs in this file too.
const std::string kChanged = "Another program changed this file after it was opened. Nothing was changed; "
                             "reload the file to see it as it is now, then try again.";
const std::string kAccess =
    "The file could not be read or written. Check that it still exists and that you may change it.";
const std::string kPastEnd = "This file is damaged: a part of it points past its end. Nothing was changed.";
const std::string kOverflow = "This file is damaged or too large: it holds counts or offsets too big to work "
                              "with. Nothing was changed.";
const std::string kFloat = "This file holds a number too large to work with. Nothing was changed.";
const std::string kDamaged = "This file is damaged or is not a collision file. Nothing was changed.";
// The general sentence, for kinds that do not come from the file or from input and for exceptions
// that are not an Error.
const std::string kWrong = "Something went wrong. Nothing was changed.";

struct KindSentence {
    ErrorKind kind;
    const std::string* sentence;
};

// Gives gtest a short readable name for each parameter instead of a byte dump.
void PrintTo(const KindSentence& k, std::ostream* os) { *os << "kind " << static_cast<int>(k.kind); }

class SentenceOfKind : public testing::TestWithParam<KindSentence> {};

// The message is made of the words that once chose the sentence: the kind
// alone must choose it now.
TEST_P(SentenceOfKind, FollowsTheKindWhateverTheMessageSays) {
    // The message mixes words from several sentences, so a choice made from the text would land on
    // the wrong sentence for most kinds.
    const Error error(GetParam().kind, "runs past the end, overflows a 32-bit float (2 GiB)", 12);
    EXPECT_EQ(PlainReason(error), *GetParam().sentence);
}

// Several kinds share kDamaged, and BadIndex and Usage share the general sentence.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, SentenceOfKind,
    testing::Values(KindSentence{ErrorKind::FileAccess, &kAccess}, KindSentence{ErrorKind::FileChanged, &kChanged},
                    KindSentence{ErrorKind::Unencodable, &kDamaged}, KindSentence{ErrorKind::NoConverter, &kDamaged},
                    KindSentence{ErrorKind::Damaged, &kDamaged}, KindSentence{ErrorKind::PastEnd, &kPastEnd},
                    KindSentence{ErrorKind::Overflow, &kOverflow}, KindSentence{ErrorKind::FloatRange, &kFloat},
                    KindSentence{ErrorKind::InputRefused, &kDamaged}, KindSentence{ErrorKind::BadIndex, &kWrong},
                    KindSentence{ErrorKind::Usage, &kWrong}));

TEST(PlainReason, AnErrorFromOutsideTheCoreGetsTheGeneralSentence) {
    // Even a message in the wording of the parser does not choose a file sentence when the
    // exception is not an Error.
    EXPECT_EQ(PlainReason(std::runtime_error("cell 1 runs past the end of the file")), kWrong);
    EXPECT_EQ(PlainReason(std::bad_alloc()), kWrong);
}

// The worked example on disk, loaded as the window loads it.
struct OnDisk {
    // path is declared first, so it is written before file loads it; each run builds its own
    // OnDisk and gets a fresh file.
    std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    CollisionFile file = LoadCollisionFile(path);
};

// The worked example with the 32-bit integer at `offset` replaced by `value`.
std::vector<std::uint8_t> WorkedExampleWith(std::size_t offset, std::int32_t value) {
    auto bytes = test::BuildFile(test::WorkedExample());
    std::memcpy(bytes.data() + offset, &value, sizeof value); // the test hosts are little-endian
    return bytes;
}

struct Failure {
    const char* name;
    std::function<void()> run;
    ErrorKind kind;
    const char* says; // a part of the message, which pins the place that threw
    const std::string* sentence;
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class RealFailure : public testing::TestWithParam<Failure> {};

TEST_P(RealFailure, CarriesTheKindOfItsThrowSiteAndItsSentence) {
    const Failure& f = GetParam();
    try {
        f.run();
        FAIL() << "nothing was thrown";
    } catch (const Error& e) {
        // The fragment pins which throw site fired, since several of them share a kind.
        EXPECT_NE(std::string(e.what()).find(f.says), std::string::npos) << e.what();
        EXPECT_EQ(e.kind(), f.kind) << e.what();
        EXPECT_EQ(PlainReason(e), *f.sentence) << e.what();
    }
}

// The worked example's cell 1 record is at 204; a reference count of 0x7fffffff written there
// cannot give a record size in 32 bits, so it is an Overflow rather than PastEnd.
INSTANTIATE_TEST_SUITE_P(
    Operations, RealFailure,
    testing::Values(Failure{"TruncatedFile",
                            [] {
                                auto bytes = test::BuildFile(test::WorkedExample());
                                // Dropping the last byte cuts cell 4's record, as in the loader's
                                // truncation test.
                                bytes.pop_back();
                                ParseCollisionFile(bytes);
                            },
                            ErrorKind::PastEnd, "runs past the end of the file", &kPastEnd},
                    Failure{"NameBeforeTheStart",
                            [] { ParseCollisionFile(WorkedExampleWith(layout::kNameOffsetTable, -100)); },
                            ErrorKind::PastEnd, "lies before the start of the file", &kPastEnd},
                    Failure{"OffsetBeyond32Bits",
                            [] { ParseCollisionFile(WorkedExampleWith(layout::kDataOffsetField, 0x7ffffff0)); },
                            ErrorKind::Overflow, "overflows 32-bit arithmetic", &kOverflow},
                    Failure{"NegativeCount",
                            [] { ParseCollisionFile(WorkedExampleWith(layout::kObjectCountField, -1)); },
                            ErrorKind::Damaged, "ObjectCount -1 at offset 12 is negative", &kDamaged},
                    // Cell 1's record is at 204 in the worked example.
                    Failure{"OverflowingReferenceCount", [] { ParseCollisionFile(WorkedExampleWith(204, 0x7fffffff)); },
                            ErrorKind::Overflow, "overflows the record size", &kOverflow},
                    Failure{"CubeBeyondTheFloatRange",
                            [] {
                                CubeInput input;
                                input.x = 3e38;
                                // x and l each lie inside the float range, yet the CubeMaxX
                                // derived from them does not.
                                input.l = 2e38;
                                ComputeCubeBox(input);
                            },
                            ErrorKind::FloatRange, "CubeMaxX lies beyond the range of a 32-bit float", &kFloat},
                    Failure{"NameTheCodePageCannotHold",
                            [] {
                                // windows-1252 has no place for the name's character, and the
                                // Requested choice makes that a refusal.
                                EncodeName("\xe6\x97\xa5", CodePageChoice{"windows-1252", CodePageSource::Requested});
                            },
                            ErrorKind::Unencodable, "has no place in the code page windows-1252", &kDamaged},
                    Failure{"CodePageWithoutConverter", [] { DecodeText("abc", "no-such-code-page"); },
                            ErrorKind::NoConverter, "the converter for the code page no-such-code-page", &kDamaged},
                    Failure{"SizeLimitBeyondEveryNumber",
                            [] {
                                OnDisk d;
                                // 1e999 is beyond a double, so ReadBasicNumber's nullopt becomes
                                // InputRefused.
                                SaveSizeLimit(d.file, "1e999");
                            },
                            ErrorKind::InputRefused, "is beyond the range of numbers", &kDamaged},
                    Failure{"RecordOutsideItsSection",
                            [] {
                                OnDisk d;
                                // The worked example holds a single cube, so there is no record 1
                                // to restore.
                                RestoreRecord(d.file, layout::CollisionKind::Cube, 1, std::vector<std::uint8_t>(32));
                            },
                            ErrorKind::InputRefused, "there is no record 1", &kDamaged},
                    Failure{"FileChangedByAnotherProgram",
                            [] {
                                OnDisk d;
                                // The file on disk changes after the load, so the save must refuse
                                // before writing.
                                test::ChangeBehindOurBack(d.path);
                                SaveSizeLimit(d.file, "5");
                            },
                            ErrorKind::FileChanged, "was changed on disk by another program", &kChanged},
                    Failure{"FileThatIsNotThere", [] { LoadCollisionFile(test::WriteTempFile({}) + ".missing"); },
                            ErrorKind::FileAccess, ".missing", &kAccess},
                    Failure{"EntryOutsideTheList",
                            [] {
                                OnDisk d;
                                // An empty Cube list has no entry at index 0; the message counts
                                // entries from 1.
                                DeleteClip(d.file, ResultList{layout::CollisionKind::Cube, {}, 0}, 0);
                            },
                            ErrorKind::BadIndex, "there is no entry 1 in the Cube list", &kWrong}),
    [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velkar
