// PNG files through libpng: the read callback over the kept bytes, the
// transformations that give 32-bit rows or one index byte per pixel, and the
// mask made from the alpha channel or the transparency chunk.
#include "CXPngReader.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>

namespace {

struct PngSource {
    const uint8_t *data;
    size_t size;
    size_t pos;
    std::string *message;
};

void pngError(png_structp png, png_const_charp text) {
    auto *source = static_cast<PngSource *>(png_get_error_ptr(png));
    if (source->message->empty()) *source->message = text ? text : "";
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// The read callback: the next length bytes of the kept data, and never a
// byte past its end.
void pngReadFromMemory(png_structp png, png_bytep destination, png_size_t length) {
    auto *source = static_cast<PngSource *>(png_get_io_ptr(png));
    if (length > source->size - source->pos) png_error(png, "read past the end of the data");
    std::memcpy(destination, source->data + source->pos, length);
    source->pos += length;
}

bool hostIsLittleEndian() {
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// The transformations that turn every true-colour, grey-with-alpha or deep
// grey file into rows of 32-bit words 0xAARRGGBB in host order.
void setTrueColourRows(png_structp png, int bitDepth, int colourType, bool hasAlpha) {
    if (bitDepth == 16) png_set_strip_16(png);
    if (!(colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    png_set_expand(png);  // grey below 8 bits, and tRNS to an alpha channel
    if (hostIsLittleEndian()) {
        png_set_bgr(png);
        if (!hasAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else if (hasAlpha) {
        png_set_swap_alpha(png);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
}

// Alpha 0 is transparent, any other alpha opaque; the alpha byte goes.
void maskFromAlpha(CXPngPixels &out) {
    out.mask.resize(out.pixels.size());
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        out.mask[i] = (out.pixels[i] >> 24) != 0;
        out.pixels[i] &= 0x00FFFFFF;
    }
}

// An 8-bit component as a 16-bit one, through the gamma correction of
// exponent 1 / (file gamma x screen gamma).
struct GammaTable {
    uint16_t level[256];

    explicit GammaTable(double exponent) {
        // libpng's own threshold below which a correction is not worth making.
        const bool identity = std::fabs(exponent - 1) < 0.05;
        for (int i = 0; i < 256; ++i)
            level[i] = uint16_t(identity ? i * 257 : std::lround(65535 * std::pow(i / 255.0, exponent)));
    }
};

// The colour of every index the bit depth holds: the palette's, or grey
// levels for a grey file, gamma-corrected here since libpng corrects neither
// a palette nor grey below 8 bits exactly; transparency from the tRNS
// chunk's zero entries.
void makeColourTable(png_structp png, png_infop info, int bitDepth, const GammaTable &gamma,
                     CXPngPixels &out) {
    const size_t count = size_t(1) << bitDepth;
    out.colours.assign(count, CXPngColour());
    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (png_get_PLTE(png, info, &palette, &paletteCount) && palette) {
        for (int i = 0; i < paletteCount && size_t(i) < count; ++i) {
            out.colours[i].red = gamma.level[palette[i].red];
            out.colours[i].green = gamma.level[palette[i].green];
            out.colours[i].blue = gamma.level[palette[i].blue];
        }
        out.paletteCount = uint32_t(paletteCount);
    } else {
        for (size_t i = 0; i < count; ++i) {
            const uint16_t level = gamma.level[i * 255 / (count - 1)];
            out.colours[i].red = out.colours[i].green = out.colours[i].blue = level;
        }
        out.paletteCount = uint32_t(count);
    }
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (!png_get_valid(png, info, PNG_INFO_tRNS) ||
        !png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) || !alpha)
        return;
    for (int i = 0; i < alphaCount && size_t(i) < count; ++i)
        if (alpha[i] == 0) {
            out.colours[i].transparent = true;
            out.transparentIndex = uint8_t(i);
        }
}

// Pixels of a transparent colour are masked out and drawn as index 0.
void maskFromColours(CXPngPixels &out) {
    bool any = false;
    for (const CXPngColour &c : out.colours) any |= c.transparent;
    if (!any) return;
    out.mask.resize(out.indices.size());
    for (size_t i = 0; i < out.indices.size(); ++i) {
        const bool opaque = !out.colours[out.indices[i]].transparent;
        out.mask[i] = opaque;
        if (!opaque) out.indices[i] = 0;
    }
}

// Every chunk's length fits in the bytes after it.  libpng allocates some
// ancillary chunks (sPLT) at their claimed length before reading them, so a
// file of a few hundred bytes could ask for gigabytes.
bool chunkLengthsFit(const uint8_t *data, size_t size) {
    for (size_t p = 8; size - p >= 8;) {
        const uint32_t length = uint32_t(data[p]) << 24 | data[p + 1] << 16 | data[p + 2] << 8 | data[p + 3];
        if (length > size - p - 8) return false;
        if (std::memcmp(data + p + 4, "IEND", 4) == 0) break;
        p += 8 + size_t(length);
        if (size - p < 4) return false;  // no room for the checksum
        p += 4;
    }
    return true;
}

// Everything libpng may leave by a long jump; no C++ object lives here.
bool readImage(png_structp png, png_infop info, double screenGamma, uint64_t maxPixels,
               CXPngPixels &out, std::vector<png_bytep> &rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (uint64_t(width) * height > maxPixels) png_error(png, "image too large");
    const int passes = png_set_interlace_handling(png);

    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Grey files with a transparent grey level go the true-colour way,
    // where libpng turns that level into alpha.
    out.indexed = colourType == PNG_COLOR_TYPE_PALETTE ||
                  (colourType == PNG_COLOR_TYPE_GRAY && bitDepth <= 8 && !hasTrns);
    const bool hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) || hasTrns;
    if (out.indexed)
        png_set_packing(png);
    else
        setTrueColourRows(png, bitDepth, colourType, hasAlpha);
    double fileGamma = 0.45;
    if (!png_get_gAMA(png, info, &fileGamma) || !(fileGamma > 0)) fileGamma = 0.45;
    if (!out.indexed) png_set_gamma(png, screenGamma, fileGamma);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * (out.indexed ? 1 : 4))
        png_error(png, "unexpected row layout");

    out.width = width;
    out.height = height;
    rows.resize(height);
    if (out.indexed) {
        out.indices.assign(size_t(width) * height, 0);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.indices.data() + size_t(y) * width;
    } else {
        out.pixels.assign(size_t(width) * height, 0);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = reinterpret_cast<png_bytep>(out.pixels.data() + size_t(y) * width);
    }
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rows[y], nullptr);
    png_read_end(png, nullptr);

    if (out.indexed) {
        makeColourTable(png, info, bitDepth, GammaTable(1 / (fileGamma * screenGamma)), out);
        maskFromColours(out);
    } else if (hasAlpha) {
        maskFromAlpha(out);
    }
    return true;
}

} // namespace

bool pngDecode(const uint8_t *data, size_t size, double screenGamma, CXPngPixels &out,
               std::string &error, uint64_t maxPixels) {
    out = CXPngPixels();
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        error = "PNG: not a PNG file";
        return false;
    }
    if (!chunkLengthsFit(data, size)) {
        error = "libpng read error: a chunk runs past the end of the data";
        return false;
    }
    std::string message;
    PngSource source{data, size, 0, &message};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    std::vector<png_bytep> rows;
    if (info) {
        png_set_user_limits(png, kPngMaxSide, kPngMaxSide);
        png_set_chunk_malloc_max(png, size);
        png_set_chunk_cache_max(png, 256);
        png_set_read_fn(png, &source, pngReadFromMemory);
        if (!(screenGamma > 0)) screenGamma = kPngDefaultScreenGamma;
        ok = readImage(png, info, screenGamma, maxPixels, out, rows);
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    if (!ok) {
        out = CXPngPixels();
        error = "libpng read error";
        if (!message.empty()) error += ": " + message;
    }
    return ok;
}
