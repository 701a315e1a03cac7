/*
 * Generates byte sequences for compression tests, from plain noise to word text. Copies are
 * appended byte by byte from data already written, so they may overlap themselves: at distance 1,
 * a copy of length 5 repeats the last byte five times. Each generator seeds its own std::mt19937,
 * whose output the C++ standard fixes, so equal arguments give equal bytes.
 */
#include "test_inputs.h"

#include <array>
#include <random>
#include <string>

namespace vantor::lh5::testing {

ByteBuffer randomBytes(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    ByteBuffer data(count);
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(random() >> 24);
    }
    return data;
}

ByteBuffer repetitiveBytes(std::size_t count, std::uint32_t seed, std::size_t maxDistance,
                           std::size_t maxLength) {
    std::mt19937 random(seed);
    ByteBuffer data;
    data.reserve(count);
    while (data.size() < count) {
        // The first 16 bytes are literals; after that about one step in three is.
        if (data.size() < 16 || random() % 3 == 0) {
            data.push_back(static_cast<std::uint8_t>(random() % 7 == 0 ? random() : random() % 16));
            continue;
        }
        // Capped by what is already written, so the source index cannot fall below zero.
        const std::size_t distance = 1 + random() % std::min(maxDistance, data.size());
        const std::size_t length = 1 + random() % maxLength;
        for (std::size_t i = 0; i < length && data.size() < count; ++i) {
            data.push_back(data[data.size() - distance]);
        }
    }
    return data;
}

ByteBuffer windowEdgeCopies() {
    constexpr std::size_t kWindow = 8192;
    // 9192 bytes up front give even the first copies a source at distance 8193.
    ByteBuffer data = randomBytes(kWindow + 1000, 77);
    std::mt19937 random(78);
    for (int piece = 0; piece < 120; ++piece) {
        const std::size_t distance = kWindow - 1 + piece % 3;  // 8191, 8192, 8193
        const std::size_t length = 3 + random() % 300;
        for (std::size_t i = 0; i < length; ++i) {
            data.push_back(data[data.size() - distance]);
        }
    }
    return data;
}

ByteBuffer wordText(std::size_t count, std::uint32_t seed) {
    static const std::array<std::string, 12> words = {"BIOS",  "logo",   "module", "setup",
                                                      "press", "DEL",    "to",     "enter",
                                                      "the",   "energy", "star",   "partner"};
    std::mt19937 random(seed);
    ByteBuffer data;
    while (data.size() < count) {
        const std::string& word = words[random() % words.size()];
        data.insert(data.end(), word.begin(), word.end());
        data.push_back(random() % 9 == 0 ? '\n' : ' ');
    }
    // The last word or separator may overshoot count; the excess is cut off here.
    data.resize(count);
    return data;
}

}  // namespace vantor::lh5::testing
