// JPEG decoding, first half: the byte stream, its markers and segments, and
// the quantisation and Huffman tables they carry.  The scan itself is
// decoded in CXJpegDecoder_scan.cpp.
#include "CXJpegDecoder_internal.h"

#include <cstdio>
#include <cstring>
#include <memory>

// Parses a JPEG byte stream up to its scan, then hands over to the scan decoder. jpegDecode checks
// the opening bytes, fills a JpegDecoder with default Huffman, range and colour tables, and lets
// jpegReadMarkers walk the markers. Each marker with a length is cut out as a Segment, and its
// parser stores tables, frame or scan settings in that shared decoder. The first failing step
// leaves its reason in the decoder's error and returns false up the chain. jpegDecodeScan must run
// last, since it relies on the tables, the frame and the stream position left by the marker pass.
const uint8_t kJpegZigzag[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

namespace {

// Shared by several refusals: wrong opening bytes, a frame type that is not decoded, a scan before
// any frame, and data that ends before a frame.
const char kNotJpeg[] = "JPEG: not recognized as a JPEG file";

// The typical tables of the standard's annex K: code counts of lengths 1 to
// 16, then the symbols.
const uint8_t kLumaDcCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
const uint8_t kChromaDcCounts[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
// Both DC count lists add up to 12, so luminance and chrominance can share these symbols.
const uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// The counts must add up to the length of the symbol list, here 162, because jpegMakeHuffmanTable
// reads that many symbols without knowing where the list ends.
const uint8_t kLumaAcCounts[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
const uint8_t kLumaAcValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};
const uint8_t kChromaAcCounts[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
const uint8_t kChromaAcValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
    0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
    0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
    0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
    0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
    0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};

// A bounded reader over one marker segment's bytes.
struct Segment {
    const uint8_t *p;
    size_t left;

    // A failed read changes neither the value nor the position, so a caller must test the result,
    // or check left beforehand and ignore it.
    bool byte(uint8_t &v) {
        if (left < 1) return false;
        v = *p++;
        --left;
        return true;
    }
    // Big-endian, as all JPEG words are: the bytes 0x01 0x40 give 320.
    bool word(uint16_t &v) {
        if (left < 2) return false;
        v = uint16_t(p[0] << 8 | p[1]);
        p += 2;
        left -= 2;
        return true;
    }
};

// Returns false so that a caller can record the reason and leave in one statement.
bool fail(JpegDecoder &d, const char *message) {
    d.error = message;
    return false;
}

// The segment after a marker: its length counts its own two bytes.  The
// stream moves past it at once, so a segment parser reads within it only.
bool takeSegment(JpegDecoder &d, Segment &s) {
    if (d.size - d.pos < 2) return fail(d, "JPEG: segment runs past the end of the data");
    const size_t length = size_t(d.data[d.pos] << 8 | d.data[d.pos + 1]);
    // A length below 2 would wrap the unsigned subtraction below into a huge remainder. Exactly 2
    // is valid and gives an empty segment. For example, 0x00 0x11 is 17, leaving 15 bytes: a frame
    // header with three components (6 + 3 * 3).
    if (length < 2 || length > d.size - d.pos)
        return fail(d, "JPEG: segment runs past the end of the data");
    s.p = d.data + d.pos + 2;
    s.left = length - 2;
    d.pos += length;
    return true;
}

// frame header := precision height width count (id sampling quant-table)*
bool readFrame(JpegDecoder &d, Segment &s) {
    uint8_t precision, count;
    uint16_t height, width;
    if (!s.byte(precision) || !s.word(height) || !s.word(width) || !s.byte(count))
        return fail(d, "JPEG: frame header too short");
    if (precision != 8) return fail(d, "JPEG: only 8-bit samples are supported");
    if (width == 0 || height == 0) return fail(d, "JPEG: image has no pixels");
    // The product is taken in 64 bits to match maxPixels. A picture exactly at the cap passes:
    // with the default of 2^26, 8192 x 8192 is accepted.
    if (width > kJpegMaxSide || height > kJpegMaxSide || uint64_t(width) * height > d.maxPixels)
        return fail(d, "JPEG: image too large");
    // Must come before the loop, which indexes the fixed components array by this count.
    if (count < 1 || count > kJpegMaxComponents)
        return fail(d, "JPEG: only images of 1 to 3 components are supported");
    for (int i = 0; i < count; ++i) {
        JpegComponent &c = d.components[i];
        uint8_t sampling;
        if (!s.byte(c.id) || !s.byte(sampling) || !s.byte(c.quantTable))
            return fail(d, "JPEG: frame header too short");
        // High nibble across, low nibble down: 0x21 means two samples horizontally and one
        // vertically.
        c.hSampling = sampling >> 4;
        c.vSampling = sampling & 15;
        if (c.hSampling < 1 || c.hSampling > 4 || c.vSampling < 1 || c.vSampling > 4)
            return fail(d, "JPEG: bad sampling factors");
        if (c.quantTable > 3) return fail(d, "JPEG: bad quantisation table number");
    }
    d.width = width;
    d.height = height;
    d.componentCount = count;
    // Set only once the whole header has passed, so a scan header can rely on the size and
    // components being filled in.
    d.frameSeen = true;
    return true;
}

// DQT := (precision/table values[64])*
bool readQuantTables(JpegDecoder &d, Segment &s) {
    // One segment may carry several tables back to back, so parsing goes on until its bytes run
    // out. An empty segment is accepted and changes nothing.
    while (s.left > 0) {
        uint8_t pt = 0;
        s.byte(pt);
        const int table = pt & 15;
        const bool wide = (pt >> 4) != 0;
        if (table > 3) return fail(d, "JPEG: bad quantisation table number");
        // Checked once for the whole table, which is why the reads in the loop below ignore their
        // results.
        if (s.left < (wide ? 128u : 64u)) return fail(d, "JPEG: quantisation table too short");
        for (int k = 0; k < 64; ++k) {
            uint16_t v = 0;
            if (wide) {
                s.word(v);
            } else {
                uint8_t b = 0;
                s.byte(b);
                v = b;
            }
            // The file lists values in zig-zag order, but the table is kept row by row: the third
            // value (k = 2) goes to index 8, the start of the second row.
            d.quant[table][kJpegZigzag[k]] = v;
        }
        d.quantDefined[table] = true;
    }
    return true;
}

// DHT := (class/table counts[16] values[sum])*
bool readHuffmanTables(JpegDecoder &d, Segment &s) {
    while (s.left > 0) {
        uint8_t tc = 0;
        s.byte(tc);
        if ((tc >> 4) > 1 || (tc & 15) > 3) return fail(d, "JPEG: bad Huffman table number");
        uint8_t counts[16];
        if (s.left < 16) return fail(d, "JPEG: Huffman table too short");
        size_t total = 0;
        for (uint8_t &n : counts) {
            s.byte(n);
            total += n;
        }
        // A table holds at most 256 symbols, while sixteen byte-sized counts could add up to 4080.
        // This check keeps jpegMakeHuffmanTable within its values array.
        if (total > 256) return fail(d, "JPEG: bad Huffman table");
        if (s.left < total) return fail(d, "JPEG: Huffman table too short");
        // Class 1 selects an AC table, class 0 a DC table. A later definition with the same number
        // replaces the earlier one, including a preloaded standard table.
        JpegHuffmanTable &table = (tc >> 4) ? d.acTables[tc & 15] : d.dcTables[tc & 15];
        if (!jpegMakeHuffmanTable(counts, s.p, table)) return fail(d, "JPEG: bad Huffman table");
        s.p += total;
        s.left -= total;
    }
    return true;
}

// SOS := count (id tables)* spectral-start spectral-end approximation
bool readScanHeader(JpegDecoder &d, Segment &s) {
    if (!d.frameSeen) return fail(d, kNotJpeg);
    uint8_t count;
    if (!s.byte(count)) return fail(d, "JPEG: scan header too short");
    if (count < 1 || count > d.componentCount) return fail(d, "JPEG: bad scan component count");
    // Scan components are matched to frame components by id, and scanOrder keeps their order in
    // the scan.
    for (int i = 0; i < count; ++i) {
        uint8_t id, tables;
        if (!s.byte(id) || !s.byte(tables)) return fail(d, "JPEG: scan header too short");
        int found = -1;
        for (int c = 0; c < d.componentCount; ++c)
            if (d.components[c].id == id) found = c;
        // A component named twice in one scan is turned into "not found" and refused.
        for (int j = 0; j < i; ++j)
            if (d.scanOrder[j] == found) found = -1;
        if (found < 0) return fail(d, "JPEG: scan component not in the frame");
        if ((tables >> 4) > 3 || (tables & 15) > 3) return fail(d, "JPEG: bad Huffman table number");
        d.components[found].dcTable = tables >> 4;
        d.components[found].acTable = tables & 15;
        d.scanOrder[i] = found;
    }
    d.scanCount = count;
    return true;
}

// The excluded codes lie in the same range but are not frames: 0xC4 carries Huffman tables, and
// 0xC8 and 0xCC are skipped as ordinary segments.
bool isOtherFrameType(uint8_t m) {
    return m >= 0xC2 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

} // namespace

// Marker search: skips to a 0xFF, then over fill bytes; 0xFF 0x00 is data.
// 0 when the data ends first.
uint8_t jpegNextMarker(JpegDecoder &d) {
    // The position never passes size, so takeSegment can subtract the two without wrapping.
    while (d.pos < d.size) {
        if (d.data[d.pos++] != 0xFF) continue;
        while (d.pos < d.size && d.data[d.pos] == 0xFF) ++d.pos;
        if (d.pos >= d.size) break;
        const uint8_t code = d.data[d.pos++];
        if (code != 0) return code;
    }
    return 0;
}

// Loops over markers, applying each segment to the decoder, and returns at the first start of
// scan. The position is then just past the scan header, on the first byte of entropy-coded data.
bool jpegReadMarkers(JpegDecoder &d) {
    for (;;) {
        const uint8_t m = jpegNextMarker(d);
        if (m == 0) return fail(d, d.frameSeen ? "JPEG: no scan before the end of the data" : kNotJpeg);
        // Progressive, lossless, hierarchical and arithmetic-coded frames.
        if (isOtherFrameType(m)) return fail(d, kNotJpeg);
        // These markers stand alone with no length field; taking a segment here would swallow the
        // bytes that follow.
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;
        if (m == 0xD8) {
            // A start of image cancels only the restart interval; tables and frame settings stay.
            d.restartInterval = 0;
            continue;
        }
        if (m == 0xD9) return fail(d, "JPEG: image ends before its scan");
        Segment s;
        if (!takeSegment(d, s)) return false;
        bool ok = true;
        switch (m) {
        case 0xC0:
        case 0xC1: ok = readFrame(d, s); break;
        case 0xC4: ok = readHuffmanTables(d, s); break;
        case 0xDB: ok = readQuantTables(d, s); break;
        case 0xDD: {
            uint16_t interval;
            if (!s.word(interval)) return fail(d, "JPEG: restart interval too short");
            d.restartInterval = interval;
            break;
        }
        case 0xDA: return readScanHeader(d, s);
        default: break;  // APPn, COM, DNL and the like
        }
        if (!ok) return false;
    }
}

// Assigns canonical codes: they count upwards within a length and double when moving to the next.
// With the standard luminance DC counts, length 2 has the single code 0 and length 3 starts at (0
// + 1) * 2 = 2, running to 6. There valueOffset is 1 - 2 = -1, so code 2 finds values[1].
bool jpegMakeHuffmanTable(const uint8_t counts[16], const uint8_t *values, JpegHuffmanTable &table) {
    // Clears what an earlier definition left; after a failure the table stays marked undefined.
    table = JpegHuffmanTable();
    int32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        const int n = counts[length - 1];
        table.maxcode[length] = -1;
        if (n > 0) {
            // More codes than the length holds would index past the lookahead.
            if (code + n > (int32_t(1) << length)) return false;
            table.valueOffset[length] = k - code;
            table.maxcode[length] = code + n - 1;
        }
        for (int i = 0; i < n; ++i, ++k, ++code) {
            table.values[k] = values[k];
            if (length > 8) continue;
            const int shift = 8 - length;
            const uint16_t entry = uint16_t(length << 8 | values[k]);
            // A short code owns each byte that begins with it: code 2 of length 3 fills entries 64
            // to 95. Lengths start at 1, so an entry is never 0, the mark for longer codes.
            for (int b = 0; b < (1 << shift); ++b) table.lookahead[(code << shift) + b] = entry;
        }
        code <<= 1;
    }
    // No code exceeds this sentinel, so a search through growing lengths ends at 17 at the latest.
    table.maxcode[17] = INT32_MAX;
    table.defined = true;
    return true;
}

void jpegStandardTables(JpegDecoder &d) {
    jpegMakeHuffmanTable(kLumaDcCounts, kDcValues, d.dcTables[0]);
    jpegMakeHuffmanTable(kChromaDcCounts, kDcValues, d.dcTables[1]);
    jpegMakeHuffmanTable(kLumaAcCounts, kLumaAcValues, d.acTables[0]);
    jpegMakeHuffmanTable(kChromaAcCounts, kChromaAcValues, d.acTables[1]);
}

// Empties out first and again on failure, so a caller never sees a partial picture. The position
// starts at 0, so the marker loop meets the start-of-image marker itself.
bool jpegDecode(const uint8_t *data, size_t size, CXJpegPixels &out, std::string &error,
                uint64_t maxPixels) {
    out = CXJpegPixels();
    if (!data || size < 2 || data[0] != 0xFF || data[1] != 0xD8) {
        error = kNotJpeg;
        return false;
    }
    auto d = std::make_unique<JpegDecoder>();
    d->data = data;
    d->size = size;
    d->maxPixels = maxPixels;
    // Files made for motion JPEG leave out the tables every encoder used.
    jpegStandardTables(*d);
    jpegRangeTable(*d);
    jpegColorTables(*d);
    // The scan is decoded only if the markers were read, and either failure leaves its reason in
    // the same field.
    if (!jpegReadMarkers(*d) || !jpegDecodeScan(*d, out)) {
        error = d->error;
        out = CXJpegPixels();
        return false;
    }
    out.warning = d->warning;
    return true;
}
