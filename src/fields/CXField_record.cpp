// The stored field record (big-endian):
//   tag 10, object record
//   left, right, top, bottom margin 2 each, firstIndent 2 (signed)
//   [flags & 0x4000000] tab stop count 2, then each stop 2
//   custom property sets (tag 24), card texts (tag 11 records)
//   [vertical scrollbar] [horizontal scrollbar]  tag 15 records
#include "CXField.h"

#include "CXCdata.h"
#include "CXGeometry.h"
#include "CXParagraph.h"
#include "CXScrollbar.h"
#include "CXStream.h"

#include <cstdio>
#include <cstring>

namespace {

int compareVersion(const char *version, const char *other) {
    return std::strncmp(version ? version : "2.3", other, 3);
}

}  // namespace

int CXField::save(CXStream *stream) {
    if (streamWriteUint8(TAG_FIELD, stream) != 0) return 2;
    // The record holds the rect without the focus border, which only an
    // editable field's focus adds.
    const bool focused = (state & CS_KEY_FOCUS) != 0;
    if (!focusEnlarged) setState(false, CS_KEY_FOCUS);
    const int status = CXControl::save(stream);
    setState(focused, CS_KEY_FOCUS);
    if (status != 0) return 2;
    for (int16_t v : {leftMargin, rightMargin, topMargin, bottomMargin, firstIndent})
        if (streamWriteInt16(v, stream) != 0) return 2;
    if (flags & FF_TAB_STOPS) {
        if (streamWriteUint16(uint16_t(tabStops.size()), stream) != 0) return 2;
        for (int16_t stop : tabStops)
            if (streamWriteUint16(uint16_t(stop), stream) != 0) return 2;
    }
    if (saveCustomPropertySets(stream) != 0) return 2;
    // The open text is the front record's ring: it is written as it stands.
    if (CXCdata::saveRing(stream, TAG_CARD_TEXT, cardTexts) != 0) return 2;
    for (CXScrollbar *bar : {vScrollbarObject, hScrollbarObject})
        if (bar && bar->save(stream) != 0) return 2;
    return 0;
}

int CXField::load(CXStream *stream, const char *version) {
    if (int s = loadObjectRecord(stream, version)) return s;
    for (int16_t *v : {&leftMargin, &rightMargin, &topMargin, &bottomMargin, &firstIndent})
        if (StreamStatus s = streamReadInt16(*v, stream)) return s;
    tabStops.clear();
    if (flags & FF_TAB_STOPS) {
        uint16_t count = 0;
        if (StreamStatus s = streamReadUint16(count, stream)) return s;
        uint32_t remaining = 0;
        if (osStreamRemaining(stream, remaining) && uint32_t(count) * 2 > remaining) return IO_EOF;
        int32_t last = 0;
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t stop = 0;
            if (StreamStatus s = streamReadUint16(stop, stream)) return s;
            // Stops are used only as they must be: 1 to 32767, increasing.
            int32_t v = stop;
            if (v > TAB_STOP_MAX) v = TAB_STOP_MAX;
            if (v <= last) continue;
            tabStops.push_back(int16_t(v));
            last = v;
        }
        if (tabStops.empty()) flags &= ~FF_TAB_STOPS;
    }
    if (int s = loadCustomPropertySets(stream)) return s;
    if (int s = CXCdata::loadRing(stream, TAG_CARD_TEXT, version, cardTexts, getStack())) return s;
    if (int s = loadScrollbars(stream, version)) return s;
    if (compareVersion(version, "2.0") <= 0) {
        rect = rectInset(rect, focusBorderWidth);
        if (flags & FF_LIST_BEHAVIOR) flags |= OF_TRAVERSAL;
    }
    return IO_NORMAL;
}
