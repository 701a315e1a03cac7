// Memory blocks and the streams over them.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/imaging/gdiplus.h"

namespace vantor {

// A lock count above zero forbids resizing, because growing the vector may move its bytes and
// leave the pointer from GlobalLock dangling. ownedByStream makes GlobalFree refuse the block.
struct GlobalMemoryBlock {
    std::vector<std::uint8_t> bytes;
    std::uint32_t locks = 0;
    bool ownedByStream = false;
};

namespace {

// Larger blocks are refused rather than attempted.
constexpr std::uint64_t kMaxBlockSize = std::uint64_t{1} << 30;

// Bytes gained by growing are zero. On failure the block keeps its size and content.
bool resizeBlock(HGLOBAL block, std::uint64_t size) {
    if (size > kMaxBlockSize || block->locks > 0) {
        return false;
    }
    try {
        block->bytes.resize(static_cast<std::size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

// The flags are ignored: with or without GMEM_ZEROINIT the bytes are zero.
HGLOBAL GlobalAlloc(std::uint32_t /*flags*/, std::size_t bytes) {
    if (bytes > kMaxBlockSize) {
        return nullptr;
    }
    auto* block = new (std::nothrow) GlobalMemoryBlock;
    if (block == nullptr) {
        return nullptr;
    }
    if (!resizeBlock(block, bytes)) {
        delete block;
        return nullptr;
    }
    return block;
}

void* GlobalLock(HGLOBAL block) {
    if (block == nullptr || block->bytes.empty()) {
        return nullptr;
    }
    ++block->locks;
    return block->bytes.data();
}

// False means either that the last lock has just gone or that there was none to remove.
bool GlobalUnlock(HGLOBAL block) {
    if (block == nullptr || block->locks == 0) {
        return false;
    }
    --block->locks;
    return block->locks > 0;
}

std::size_t GlobalSize(HGLOBAL block) {
    return block == nullptr ? 0 : block->bytes.size();
}

HGLOBAL GlobalFree(HGLOBAL block) {
    if (block == nullptr) {
        return nullptr;
    }
    // Only streams made with deleteOnRelease mark their block. A block under another stream stays
    // the caller's, who must keep it until that stream is released.
    if (block->ownedByStream) {
        return block;
    }
    delete block;
    return nullptr;
}

std::uint32_t IStream::AddRef() {
    return ++references_;
}

std::uint32_t IStream::Release() {
    // The count is copied out because the object no longer exists when it is returned.
    const std::uint32_t left = --references_;
    if (left == 0) {
        if (deleteOnRelease_) {
            delete block_;
        }
        delete this;
    }
    return left;
}

// Reading short is not an error: at position 90 of 100 bytes, a request for 20 takes 10, and at or
// past the end it takes 0 and still gives S_OK.
HRESULT IStream::Read(void* buffer, std::uint32_t count, std::uint32_t* done) {
    const std::uint64_t size = block_->bytes.size();
    const std::uint64_t available = position_ < size ? size - position_ : 0;
    const auto taken = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, available));
    if (taken > 0) {
        if (buffer == nullptr) {
            return E_INVALIDARG;
        }
        std::memcpy(buffer, block_->bytes.data() + position_, taken);
    }
    position_ += taken;
    if (done != nullptr) {
        *done = taken;
    }
    return S_OK;
}

// The count written is zeroed first, so a refused write reports 0.
HRESULT IStream::Write(const void* buffer, std::uint32_t count, std::uint32_t* done) {
    if (done != nullptr) {
        *done = 0;
    }
    if (count == 0) {
        return S_OK;
    }
    if (buffer == nullptr) {
        return E_INVALIDARG;
    }
    const std::uint64_t end = position_ + count;
    // If the position lies past the end, growing fills the gap with zeros: 4 bytes written at 16
    // into a 10-byte block make it 20 bytes, with 10 to 15 zero. A locked block can still be
    // overwritten within its size.
    if (end > block_->bytes.size() && !resizeBlock(block_, end)) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(block_->bytes.data() + position_, buffer, count);
    position_ = end;
    if (done != nullptr) {
        *done = count;
    }
    return S_OK;
}

HRESULT IStream::Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position) {
    std::int64_t base = 0;
    if (origin == STREAM_SEEK_CUR) {
        base = static_cast<std::int64_t>(position_);
    } else if (origin == STREAM_SEEK_END) {
        base = static_cast<std::int64_t>(block_->bytes.size());
    } else if (origin != STREAM_SEEK_SET) {
        return STG_E_INVALIDFUNCTION;
    }
    // The target must lie between 0 and kMaxBlockSize. The upper test adds unsigned values, since
    // a huge move would overflow a signed sum. A refused move leaves the position alone; from
    // position 4, a move of -10 is refused.
    if ((move < 0 && base < -move) ||
        (move > 0 &&
         static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(move) > kMaxBlockSize)) {
        return STG_E_INVALIDFUNCTION;
    }
    position_ = static_cast<std::uint64_t>(base + move);
    if (position != nullptr) {
        *position = position_;
    }
    return S_OK;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL block, bool deleteOnRelease, IStream** stream) {
    if (stream == nullptr) {
        return E_INVALIDARG;
    }
    *stream = nullptr;
    if (block == nullptr) {
        block = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (block == nullptr) {
            return E_OUTOFMEMORY;
        }
    }
    auto* made = new (std::nothrow) IStream(block, deleteOnRelease);
    if (made == nullptr) {
        return E_OUTOFMEMORY;
    }
    // The mark is set only once the stream exists, so a failed call leaves the caller's block free
    // to be released. A later stream without deleteOnRelease does not clear it.
    block->ownedByStream = block->ownedByStream || deleteOnRelease;
    *stream = made;
    return S_OK;
}

// Hands out the block without passing on ownership; the stream goes on using it.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block) {
    if (stream == nullptr || block == nullptr) {
        return E_INVALIDARG;
    }
    *block = stream->block_;
    return S_OK;
}

}  // namespace vantor
