#include "support/lh5_firmware_rules.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>

namespace vantor::testing {

namespace {

struct Fault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class BitSource {
  public:
    explicit BitSource(Bytes stream) : stream_(stream) {}

    std::uint64_t position() const { return position_; }

    unsigned bit() {
        if (position_ >= stream_.size() * 8) {
            throw Fault("the stream ends before the unpacked length");
        }
        const unsigned b = (stream_[position_ / 8] >> (7 - position_ % 8)) & 1u;
        ++position_;
        return b;
    }
    unsigned bits(int count) {
        unsigned value = 0;
        for (int i = 0; i < count; ++i) {
            value = (value << 1) | bit();
        }
        return value;
    }

  private:
    Bytes stream_;
    std::uint64_t position_ = 0;
};

// A prefix code as the stream gives it: code lengths, canonical codes (shorter codes first,
// equal lengths in symbol order), or one symbol that takes no bits.
class PrefixCode {
  public:
    static PrefixCode single(unsigned symbol, unsigned alphabet, const char* table) {
        if (symbol >= alphabet) {
            throw Fault(std::string("the single symbol of the ") + table +
                        " table is out of range");
        }
        PrefixCode code;
        code.single_ = static_cast<int>(symbol);
        return code;
    }

    static PrefixCode fromLengths(const std::vector<unsigned>& lengths, const char* table) {
        PrefixCode code;
        std::uint32_t kraft = 0;  // in units of 2^-16
        for (const unsigned length : lengths) {
            if (length > 16) {
                throw Fault(std::string("a code of the ") + table + " table is longer than 16");
            }
            if (length != 0) {
                ++code.count_[length];
                kraft += 1u << (16 - length);
            }
        }
        if (kraft != 1u << 16) {
            throw Fault(std::string("the ") + table + " table is not a complete prefix code");
        }
        unsigned next = 0;
        unsigned index = 0;
        for (unsigned length = 1; length <= 16; ++length) {
            next = (next + code.count_[length - 1]) << 1;
            code.first_[length] = next;
            code.firstIndex_[length] = index;
            index += code.count_[length];
        }
        for (unsigned length = 1; length <= 16; ++length) {
            for (std::size_t s = 0; s < lengths.size(); ++s) {
                if (lengths[s] == length) {
                    code.symbols_.push_back(static_cast<unsigned>(s));
                }
            }
        }
        return code;
    }

    bool isSingle() const { return single_ >= 0; }

    unsigned read(BitSource& in) const {
        if (single_ >= 0) {
            return static_cast<unsigned>(single_);
        }
        unsigned value = 0;
        for (unsigned length = 1; length <= 16; ++length) {
            value = (value << 1) | in.bit();
            if (value >= first_[length] && value - first_[length] < count_[length]) {
                return symbols_[firstIndex_[length] + value - first_[length]];
            }
        }
        throw Fault("a code matches no symbol");
    }

