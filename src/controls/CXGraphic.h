// The graphic control: rectangles, rounded rectangles, ovals and arcs,
// regular polygons, polygons, curves and lines drawn with a pen, a fill,
// dashes, arrowheads, vertex markers and an optional label.
#pragma once

#include "CXControl.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CXEvalContext;
class CXFont;
struct CXGraphicProps;
template <class T> class CXPropertyTable;

// Styles, kept in bits 0-2 of the flag word.
enum GraphicStyle : uint8_t {
    GS_RECTANGLE = 0,
    GS_ROUND_RECT = 1,
    GS_POLYGON = 2,
    GS_CURVE = 3,
    GS_OVAL = 4,
    GS_REGULAR = 5,
    GS_LINE = 6,
};

// Flag-word bits of the graphic (filled is the common opaque bit).
constexpr uint32_t GRF_STYLE = 0x00000007;
constexpr uint32_t GRF_FILLED = OF_OPAQUE;
constexpr uint32_t GRF_ROUND_ENDS = 0x00004000;
constexpr uint32_t GRF_MARKER_DRAWN = 0x00020000;
constexpr uint32_t GRF_MARKER_FILLED = 0x00040000;
constexpr uint32_t GRF_DONT_RESIZE = 0x00080000;
constexpr uint32_t GRF_DASHES = 0x00100000;
constexpr uint32_t GRF_START_ARROW = 0x00200000;
constexpr uint32_t GRF_END_ARROW = 0x00400000;
constexpr uint32_t GRF_SHOW_NAME = 0x00800000;
constexpr uint32_t GRF_LABEL = 0x02000000;
// State-word bit (never saved): the graphic is being drawn out with the
// graphic tool and follows the pointer.
constexpr uint32_t GST_DRAGGING = 0x00002000;

// The record stores point, marker and dash counts in 16 bits: no list may
// grow past this, so that a saved count always describes what follows it.
constexpr size_t GRAPHIC_LIST_LIMIT = UINT16_MAX;
// A regular polygon's cache holds its vertices and a closing copy of the
// first, so it may have one side fewer than a list may hold points.
constexpr uint16_t GRAPHIC_MAX_SIDES = UINT16_MAX - 1;
// A creation buffer holds at least the two points a line starts with, even
// on a device that reports a smaller maximum.
constexpr uint16_t GRAPHIC_MIN_CREATION_POINTS = 2;

class CXGraphic;
// The graphic's rows, which tests read for their defaults.
const CXPropertyTable<CXGraphic> &graphicPropertyTable();

class CXGraphic : public CXControl {
public:
    // lineSize 1, angle 0, arcAngle 360, roundRadius 15, arrowSize 3,
    // polySides 4, markerLineSize 1, no points; roundEnds on, no border,
    // not filled, no traversal.
    CXGraphic();
    // The shape numbers, points, marker points, dashes and label; both
    // caches start empty.
    CXGraphic(const CXGraphic &other);
    CXGraphic &operator=(const CXGraphic &) = delete;
    // Ends a pointer grab the graphic holds while a polygon is drawn.
    ~CXGraphic() override;

    ChunkType getType() const override { return CT_GRAPHIC; }
    const char *getTypeName() const override { return "graphic"; }
    // The last close ends a drawing out, letting go of the pointer.
    void close() override;

