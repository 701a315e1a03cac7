// The picture conversion facility: any picture file the codecs read (JPEG, PCX or BMP, recognised
// by content) to an uncompressed 24-bit BMP file.
#pragma once

#include "common/text.h"

namespace vantor::imaging {

inline constexpr int kConversionDone = 1;
inline constexpr int kConversionSourceUnreadable = -1;
inline constexpr int kConversionSourceUndecodable = -2;
inline constexpr int kConversionTargetUnwritable = -3;

// 1 when the target holds the picture as a 24-bit BMP; a negative code otherwise, and then no
// target file is left behind (one that could not be written completely is removed).
int convertImageFileToBmp24(const Text& source, const Text& target);

}  // namespace vantor::imaging
