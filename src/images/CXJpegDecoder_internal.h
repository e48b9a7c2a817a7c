// State and steps of one JPEG decode, shared by the marker reader
// (CXJpegDecoder.cpp) and the scan decoder (CXJpegDecoder_scan.cpp).
#pragma once

#include "CXJpegDecoder.h"

#include <cstdint>
#include <string>

// A Huffman decoding table in the canonical form of the standard: codes of
// each length are consecutive, and maxcode[L] is the last code of length L
// (-1 when there is none).  lookahead[b] is (L << 8) + symbol for the code of
// L <= 8 bits that begins the byte b, or 0 when a longer code does.
struct JpegHuffmanTable {
    bool defined = false;
    int32_t maxcode[18] = {};
    int32_t valueOffset[17] = {};  // values index = code + valueOffset[L]
    uint16_t lookahead[256] = {};
    uint8_t values[256] = {};
};

struct JpegComponent {
    uint8_t id = 0;
    uint8_t hSampling = 1;
    uint8_t vSampling = 1;
    uint8_t quantTable = 0;
    uint8_t dcTable = 0;
    uint8_t acTable = 0;
    int32_t predictor = 0;
};

constexpr int kJpegMaxComponents = 3;

struct JpegDecoder {
    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    uint64_t maxPixels = kJpegMaxPixels;

    uint16_t restartInterval = 0;
    bool frameSeen = false;
    uint32_t width = 0, height = 0;
    int componentCount = 0;
    JpegComponent components[kJpegMaxComponents];
    int scanCount = 0;
    int scanOrder[kJpegMaxComponents] = {};  // frame index of each scan component

    bool quantDefined[4] = {};
    uint16_t quant[4][64] = {};  // natural order
    JpegHuffmanTable dcTables[4], acTables[4];

    // Bit reader: bits sit at the top of acc; padBits counts the zero bits fed
    // past the data or in front of a marker.
    uint64_t acc = 0;
    int bitCount = 0;
    int padBits = 0;
    uint8_t marker = 0;  // met inside the entropy data, 0 when none
    bool outOfData = false;  // the rest of the restart interval is mid grey

    uint8_t rangeTable[1408];  // clamping, see jpegRangeTable
    int32_t crRed[256], cbBlue[256], crGreen[256], cbGreen[256];

    std::string error;
    std::string warning;
};

// The 64 natural (row-major) positions of the zig-zag sequence.
extern const uint8_t kJpegZigzag[64];

// Builds a decoding table from the 16 code counts and their symbols; false
// when the counts describe more codes than their lengths hold.
bool jpegMakeHuffmanTable(const uint8_t counts[16], const uint8_t *values, JpegHuffmanTable &table);

// Loads the standard luminance and chrominance tables as DC and AC tables 0
// and 1, for files that carry none.
void jpegStandardTables(JpegDecoder &d);

// The code of the next marker in the stream, 0 when the data ends first.
uint8_t jpegNextMarker(JpegDecoder &d);

// Reads markers up to and including the next start of scan; false with
// d.error set when none can be read.
bool jpegReadMarkers(JpegDecoder &d);

// Builds the clamping table and the YCbCr colour conversion tables.
void jpegRangeTable(JpegDecoder &d);
void jpegColorTables(JpegDecoder &d);

// The accurate integer inverse DCT of dequantised coefficients (natural
// order, each within +-kJpegMaxCoefficient) into 8 rows of 8 samples,
// stride apart.  idctLimit is rangeTable + 256 + 128.
constexpr int32_t kJpegMaxCoefficient = 8191;
void jpegInverseDCT(const int32_t coefficients[64], uint8_t *out, size_t stride,
                    const uint8_t *idctLimit);

// Decodes the scan whose header jpegReadMarkers read into out; false with
// d.error set when the layout is not one this decoder reads or the entropy
// data is damaged beyond decoding.
bool jpegDecodeScan(JpegDecoder &d, CXJpegPixels &out);