  private:
    int single_ = -1;
    std::array<unsigned, 17> count_{};
    std::array<unsigned, 17> first_{};
    std::array<unsigned, 17> firstIndex_{};
    std::vector<unsigned> symbols_;
};

constexpr unsigned kLiteralLengthAlphabet = 510;
constexpr unsigned kCodeLengthAlphabet = 19;
constexpr unsigned kDistanceAlphabet = 14;

// Lengths written one by one: three bits, and from 7 on one more 1 bit per step and a 0.
unsigned readDirectLength(BitSource& in) {
    unsigned length = in.bits(3);
    if (length == 7) {
        while (in.bit() == 1) {
            if (++length > 16) {
                throw Fault("a code length runs past 16");
            }
        }
    }
    return length;
}

PrefixCode readDirectTable(BitSource& in, int countBits, unsigned alphabet, bool withSkip,
                           const char* table, bool& single) {
    const unsigned count = in.bits(countBits);
    single = count == 0;
    if (single) {
        return PrefixCode::single(in.bits(countBits), alphabet, table);
    }
    if (count > alphabet) {
        throw Fault(std::string("the ") + table + " table counts more symbols than there are");
    }
    std::vector<unsigned> lengths;
    while (lengths.size() < count) {
        lengths.push_back(readDirectLength(in));
        if (withSkip && lengths.size() == 3) {
            // A skip past the count clears entries that are unused anyway.
            const unsigned zeros = std::min(in.bits(2), count - 3);
            lengths.insert(lengths.end(), zeros, 0);
        }
    }
    return PrefixCode::fromLengths(lengths, table);
}

PrefixCode readLiteralTable(BitSource& in, const PrefixCode& codeLengths, bool& single) {
    const unsigned count = in.bits(9);
    single = count == 0;
    if (single) {
        return PrefixCode::single(in.bits(9), kLiteralLengthAlphabet, "literal/length");
    }
    if (count > kLiteralLengthAlphabet) {
        throw Fault("the literal/length table counts more symbols than there are");
    }
    std::vector<unsigned> lengths;
    while (lengths.size() < count) {
        const unsigned item = codeLengths.read(in);
        if (item > 2) {
            lengths.push_back(item - 2);
            continue;
        }
        const unsigned zeros = item == 0 ? 1 : item == 1 ? 3 + in.bits(4) : 20 + in.bits(9);
        if (lengths.size() + zeros > kLiteralLengthAlphabet) {
            throw Fault("a zero run of the literal/length table passes the alphabet");
        }
        lengths.insert(lengths.end(), std::min<std::size_t>(zeros, count - lengths.size()), 0);
    }
    return PrefixCode::fromLengths(lengths, "literal/length");
}

void judgeTail(Bytes stream, Lh5RulesReport& report) {
    const std::uint64_t end = report.lastCodeEnd;
    const std::size_t padded = static_cast<std::size_t>((end + 7) / 8);
    if (end % 8 != 0 && (stream[padded - 1] & ((1u << (8 - end % 8)) - 1)) != 0) {
        report.tailProblem = "the last code's byte is not padded with zero bits";
    } else if (stream.size() == padded) {
        report.tailProblem = "no 0x00 byte follows the last code's byte";
    } else if (stream[padded] != 0x00) {
        report.tailProblem = "the byte after the last code's byte is not 0x00";
    } else if (stream.size() > padded + 1) {
        report.tailProblem = std::to_string(stream.size() - padded - 1) +
                             " more bytes follow the 0x00 byte after the last code";
    }
}

void decode(Bytes stream, std::size_t length, Lh5RulesReport& report) {
    BitSource in(stream);
    ByteBuffer& out = report.output;
    out.reserve(length);
    const std::size_t chunks = (length + kFirmwareChunkSize - 1) / kFirmwareChunkSize;
    // Per chunk: where the last header read while it was made ends, and where the code that
    // makes its last byte ends.
    std::vector<std::uint64_t> headerEnd(chunks, 0);
    std::vector<bool> headerRead(chunks, false);
    std::vector<std::uint64_t> lastByteEnd(chunks, 0);

    PrefixCode literals;
    PrefixCode distances;
    unsigned left = 0;
    while (out.size() < length) {
        if (left == 0) {
            Lh5BlockSeen block;
            block.firstByte = out.size();
            block.headerBegin = in.position();
            left = in.bits(16);
            if (left == 0) {
                throw Fault("a block counts no symbols");
            }
            const PrefixCode codeLengths = readDirectTable(in, 5, kCodeLengthAlphabet, true,
                                                           "code-length", block.singleCodeLength);
            literals = readLiteralTable(in, codeLengths, block.singleLiteral);
            distances =
                readDirectTable(in, 4, kDistanceAlphabet, false, "distance", block.singleDistance);
            block.headerEnd = in.position();
            const std::size_t index = report.blocks.size();
            if (block.singleLiteral) {
                report.singleLiteralBlocks.push_back(index);
            }
            if (block.singleCodeLength || block.singleDistance) {
                report.otherSingleFormBlocks.push_back(index);
            }
            const std::size_t chunk = out.size() / kFirmwareChunkSize;
            headerEnd[chunk] = block.headerEnd;
            headerRead[chunk] = true;
            report.blocks.push_back(block);
        }
        --left;
        const std::size_t start = out.size();
        const unsigned symbol = literals.read(in);
        if (symbol < 256) {
            out.push_back(static_cast<std::uint8_t>(symbol));
        } else {
            const std::size_t count = symbol - 256 + 3;
            const unsigned slot = distances.read(in);
            const std::size_t back =
                (slot <= 1 ? slot : (1u << (slot - 1)) + in.bits(slot - 1)) + 1;
            if (back > out.size()) {
                throw Fault("a match reaches before the start of the data");
            }
            for (std::size_t i = 0; i < count && out.size() < length; ++i) {
                out.push_back(out[out.size() - back]);
            }
        }
        // The chunks whose last byte this code made.
        for (std::size_t chunk = start / kFirmwareChunkSize; chunk < chunks; ++chunk) {
            const std::size_t last = std::min(length, (chunk + 1) * kFirmwareChunkSize) - 1;
            if (last >= out.size()) {
                break;
            }
            if (last >= start) {
                lastByteEnd[chunk] = in.position();
            }
        }
    }
    report.lastCodeEnd = in.position();
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        if (headerRead[chunk] && lastByteEnd[chunk] <= (headerEnd[chunk] + 7) / 8 * 8) {
            report.misplacedChunks.push_back(chunk);
        }
    }
}

template <typename T>
void list(std::ostringstream& text, const char* what, const std::vector<T>& items) {
    if (items.empty()) {
        return;
    }
    text << what;
    for (const T& item : items) {
        text << ' ' << item;
    }
    text << "; ";
}

}  // namespace

