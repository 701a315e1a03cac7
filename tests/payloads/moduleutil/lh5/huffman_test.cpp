// Code lengths stay within 16 bits and form complete prefix codes, as the decoders need.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "payloads/moduleutil/lh5/huffman.h"

namespace vantor::lh5 {
namespace {

// Sum of 2^-length over the used symbols, scaled by 2^16: exactly 2^16 for a complete code.
std::uint64_t kraftSum(const std::vector<std::uint8_t>& lengths) {
    // Lengths 1, 2 and 2 give 32768 + 16384 + 16384 = 65536, a complete code. A smaller sum means
    // unused codes, a larger one means that no prefix code has these lengths. The lengths must not
    // exceed 16, or the shift would be negative.
    std::uint64_t sum = 0;
    for (const std::uint8_t length : lengths) {
        if (length != 0) {
            sum += std::uint64_t{1} << (16 - length);
        }
    }
    return sum;
}

std::uint64_t codedBits(const std::vector<std::uint32_t>& frequencies,
                        const std::vector<std::uint8_t>& lengths) {
    // The size of the coded data alone, without the cost of storing the lengths.
    std::uint64_t bits = 0;
    for (std::size_t s = 0; s < frequencies.size(); ++s) {
        bits += std::uint64_t{frequencies[s]} * lengths[s];
    }
    return bits;
}

struct FrequencyCase {
    const char* name;
    std::vector<std::uint32_t> frequencies;
};
void PrintTo(const FrequencyCase& c, std::ostream* out) {
    *out << c.name;
}

std::vector<std::uint32_t> fibonacci(std::size_t count) {
    // Fibonacci weights give the deepest Huffman tree: without a limit, 40 symbols need codes of
    // up to 39 bits. The list never has fewer than two entries, and up to 47 of them fit in 32
    // bits.
    std::vector<std::uint32_t> f{1, 1};
    while (f.size() < count) {
        f.push_back(f[f.size() - 1] + f[f.size() - 2]);
    }
    return f;
}

class Lh5CodeLengths : public ::testing::TestWithParam<FrequencyCase> {};

TEST_P(Lh5CodeLengths, AreCompleteAndWithinTheLimit) {
    const auto& frequencies = GetParam().frequencies;
    const std::vector<std::uint8_t> lengths = buildCodeLengths(frequencies, 16);
    ASSERT_EQ(lengths.size(), frequencies.size());
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        EXPECT_LE(lengths[s], 16);
        // Length 0 marks an unused symbol, so it must appear exactly where the frequency is 0.
        // This holds only with two or more used symbols; a single one has its own test below.
        EXPECT_EQ(lengths[s] == 0, frequencies[s] == 0) << "symbol " << s;
    }
    EXPECT_EQ(kraftSum(lengths), std::uint64_t{1} << 16);
}

TEST_P(Lh5CodeLengths, GiveMoreFrequentSymbolsNoLongerCodes) {
    const auto& frequencies = GetParam().frequencies;
    const std::vector<std::uint8_t> lengths = buildCodeLengths(frequencies, 16);
    for (std::size_t a = 0; a < frequencies.size(); ++a) {
        for (std::size_t b = 0; b < frequencies.size(); ++b) {
            // Symbols of equal frequency are not compared, because their lengths may differ: 510
            // equal ones cannot all get the same length in a complete code, as 510 is not a power
            // of two.
            if (frequencies[a] > frequencies[b] && frequencies[b] != 0) {
                EXPECT_LE(lengths[a], lengths[b]) << a << " vs " << b;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frequencies, Lh5CodeLengths,
    ::testing::Values(FrequencyCase{"TwoSymbols", {5, 0, 9}},
                      FrequencyCase{"Uniform", std::vector<std::uint32_t>(510, 7)},
                      FrequencyCase{"FibonacciDeeperThanSixteen", fibonacci(40)},
                      FrequencyCase{"ManyRareOneCommon",
                                    [] {
                                        std::vector<std::uint32_t> f(510, 1);
                                        // Close to the top of 32 bits, yet the sum with the other
                                        // 509 symbols, 4000000509, still fits.
                                        f[3] = 4000000000u;
                                        return f;
                                    }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Lh5CodeLengths, OneUsedSymbolTakesNoBits) {
    const std::vector<std::uint32_t> frequencies{0, 0, 12, 0};
    // A lone symbol gets length 0 like the unused ones, so the lengths alone do not tell which
    // symbol it was.
    EXPECT_EQ(buildCodeLengths(frequencies, 16), (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

// Limiting depth must cost as little as possible: compared with every way of moving a
// bit of length from one symbol to another that keeps the code complete and limited.
TEST(Lh5CodeLengths, LimitedCodeCannotBeImprovedByOneSwap) {
    // Without the limit 24 such symbols would need up to 23 bits, so the limit of 16 really takes
    // effect.
    const std::vector<std::uint32_t> frequencies = fibonacci(24);
    const std::vector<std::uint8_t> lengths = buildCodeLengths(frequencies, 16);
    const std::uint64_t bits = codedBits(frequencies, lengths);
    for (std::size_t a = 0; a < lengths.size(); ++a) {
        for (std::size_t b = 0; b < lengths.size(); ++b) {
            std::vector<std::uint8_t> other = lengths;
            // A swap keeps the same set of lengths, so the code stays complete and limited and
            // only its cost can change. With frequencies 5 and 3, lengths 2 and 3 cost 19 bits,
            // while swapped they cost 21.
            std::swap(other[a], other[b]);
            EXPECT_GE(codedBits(frequencies, other), bits);
        }
    }
}

TEST(Lh5CanonicalCodes, ArePrefixFreeAndOrderedByLengthThenSymbol) {
    // All 30 symbols are used, so no length is 0 and each symbol has a code to compare.
    const std::vector<std::uint8_t> lengths = buildCodeLengths(fibonacci(30), 16);
    const std::vector<std::uint16_t> codes = canonicalCodes(lengths);
    for (std::size_t a = 0; a < codes.size(); ++a) {
        for (std::size_t b = 0; b < codes.size(); ++b) {
            // Only a code that is no longer than the other can be its prefix; the opposite order
            // comes up when the loops reach the pair the other way round. With 10 and 110, the
            // longer is shifted right by one to 11, which differs from 10. At equal lengths the
            // shift is 0 and the codes themselves must differ.
            if (a == b || lengths[a] > lengths[b]) {
                continue;
            }
            // a's code must not be a prefix of b's.
            EXPECT_NE(codes[b] >> (lengths[b] - lengths[a]), codes[a]) << a << " " << b;
            if (lengths[a] == lengths[b] && a < b) {
                EXPECT_LT(codes[a], codes[b]);
            }
        }
    }
}

}  // namespace
}  // namespace vantor::lh5
