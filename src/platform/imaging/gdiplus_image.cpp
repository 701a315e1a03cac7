// Images decoded from streams and encoded into them.
#include <new>

#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/bmp_writer.h"
#include "platform/imaging/gdiplus.h"
#include "platform/imaging/gdiplus_session.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/picture_decoding.h"

namespace vantor {

// The full type behind the header's opaque handle. GdipCreateBitmapFromStream makes it and
// GdipDisposeImage frees it.
struct GpImage {
    imaging::Picture picture;
};

namespace {

// The two identifiers differ only in the last digit of Data1.
constexpr CLSID kBmpEncoder{
    0x557CF400, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
constexpr CLSID kJpegEncoder{
    0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// Win32Error is what GDI+ gives when a stream call fails.
constexpr int kStreamFailed = 7;

}  // namespace

bool operator==(const CLSID& a, const CLSID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::equal(std::begin(a.Data4), std::end(a.Data4), std::begin(b.Data4));
}

// Measures what is left in the stream, reads it in one go and chooses the decoder from the
// content. Past the argument check, a failure status leaves the output null; on success the caller
// owns the image.
int GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap) {
    if (stream == nullptr || bitmap == nullptr) {
        return GpStatus::InvalidParameter;
    }
    *bitmap = nullptr;
    if (!imaging::isGdiplusRunning()) {
        return GpStatus::GdiplusNotInitialized;
    }
    std::uint64_t position = 0;
    std::uint64_t end = 0;
    // Notes the current position, finds the end and goes back, because Read starts at the
    // position. From position 100 in a block of 1000 bytes, 900 are read.
    if (stream->Seek(0, STREAM_SEEK_CUR, &position) != S_OK ||
        stream->Seek(0, STREAM_SEEK_END, &end) != S_OK ||
        stream->Seek(static_cast<std::int64_t>(position), STREAM_SEEK_SET, nullptr) != S_OK) {
        return kStreamFailed;
    }
    // Seek allows a position beyond the end, where the unsigned difference would wrap to a huge
    // size; such a stream counts as having no bytes left.
    ByteBuffer data(static_cast<std::size_t>(end > position ? end - position : 0));
    std::uint32_t read = 0;
    if (stream->Read(data.data(), static_cast<std::uint32_t>(data.size()), &read) != S_OK ||
        read != data.size()) {
        return kStreamFailed;
    }
    std::optional<imaging::Picture> picture;
    switch (imaging::recognisePictureFormat(data)) {
        case imaging::PictureFormat::bmp:
            picture = imaging::decodeBmp(data);
            break;
        case imaging::PictureFormat::jpeg:
            picture = imaging::decodeJpeg(data);
            break;
        default:
            return GpStatus::UnknownImageFormat;
    }
    // The format was recognised but the decoder refused the content, which gets a different status
    // from an unknown format.
    if (!picture) {
        return GpStatus::InvalidParameter;
    }
    auto* image = new (std::nothrow) GpImage{std::move(*picture)};
    if (image == nullptr) {
        return GpStatus::OutOfMemory;
    }
    *bitmap = image;
    return GpStatus::Ok;
}

// Encodes into memory first and writes once, so an unknown identifier or a failed encoding leaves
// the stream as it was.
int GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* encoder,
                          const EncoderParameters* parameters) {
    if (image == nullptr || stream == nullptr || encoder == nullptr) {
        return GpStatus::InvalidParameter;
    }
    if (!imaging::isGdiplusRunning()) {
        return GpStatus::GdiplusNotInitialized;
    }
    if (parameters != nullptr) {
        return GpStatus::NotImplemented;
    }
    ByteBuffer encoded;
    if (*encoder == kJpegEncoder) {
        encoded = imaging::encodeJpeg(image->picture);
    } else if (*encoder == kBmpEncoder) {
        encoded = imaging::encodeBmp(image->picture);
    } else {
        return GpStatus::UnknownImageFormat;
    }
    // An empty buffer is taken as the encoder's failure.
    if (encoded.empty()) {
        return GpStatus::GenericError;
    }
    std::uint32_t written = 0;
    if (stream->Write(encoded.data(), static_cast<std::uint32_t>(encoded.size()), &written) !=
            S_OK ||
        written != encoded.size()) {
        return kStreamFailed;
    }
    return GpStatus::Ok;
}

// Unlike the other two image calls, this one does not ask for GDI+ to be running, so images can
// still be freed after the shutdown.
int GdipDisposeImage(GpImage* image) {
    if (image == nullptr) {
        return GpStatus::InvalidParameter;
    }
    delete image;
    return GpStatus::Ok;
}

}  // namespace vantor
