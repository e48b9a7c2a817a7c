// The properties a graphic answers itself: its style, pen, angles, points,
// markers, dashes, arrowheads and label.  The rest are the control's.
#include "CXGraphic.h"

#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXPropertyTable.h"
#include "CXTextConv.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Answers a graphic's own properties through a table that ties each name to a getter and a setter,
// with CXControl taking the others. A setter reads its value from the call's context, stores it,
// marks the graphic changed, and refits the rect or drops the computed vertices where the shape
// depends on the value. setProperty clears that mark beforehand and afterwards uses it, with the
// rect from before, to decide on refitting the group and redrawing.
constexpr uint16_t EE_BAD_NUMBER = 211;
constexpr uint16_t EE_NOT_BOOLEAN = 318;
constexpr int32_t FULL_CIRCLE = 360;
// A dash is one signed byte of the record; X and PostScript both refuse
// lengths of 0 and below.
constexpr int32_t DASH_MAX = INT8_MAX;

// The style words by style number; 7 has none.
const char *const styleNames[] = {"rectangle", "roundrect", "polygon", "curve", "oval", "regular", "line"};
// getStyle indexes the words by style number, so a new style without a word must not compile.
static_assert(sizeof styleNames / sizeof styleNames[0] == GS_LINE + 1, "a word per style");

// An angle counted round the circle into 0..359.
uint16_t wrapAngle(int32_t value) {
    // The remainder keeps the sign of the value, so negatives are lifted by a full turn: -90
    // becomes 270, while 450 becomes 90 and 360 becomes 0.
    int32_t v = value % FULL_CIRCLE;
    if (v < 0) v += FULL_CIRCLE;
    return uint16_t(v);
}

// Used where 360 has to survive as a full circle, which wrapAngle would turn into 0. 400 becomes
// 360 and -10 becomes 0.
uint16_t clampAngle(int32_t value) { return uint16_t(std::clamp(value, 0, FULL_CIRCLE)); }

// Only the text is lowered, so the word passed in has to be lower case already.
bool equalsIgnoringCase(CXTextSpan text, const char *word) {
    const size_t n = std::strlen(word);
    if (text.length != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text.text[i])) != word[i]) return false;
    return true;
}

// "a,b,c" as dash lengths, each 1 to 127; false on any other item.
bool parseDashes(CXTextSpan text, std::vector<int8_t> &out) {
    out.clear();
    const char *p = text.text;
    const char *end = text.text + text.length;
    // The test includes the end so that a comma at the very end still yields one more, empty item,
    // which is refused: "4,2" gives two dashes, "4,2," fails. Empty text fails the same way, so
    // setDashes deals with blank text before calling this.
    while (p <= end) {
        const char *comma = static_cast<const char *>(std::memchr(p, ',', size_t(end - p)));
        const char *stop = comma ? comma : end;
        int32_t value = 0;
        if (!textToInt32(CXTextSpan(p, uint32_t(stop - p)), value) || value < 1 || value > DASH_MAX) return false;
        if (out.size() >= GRAPHIC_LIST_LIMIT) return false;
        out.push_back(int8_t(value));
        if (!comma) break;
        p = comma + 1;
    }
    return true;
}

// Empty text counts as blank too.
bool isBlank(CXTextSpan text) {
    for (uint32_t i = 0; i < text.length; ++i)
        if (!std::isspace(static_cast<unsigned char>(text.text[i]))) return false;
    return true;
}

}  // namespace

// The getters and setters behind the table rows. They keep no state of their own: the graphic and
// the call come in as arguments, and handlers shared by several rows tell these apart by the
// call's code or flag. A setter returns 1 once it has accepted the value, even when nothing
// changed.
struct CXGraphicProps {
    using Call = CXPropertyCall;

    // The 16-bit member a numeric row reads.
    static uint16_t *unsignedMember(CXGraphic &g, PropertyCode code) {
        // The three pen names all end in the default and share the line size. A new numeric
        // property needs its own case, or its row would read and write the line size.
        switch (code) {
        case P_ARROWSIZE: return &g.arrowSize;
        case P_MARKERLINESIZE: return &g.markerLineSize;
        case P_POLYSIDES: return &g.polySides;
        case P_STARTANGLE: return &g.startAngle;
        case P_ARCANGLE: return &g.arcAngle;
        default: return &g.lineSize;
        }
    }
    static bool readValue(Call &c, int32_t low, int32_t high, int32_t &value) {
        return readPropertyInteger(c.context, low, high, EE_BAD_NUMBER, value);
    }
    static void store(CXGraphic &g, uint16_t &member, uint16_t value) {
        // The mark is only ever raised here, so a setter that stores several values keeps it from
        // an earlier one.
        if (member != value) g.changed = true;
        member = value;
    }

