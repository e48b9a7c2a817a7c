// Pictures from files: the importer that recognises a file by its first
// bytes, the thin glue from each file reader to the stored form, and the
// decoding of kept GIF, JPEG and PNG bytes when the image is shown.
#include "CXImage.h"

#include "CXBmpReader.h"
#include "CXGifDecoder.h"
#include "CXGlobals.h"
#include "CXImageReaders.h"
#include "CXJpegDecoder.h"
#include "CXPngReader.h"
#include "CXPnmReader.h"
#include "CXStream.h"
#include "CXXbmReader.h"
#include "CXXpmReader.h"
#include "CXXwdReader.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

constexpr int IMPORT_FAILED = 2;
// A file must hold at least this many bytes to be imported at all. The farthest look into them is
// the PICT version check, which ends at byte 13.
constexpr uint32_t SNIFF_BYTES = 32;
constexpr uint32_t PICT_FILE_HEADER = 512;
// No picture file a reader takes is larger than this.
constexpr uint32_t MAX_FILE_BYTES = uint32_t(1) << 30;
// A picture with up to 256 distinct visible colours is stored as indices. The 257th colour
// switches it to true colour.
constexpr size_t MAX_TABLE = 256;

uint32_t be16(const uint8_t *p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t be32(const uint8_t *p) { return be16(p) << 16 | be16(p + 2); }
uint32_t le16(const uint8_t *p) { return uint32_t(p[1]) << 8 | p[0]; }

// The bytes from the stream's position to its end, at most MAX_FILE_BYTES;
// false on a read error or a larger file.
bool readRest(CXStream *stream, std::vector<uint8_t> &out) {
    // A position at or past the end gives length 0, which succeeds with an empty vector. Callers
    // that need data must check for that themselves.
    const uint32_t size = osStreamSize(stream);
    const uint32_t at = osStreamTell(stream);
    const uint32_t length = size > at ? size - at : 0;
    if (length > MAX_FILE_BYTES) return false;
    out.assign(length, 0);
    if (length == 0) return true;
    // osStreamRead takes the wanted count and hands back the count it read. Only IO_ERROR fails
    // here, so a short read at the end of the file still counts as success.
    uint32_t count = length;
    const StreamStatus status = osStreamRead(out.data(), 1, count, stream);
    if (status == IO_ERROR) return false;
    // A file that shrank since its size was taken reads as far as it goes.
    out.resize(count);
    return true;
}

// The width and height a JPEG's first frame header gives; false when the
// markers end before one.
bool jpegFrameSize(const std::vector<uint8_t> &b, uint32_t &w, uint32_t &h) {
    // Bytes 0 and 1 are the start-of-image marker, so the scan begins at the first marker after
    // it.
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xff) return false;
        const uint8_t m = b[i + 1];
        if (m == 0xff) {
            ++i;  // fill byte
            continue;
        }
        // These markers stand alone with no length field, so only their two bytes are skipped.
        // Reading a length after them would throw the scan off the marker chain.
        if (m == 0x01 || (m >= 0xd0 && m <= 0xd9)) {
            i += 2;
            continue;
        }
        const size_t length = be16(&b[i + 2]);
        // Frame headers are C0 to CF, except C4 (Huffman tables), C8 (reserved) and CC (arithmetic
        // coding conditions), which share the range but carry no size.
        const bool frame = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (frame) {
            // After the marker come two length bytes and one precision byte, then height at i + 5
            // and width at i + 7. The last byte read is i + 8, hence the check for nine.
            if (i + 9 > b.size()) return false;
            h = be16(&b[i + 5]);
            w = be16(&b[i + 7]);
            return true;
        }
        // The length counts its own two bytes, so less than 2 is malformed. For a segment at 2
        // with length 16, the next marker is at 2 + 2 + 16 = 20.
        if (length < 2) return false;
        i += 2 + length;
    }
    return false;
}

// The natural size a kept file's header gives; false when it gives none.
bool keptFileSize(const std::vector<uint8_t> &b, uint32_t format, uint32_t &w, uint32_t &h) {
    // The logical screen size follows the six signature bytes, low byte first: 0x2c 0x01 is 300.
    if (format == IF_FORMAT_GIF) {
        if (b.size() < 10) return false;
        w = le16(&b[6]);
        h = le16(&b[8]);
        return true;
    }
    // Eight signature bytes and the four-byte chunk length put the name IHDR at 12, with width at
    // 16 and height at 20, high byte first.
    if (format == IF_FORMAT_PNG) {
        if (b.size() < 24 || std::memcmp(&b[12], "IHDR", 4) != 0) return false;
        w = be32(&b[16]);
        h = be32(&b[20]);
        return true;
    }
    return format == IF_FORMAT_JPEG && jpegFrameSize(b, w, h);
}

