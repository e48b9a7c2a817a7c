// The properties an EPS object answers itself: its PostScript and prolog,
// the box, scales, angle and pages.  The rest are the control's.
#include "CXEPS.h"

#include "CXEvalContext.h"
#include "CXPropertyTable.h"
#include "CXTextConv.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr uint16_t EE_NOT_BOOLEAN = 318;
constexpr uint16_t EE_NOT_NUMBER = 320;
constexpr uint16_t EE_NOT_RECT = 322;

}  // namespace

// These static handlers are what the rows of epsRows point at; they sit in a friend struct so that
// they can reach the private fields of CXEPS. Values travel both ways through c.context, and a
// setter that refuses its value does so before it changes any field, leaving the object as it was.
struct CXEPSProps {
    using Call = CXPropertyCall;

    // A number for a scale: finite and above 0.
    static bool readScale(Call &c, double &value) {
        if (!c.context.getReal(value, 0, 0, EE_NOT_NUMBER)) return false;
        // NaN and the infinities fail the first test. Zero must not get through either, because
        // setAxisScale divides by this value.
        if (std::isfinite(value) && value > 0.0) return true;
        // The error carries the refused value as text, so the text form has to exist before
        // propertyFailed is given it.
        c.context.ensureText();
        propertyFailed(EE_NOT_NUMBER, c.context.text);
        return false;
    }
    // The result is 32 bits wide because extents and page numbers run up to 65535, beyond int16_t;
    // callers narrow it once the range is settled.
    static bool readInt16(Call &c, int32_t low, int32_t high, int32_t &value) {
        return readPropertyInteger(c.context, low, high, EE_NOT_NUMBER, value);
    }
    // Common end of the setters that change what is shown. Call it last, when all fields and
    // scales hold their new values.
    static int done(CXEPS &e, Call &c) {
        if (c.options & PR_REDRAW) e.redrawAfterChange();
        return 1;
    }

