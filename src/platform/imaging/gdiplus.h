// The GDI+ and OLE calls the program makes: starting and shutting GDI+ down, memory
// blocks and memory streams over them, a bitmap decoded from a stream, saving an image into a
// stream with an encoder named by its class identifier, and the text conversions that lead there.
// Nothing of Win32 beyond these calls is offered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/text.h"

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

// ---- Memory blocks (HGLOBAL) -------------------------------------------------------------------

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);

struct GlobalMemoryBlock;
using HGLOBAL = GlobalMemoryBlock*;

inline constexpr std::uint32_t GMEM_FIXED = 0x0000;
inline constexpr std::uint32_t GMEM_MOVEABLE = 0x0002;
inline constexpr std::uint32_t GMEM_ZEROINIT = 0x0040;

// A block of the size (its bytes zero-filled); null when it cannot be had.
HGLOBAL GlobalAlloc(std::uint32_t flags, std::size_t bytes);
// The block's first byte, counting one more lock; null for a null block and for an empty one,
// which has no bytes to address.
void* GlobalLock(HGLOBAL block);
// Counts one lock less; true while locks remain.
bool GlobalUnlock(HGLOBAL block);
// The block's size in bytes; 0 for a null block.
std::size_t GlobalSize(HGLOBAL block);
// Frees a block that no stream owns; null on success, the block itself when it cannot be freed.
HGLOBAL GlobalFree(HGLOBAL block);

// ---- Memory streams (IStream over an HGLOBAL) --------------------------------------------------

inline constexpr std::uint32_t STREAM_SEEK_SET = 0;
inline constexpr std::uint32_t STREAM_SEEK_CUR = 1;
inline constexpr std::uint32_t STREAM_SEEK_END = 2;

// A stream over a memory block, reference counted as a COM object is. Its size is the block's
// size; writes past the end grow the block (not while it is locked).
class IStream {
  public:
    std::uint32_t AddRef();
    // Drops one reference; the last one frees the stream, and its block when the stream was
    // made with deleteOnRelease. Returns the references left.
    std::uint32_t Release();
    HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* done);
    HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* done);
    HRESULT Seek(std::int64_t move, std::uint32_t origin, std::uint64_t* position);

  private:
    friend HRESULT CreateStreamOnHGlobal(HGLOBAL, bool, IStream**);
    friend HRESULT GetHGlobalFromStream(IStream*, HGLOBAL*);
    IStream(HGLOBAL block, bool deleteOnRelease)
        : block_(block), deleteOnRelease_(deleteOnRelease) {}
    ~IStream() = default;
    HGLOBAL block_;
    bool deleteOnRelease_;
    std::uint64_t position_ = 0;
    std::uint32_t references_ = 1;
};

// A stream over the block, or over a new empty movable block when block is null; the stream
// starts at position 0 with one reference.
HRESULT CreateStreamOnHGlobal(HGLOBAL block, bool deleteOnRelease, IStream** stream);
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block);

// ---- Images -------------------------------------------------------------------------------------

struct CLSID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};
};
static_assert(sizeof(CLSID) == 16);
bool operator==(const CLSID& a, const CLSID& b);

struct GpImage;
using GpBitmap = GpImage;
// Encoder parameters are not supported: the encoders use their defaults (JPEG quality 75).
struct EncoderParameters;

// Decodes the stream's bytes from its position to its end: a BMP (every form the BMP reader
// knows) or a JPEG. Needs GDI+ started.
int GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap);
// Writes the image into the stream at its position, with the built-in encoder the class
// identifier names: JPEG {557CF401-1A04-11D3-9A73-0000F81EF32E} (baseline, quality 75) or BMP
// {557CF400-1A04-11D3-9A73-0000F81EF32E}. Any other identifier writes nothing and gives
// UnknownImageFormat; parameters must be null.
int GdipSaveImageToStream(GpImage* image, IStream* stream, const CLSID* encoder,
                          const EncoderParameters* parameters);
int GdipDisposeImage(GpImage* image);

// ---- Text ---------------------------------------------------------------------------------------

// The system code page is UTF-8 here, so CP_ACP and CP_UTF8 both convert from UTF-8.
inline constexpr std::uint32_t CP_ACP = 0;
inline constexpr std::uint32_t CP_UTF8 = 65001;
inline constexpr std::uint32_t MB_ERR_INVALID_CHARS = 0x0008;

// UTF-8 to UTF-16LE, counted as Win32 counts: length -1 takes the text up to and including its
// terminating zero, a positive length that many bytes (0 is refused). wideText receives
// little-endian code units, two bytes each, and wideUnits counts units; with wideUnits 0 nothing
// is written and the number of units needed is returned. Returns the units written, or 0 when
// the output is too small, the arguments are wrong, or (with MB_ERR_INVALID_CHARS) the text is
// not UTF-8; without that flag a malformed byte becomes U+FFFD.
int MultiByteToWideChar(std::uint32_t codePage, std::uint32_t flags, const char* text, int length,
                        std::uint8_t* wideText, int wideUnits);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hexadecimal digits of either case) in UTF-16LE, ending
// at a zero unit or at the end of the bytes. Anything else gives CO_E_CLASSSTRING and a zero
// identifier.
HRESULT CLSIDFromString(Bytes utf16Text, CLSID* clsid);

}  // namespace vantor