// A bitmap (set bits black) as 0x00RRGGBB words.
CXWordImage blackOnWhite(const CXBitmap &bits) {
    CXWordImage out(bits.width, bits.height);
    for (uint32_t y = 0; y < bits.height; ++y)
        for (uint32_t x = 0; x < bits.width; ++x) out.at(x, y) = bits.get(x, y) ? 0x000000u : 0xffffffu;
    return out;
}

CXBitmap bitmapFromBytes(uint16_t w, uint16_t h, const std::vector<uint8_t> &opaque) {
    // An empty vector means no mask, so every bit starts set and the whole picture shows. A vector
    // that is not empty but has the wrong size returns with every bit clear.
    CXBitmap mask(w, h, opaque.empty());
    if (opaque.size() != size_t(w) * h) return mask;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (opaque[size_t(y) * w + x]) mask.set(x, y);
    return mask;
}

// The rest of the stream through one of the file readers.
template <class Picture, class Reader> bool readWith(CXStream *stream, Reader reader, Picture &picture) {
    // The reader's error text is dropped here; callers learn only that the read failed.
    std::vector<uint8_t> bytes;
    std::string error;
    return readRest(stream, bytes) && reader(bytes.data(), bytes.size(), picture, error);
}

}  // namespace

// Keeps everything from the stream's current position on, so the caller must seek first. The bytes
// are read before the old data is freed, so a read error leaves the stored picture as it was.
int CXImage::keepFileData(CXStream *stream) {
    std::vector<uint8_t> bytes;
    if (!stream || !readRest(stream, bytes)) return IMPORT_FAILED;
    freeStoredData();
    dataBlocks.push_back(std::move(bytes));
    return 0;
}