    // --- Flags

    static int getFlag(CXGraphic &g, Call &c) { return putPropertyBoolean(c.context, (g.flags & c.flag) != 0); }
    static bool readFlag(CXGraphic &g, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, EE_NOT_BOOLEAN)) return false;
        // Compared before the flag is written, since afterwards the old value is gone. A value
        // that cannot be read leaves flag and mark untouched.
        if (value != ((g.flags & c.flag) != 0)) g.changed = true;
        g.setFlag(value, c.flag);
        return true;
    }
    static int setFlag(CXGraphic &g, Call &c) { return readFlag(g, c) ? 1 : 0; }
    // Flags that change how far the shape reaches: the rect follows.
    static int setFittingFlag(CXGraphic &g, Call &c) {
        if (!readFlag(g, c)) return 0;
        // Has to follow readFlag, as the fit works from the flags as they now stand.
        g.fitRectToPoints();
        return 1;
    }
    static int setFilled(CXGraphic &g, Call &c) {
        // The old state is taken first because readFlag overwrites it. Only the step from off to
        // on closes the points; turning the fill off again leaves the added closing point in
        // place.
        const bool was = g.getFlag(GRF_FILLED);
        if (!readFlag(g, c)) return 0;
        if (!was && g.getFlag(GRF_FILLED)) g.closeFilledPoints();
        return 1;
    }
    static int setMarkerFilled(CXGraphic &g, Call &c) {
        const bool was = g.getFlag(GRF_MARKER_FILLED);
        if (!readFlag(g, c)) return 0;
        if (!was && g.getFlag(GRF_MARKER_FILLED)) CXGraphic::closePolygon(g.markerPoints);
        return 1;
    }

    // --- Numbers

    static int getNumber(CXGraphic &g, Call &c) {
        // The radius is signed and can be negative, so it cannot go through unsignedMember.
        c.context.setInteger(c.code == P_ROUNDRADIUS ? g.roundRadius : *unsignedMember(g, c.code));
        return 1;
    }
    static int setLineSize(CXGraphic &g, Call &c) {
        int32_t value = 0;
        if (!readValue(c, 0, UINT16_MAX, value)) return 0;
        store(g, g.lineSize, uint16_t(value));
        // The line size counts twice: it sets how far the rect reaches past the points, and it
        // insets the drawing box the regular vertices are computed from.
        g.fitRectToPoints();
        g.dropComputedPoints();
        return 1;
    }
    static int setFittingNumber(CXGraphic &g, Call &c) {
        int32_t value = 0;
        if (!readValue(c, 0, UINT16_MAX, value)) return 0;
        store(g, *unsignedMember(g, c.code), uint16_t(value));
        g.fitRectToPoints();
        return 1;
    }
    static int setPolySides(CXGraphic &g, Call &c) {
        int32_t value = 0;
        // The lower bound is far below 3 on purpose of the next step: small and negative numbers
        // are taken and raised to 3, so 1 is stored as 3.
        if (!readValue(c, INT16_MIN, GRAPHIC_MAX_SIDES, value)) return 0;
        store(g, g.polySides, uint16_t(std::max(value, 3)));
        // The cached vertices are compared by box alone, so a new number of sides would otherwise
        // go unnoticed.
        g.dropComputedPoints();
        return 1;
    }
    static int setRoundRadius(CXGraphic &g, Call &c) {
        int32_t value = 0;
        if (!readValue(c, INT16_MIN, INT16_MAX, value)) return 0;
        if (g.roundRadius != value) g.changed = true;
        g.roundRadius = int16_t(value);
        g.dropComputedPoints();
        return 1;
    }
    static int getAngle(CXGraphic &g, Call &c) {
        // One property name serves two members: on an oval it is the start of the arc, on other
        // styles the turn of the polygon.
        c.context.setInteger(g.getStyle() == GS_OVAL ? g.startAngle : g.angle);
        return 1;
    }
    static int setAngle(CXGraphic &g, Call &c) {
        int32_t value = 0;
        if (!readValue(c, INT16_MIN, UINT16_MAX, value)) return 0;
        // The same input is treated differently by style: -90 becomes 270 on an oval, where it is
        // wrapped, and 0 elsewhere, where it is clamped.
        if (g.getStyle() == GS_OVAL) store(g, g.startAngle, wrapAngle(value));
        else store(g, g.angle, clampAngle(value));
        g.dropComputedPoints();
        return 1;
    }
    static int setStartAngle(CXGraphic &g, Call &c) {
        int32_t value = 0;
        if (!readValue(c, INT16_MIN, UINT16_MAX, value)) return 0;
        store(g, g.startAngle, wrapAngle(value));
        return 1;
    }
    static int setArcAngle(CXGraphic &g, Call &c) {
        int32_t value = 0;
        if (!readValue(c, INT16_MIN, UINT16_MAX, value)) return 0;
        store(g, g.arcAngle, clampAngle(value));
        return 1;
    }

    // --- Style

    static int getStyle(CXGraphic &g, Call &c) {
        const uint8_t style = g.getStyle();
        // "text" is not a style number but a rectangle without a line that shows its name. The
        // test mirrors what setStyle stores for that word, so the word reads back as it was set.
        if (style == GS_RECTANGLE && g.lineSize == 0 && g.getFlag(GRF_SHOW_NAME))
            return putPropertyText(c.context, "text");
        // A style number beyond the table answers empty, which also keeps the index below in
        // range.
        if (style > GS_LINE) {
            c.context.clear();
            return 1;
        }
        return putPropertyText(c.context, styleNames[style]);
    }
    static int setStyle(CXGraphic &g, Call &c) {
        c.context.ensureText();
        const CXTextSpan word = c.context.text;
        // An unknown word raises no error; it leaves this default and makes the graphic a
        // rectangle.
        uint8_t style = GS_RECTANGLE;
        if (equalsIgnoringCase(word, "arc")) {
            style = GS_OVAL;
            // "arc" is an oval with a quarter circle. It reads back as "oval", and the start angle
            // stays as it was.
            store(g, g.arcAngle, 90);
        } else if (equalsIgnoringCase(word, "text")) {
            // store handles numbers only, so for this flag the mark is set by hand, before the
            // flag changes.
            if (!g.getFlag(GRF_SHOW_NAME)) g.changed = true;
            g.setFlag(true, GRF_SHOW_NAME);
            store(g, g.lineSize, 0);
        } else {
            for (uint8_t s = 0; s <= GS_LINE; ++s)
                if (equalsIgnoringCase(word, styleNames[s])) style = s;
        }
        if (style != g.getStyle()) g.changed = true;
        g.setStyle(style);
        // The room around the points depends on the style, so the fit comes after the style is
        // set.
        g.fitRectToPoints();
        return 1;
    }

    // --- Label

    static int getLabel(CXGraphic &g, Call &c) {
        return putPropertyText(c.context, c.effective ? g.getLabel() : g.label);
    }
    static int setLabel(CXGraphic &g, Call &c) {
        c.context.ensureText();
        const std::string text(c.context.text.view());
        if (text == g.label) return 1;
        g.changed = true;
        g.label = text;
        // The flag follows whether the graphic has a label of its own; empty text clears both.
        g.setFlag(!text.empty(), GRF_LABEL);
        return 1;
    }

    // --- Point lists

    static int getPoints(CXGraphic &g, Call &c) {
        return putPropertyText(c.context, pointsToText(g.points.data(), uint32_t(g.points.size())));
    }
    static int getRelativePoints(CXGraphic &g, Call &c) {
        // Works on a copy, so reading the property never moves the stored points.
        std::vector<CXPoint> moved = g.points;
        // Positions count from the corner of the inner box, not of the rect, so the room for line
        // and markers does not show in the numbers.
        const CXRect box = g.innerRect(g.rect);
        pointsOffset(moved.data(), uint32_t(moved.size()), -int32_t(box.x), -int32_t(box.y));
        return putPropertyText(c.context, pointsToText(moved.data(), uint32_t(moved.size())));
    }
    // A list longer than a record can count is refused.
    static bool readPoints(Call &c, std::vector<CXPoint> &list) {
        c.context.ensureText();
        textToPoints(list, c.context.text);
        if (list.size() <= GRAPHIC_LIST_LIMIT) return true;
        propertyFailed(EE_BAD_NUMBER);
        return false;
    }
    static int setPointList(CXGraphic &g, Call &c) {
        std::vector<CXPoint> list;
        if (!readPoints(c, list)) return 0;
        // The offset uses the rect as it stands before the new points go in; once fitted, its
        // corner would be another. With the inner box at (100,50), a relative point (5,5) is
        // stored as (105,55).
        if (c.code == P_RELATIVEPOINTS) {
            const CXRect box = g.innerRect(g.rect);
            pointsOffset(list.data(), uint32_t(list.size()), box.x, box.y);
        }
        // Marked without comparing, so setting the same points again still redraws.
        g.changed = true;
        g.setPoints(std::move(list));
        // Closing comes before the fit, so that the rect is measured on the final list.
        if (g.getFlag(GRF_FILLED)) g.closeFilledPoints();
        g.fitRectToPoints();
        return 1;
    }
    static int getMarkerPoints(CXGraphic &g, Call &c) {
        return putPropertyText(c.context, pointsToText(g.markerPoints.data(), uint32_t(g.markerPoints.size())));
    }
    static int setMarkerPoints(CXGraphic &g, Call &c) {
        c.context.ensureText();
        g.changed = true;
        // Empty text only hides the markers. The outline is kept, and turning markerdrawn on
        // brings it back.
        if (c.context.text.length == 0) {
            g.setFlag(false, GRF_MARKER_DRAWN);
        } else {
            std::vector<CXPoint> list;
            // A refused list leaves the markers as they were. The mark raised above has no effect
            // then, since setProperty stops on a result of 0.
            if (!readPoints(c, list)) return 0;
            g.markerPoints = std::move(list);
            g.setFlag(true, GRF_MARKER_DRAWN);
            if (g.getFlag(GRF_MARKER_FILLED)) CXGraphic::closePolygon(g.markerPoints);
        }
        // The rect of a polygon includes how far the markers reach, so it follows a new outline as
        // well as hidden markers.
        g.fitRectToPoints();
        return 1;
    }

    // --- Dashes

    static int getDashes(CXGraphic &g, Call &c) {
        std::string out;
        for (size_t i = 0; i < g.dashes.size(); ++i) {
            if (i) out += ',';
            out += std::to_string(g.dashes[i]);
        }
        return putPropertyText(c.context, out);
    }
    static int setDashes(CXGraphic &g, Call &c) {
        c.context.ensureText();
        std::vector<int8_t> list;
        // Blank text is the way to remove the dashes: the list stays empty and the flag goes off
        // below. On a bad item the stored dashes are left alone.
        if (!isBlank(c.context.text) && !parseDashes(c.context.text, list))
            return propertyFailed(EE_BAD_NUMBER, c.context.text);
        if (list != g.dashes) g.changed = true;
        g.dashes = std::move(list);
        g.setFlag(!g.dashes.empty(), GRF_DASHES);
        return 1;
    }
};

