#include "platform/imaging/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace vantor::imaging {

namespace {

// A progressive stream of more scans than this is treated as hostile rather than decoded.
constexpr int kMaxScans = 1000;

// libjpeg reports through these callbacks; every path out jumps back to the call's setjmp, so no
// C++ object is ever skipped over (the frames in between belong to the C library).
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jumpOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
}

void jumpOnWarning(j_common_ptr info, int level) {
    // Level -1 is a warning about damaged data; the others are trace messages.
    if (level < 0) {
        std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
    }
}

void stopEndlessScans(j_common_ptr info) {
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
        std::longjmp(reinterpret_cast<ErrorTrap*>(info->err)->jump, 1);
    }
}

void installTrap(ErrorTrap& trap) {
    jpeg_std_error(&trap.manager);
    trap.manager.error_exit = jumpOnError;
    trap.manager.emit_message = jumpOnWarning;
}

// State that outlives a jump lives here, reached through a pointer that never changes after the
// setjmp, so its values are defined on both paths.
struct DecodeState {
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    jpeg_progress_mgr progress{};
    std::vector<std::uint8_t> samples;  // width × components of one scan line
    Picture picture;
    bool created = false;
};

std::uint8_t fromInk(unsigned ink, unsigned black) {
    return static_cast<std::uint8_t>((ink * black + 127) / 255);
}

// Allocates the picture and the scan-line buffer. Kept out of runDecoder so that no C++ object
// with a destructor lives in the frame a jump lands in.
bool preparePicture(DecodeState* state, bool grey) {
    const jpeg_decompress_struct& info = state->info;
    auto made = grey ? makeIndexedPicture(info.output_width, info.output_height, 8)
                     : makeTrueColourPicture(info.output_width, info.output_height, 24);
    if (!made) {
        return false;
    }
    state->picture = std::move(*made);
    if (grey) {
        for (unsigned i = 0; i < 256; ++i) {
            const auto level = static_cast<std::uint8_t>(i);
            state->picture.palette[i] = {level, level, level};
        }
    }
    state->samples.assign(static_cast<std::size_t>(info.output_width) *
                              static_cast<std::size_t>(info.output_components),
                          0);
    return true;
}

// Returns false when libjpeg gave up; the picture is complete when it returns true.
bool runDecoder(DecodeState* state, Bytes data) {
    if (setjmp(state->trap.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&state->info);
    state->created = true;
    // Creating the decompressor clears every field but the error manager.
    state->progress.progress_monitor = stopEndlessScans;
    state->info.progress = &state->progress;
    jpeg_mem_src(&state->info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&state->info, TRUE);
    if (!isPictureSizeAllowed(state->info.image_width, state->info.image_height)) {
        return false;
    }
    const J_COLOR_SPACE source = state->info.jpeg_color_space;
    const bool grey = source == JCS_GRAYSCALE;
    const bool inks = source == JCS_CMYK || source == JCS_YCCK;
    state->info.out_color_space = grey ? JCS_GRAYSCALE : (inks ? JCS_CMYK : JCS_RGB);
    jpeg_start_decompress(&state->info);

    const auto width = static_cast<std::size_t>(state->info.output_width);
    if (!preparePicture(state, grey)) {
        return false;
    }
    while (state->info.output_scanline < state->info.output_height) {
        const std::size_t y = state->info.output_scanline;
        JSAMPROW row = state->samples.data();
        if (jpeg_read_scanlines(&state->info, &row, 1) != 1) {
            return false;
        }
        const std::uint8_t* s = state->samples.data();
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t pixel = y * width + x;
            if (grey) {
                state->picture.indices[pixel] = s[x];
            } else if (inks) {
                // Adobe writes its inks inverted, which is how libjpeg hands them over.
                const std::uint8_t* p = s + 4 * x;
                const bool inverted = state->info.saw_Adobe_marker;
                const unsigned k = inverted ? p[3] : 255u - p[3];
                auto ink = [&](std::uint8_t v) { return inverted ? v : 255u - v; };
                state->picture.colours[pixel] = {fromInk(ink(p[0]), k), fromInk(ink(p[1]), k),
                                                 fromInk(ink(p[2]), k)};
            } else {
                state->picture.colours[pixel] = {s[3 * x], s[3 * x + 1], s[3 * x + 2]};
            }
        }
    }
    jpeg_finish_decompress(&state->info);
    return true;
}

struct EncodeState {
    jpeg_compress_struct info{};
    ErrorTrap trap{};
    std::vector<std::uint8_t> samples;
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    bool created = false;
};

bool runEncoder(EncodeState* state, const Picture& picture, int quality) {
    if (setjmp(state->trap.jump) != 0) {
        return false;
    }
    jpeg_create_compress(&state->info);
    state->created = true;
    jpeg_mem_dest(&state->info, &state->output, &state->outputSize);
    state->info.image_width = static_cast<JDIMENSION>(picture.width);
    state->info.image_height = static_cast<JDIMENSION>(picture.height);
    state->info.input_components = 3;
    state->info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&state->info);
    jpeg_set_quality(&state->info, quality, TRUE);
    state->info.optimize_coding = TRUE;
    jpeg_start_compress(&state->info, TRUE);
    const auto width = static_cast<std::size_t>(picture.width);
    state->samples.assign(width * 3, 0);
    while (state->info.next_scanline < state->info.image_height) {
        const std::size_t rowStart = static_cast<std::size_t>(state->info.next_scanline) * width;
        for (std::size_t x = 0; x < width; ++x) {
            const Rgb c = picture.colourAt(rowStart + x);
            state->samples[3 * x] = c.r;
            state->samples[3 * x + 1] = c.g;
            state->samples[3 * x + 2] = c.b;
        }
        JSAMPROW row = state->samples.data();
        jpeg_write_scanlines(&state->info, &row, 1);
    }
    jpeg_finish_compress(&state->info);
    return true;
}

}  // namespace

std::optional<Picture> decodeJpeg(Bytes data) {
    if (data.empty()) {
        return std::nullopt;
    }
    auto state = std::make_unique<DecodeState>();
    state->info.err = &state->trap.manager;
    installTrap(state->trap);
    const bool decoded = runDecoder(state.get(), data);
    if (state->created) {
        jpeg_destroy_decompress(&state->info);
    }
    if (!decoded) {
        return std::nullopt;
    }
    return std::move(state->picture);
}

ByteBuffer encodeJpeg(const Picture& picture, int quality) {
    if (picture.empty()) {
        return {};
    }
    auto state = std::make_unique<EncodeState>();
    state->info.err = &state->trap.manager;
    installTrap(state->trap);
    const bool encoded = runEncoder(state.get(), picture, quality);
    if (state->created) {
        jpeg_destroy_compress(&state->info);
    }
    ByteBuffer result;
    if (encoded && state->output != nullptr) {
        result.assign(state->output, state->output + state->outputSize);
    }
    std::free(state->output);
    return result;
}

}  // namespace vantor::imaging