// Takes one of two routes by the first bytes. GIF, PNG, JPEG and PICT files are kept as they are,
// the first three being decoded only when pixels are needed. The other formats are decoded now and
// stored through storeColourPicture. Both routes end by setting the rect and the name.
int CXImage::importFile(const char *path, CXStream *stream, CXStream *maskStream) {
    if (!stream) return IMPORT_FAILED;
    uint8_t head[SNIFF_BYTES];
    uint32_t count = SNIFF_BYTES;
    // The sniffed bytes must be given back, since every reader and keepFileData start at the
    // current position. The stream therefore has to be seekable.
    if (osStreamRead(head, 1, count, stream) != IO_NORMAL || count != SNIFF_BYTES ||
        osStreamSeek(stream, 0) != IO_NORMAL)
        return IMPORT_FAILED;
    auto starts = [&head](const char *text, size_t n) { return std::memcmp(head, text, n) == 0; };
    uint32_t kept = 0;
    int status = 0;
    if (starts("GIF", 3)) {
        if (!starts("GIF87a", 6) && !starts("GIF89a", 6)) return IMPORT_FAILED;
        kept = IF_FORMAT_GIF;
    } else if (starts("\x89PNG", 4)) {
        kept = IF_FORMAT_PNG;
    } else if (starts("\xff\xd8", 2)) {
        kept = IF_FORMAT_JPEG;
    } else if (starts("BM", 2)) {
        status = readBMP(stream);
    } else if (starts("#define", 7)) {
        status = readXBM(stream);
    } else if (starts("/* XPM */", 9)) {
        status = readXPM(stream);
    } else if (head[0] == 'P' && head[1] >= '1' && head[1] <= '6') {
        CXBitmap mask;
        // The mask is read first, so a bad mask file fails the import before the stored picture
        // has changed.
        if (maskStream && readPNM(maskStream, &mask) != 0) return IMPORT_FAILED;
        status = readPNM(stream);
        // A mask of another size than the picture would show the wrong
        // pixels: it is dropped.
        if (status == 0 && maskStream && mask.width == naturalWidth && mask.height == naturalHeight) {
            // The picture was just stored without a mask. It is decoded back to the words it is
            // stored by, indices or RGB, and stored again with the mask, so the colour table stays
            // valid.
            CXWordImage picture;
            bool rgb = false;
            CXBitmap none;
            if (decodePicture(picture, none, rgb)) storePixels(picture, &mask);
        }
    } else {
        // PICT (after an optional 512-byte header of zeros) or XWD.
        uint32_t offset = 0;
        static const uint8_t zeros[8] = {};
        // Eight zero bytes are taken as the PICT file header, and head is refilled from byte 512
        // so that the tests below see the picture itself.
        if (std::memcmp(head, zeros, 8) == 0) {
            offset = PICT_FILE_HEADER;
            count = SNIFF_BYTES;
            if (osStreamSeek(stream, offset) != IO_NORMAL ||
                osStreamRead(head, 1, count, stream) != IO_NORMAL || count != SNIFF_BYTES)
                return IMPORT_FAILED;
        }
        static const uint8_t pictVersion2[4] = {0x00, 0x11, 0x02, 0xff};
        if (std::memcmp(head + 10, pictVersion2, 4) == 0) {
            // The frame follows a two-byte size as signed top, left, bottom and right, so the
            // version test above looks at 2 + 8 = 10. A left of -10 and a right of 90 give a width
            // of 100.
            const int32_t top = int16_t(be16(head + 2)), left = int16_t(be16(head + 4));
            const int32_t bottom = int16_t(be16(head + 6)), right = int16_t(be16(head + 8));
            // Seeking to offset leaves the zero header out of the kept bytes.
            if (osStreamSeek(stream, offset) != IO_NORMAL || keepFileData(stream) != 0) return IMPORT_FAILED;
            flags |= IF_FORMAT_PICT;
            // A frame of no or negative size is no natural size.
            naturalWidth = uint16_t(right > left ? right - left : 0);
            naturalHeight = uint16_t(bottom > top ? bottom - top : 0);
        } else {
            // The XWD reader reads the file from its own header on.
            if (osStreamSeek(stream, 0) != IO_NORMAL) return IMPORT_FAILED;
            status = readXWD(stream);
        }
    }
    if (kept) {
        // Flags and colour table change only once the bytes are kept. The table is emptied because
        // these formats decode straight to RGB.
        if (keepFileData(stream) != 0) return IMPORT_FAILED;
        flags = (flags & ~(IF_TRUE_COLOR | IF_OLD_COLORS)) | kept;
        setColorTable({});
        uint32_t w = 0, h = 0;
        // A header without an acceptable size does not fail the import. The natural size then
        // stays as it was until decodePicture sets it from the decoded picture.
        if (keptFileSize(dataBlocks[0], kept, w, h) && readerSizeError(w, h).empty()) {
            naturalWidth = uint16_t(w);
            naturalHeight = uint16_t(h);
        }
    }
    if (status != 0) return IMPORT_FAILED;
    // With the location locked the rect keeps its size.
    if (!(flags & OF_LOCK_LOCATION)) {
        rect.width = naturalWidth;
        rect.height = naturalHeight;
    }
    // An image that already has a name keeps it. Otherwise "pics/cat.gif" names it "cat.gif".
    if (!hasName() && path && *path) {
        const char *slash = std::strrchr(path, '/');
        setName(slash ? slash + 1 : path);
    }
    return 0;
}

// Marks the file missing first and clears the mark only after a successful import, so each early
// return leaves it set. The natural size is set to the rect's for the same reason: it stands when
// nothing can be read.
void CXImage::loadReferencedFile() {
    state |= IS_MISSING_FILE;
    naturalWidth = rect.width;
    naturalHeight = rect.height;
    // In secure mode a stack may name any file: none is read.
    if (secureMode || fileName.empty()) return;
    CXStream *stream = osStreamOpen(fileName.c_str(), "r");
    if (!stream) return;
    // The format bits of an earlier load are cleared so that they cannot combine with those
    // importFile sets.
    flags &= ~(IF_TRUE_COLOR | IF_FORMAT_FIELD | IF_OLD_COLORS);
    if (importFile(fileName.c_str(), stream, nullptr) == 0) state &= ~IS_MISSING_FILE;
    else freeStoredData();
    osStreamClose(stream);
}

// The missing mark stops a failed file from being tried again on every decode. openData calls
// loadReferencedFile directly, so building the display form does try again.
void CXImage::ensureReferencedData() {
    if ((flags & IF_FILE_REFERENCE) && dataBlocks.empty() && !(state & IS_MISSING_FILE)) loadReferencedFile();
}

void CXImage::setFileReference(const std::string &path) {
    fileName = path;
    // A new path deserves a new try, which ensureReferencedData would refuse while the mark is
    // set.
    state &= ~IS_MISSING_FILE;
    // The file is read when its pixels are needed, never here.
    if (!path.empty()) {
        flags |= IF_FILE_REFERENCE;
        freeStoredData();
    } else {
        flags &= ~IF_FILE_REFERENCE;
    }
    flags &= ~(IF_TRUE_COLOR | IF_FORMAT_FIELD);
}