namespace {

using G = CXGraphicProps;
using Row = CXPropertyRow<CXGraphic>;

// Several names lead to one value: linesize, penwidth and penheight, filled and opaque, label and
// text. The last column is the flag bit that getFlag and the flag setters work on, so a row using
// them has to give one.
const Row graphicRows[] = {
    {"linesize", P_LINESIZE, PT_INTEGER, "1", G::getNumber, G::setLineSize},
    {"penwidth", P_PENWIDTH, PT_INTEGER, "1", G::getNumber, G::setLineSize},
    {"penheight", P_PENHEIGHT, PT_INTEGER, "1", G::getNumber, G::setLineSize},
    {"filled", P_FILLED, PT_BOOLEAN, "false", G::getFlag, G::setFilled, GRF_FILLED},
    {"opaque", P_OPAQUE, PT_BOOLEAN, "false", G::getFlag, G::setFilled, GRF_FILLED},
    {"polysides", P_POLYSIDES, PT_INTEGER, "4", G::getNumber, G::setPolySides},
    {"roundends", P_ROUNDENDS, PT_BOOLEAN, "true", G::getFlag, G::setFlag, GRF_ROUND_ENDS},
    {"angle", P_ANGLE, PT_INTEGER, "0", G::getAngle, G::setAngle},
    {"style", P_STYLE, PT_TEXT, "rectangle", G::getStyle, G::setStyle},
    {"showname", P_SHOWNAME, PT_BOOLEAN, "false", G::getFlag, G::setFlag, GRF_SHOW_NAME},
    {"label", P_LABEL, PT_TEXT, "", G::getLabel, G::setLabel},
    {"text", P_TEXT, PT_TEXT, "", G::getLabel, G::setLabel},
    {"dontresize", P_DONTRESIZE, PT_BOOLEAN, "false", G::getFlag, G::setFlag, GRF_DONT_RESIZE},
    {"points", P_POINTS, PT_LINES, "", G::getPoints, G::setPointList},
    {"relativepoints", P_RELATIVEPOINTS, PT_LINES, "", G::getRelativePoints, G::setPointList},
    {"startangle", P_STARTANGLE, PT_INTEGER, "0", G::getNumber, G::setStartAngle},
    {"arcangle", P_ARCANGLE, PT_INTEGER, "360", G::getNumber, G::setArcAngle},
    {"roundradius", P_ROUNDRADIUS, PT_INTEGER, "15", G::getNumber, G::setRoundRadius},
    {"arrowsize", P_ARROWSIZE, PT_INTEGER, "3", G::getNumber, G::setFittingNumber},
    {"markerdrawn", P_MARKERDRAWN, PT_BOOLEAN, "false", G::getFlag, G::setFittingFlag, GRF_MARKER_DRAWN},
    {"markerfilled", P_MARKERFILLED, PT_BOOLEAN, "false", G::getFlag, G::setMarkerFilled, GRF_MARKER_FILLED},
    {"markerlinesize", P_MARKERLINESIZE, PT_INTEGER, "1", G::getNumber, G::setFittingNumber},
    {"markerpoints", P_MARKERPOINTS, PT_LINES, "", G::getMarkerPoints, G::setMarkerPoints},
    {"dashes", P_DASHES, PT_TEXT, "", G::getDashes, G::setDashes},
    {"startarrow", P_STARTARROW, PT_BOOLEAN, "false", G::getFlag, G::setFittingFlag, GRF_START_ARROW},
    {"endarrow", P_ENDARROW, PT_BOOLEAN, "false", G::getFlag, G::setFittingFlag, GRF_END_ARROW},
};

const CXPropertyTable<CXGraphic> graphicTable(graphicRows);

}  // namespace