    // Interactive creation with the graphic tool, else the control's
    // pointer handling.  They send messages, so scripts run and the graphic
    // may be deleted meanwhile (deletion itself waits for the main loop).
    bool onMouseMove(int16_t x, int16_t y) override;
    bool onMouseDown(uint16_t button) override;
    bool onMouseUp(uint16_t button) override;
    bool onDoubleDown(uint16_t button) override;
    bool onDoubleUp(uint16_t button) override;
    // Moves the points with the rect, or rescales them from the reference
    // points when the size changes; drops the regular-polygon vertices.
    void setRect(const CXRect &rect) override;
    // The graphic's own properties (CXGraphic_props.cpp), else the
    // control's.  A change redraws an open graphic and may refit its group.
    int getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                    bool effective) override;
    int setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                    CXTextSpan index) override;
    // Fill, outline, arrowheads, markers, label and border.  Draws.
    void draw(CXDC &dc, const CXRect &dirty) override;
    // The record with its tag; 0, else 2.
    int save(CXStream *stream) override;
    // The record after its tag; 0 or the stream's failure code.  version is
    // the file's three-character version text.
    int load(CXStream *stream, const char *version);
    CXControl *clone(bool attachIt, uint16_t placement) override;
    // Whether the area touches the graphic: a point is tested against the
    // shape as drawn, a larger area against the rect.
    bool intersects(const CXRect &area) override;
    // Mirror the shape within its box (the resize tracking calls them when
    // a handle crosses the opposite edge).
    void flipHorizontal() override;
    void flipVertical() override;

    // --- Geometry (CXGraphic_geometry.cpp)

    // ((arrowSize + 8) x lineSize >> 3) + 2 + arrowSize, at most 32767.
    uint16_t getArrowLength() const;
    // The control rect around a box of points, and the box inside a rect.
    CXRect outerRect(const CXRect &box) const;
    CXRect innerRect(const CXRect &area) const;
    // Lines, curves and polygons: the rect around the points (nothing with
    // dontResize or without points).
    void fitRectToPoints();
    // Appends a copy of the first point unless the last already equals it
    // or the list is full.
    static void closePolygon(std::vector<CXPoint> &list);
    void dropComputedPoints() { computedPoints.clear(); }
    // The label, else the name.
    const std::string &getLabel() const { return label.empty() ? name : label; }
    // Smallest x, smallest y, largest x, largest y of the points that are
    // not separators (32767, 32767, -32768, -32768 when there are none).
    static void pointsBounds(const CXPoint *list, size_t count, int32_t &left, int32_t &top, int32_t &right,
                             int32_t &bottom);
    // The box the shape is drawn in: the rect less the focus border or the
    // border, less half the line.
    CXRect drawingBox() const;
    // The regular polygon's vertices and the closing copy, made when the
    // cache is empty or was made for another drawing box (a border, its
    // width or the focus border changed it).
    const std::vector<CXPoint> &regularVertices();

    // --- Drawing pieces (CXGraphic_draw.cpp)

    // Each run of at least 2 (3) points between separators drawn (filled).
    static void drawPolylines(CXDC &dc, const CXPoint *list, size_t count);
    static void fillPolygons(CXDC &dc, const CXPoint *list, size_t count);
    // The filled triangle whose tip lies getArrowLength beyond to.
    void drawArrowhead(CXDC &dc, const CXPoint &from, const CXPoint &to);
    // One label line, with its underline or strikeout.
    void drawLabelLine(CXDC &dc, int16_t x, int16_t y, CXTextSpan line, CXFont *font, uint16_t style,
                       int16_t ascent);

    // --- Direct access for the stack tools and tests

    uint8_t getStyle() const { return uint8_t(flags & GRF_STYLE); }
    void setStyle(uint8_t style) {
        flags = (flags & ~GRF_STYLE) | (style & GRF_STYLE);
        dropComputedPoints();
    }
    uint16_t getLineSize() const { return lineSize; }
    void setLineSize(uint16_t size) { lineSize = size; }
    uint16_t getArrowSize() const { return arrowSize; }
    uint16_t getPolySides() const { return polySides; }
    uint16_t getAngle() const { return angle; }
    uint16_t getStartAngle() const { return startAngle; }
    uint16_t getArcAngle() const { return arcAngle; }
    int16_t getRoundRadius() const { return roundRadius; }
    uint16_t getMarkerLineSize() const { return markerLineSize; }
    const std::vector<CXPoint> &getPoints() const { return points; }
    const std::vector<CXPoint> &getMarkerPoints() const { return markerPoints; }
    const std::vector<int8_t> &getDashes() const { return dashes; }
    const std::vector<CXPoint> &getReferencePoints() const { return referencePoints; }
    // Replaces the points (false, nothing changed, when there are more than
    // a record can count); the reference cache goes.
    bool setPoints(std::vector<CXPoint> list);
    // Starts drawing out a new graphic from the pointer at x, y (the card
    // calls it when the graphic tool presses on it).  Sends "mouseDown" and
    // "mouseMove"; unless the press was handled or the graphic may not be
    // selected, the graphic is selected once it is drawn out.
    void beginCreation(int16_t x, int16_t y);
    // The most points the graphic holds while it is drawn out.
    uint16_t getCreationLimit() const { return creationLimit; }

private:
    friend struct CXGraphicProps;

    // The fields of the record that follow the control record.
    int saveShape(CXStream *stream);
    int loadShape(CXStream *stream, const char *version);
    // The points laid into box from the reference points, which are
    // relative to the reference box.
    void layFromReference(const CXRect &box);
    // How far outerRect grows the box for the line and arrowheads.
    int64_t lineGrowth() const;
    // Makes the reference cache when there is none: the points relative to
    // the inner box of the rect.
    void ensureReferencePoints();
    void dropReferencePoints() { referencePoints.clear(); }
    // closePolygon on the points of the styles that fill them.
    void closeFilledPoints();
    // Helpers of draw.
    void fillShape(CXDC &dc, const CXRect &box);
    void outlineShape(CXDC &dc, const CXRect &box);
    void drawMarkers(CXDC &dc);
    void drawLabel(CXDC &dc, const CXRect &box);
    // Helpers of intersects.
    bool hitsOutlineBand(int16_t x, int16_t y) const;
    bool hitsOval(int16_t x, int16_t y) const;
    bool hitsPoints(int16_t x, int16_t y);
    // Helpers of interactive creation (CXGraphic_create.cpp).
    bool isBeingCreated() const { return (state & CS_CREATING) != 0; }
    bool isDrawnByPoints() const;
    void startPointCreation();
    void trackCreation(int16_t x, int16_t y);
    CXPoint constrainedPoint(int16_t x, int16_t y) const;
    void finishCreation();
    void releasePointer();

    uint16_t lineSize = 1;
    uint16_t angle = 0;
    uint16_t startAngle = 0;
    uint16_t arcAngle = 360;
    int16_t roundRadius = 15;
    uint16_t arrowSize = 3;
    uint16_t polySides = 4;
    uint16_t markerLineSize = 1;
    std::vector<int8_t> dashes;
    // Derived: the regular polygon's vertices and a closing copy, and the
    // drawing box they were made in.
    std::vector<CXPoint> computedPoints;
    CXRect computedBox;
    // Card coordinates; separators split polylines.
    std::vector<CXPoint> points;
    // Offsets from a vertex.
    std::vector<CXPoint> markerPoints;
    // Derived: the points relative to referenceBox, kept across resizes so
    // that rounding does not accumulate.
    std::vector<CXPoint> referencePoints;
    CXRect referenceBox;
    std::string label;
    // Creation: the fixed end of the segment being drawn, the buffer's
    // bound, and whether the graphic holds the pointer grab.
    CXPoint anchor;
    uint16_t creationLimit = GRAPHIC_MIN_CREATION_POINTS;
    bool holdsGrab = false;
    bool selectWhenDrawn = false;
    // Set by a property setter that changed something.
    bool changed = false;
};