// Numbers colours in the order they are first met, row by row, and stores indices with a table, or
// the RGB words themselves when there are too many colours. A mask of another size than the
// picture is ignored.
void CXImage::storeColourPicture(const CXWordImage &picture, const CXBitmap *mask) {
    const bool masked = mask && mask->width == picture.width && mask->height == picture.height;
    std::unordered_map<uint32_t, uint32_t> indexOf;
    std::vector<CXColor> table;
    CXWordImage indices(picture.width, picture.height);
    bool tooMany = false;
    for (uint32_t y = 0; y < picture.height && !tooMany; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            // Colours found only outside the mask take no table entry and do not count toward the
            // limit.
            if (masked && !mask->get(x, y)) continue;
            const uint32_t rgb = picture.at(x, y);
            auto found = indexOf.find(rgb);
            if (found == indexOf.end()) {
                if (table.size() == MAX_TABLE) {
                    // The break leaves only the row; the flag in the outer loop's condition ends
                    // the scan.
                    tooMany = true;
                    break;
                }
                CXColor c;
                // Multiplying by 257 repeats the byte in both halves of the 16-bit channel: 0x80
                // becomes 0x8080 and 0xff becomes 0xffff.
                c.red = uint16_t(((rgb >> 16) & 0xff) * 257);
                c.green = uint16_t(((rgb >> 8) & 0xff) * 257);
                c.blue = uint16_t((rgb & 0xff) * 257);
                // The index is the table's size before the colour is added, so this must come
                // before push_back.
                found = indexOf.emplace(rgb, uint32_t(table.size())).first;
                table.push_back(c);
            }
            indices.at(x, y) = found->second;
        }
    flags &= ~(IF_FORMAT_FIELD | IF_OLD_COLORS);
    if (tooMany) {
        // The half-filled indices are abandoned and the original words stored, with no table.
        setColorTable({});
        flags |= IF_TRUE_COLOR;
        storePixels(picture, masked ? mask : nullptr);
        return;
    }
    // A picture masked out everywhere still has one colour to be stored by.
    if (table.empty()) table.emplace_back();
    flags &= ~IF_TRUE_COLOR;
    setColorTable(table);
    storePixels(indices, masked ? mask : nullptr);
}

int CXImage::readBMP(CXStream *stream) {
    CXBmpPicture picture;
    // The leading :: names the free reader function; without it the name would find this method.
    if (!readWith(stream, ::readBMP, picture)) return IMPORT_FAILED;
    storeColourPicture(picture.colours, nullptr);
    setClampedHotSpot(picture.xHot, picture.yHot);
    return 0;
}

// With a mask given, the file's bits go to it and the stored picture is untouched. Without one,
// the file becomes the image's picture.
int CXImage::readPNM(CXStream *stream, CXBitmap *mask) {
    CXPnmPicture picture;
    const bool maskMode = mask != nullptr;
    auto reader = [maskMode](const uint8_t *data, size_t size, CXPnmPicture &out, std::string &error) {
        return ::readPNM(data, size, out, error, maskMode);
    };
    if (!readWith(stream, reader, picture)) return IMPORT_FAILED;
    if (mask) {
        *mask = std::move(picture.bits);
        return 0;
    }
    storeColourPicture(picture.isBitmap ? blackOnWhite(picture.bits) : picture.colours, nullptr);
    return 0;
}

int CXImage::readXBM(CXStream *stream) {
    CXXbmPicture picture;
    if (!readWith(stream, ::readXBM, picture)) return IMPORT_FAILED;
    storeColourPicture(blackOnWhite(picture.bits), nullptr);
    setClampedHotSpot(picture.xHot, picture.yHot);
    return 0;
}

int CXImage::readXPM(CXStream *stream) {
    CXXpmPicture picture;
    if (!readWith(stream, ::readXPM, picture)) return IMPORT_FAILED;
    storeColourPicture(picture.colours, picture.hasMask ? &picture.mask : nullptr);
    return 0;
}

int CXImage::readXWD(CXStream *stream) {
    CXXwdPicture picture;
    if (!readWith(stream, ::readXWD, picture)) return IMPORT_FAILED;
    storeColourPicture(picture.colours, nullptr);
    return 0;
}

