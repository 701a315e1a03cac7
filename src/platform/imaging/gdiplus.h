// The small part of the GDI+ flat interface that the program uses: starting and shutting down.
#pragma once

#include <cstdint>

namespace vantor {

// Status values of the GDI+ calls, with GDI+'s numbers.
struct GpStatus {
    static constexpr int Ok = 0;
    static constexpr int GenericError = 1;
    static constexpr int InvalidParameter = 2;
    static constexpr int OutOfMemory = 3;
    static constexpr int NotImplemented = 6;
    static constexpr int WrongState = 8;
    static constexpr int UnknownImageFormat = 13;
    static constexpr int UnsupportedGdiplusVersion = 17;
    static constexpr int GdiplusNotInitialized = 18;
};

// Same size and field order as GDI+'s: four 32-bit fields (the callback is never called here).
struct GdiplusStartupInput {
    std::uint32_t GdiplusVersion = 1;
    std::uint32_t DebugEventCallback = 0, SuppressBackgroundThread = 0, SuppressExternalCodecs = 0;
};
static_assert(sizeof(GdiplusStartupInput) == 16);

// Ok with a non-zero token for version 1; InvalidParameter without a token or an input, and
// UnsupportedGdiplusVersion for other versions. The output is not used and may be null.
// Each successful start must be matched by a shutdown with its token.
int GdiplusStartup(std::uintptr_t* token, const GdiplusStartupInput* input, void* output);
// Ends the start that gave the token; an unknown token or 0 does nothing.
void GdiplusShutdown(std::uintptr_t token);

}  // namespace vantor