    // One handler serves several boolean properties; c.flag says which bit of the flag word is
    // meant.
    static int getFlag(CXEPS &e, Call &c) { return putPropertyBoolean(c.context, (e.flags & c.flag) != 0); }
    static int setFlag(CXEPS &e, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, EE_NOT_BOOLEAN)) return 0;
        e.setFlag(value, c.flag);
        return 1;
    }
    static int setScaleIndependently(CXEPS &e, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, EE_NOT_BOOLEAN)) return 0;
        // Setting the value it already has must not reach fitScale, which would replace scales
        // that a script has set by hand.
        if (value == e.getFlag(EF_SCALE_INDEPENDENTLY)) return 1;
        e.setFlag(value, EF_SCALE_INDEPENDENTLY);
        // fitScale chooses between one scale and two by this flag, so the flag is stored first.
        e.fitScale();
        return done(e, c);
    }

    static int getSize(CXEPS &e, Call &c) {
        // The count includes the closing NUL that getPostScript hides: after a script sets "abc",
        // the size is 4 while the text read back has 3 characters. The cap keeps the cast from
        // turning negative.
        c.context.setInteger(int32_t(std::min<size_t>(e.data.size(), INT32_MAX)));
        return 1;
    }

    // The text without the NUL a script's text is stored with.
    static int getPostScript(CXEPS &e, Call &c) {
        size_t length = e.data.size();
        // At most one NUL is dropped, and the length is tested first so that an empty document is
        // not indexed before its start.
        if (length && e.data[length - 1] == '\0') --length;
        return c.context.copyText(e.data.data(), uint32_t(length)) ? 1 : 0;
    }
    static int setPostScript(CXEPS &e, Call &c) {
        c.context.ensureText();
        std::string text(c.context.text.view());
        text.push_back('\0');
        e.data = std::move(text);
        // Parsing works on the data just stored and may bring a new bounding box, so the scales
        // are fitted only afterwards.
        e.parsePostScript();
        e.fitScale();
        return done(e, c);
    }

    static int getProlog(CXEPS &e, Call &c) { return putPropertyText(c.context, e.prolog); }
    // The prolog is stored without being parsed, so the box, pages and scales stay as they are.
    static int setProlog(CXEPS &e, Call &c) {
        c.context.ensureText();
        e.prolog.assign(c.context.text.view());
        return done(e, c);
    }

    static int getAngle(CXEPS &e, Call &c) {
        c.context.setInteger(e.angle);
        return 1;
    }
    // The angle is kept as given and not reduced to one turn: 450 reads back as 450.
    static int setAngle(CXEPS &e, Call &c) {
        int32_t value = 0;
        if (!readInt16(c, INT16_MIN, INT16_MAX, value)) return 0;
        e.angle = int16_t(value);
        return done(e, c);
    }

    // Both "scale" and "xscale" answer with the horizontal scale, so "scale" tells nothing of a
    // differing vertical one.
    static int getScale(CXEPS &e, Call &c) {
        c.context.setNumber(c.code == P_YSCALE ? e.yScale : e.xScale);
        return 1;
    }
    static int setScale(CXEPS &e, Call &c) {
        double value = 0.0;
        if (!readScale(c, value)) return 0;
        // No fitScale follows, as it would overwrite the scale just set with one computed from the
        // rect.
        e.xScale = e.yScale = value;
        return done(e, c);
    }
    // One axis's scale sets that extent to what the rect shows at it.
    static int setAxisScale(CXEPS &e, Call &c) {
        double value = 0.0;
        if (!readScale(c, value)) return 0;
        const bool x = c.code == P_XSCALE;
        const double pixels = x ? e.rect.width : e.rect.height;
        // Adding 0.5 before the truncation rounds to the nearest point. With 306 pixels, 1 point
        // per pixel and a scale of 0.5 this gives 612.5, hence an extent of 612.
        const double points = pixels * (x ? epsPointsPerPixelX : epsPointsPerPixelY) / value + 0.5;
        // A tiny scale can give a huge quotient, so the clamp comes before the cast: converting a
        // double that is out of range to uint16_t is undefined.
        const uint16_t extent = uint16_t(std::clamp(std::trunc(points), 1.0, double(UINT16_MAX)));
        (x ? e.xScale : e.yScale) = value;
        (x ? e.xExtent : e.yExtent) = extent;
        // Keeps a later fitScale from forcing both axes back to one scale.
        e.flags |= EF_SCALE_INDEPENDENTLY;
        return done(e, c);
    }

    static int getBoundingBox(CXEPS &e, Call &c) {
        char text[48];
        // The box is kept as offset and extent but reported as corners: offsets 10,20 with extents
        // 100,200 give "10,20,110,220". The sums are made in int and cannot wrap, and the longest
        // result, 27 characters, fits the buffer, so n is the true length.
        const int n = std::snprintf(text, sizeof text, "%d,%d,%d,%d", e.xOffset, e.yOffset, e.xOffset + e.xExtent,
                                    e.yOffset + e.yExtent);
        return c.context.copyText(text, uint32_t(n)) ? 1 : 0;
    }
    static int setBoundingBox(CXEPS &e, Call &c) {
        c.context.ensureText();
        int32_t box[4] = {0, 0, 0, 0};
        if (!textToIntegerList(c.context.text, box, 4)) return propertyFailed(EE_NOT_RECT, c.context.text);
        const int16_t left = int16_t(std::clamp<int32_t>(box[0], INT16_MIN, INT16_MAX));
        const int16_t bottom = int16_t(std::clamp<int32_t>(box[1], INT16_MIN, INT16_MAX));
        // The subtraction is done in 64 bits because two far-apart 32-bit corners would overflow.
        // A reversed or empty box becomes 1 point wide: left 100 and right 50 give 1.
        const uint16_t width = uint16_t(std::clamp<int64_t>(int64_t(box[2]) - box[0], 1, UINT16_MAX));
        const uint16_t height = uint16_t(std::clamp<int64_t>(int64_t(box[3]) - box[1], 1, UINT16_MAX));
        // An unchanged box returns before the refit, so scales set by hand survive.
        if (left == e.xOffset && bottom == e.yOffset && width == e.xExtent && height == e.yExtent) return 1;
        e.xOffset = left;
        e.yOffset = bottom;
        e.xExtent = width;
        e.yExtent = height;
        e.fitScale();
        return done(e, c);
    }

    static int getOffset(CXEPS &e, Call &c) {
        c.context.setInteger(c.code == P_XOFFSET ? e.xOffset : e.yOffset);
        return 1;
    }
    // An offset moves the box without changing its size, so the scales need no refit.
    static int setOffset(CXEPS &e, Call &c) {
        int32_t value = 0;
        if (!readInt16(c, INT16_MIN, INT16_MAX, value)) return 0;
        (c.code == P_XOFFSET ? e.xOffset : e.yOffset) = int16_t(value);
        return done(e, c);
    }
    static int getExtent(CXEPS &e, Call &c) {
        c.context.setInteger(c.code == P_XEXTENT ? e.xExtent : e.yExtent);
        return 1;
    }
    // An extent is at least 1 point: the scales divide by it.
    static int setExtent(CXEPS &e, Call &c) {
        int32_t value = 0;
        // Negative values are let in here and raised to 1 below, so -5 gives an extent of 1.
        if (!readInt16(c, INT16_MIN, UINT16_MAX, value)) return 0;
        (c.code == P_XEXTENT ? e.xExtent : e.yExtent) = uint16_t(std::max<int32_t>(value, 1));
        e.fitScale();
        return done(e, c);
    }

    static int getCurrentPage(CXEPS &e, Call &c) {
        c.context.setInteger(std::max<int32_t>(e.currentPage, 1));
        return 1;
    }
    static int setCurrentPage(CXEPS &e, Call &c) {
        int32_t value = 0;
        if (!readInt16(c, INT16_MIN, UINT16_MAX, value)) return 0;
        // A document without page comments counts as one page, which also keeps the upper bound of
        // the clamp from falling below its lower one. With 3 pages, a request for 10 selects page
        // 3.
        const int32_t count = std::max<int32_t>(int32_t(e.pageOffsets.size()), 1);
        e.currentPage = uint16_t(std::clamp<int32_t>(value, 1, count));
        return done(e, c);
    }
    static int getPageCount(CXEPS &e, Call &c) {
        c.context.setInteger(std::max<int32_t>(int32_t(e.pageOffsets.size()), 1));
        return 1;
    }

    // The borders change the room inside: the scales follow.
    static int setFrame(CXEPS &e, Call &c) {
        // The call names CXControl explicitly; a virtual call would come back through the table to
        // this handler without end. The control takes the new value first, so that fitScale
        // measures the changed borders.
        if (!e.CXControl::setProperty(c.cardId, c.code, c.context, c.name, c.index)) return 0;
        e.fitScale();
        return done(e, c);
    }
};

