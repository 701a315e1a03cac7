// Converting the new picture into the format of the logo that the chosen module holds now.
#pragma once

#include "common/text.h"
#include "picture/picture_kind.h"

namespace vantor {

// Work files of the conversion, in the work folder: the picture as passed, and the 24-bit BMP
// made from it.
inline constexpr const char* kConversionSourceFile = "OGS.LOGO";
inline constexpr const char* kConversionBmp24File = "NGS.LOGO";

// The picture (a whole file image of the source kind) converted to the target kind:
//   JPG from BMP: re-encoded as JPEG in memory;
//   JPG from PCX: decoded, encoded as BMP, then re-encoded as JPEG;
//   BMP from any: through a 24-bit BMP file to an 8-bit BMP;
//   PCX from BMP: the picture at 8 bits (unchanged when it is 8 bits already) encoded as PCX;
//   PCX from any other: through a 24-bit BMP file to 8 bits, then encoded as PCX.
// Adds the status line "图片格式正在转换". Any failure, and any other pair of kinds, reports
// "图片格式转换失败" (status line and box) and gives an empty buffer.
ByteBuffer convertPictureFormat(const ByteBuffer& picture, const PictureKind& target,
                                const PictureKind& source);

}  // namespace vantor
