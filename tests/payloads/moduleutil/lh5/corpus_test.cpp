// The logo corpus: every file round trips, keeps to the firmware's rules, is no larger than the
// reference encoder made it, and the totals meet the size goals.
#include <gtest/gtest.h>

#include <map>

#include "corpus.h"
#include "lhasa_command.h"
#include "payloads/moduleutil/lh5/lh5.h"
#include "support/lh5_firmware_rules.h"
#include "support/test_files.h"

namespace vantor::lh5 {
namespace {

using testing::ReferenceSize;

class Lh5CorpusFile : public ::testing::TestWithParam<ReferenceSize> {};

TEST_P(Lh5CorpusFile, RoundTripsAndIsNoLargerThanTheReference) {
    const auto corpus = testing::logoCorpus();
    if (!corpus) {
        GTEST_SKIP() << "the corpus cannot be made here (ImageMagick, netpbm, DejaVu fonts)";
    }
    const ByteBuffer input = vantor::testing::readBytes(*corpus / GetParam().file);
    // The reference sizes only mean something for the exact files they were measured on, so a
    // corpus file of another size ends the test before any comparison.
    ASSERT_EQ(input.size(), GetParam().rawBytes);
    const ByteBuffer stream = compressLh5(input);
    EXPECT_LE(stream.size(), GetParam().referenceBytes);

    const auto decoded = decompressLh5(stream, input.size());
    // An assertion that stops the test, since the next line dereferences the result.
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(*decoded == input);
    const vantor::testing::Lh5RulesReport report =
        vantor::testing::checkLh5Stream(stream, input.size());
    EXPECT_TRUE(report.followsFirmwareRules()) << report.describe();
    // An independent decoder is a second opinion on the stream; where it is not installed the test
    // still passes on the checks above.
    if (testing::lhasaInstalled()) {
        const testing::LhasaVerdict verdict = testing::decodeWithLhasa(stream, input);
        EXPECT_EQ(verdict.testStatus, 0);
        EXPECT_TRUE(verdict.printed == input);
    }
}

INSTANTIATE_TEST_SUITE_P(Logos, Lh5CorpusFile, ::testing::ValuesIn(testing::referenceSizes()),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// One pixel changed at a time moves where the encoder splits its blocks: every variant keeps to
// the firmware's rules.
TEST(Lh5CorpusVariants, OnePixelChangedInTwoLogos) {
    const auto corpus = testing::logoCorpus();
    if (!corpus) {
        GTEST_SKIP() << "the corpus cannot be made here (ImageMagick, netpbm, DejaVu fonts)";
    }
    for (const char* file : {"flat_logo_8.bmp", "dark_logo_4.bmp"}) {
        const ByteBuffer logo = vantor::testing::readBytes(*corpus / file);
        // Also keeps the subtraction of 1078 below from wrapping around.
        ASSERT_GT(logo.size(), 150000u);
        for (std::size_t k = 1; k <= 12; ++k) {
            ByteBuffer variant = logo;
            // Twelve evenly spread places, none at either end: for 151078 bytes, k = 1 gives 1078
            // + 150000 / 13 = 12616 and k = 12 gives 139539.
            const std::size_t at = 1078 + k * (logo.size() - 1078) / 13;  // in the pixels
            // Odd k flips the lowest bit and even k flips bit 4; an exclusive or with a nonzero
            // mask always changes the byte, so no variant equals the logo.
            variant[at] = static_cast<std::uint8_t>(variant[at] ^ (k % 2 ? 0x01 : 0x10));
            const ByteBuffer stream = compressLh5(variant);
            const vantor::testing::Lh5RulesReport report =
                vantor::testing::checkLh5Stream(stream, variant.size());
            EXPECT_TRUE(report.followsFirmwareRules())
                << file << " byte " << at << ": " << report.describe();
            EXPECT_TRUE(report.output == variant) << file << " byte " << at;
        }
    }
}

// How much smaller than the reference, in percent, the files starting with any prefix are.
double savedPercent(const std::map<std::string, std::size_t>& ours,
                    std::initializer_list<std::string> prefixes) {
    double reference = 0;
    double encoded = 0;
    for (const ReferenceSize& entry : testing::referenceSizes()) {
        for (const std::string& prefix : prefixes) {
            // True only when the name starts with the prefix, as the search may match at position
            // 0 alone.
            if (entry.file.rfind(prefix, 0) == 0) {
                reference += static_cast<double>(entry.referenceBytes);
                // Throws when a matching file has no entry, so the map must be filled for the
                // whole table first.
                encoded += static_cast<double>(ours.at(entry.file));
                // A file matching several prefixes is counted once.
                break;
            }
        }
    }
    // Taken from the sums, so large files weigh more: 190 bytes against 200 gives 5.0. A negative
    // result means larger than the reference. With no matching file this is 0 / 0, a NaN, which
    // fails every EXPECT_GE.
    return 100.0 * (1.0 - encoded / reference);
}

TEST(Lh5CorpusTotals, MeetTheSizeGoals) {
    const auto corpus = testing::logoCorpus();
    if (!corpus) {
        GTEST_SKIP() << "the corpus cannot be made here (ImageMagick, netpbm, DejaVu fonts)";
    }
    std::map<std::string, std::size_t> ours;
    for (const ReferenceSize& entry : testing::referenceSizes()) {
        ours[entry.file] = compressLh5(vantor::testing::readBytes(*corpus / entry.file)).size();
    }
    // Goals bind each group's total, so a single file may save less.
    EXPECT_GE(savedPercent(ours, {"flat_logo_", "banner_", "dark_logo_"}), 5.0);
    EXPECT_GE(savedPercent(ours, {"gradient_"}), 10.0);
    EXPECT_GE(savedPercent(ours, {""}), 3.0);
}

}  // namespace
}  // namespace vantor::lh5
