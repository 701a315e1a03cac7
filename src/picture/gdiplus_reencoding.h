// Re-encoding a picture held in memory as JPEG through GDI+ and memory streams, without touching
// the disk, and the text conversion that names GDI+'s JPEG encoder.
#pragma once

#include <string_view>

#include "common/text.h"

namespace vantor {

// The class identifier of GDI+'s built-in JPEG encoder.
inline constexpr std::string_view kJpegEncoderClassId = "{557CF401-1A04-11D3-9A73-0000F81EF32E}";

// Decodes the source (a BMP or JPEG file image) and encodes it as JPEG with the encoder's
// defaults. 1 when the encoded picture was copied into output; 0 otherwise, with output keeping
// what it held. Source and output may be one variable: the source is copied before output is
// written. Reports nothing; needs GDI+ started.
int reencodeWithGdiplus(const ByteBuffer& source, ByteBuffer& output);

// The text (up to its first zero byte) as UTF-16LE code units followed by one zero unit.
ByteBuffer convertAnsiToUtf16(const Text& text);

}  // namespace vantor
