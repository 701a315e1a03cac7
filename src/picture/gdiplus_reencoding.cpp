#include "picture/gdiplus_reencoding.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/imaging/gdiplus.h"

namespace vantor {

namespace {

// What one re-encoding holds. Releasing disposes of the image first, then releases the source
// stream (which frees the source block) and then the output stream (which frees the output
// block), so each block is freed once, through its stream, after the image is gone. It runs at
// the end of the re-encoding, and on any way out before that.
struct ReencodingResources {
    HGLOBAL sourceBlock = nullptr;
    IStream* sourceStream = nullptr;
    GpBitmap* image = nullptr;
    IStream* outputStream = nullptr;

    ReencodingResources() = default;
    ReencodingResources(const ReencodingResources&) = delete;
    ReencodingResources& operator=(const ReencodingResources&) = delete;
    ~ReencodingResources() { release(); }

    void release() {
        if (image != nullptr) {
            GdipDisposeImage(image);
            image = nullptr;
        }
        if (sourceStream != nullptr) {
            sourceStream->Release();
            sourceStream = nullptr;
        } else if (sourceBlock != nullptr) {
            // Only when no stream could be made over it: then nothing else owns the block.
            GlobalFree(sourceBlock);
        }
        sourceBlock = nullptr;
        if (outputStream != nullptr) {
            outputStream->Release();
            outputStream = nullptr;
        }
    }
};

}  // namespace

ByteBuffer convertAnsiToUtf16(const Text& text) {
    const int units = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    ByteBuffer wide(2 * static_cast<std::size_t>(std::max(units, 0)), 0);
    // The text's bytes without the terminating zero, so the last unit stays zero.
    const std::size_t length = std::strlen(text.c_str());
    if (length > 0 && length <= static_cast<std::size_t>(INT_MAX) && units > 0) {
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(length), wide.data(), units);
    }
    return wide;
}

int reencodeWithGdiplus(const ByteBuffer& source, ByteBuffer& output) {
    CLSID jpegEncoder{};
    CLSIDFromString(convertAnsiToUtf16(Text(kJpegEncoderClassId)), &jpegEncoder);

    ReencodingResources held;
    held.sourceBlock = GlobalAlloc(GMEM_FIXED, source.size());
    CreateStreamOnHGlobal(held.sourceBlock, true, &held.sourceStream);
    if (void* at = GlobalLock(held.sourceBlock)) {
        std::memcpy(at, source.data(), std::min(source.size(), GlobalSize(held.sourceBlock)));
    }
    GlobalUnlock(held.sourceBlock);

    GdipCreateBitmapFromStream(held.sourceStream, &held.image);
    CreateStreamOnHGlobal(nullptr, true, &held.outputStream);
    GdipSaveImageToStream(held.image, held.outputStream, &jpegEncoder, nullptr);

    // Only a block that the encoder wrote into can be locked: an empty one has no address.
    HGLOBAL outputBlock = nullptr;
    GetHGlobalFromStream(held.outputStream, &outputBlock);
    int result = 0;
    const auto* encoded = static_cast<const std::uint8_t*>(GlobalLock(outputBlock));
    const std::size_t size = GlobalSize(outputBlock);
    if (encoded != nullptr) {
        output.assign(encoded, encoded + size);
        result = 1;
    }
    GlobalUnlock(outputBlock);
    held.release();
    return result;
}

}  // namespace vantor
