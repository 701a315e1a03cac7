#include <algorithm>

#include "lh5/bit_writer.h"
#include "lh5/block_writer.h"
#include "lh5/lazy_parser.h"
#include "lh5/lh5.h"

namespace vantor::lh5 {

ByteBuffer compressLh5(Bytes input) {
    const std::vector<Symbol> symbols = parseLazy(input);
    BitWriter out;
    for (std::size_t start = 0; start < symbols.size(); start += kMaxBlockSymbols) {
        const std::span<const Symbol> block = std::span<const Symbol>(symbols).subspan(
            start, std::min(kMaxBlockSymbols, symbols.size() - start));
        writeBlock(out, planBlock(BlockStats::of(block)), block);
    }
    return out.finish();
}

}  // namespace vantor::lh5