bool Lh5RulesReport::followsFirmwareRules() const {
    return decoded() && singleLiteralBlocks.empty() && otherSingleFormBlocks.empty() &&
           misplacedChunks.empty() && tailProblem.empty();
}

std::string Lh5RulesReport::describe() const {
    std::ostringstream text;
    if (!decoded()) {
        text << "does not decode: " << failure << "; ";
    }
    list(text, "single-form literal/length table in blocks", singleLiteralBlocks);
    list(text, "single-form code-length or distance table in blocks", otherSingleFormBlocks);
    list(text, "misplaced chunks", misplacedChunks);
    if (!tailProblem.empty()) {
        text << "tail: " << tailProblem << "; ";
    }
    text << blocks.size() << " blocks, block starts (byte/header end bit):";
    for (const Lh5BlockSeen& block : blocks) {
        text << ' ' << block.firstByte << '/' << block.headerEnd;
    }
    return text.str();
}

Lh5RulesReport checkLh5Stream(Bytes stream, std::size_t unpackedLength) {
    Lh5RulesReport report;
    if (unpackedLength == 0) {
        if (!stream.empty()) {
            report.tailProblem = "the stream of no data is not empty";
        }
        return report;
    }
    try {
        decode(stream, unpackedLength, report);
    } catch (const Fault& fault) {
        report.failure = fault.what();
        return report;
    }
    judgeTail(stream, report);
    return report;
}

Lh5RulesReport checkLh5Body(Bytes body) {
    if (body.size() < 8) {
        Lh5RulesReport report;
        report.failure = "the body is shorter than its 8 head bytes";
        return report;
    }
    auto dword = [&](std::size_t at) {
        return std::uint32_t{body[at]} | std::uint32_t{body[at + 1]} << 8 |
               std::uint32_t{body[at + 2]} << 16 | std::uint32_t{body[at + 3]} << 24;
    };
    const std::uint32_t total = dword(0);
    if (total < 8 || total > body.size()) {
        Lh5RulesReport report;
        report.failure = "the body's length dword does not fit the body";
        return report;
    }
    return checkLh5Stream(body.subspan(8, total - 8), dword(4));
}

}  // namespace vantor::testing