// --- Kept bytes, decoded when shown

bool CXImage::decodeGIF(CXWordImage &words, CXBitmap &mask) {
    CXGifImage gif;
    std::string error;
    const std::vector<uint8_t> &b = dataBlocks[0];
    if (!::decodeGIF(b.data(), b.size(), gif, error)) return false;
    // One mask serves every frame, as the image keeps one mask pixmap.
    gifUseFirstMask(gif);
    // A current frame outside this file's range falls back to the first frame.
    const size_t frame = currentFrame >= 0 && size_t(currentFrame) < gif.frames.size() ? size_t(currentFrame) : 0;
    CXGifFrame &f = gif.frames[frame];
    frameCount = int16_t(std::min<size_t>(gif.frames.size(), INT16_MAX));
    decodedMask = f.hasMask;
    // The full mask takes its size from f.picture, so it must be made before the picture is moved
    // out on the next line.
    mask = f.hasMask ? std::move(f.mask) : CXBitmap(f.picture.width, f.picture.height, true);
    words = std::move(f.picture);
    return true;
}

bool CXImage::decodeJPEG(CXWordImage &words, CXBitmap &mask) {
    CXJpegPixels jpeg;
    std::string error;
    const std::vector<uint8_t> &b = dataBlocks[0];
    // The size is checked before it is narrowed to 16 bits; unchecked, a width of 65546 would turn
    // into 10.
    if (!jpegDecode(b.data(), b.size(), jpeg, error) || !readerSizeError(jpeg.width, jpeg.height).empty())
        return false;
    words.width = uint16_t(jpeg.width);
    words.height = uint16_t(jpeg.height);
    words.pixels = std::move(jpeg.pixels);
    // No mask pixmap is made when this is false. The full mask is still returned, because callers
    // such as exportPPMData test it for each pixel.
    decodedMask = false;
    mask = CXBitmap(words.width, words.height, true);
    return true;
}

bool CXImage::decodePNG(CXWordImage &words, CXBitmap &mask) {
    CXPngPixels png;
    std::string error;
    const std::vector<uint8_t> &b = dataBlocks[0];
    if (!pngDecode(b.data(), b.size(), kPngDefaultScreenGamma, png, error) ||
        !readerSizeError(png.width, png.height).empty())
        return false;
    words = CXWordImage(uint16_t(png.width), uint16_t(png.height));
    if (png.indexed) {
        // Every index has a colour: the reader gives one for each value
        // the bit depth can hold.
        std::vector<uint32_t> rgb(256, 0);
        // Table channels are 16 bits wide, and the high byte of each goes into the 0x00RRGGBB
        // word.
        for (size_t i = 0; i < png.colours.size() && i < rgb.size(); ++i)
            rgb[i] = uint32_t(png.colours[i].red >> 8) << 16 | uint32_t(png.colours[i].green >> 8) << 8 |
                     uint32_t(png.colours[i].blue >> 8);
        for (size_t i = 0; i < words.pixels.size() && i < png.indices.size(); ++i)
            words.pixels[i] = rgb[png.indices[i]];
    } else {
        words.pixels = std::move(png.pixels);
    }
    decodedMask = !png.mask.empty();
    mask = bitmapFromBytes(words.width, words.height, png.mask);
    return true;
}

// Gives the picture's words and a mask from either stored pixels or kept file bytes. When rgb
// comes back false the words are indices into the colour table, and the caller must look them up
// with tableRGB.
bool CXImage::decodePicture(CXWordImage &words, CXBitmap &mask, bool &rgb) {
    // This comes first because loading the file can change both the coding and the data blocks
    // tested below.
    ensureReferencedData();
    if (getCoding() != CXImageCoding::fileBytes) {
        if (!decodeIndices(words)) return false;
        mask = decodeMask();
        rgb = (flags & IF_TRUE_COLOR) != 0;
        return true;
    }
    if (dataBlocks.empty() || dataBlocks[0].empty()) return false;
    const uint32_t format = flags & IF_FORMAT_FIELD;
    const bool ok = format == IF_FORMAT_GIF    ? decodeGIF(words, mask)
                    : format == IF_FORMAT_JPEG ? decodeJPEG(words, mask)
                    : format == IF_FORMAT_PNG  ? decodePNG(words, mask)
                                               : false;  // PICT pictures are never drawn
    if (!ok) return false;
    // The decoded size replaces the one importFile took from the file's header.
    naturalWidth = words.width;
    naturalHeight = words.height;
    rgb = true;
    return true;
}
