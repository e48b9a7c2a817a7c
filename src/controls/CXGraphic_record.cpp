// The stored record of a graphic (tag 18; big-endian, string(2): 2-byte
// length counting the NUL):
//   tag 18, then the control record (the style in flag bits 0-2)
//   angle 2, lineSize 2
//   [style 1]        roundRadius 2
//   [style 2]        markerLineSize 2, marker count 2, markers count x (x 2, y 2)
//   [styles 2, 3, 6] arrowSize 2, point count 2, points count x (x 2, y 2)
//   [style 4]        startAngle 2, arcAngle 2
//   [style 5]        polySides 2
//   [flags & 0x100000, or styles 2, 3, 6 before 1.4] dash count 2, dashes count x 1
//   [flags & 0x2000000] label string(2)
//   custom property sets (tag-24 records)
#include "CXGraphic.h"

#include "CXStream.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t GRAPHIC_TAG = 18;
constexpr int WRITE_FAILED = 2;
constexpr uint32_t POINT_BYTES = 4;

bool carriesPoints(uint8_t style) { return style == GS_POLYGON || style == GS_CURVE || style == GS_LINE; }

int compareVersion(const char *version, const char *other) {
    return std::strncmp(version ? version : "2.3", other, 3);
}

// A count of items of size bytes each that the stream must still hold; a
// count beyond what remains is a truncated record, refused before anything
// is allocated.
StreamStatus readCount(CXStream *stream, uint32_t size, uint16_t &count) {
    if (StreamStatus s = streamReadUint16(count, stream)) return s;
    uint32_t remaining = 0;
    if (osStreamRemaining(stream, remaining) && uint64_t(count) * size > remaining) return IO_EOF;
    return IO_NORMAL;
}

StreamStatus readPointList(CXStream *stream, std::vector<CXPoint> &list) {
    uint16_t count = 0;
    if (StreamStatus s = readCount(stream, POINT_BYTES, count)) return s;
    list.clear();
    list.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        CXPoint p;
        if (StreamStatus s = streamReadInt16(p.x, stream)) return s;
        if (StreamStatus s = streamReadInt16(p.y, stream)) return s;
        list.push_back(p);
    }
    return IO_NORMAL;
}

StreamStatus writePointList(CXStream *stream, const std::vector<CXPoint> &list) {
    if (list.size() > GRAPHIC_LIST_LIMIT) return IO_ERROR;
    if (StreamStatus s = streamWriteUint16(uint16_t(list.size()), stream)) return s;
    for (const CXPoint &p : list) {
        if (StreamStatus s = streamWriteInt16(p.x, stream)) return s;
        if (StreamStatus s = streamWriteInt16(p.y, stream)) return s;
    }
    return IO_NORMAL;
}

}  // namespace

int CXGraphic::save(CXStream *stream) {
    if (streamWriteUint8(GRAPHIC_TAG, stream) != IO_NORMAL) return WRITE_FAILED;
    if (CXControl::save(stream) != 0) return WRITE_FAILED;
    if (saveShape(stream) != IO_NORMAL) return WRITE_FAILED;
    return saveCustomPropertySets(stream) == 0 ? 0 : WRITE_FAILED;
}

int CXGraphic::saveShape(CXStream *stream) {
    const uint8_t style = getStyle();
    if (StreamStatus s = streamWriteUint16(angle, stream)) return s;
    if (StreamStatus s = streamWriteUint16(lineSize, stream)) return s;
    if (style == GS_ROUND_RECT)
        if (StreamStatus s = streamWriteInt16(roundRadius, stream)) return s;
    if (style == GS_POLYGON) {
        if (StreamStatus s = streamWriteUint16(markerLineSize, stream)) return s;
        if (StreamStatus s = writePointList(stream, markerPoints)) return s;
    }
    if (carriesPoints(style)) {
        if (StreamStatus s = streamWriteUint16(arrowSize, stream)) return s;
        if (StreamStatus s = writePointList(stream, points)) return s;
    }
    if (style == GS_OVAL) {
        if (StreamStatus s = streamWriteUint16(startAngle, stream)) return s;
        if (StreamStatus s = streamWriteUint16(arcAngle, stream)) return s;
    }
    if (style == GS_REGULAR)
        if (StreamStatus s = streamWriteUint16(polySides, stream)) return s;
    if (flags & GRF_DASHES) {
        if (dashes.size() > GRAPHIC_LIST_LIMIT) return IO_ERROR;
        if (StreamStatus s = streamWriteUint16(uint16_t(dashes.size()), stream)) return s;
        for (int8_t d : dashes)
            if (StreamStatus s = streamWriteInt8(d, stream)) return s;
    }
    if (flags & GRF_LABEL)
        if (StreamStatus s = streamWriteString(label.empty() ? nullptr : label.c_str(), stream, 2)) return s;
    return IO_NORMAL;
}

int CXGraphic::load(CXStream *stream, const char *version) {
    if (int s = loadObjectRecord(stream, version)) return s;
    if (int s = loadShape(stream, version)) return s;
    return loadCustomPropertySets(stream);
}

int CXGraphic::loadShape(CXStream *stream, const char *version) {
    const uint8_t style = getStyle();
    // Only what this record holds stays.
    points.clear();
    markerPoints.clear();
    dashes.clear();
    label.clear();
    dropComputedPoints();
    dropReferencePoints();
    if (StreamStatus s = streamReadUint16(angle, stream)) return s;
    if (StreamStatus s = streamReadUint16(lineSize, stream)) return s;
    if (style == GS_ROUND_RECT)
        if (StreamStatus s = streamReadInt16(roundRadius, stream)) return s;
    if (style == GS_POLYGON) {
        if (StreamStatus s = streamReadUint16(markerLineSize, stream)) return s;
        if (StreamStatus s = readPointList(stream, markerPoints)) return s;
    }
    if (carriesPoints(style)) {
        if (StreamStatus s = streamReadUint16(arrowSize, stream)) return s;
        if (StreamStatus s = readPointList(stream, points)) return s;
        // Old files kept no arrow size worth reading.
        if (compareVersion(version, "1.4") <= 0) arrowSize = 3;
    }
    if (style == GS_OVAL) {
        if (StreamStatus s = streamReadUint16(startAngle, stream)) return s;
        if (StreamStatus s = streamReadUint16(arcAngle, stream)) return s;
    }
    if (style == GS_REGULAR)
        if (StreamStatus s = streamReadUint16(polySides, stream)) return s;
    // Files before 1.4 wrote a dash count for every point style.
    if ((flags & GRF_DASHES) || (carriesPoints(style) && compareVersion(version, "1.4") < 0)) {
        uint16_t count = 0;
        if (StreamStatus s = readCount(stream, 1, count)) return s;
        dashes.assign(count, 0);
        for (int8_t &d : dashes)
            if (StreamStatus s = streamReadInt8(d, stream)) return s;
        if (count) flags |= GRF_DASHES;
    }
    if (flags & GRF_LABEL) {
        char *text = nullptr;
        if (StreamStatus s = streamReadString(text, stream, 2)) return s;
        label = text ? text : "";
        std::free(text);
    }
    return 0;
}