namespace {

using E = CXEPSProps;
using Row = CXPropertyRow<CXEPS>;

// Handlers shared by several rows tell them apart by c.code or c.flag. "size" and "pagecount" have
// no setter, being derived from the document. The last two rows have no getter or default because
// the control keeps those values; they are here only so that setting them refits the scales.
const Row epsRows[] = {
    {"size", P_SIZE, PT_INTEGER, "0", E::getSize, nullptr},
    {"postscript", P_POSTSCRIPT, PT_TEXT, "", E::getPostScript, E::setPostScript, 0, PR_REDRAW},
    {"angle", P_ANGLE, PT_INTEGER, "0", E::getAngle, E::setAngle, 0, PR_REDRAW},
    {"prolog", P_PROLOG, PT_TEXT, "", E::getProlog, E::setProlog, 0, PR_REDRAW},
    {"retainimage", P_RETAINIMAGE, PT_BOOLEAN, "false", E::getFlag, E::setFlag, EF_RETAIN_IMAGE},
    {"retainpostscript", P_RETAINPOSTSCRIPT, PT_BOOLEAN, "true", E::getFlag, E::setFlag, EF_RETAIN_POSTSCRIPT},
    {"scale", P_SCALE, PT_TEXT, "0.5", E::getScale, E::setScale, 0, PR_REDRAW},
    {"scaleindependently", P_SCALEINDEPENDENTLY, PT_BOOLEAN, "false", E::getFlag, E::setScaleIndependently,
     EF_SCALE_INDEPENDENTLY, PR_REDRAW},
    {"boundingbox", P_BOUNDINGBOX, PT_RECT, "0,0,612,792", E::getBoundingBox, E::setBoundingBox, 0, PR_REDRAW},
    {"xscale", P_XSCALE, PT_TEXT, "0.5", E::getScale, E::setAxisScale, 0, PR_REDRAW},
    {"yscale", P_YSCALE, PT_TEXT, "0.5", E::getScale, E::setAxisScale, 0, PR_REDRAW},
    {"xoffset", P_XOFFSET, PT_INTEGER, "0", E::getOffset, E::setOffset, 0, PR_REDRAW},
    {"yoffset", P_YOFFSET, PT_INTEGER, "0", E::getOffset, E::setOffset, 0, PR_REDRAW},
    {"xextent", P_XEXTENT, PT_INTEGER, "612", E::getExtent, E::setExtent, 0, PR_REDRAW},
    {"yextent", P_YEXTENT, PT_INTEGER, "792", E::getExtent, E::setExtent, 0, PR_REDRAW},
    {"currentpage", P_CURRENTPAGE, PT_INTEGER, "1", E::getCurrentPage, E::setCurrentPage, 0, PR_REDRAW},
    {"pagecount", P_PAGECOUNT, PT_INTEGER, "1", E::getPageCount, nullptr},
    {"showborder", P_SHOWBORDER, PT_BOOLEAN, nullptr, nullptr, E::setFrame, 0, PR_REDRAW},
    {"traversalon", P_TRAVERSALON, PT_BOOLEAN, nullptr, nullptr, E::setFrame, 0, PR_REDRAW},
};

const CXPropertyTable<CXEPS> epsTable(epsRows);

}  // namespace

const CXPropertyTable<CXEPS> &epsPropertyTable() { return epsTable; }

int CXEPS::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                       bool effective) {
    // The fallback names the base class so that it does not enter this override again.
    return epsTable.get(*this, cardId, code, context, index, effective,
                        [&] { return CXControl::getProperty(cardId, code, context, index, effective); });
}

int CXEPS::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                       CXTextSpan index) {
    return epsTable.set(*this, cardId, code, context, name, index,
                        [&] { return CXControl::setProperty(cardId, code, context, name, index); });
}
