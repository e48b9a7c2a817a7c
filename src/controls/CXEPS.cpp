// The EPS object: its PostScript text with the box and pages read from the
// comments, the scales that fit the box into the rect, the pointer, the
// drawing through the device and the stored record.
//
// Record (tag 19, big-endian; string(2): 2-byte length counting the NUL):
//   object record, size 4, size bytes of PostScript, prolog string(2),
//   xScale 4 (fixed), [flags & 0x10000] yScale 4 (fixed), angle 2,
//   xOffset 2, yOffset 2, xExtent 2, yExtent 2,
//   [flags & 0x4000] tag 14 and the retained image's record,
//   [version > 1.3] currentPage 2, pageCount n 2, n page offsets 4 each,
//   custom property sets (tag-24 records)
#include "CXEPS.h"

#include "CXCard.h"
#include "CXDC.h"
#include "CXDispatch.h"
#include "CXGeometry.h"
#include "CXGlobals.h"
#include "CXImage.h"
#include "CXStack.h"
#include "CXStream.h"
#include "CXTextConv.h"
#include "CXTools.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

double epsPointsPerPixelX = 1.0;
double epsPointsPerPixelY = 1.0;

namespace {

constexpr uint8_t EPS_TAG = 19;
constexpr uint8_t IMAGE_TAG = 14;
constexpr uint16_t SLOT_FORE_COLOR = 0;
constexpr uint16_t SLOT_BACK_COLOR = 1;
// The four bytes that open a binary EPS file, and its header: the magic, then
// the little-endian offset and length of the PostScript section.
constexpr uint8_t BINARY_MAGIC[4] = {0xC5, 0xD0, 0xD3, 0xC6};
constexpr size_t BINARY_HEADER = 12;
const char BEGIN_PREVIEW[] = "\n%%BeginPreview:";
const char END_PREVIEW[] = "\n%%EndPreview";
const char BOUNDING_BOX[] = "\n%%BoundingBox:";
const char ATEND[] = "(atend)";
const char PAGE[] = "\n%%Page:";
// X11 line values: width 0 is the thinnest line.
constexpr uint16_t LINE_SOLID = 0;
constexpr uint16_t LINE_DOUBLE_DASH = 2;
constexpr uint16_t CAP_BUTT = 1;
constexpr uint16_t JOIN_BEVEL = 2;
const uint8_t PLACEHOLDER_DASHES[2] = {4, 4};

template <size_t N> constexpr uint32_t lengthOf(const char (&)[N]) { return uint32_t(N - 1); }

int compareVersion(const char *version, const char *other) {
    return std::strncmp(version ? version : "2.3", other, 3);
}

// The first comment at or after from, without regard to case.
bool findComment(const std::string &text, const char *comment, uint32_t length, size_t from, size_t &at) {
    if (from >= text.size()) return false;
    uint32_t offset = 0;
    const CXTextSpan rest(text.data() + from, uint32_t(text.size() - from));
    if (!textFind(CXTextSpan(comment, length), rest, offset, false)) return false;
    at = from + offset;
    return true;
}

uint32_t readLittle32(const std::string &text, size_t at) {
    const auto *p = reinterpret_cast<const uint8_t *>(text.data() + at);
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A point value into the 16-bit field (NaN is 0).
int16_t clampInt16(double value) {
    if (!(value == value)) return 0;
    return int16_t(std::clamp(std::trunc(value), double(INT16_MIN), double(INT16_MAX)));
}

// A size of the box: at least 1 point, at most the field.
uint16_t clampExtent(double value) {
    if (!(value >= 1.0)) return 1;
    return uint16_t(std::min(std::trunc(value), double(UINT16_MAX)));
}

// A pixel size of the rect at a scale.
uint16_t pixelsFor(uint16_t extent, double scale, double pointsPerPixel) {
    const double pixels = std::trunc(extent * scale / pointsPerPixel);
    if (!(pixels >= 1.0)) return 1;
    return uint16_t(std::min(pixels, double(UINT16_MAX)));
}

// The display's points per pixel along one axis; 72 dots per inch when the
// display reports no size.
double pointsPerPixel(uint16_t pixels, uint16_t millimetres) {
    if (pixels == 0 || millimetres == 0) return 1.0;
    return millimetres * 72.0 / (pixels * 25.4);
}

}  // namespace

CXEPS::CXEPS() {
    if (screen) {
        epsPointsPerPixelX = pointsPerPixel(screen->getWidth(), screen->getWidthMM());
        epsPointsPerPixelY = pointsPerPixel(screen->getHeight(), screen->getHeightMM());
    }
    flags |= EF_RETAIN_POSTSCRIPT;
    sizeRectToBox();
}

CXEPS::CXEPS(const CXEPS &other)
    : CXControl(other), data(other.data), prolog(other.prolog), xScale(other.xScale), yScale(other.yScale),
      angle(other.angle), xOffset(other.xOffset), yOffset(other.yOffset), xExtent(other.xExtent),
      yExtent(other.yExtent), currentPage(other.currentPage), pageOffsets(other.pageOffsets),
      storedXScale(other.storedXScale), storedYScale(other.storedYScale) {
    if (other.retainedImage) retainedImage = std::make_unique<CXImage>(*other.retainedImage);
}

CXEPS::~CXEPS() = default;

void CXEPS::setRetainedImage(std::unique_ptr<CXImage> image) {
    retainedImage = std::move(image);
    setFlag(retainedImage != nullptr, EF_RETAIN_IMAGE);
}

CXControl *CXEPS::clone(bool attachIt, uint16_t placement) {
    CXEPS *copy = new CXEPS(*this);
    if (attachIt) copy->attach(placement);
    return copy;
}

CXRect CXEPS::innerRect() const {
    CXRect inner = rect;
    if (flags & OF_TRAVERSAL) inner = rectInset(inner, focusBorderWidth);
    if (flags & OF_SHOW_BORDER) inner = rectInset(inner, borderWidth);
    return inner;
}

void CXEPS::sizeRectToBox() {
    int32_t width = pixelsFor(xExtent, xScale, epsPointsPerPixelX);
    int32_t height = pixelsFor(yExtent, yScale, epsPointsPerPixelY);
    int32_t frame = 0;
    if (flags & OF_TRAVERSAL) frame += 2 * focusBorderWidth;
    if (flags & OF_SHOW_BORDER) frame += 2 * borderWidth;
    rect.width = uint16_t(std::min<int32_t>(width + frame, UINT16_MAX));
    rect.height = uint16_t(std::min<int32_t>(height + frame, UINT16_MAX));
}

void CXEPS::setRect(const CXRect &newRect) {
    const bool resized = newRect.width != rect.width || newRect.height != rect.height;
    CXControl::setRect(newRect);
    if (resized) fitScale();
}

void CXEPS::fitScale() {
    const CXRect inner = innerRect();
    // An empty inside still keeps the scales above 0.
    const double width = std::max<double>(inner.width, 1.0);
    const double height = std::max<double>(inner.height, 1.0);
    if (flags & EF_SCALE_INDEPENDENTLY) {
        xScale = epsPointsPerPixelX * width / xExtent;
        yScale = epsPointsPerPixelY * height / yExtent;
        return;
    }
    const double scale = width * yExtent < height * xExtent ? epsPointsPerPixelX * width / xExtent
                                                            : height * epsPointsPerPixelY / yExtent;
    xScale = yScale = scale;
}

// --- Parsing the comments

void CXEPS::setPostScript(const char *bytes, size_t length) {
    data.assign(bytes, length);
    parsePostScript();
}

bool CXEPS::readBoundingBox(size_t at) {
    // The numbers run to the end of the line; a copy ends them for strtod.
    size_t start = at + lengthOf(BOUNDING_BOX);
    size_t end = data.find_first_of("\r\n", start);
    if (end == std::string::npos) end = data.size();
    const std::string line = data.substr(start, std::min<size_t>(end - start, 256));
    const char *p = line.c_str();
    double values[4];
    for (double &value : values) {
        char *after = nullptr;
        value = std::strtod(p, &after);
        if (after == p || !std::isfinite(value)) return false;
        p = after;
    }
    xOffset = clampInt16(values[0]);
    yOffset = clampInt16(values[1]);
    xExtent = clampExtent(values[2] - values[0]);
    yExtent = clampExtent(values[3] - values[1]);
    return true;
}

void CXEPS::findPages() {
    pageOffsets.clear();
    size_t at = 0;
    size_t from = 0;
    while (pageOffsets.size() < UINT16_MAX && findComment(data, PAGE, lengthOf(PAGE), from, at)) {
        pageOffsets.push_back(uint32_t(at + 1));
        from = at + 1;
    }
}

void CXEPS::parsePostScript() {
    xOffset = 0;
    yOffset = 0;
    xExtent = 612;
    yExtent = 792;
    // A binary EPS file: only its PostScript section is kept, and only when
    // the header is whole and the section lies inside the file.
    if (data.size() >= BINARY_HEADER && std::memcmp(data.data(), BINARY_MAGIC, 4) == 0) {
        const uint64_t start = readLittle32(data, 4);
        const uint64_t length = readLittle32(data, 8);
        if (start >= BINARY_HEADER && start + length <= data.size()) data = data.substr(size_t(start), size_t(length));
    }
    size_t begin = 0, end = 0;
    if (findComment(data, BEGIN_PREVIEW, lengthOf(BEGIN_PREVIEW), 0, begin) &&
        findComment(data, END_PREVIEW, lengthOf(END_PREVIEW), begin + 1, end))
        data.erase(begin, end + lengthOf(END_PREVIEW) - begin);
    size_t box = 0;
    if (findComment(data, BOUNDING_BOX, lengthOf(BOUNDING_BOX), 0, box)) {
        const size_t value = box + lengthOf(BOUNDING_BOX) + 1;
        if (value <= data.size() && data.compare(value, lengthOf(ATEND), ATEND) == 0) {
            size_t later = 0;
            if (findComment(data, BOUNDING_BOX, lengthOf(BOUNDING_BOX), value + lengthOf(ATEND), later)) box = later;
        }
        readBoundingBox(box);
    }
    findPages();
}

bool CXEPS::importFile(const char *path, CXStream *stream) {
    const uint32_t size = osStreamSize(stream);
    std::string bytes(size, '\0');
    uint32_t count = size;
    if (size && (osStreamRead(&bytes[0], 1, count, stream) != IO_NORMAL || count != size)) return false;
    const char *slash = std::strrchr(path, '/');
    name = slash ? slash + 1 : path;
    data = std::move(bytes);
    parsePostScript();
    sizeRectToBox();
    return true;
}

uint16_t CXEPS::shownPage() const {
    const uint16_t count = uint16_t(std::max<size_t>(pageOffsets.size(), 1));
    return std::clamp<uint16_t>(currentPage, 1, count);
}

void CXEPS::selectPage(const char *&header, uint32_t &headerLength, const char *&page, uint32_t &pageLength) const {
    header = nullptr;
    headerLength = 0;
    page = data.data();
    pageLength = uint32_t(data.size());
    if (pageOffsets.size() <= 1) return;
    // The page starts at the newline before its comment and runs to the
    // next page, or to the end for the last one.
    const size_t index = shownPage() - 1u;
    const size_t start = pageOffsets[index] - 1u;
    const size_t end = index + 1 < pageOffsets.size() ? pageOffsets[index + 1] : data.size();
    header = data.data();
    headerLength = pageOffsets[0];
    page = data.data() + start;
    pageLength = uint32_t(end - start);
}

bool CXEPS::pageOffsetsValid() const {
    uint32_t previous = 0;
    for (uint32_t offset : pageOffsets) {
        if (offset == 0 || offset <= previous || offset >= data.size()) return false;
        previous = offset;
    }
    return true;
}

// --- The pointer

bool CXEPS::onMouseDown(uint16_t button) {
    if (state & CS_PRESSED) return false;
    state |= CS_PRESSED;
    if (button == 2 || button == 3) {
        sendMessageWithNumber("mouseDown", button);
        return true;
    }
    if (button != 1) return true;
    switch (stackEffectiveTool(getStack())) {
    case T_BROWSE: sendMessageWithText("mouseDown", "1"); return true;
    case T_HELP: return true;
    case T_POINTER: beginSelect(); return true;
    default: state &= ~CS_PRESSED; return false;
    }
}

bool CXEPS::onMouseUp(uint16_t button) {
    if (!(state & CS_PRESSED)) return false;
    state &= ~CS_PRESSED;
    const bool inside = rectContainsPoint(rect, lastMouseX, lastMouseY);
    if (button == 2 || button == 3) {
        if (inside) sendMessageWithNumber("mouseUp", button);
        return true;
    }
    if (button != 1) return true;
    switch (stackEffectiveTool(getStack())) {
    case T_BROWSE:
        if (inside) sendMessageWithText("mouseUp", "1");
        return true;
    case T_HELP: sendHelp(); return true;
    case T_POINTER: endSelect(); return true;
    default: return false;
    }
}

// --- Drawing

void CXEPS::draw(CXDC &dc, const CXRect &) {
    const CXRect inner = innerRect();
    if (flags & OF_OPAQUE) {
        setDrawingColor(dc, SLOT_BACK_COLOR, false, false);
        dc.fillRect(inner);
    }
    if (state & (CS_MOVING | CS_SIZING)) {
        // The diagonals stand for the document while it moves.
        dc.setLineAttributes(0, LINE_DOUBLE_DASH, CAP_BUTT, JOIN_BEVEL);
        dc.setForeground(dc.getBlack());
        dc.setBackground(dc.getWhite());
        dc.setDashes(0, PLACEHOLDER_DASHES, 2);
        const int16_t right = int16_t(rectRight(inner) - 1), bottom = int16_t(rectBottom(inner) - 1);
        dc.drawLine(inner.x, inner.y, right, bottom);
        dc.drawLine(inner.x, bottom, right, inner.y);
        dc.setLineAttributes(0, LINE_SOLID, CAP_BUTT, JOIN_BEVEL);
        dc.setBackground(CXColor{});
    } else {
        const char *header = nullptr, *page = nullptr;
        uint32_t headerLength = 0, pageLength = 0;
        selectPage(header, headerLength, page, pageLength);
        std::string fontName;
        uint16_t size = 0, style = 0;
        effectiveFont(fontName, size, style);
        CXFont *font = dispatcher ? dispatcher->getFont(CXTextSpan(fontName), size, style, false) : nullptr;
        setDrawingColor(dc, SLOT_FORE_COLOR, false, false);
        // The devices draw in card pixels with y running up from the card's
        // bottom: the document's lower left goes to the rect's lower left,
        // and the scales (points of the box to points of the screen) become
        // box points to pixels.
        int32_t cardHeight = rectBottom(inner);
        if (const CXCard *card = getCard(0)) cardHeight = card->getRect().height;
        else if (CXStack *stack = getStack()) cardHeight = stack->getRect().height;
        dc.drawEps(inner.x, double(cardHeight - rectBottom(inner)), angle, xScale / epsPointsPerPixelX,
                   yScale / epsPointsPerPixelY, xOffset, yOffset, CXTextSpan(prolog.data(), uint32_t(prolog.size())), header, headerLength, page,
                   pageLength, CXTextSpan(fontName), size, style, font, inner);
    }
    if (flags & OF_SHOW_BORDER) {
        const CXRect frame = rectInset(inner, int16_t(-borderWidth));
        if (flags & OF_3D) draw3dBorder(dc, frame, 2, borderWidth);
        else drawBorder(dc, frame, borderWidth);
    }
    if (state & CS_KEY_FOCUS) drawFocusBorder(dc, rect, focusBorderWidth);
}

void CXEPS::redrawAfterChange() {
    if (openCount) redrawRect(rect, false);
}

// --- The stored record

int CXEPS::save(CXStream *stream) {
    if (streamWriteUint8(EPS_TAG, stream) != IO_NORMAL) return 2;
    // Flags that promise fields the object cannot write are dropped first.
    if (!retainedImage) flags &= ~EF_RETAIN_IMAGE;
    if (CXControl::save(stream) != 0) return 2;
    if (data.size() > UINT32_MAX || prolog.size() >= STREAM_STRING_MAX_2) return 2;
    if (streamWriteUint32(uint32_t(data.size()), stream) != IO_NORMAL) return 2;
    if (!data.empty() && streamWrite(data.data(), 1, uint32_t(data.size()), stream) != IO_NORMAL) return 2;
    if (streamWriteString(prolog.empty() ? nullptr : prolog.c_str(), stream, 2) != IO_NORMAL) return 2;
    if (streamWriteInt32(storedXScale.storeFor(xScale, fixedToDouble, doubleToFixed), stream) != IO_NORMAL) return 2;
    if ((flags & EF_SCALE_INDEPENDENTLY) &&
        streamWriteInt32(storedYScale.storeFor(yScale, fixedToDouble, doubleToFixed), stream) != IO_NORMAL)
        return 2;
    for (int16_t value : {angle, xOffset, yOffset})
        if (streamWriteInt16(value, stream) != IO_NORMAL) return 2;
    for (uint16_t value : {xExtent, yExtent})
        if (streamWriteUint16(value, stream) != IO_NORMAL) return 2;
    if ((flags & EF_RETAIN_IMAGE) && retainedImage->save(stream) != 0) return 2;
    if (streamWriteUint16(currentPage, stream) != IO_NORMAL) return 2;
    if (streamWriteUint16(uint16_t(pageOffsets.size()), stream) != IO_NORMAL) return 2;
    for (uint32_t offset : pageOffsets)
        if (streamWriteUint32(offset, stream) != IO_NORMAL) return 2;
    return saveCustomPropertySets(stream) == 0 ? 0 : 2;
}

int CXEPS::load(CXStream *stream, const char *version) {
    if (int s = loadObjectRecord(stream, version)) return s;
    uint32_t size = 0;
    if (StreamStatus s = streamReadUint32(size, stream)) return s;
    // The size is checked against what the stream holds before anything is
    // allocated (a size near 2^32 would wrap a size + 1).
    uint32_t remaining = 0;
    if (osStreamRemaining(stream, remaining) && size > remaining) return IO_EOF;
    data.assign(size, '\0');
    uint32_t count = size;
    if (size && (streamRead(&data[0], 1, count, stream) != IO_NORMAL || count != size)) return IO_EOF;
    char *text = nullptr;
    if (StreamStatus s = streamReadString(text, stream, 2)) return s;
    prolog = text ? text : "";
    std::free(text);
    int32_t fixed = 0;
    if (StreamStatus s = streamReadInt32(fixed, stream)) return s;
    xScale = yScale = fixedToDouble(fixed);
    storedXScale.read(fixed);
    if (flags & EF_SCALE_INDEPENDENTLY) {
        if (StreamStatus s = streamReadInt32(fixed, stream)) return s;
        yScale = fixedToDouble(fixed);
        storedYScale.read(fixed);
    }
    for (int16_t *value : {&angle, &xOffset, &yOffset})
        if (StreamStatus s = streamReadInt16(*value, stream)) return s;
    for (uint16_t *value : {&xExtent, &yExtent}) {
        if (StreamStatus s = streamReadUint16(*value, stream)) return s;
        // The scales divide by the extents.
        *value = std::max<uint16_t>(*value, 1);
    }
    if (flags & EF_RETAIN_IMAGE) {
        uint8_t tag = 0;
        if (StreamStatus s = streamReadUint8(tag, stream)) return s;
        if (tag != IMAGE_TAG) return 2;
        auto image = std::make_unique<CXImage>();
        image->setOwner(getOwner());
        if (int s = image->load(stream, version)) return s;
        retainedImage = std::move(image);
    }
    pageOffsets.clear();
    if (compareVersion(version, "1.3") > 0) {
        uint16_t pages = 0;
        if (StreamStatus s = streamReadUint16(currentPage, stream)) return s;
        if (StreamStatus s = streamReadUint16(pages, stream)) return s;
        if (osStreamRemaining(stream, remaining) && pages > remaining / 4) return IO_EOF;
        pageOffsets.resize(pages);
        for (uint32_t &offset : pageOffsets)
            if (StreamStatus s = streamReadUint32(offset, stream)) return s;
        // Offsets that do not point into the text in order are found anew.
        if (!pageOffsetsValid()) findPages();
    } else {
        findPages();
    }
    return loadCustomPropertySets(stream);
}