const CXPropertyTable<CXGraphic> &graphicPropertyTable() { return graphicTable; }

void CXGraphic::closeFilledPoints() {
    // Only these two styles are filled from the points; a line is left open even when its filled
    // flag is set.
    const uint8_t style = getStyle();
    if (style != GS_POLYGON && style != GS_CURVE) return;
    const size_t before = points.size();
    closePolygon(points);
    // The reference points are given up only when a closing point was really added.
    if (points.size() != before) dropReferencePoints();
}

int CXGraphic::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                           bool effective) {
    return graphicTable.get(*this, cardId, code, context, index, effective,
                            [&] { return CXControl::getProperty(cardId, code, context, index, effective); });
}

// After a change of the graphic's own properties the group around it is
// refitted when the rect moved, and the old and new area are redrawn.
int CXGraphic::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                           CXTextSpan index) {
    // Both are taken before the setter runs: the old rect for comparing and redrawing, and a
    // cleared mark so that an earlier change does not count as this one's.
    const CXRect old = rect;
    changed = false;
    bool own = true;
    const int result = graphicTable.set(*this, cardId, code, context, name, index, [&] {
        // Shows that the control handled the property, in which case the steps below are skipped.
        own = false;
        return CXControl::setProperty(cardId, code, context, name, index);
    });
    if (!own || !result || !changed) return result;
    const bool moved = !(old == rect);
    // When the group's refit returns true the work ends here, without a redraw of the graphic's
    // own area.
    if (moved && fitParentGroup(true)) return result;
    // The card's area under both rects: the old rect may reach past the new
    // one, which a redraw of the graphic alone would leave as it was.
    if (openCount != 0 && (isVisible() || showInvisibles)) redrawRect(rectUnion(old, rect), true);
    return result;
}
