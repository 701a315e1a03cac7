/*
 * Picks a decoder from the first two or three bytes and hands it the whole buffer; the decoder
 * then checks the rest of the content.
 */
#include "platform/imaging/picture_decoding.h"

#include "platform/imaging/bmp_reader.h"
#include "platform/imaging/jpeg_codec.h"
#include "platform/imaging/pcx_reader.h"

namespace vantor::imaging {

PictureFormat recognisePictureFormat(Bytes data) {
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
        return PictureFormat::bmp;
    }
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return PictureFormat::jpeg;
    }
    // The PCX signature is a single byte, so the version and encoding bytes are tested too.
    // Version 1 passes here, but decodePcx refuses it.
    if (data.size() >= 3 && data[0] == 0x0A && data[1] <= 5 && data[2] <= 1) {
        return PictureFormat::pcx;
    }
    return PictureFormat::unknown;
}

std::optional<Picture> decodePicture(Bytes data) {
    switch (recognisePictureFormat(data)) {
        case PictureFormat::bmp:
            return decodeBmp(data);
        case PictureFormat::jpeg:
            return decodeJpeg(data);
        case PictureFormat::pcx:
            return decodePcx(data);
        case PictureFormat::unknown:
            break;
    }
    return std::nullopt;
}

}  // namespace vantor::imaging
