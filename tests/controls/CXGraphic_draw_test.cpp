// What a graphic draws on the recording device, style by style, with its
// arrowheads, markers and dashes; how its rect follows its points and its
// points follow its rect; and the hit test against the shape.
#include "CXGraphic.h"

#include "CXEvalContext.h"
#include "CXGeometry.h"
#include "CXPropertyCodes.h"
#include "CXGlobals.h"
#include "CXRecordingDC.h"
#include "CXStack.h"
#include "CXUIDC.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The shape operations of a drawing, without the colour settings.
std::string shapeOps(const CXRecordingDC &dc) {
    std::string out;
    for (const std::string &line : dc.lines) {
        if (line.rfind("setForeground", 0) == 0 || line.rfind("setBackground", 0) == 0 ||
            line.rfind("setFillStyle", 0) == 0)
            continue;
        out += line + "\n";
    }
    return out;
}

std::vector<CXPoint> pts(std::initializer_list<CXPoint> list) { return list; }

// A graphic of the style at the rect with the points (fitted).
void shape(CXGraphic &g, uint8_t style, const CXRect &rect, const std::vector<CXPoint> &points = {}) {
    g.setStyle(style);
    g.setRect(rect);
    if (!points.empty()) {
        ASSERT_TRUE(g.setPoints(points));
        g.fitRectToPoints();
    }
}

void setNumber(CXGraphic &g, PropertyCode code, int32_t value) {
    CXEvalContext context;
    context.setInteger(value);
    ASSERT_EQ(g.setProperty(0, code, context, CXTextSpan(), CXTextSpan()), 1);
}

void setText(CXGraphic &g, PropertyCode code, const char *value) {
    CXEvalContext context;
    context.setText(CXTextSpan(value));
    ASSERT_EQ(g.setProperty(0, code, context, CXTextSpan(), CXTextSpan()), 1);
}

std::string text(const std::vector<CXPoint> &list) { return pointsToText(list.data(), uint32_t(list.size())); }

}  // namespace

TEST(GraphicGeometry, ArrowLengthFollowsSizeAndLine) {
    struct Case {
        uint16_t lineSize, arrowSize, length;
    } cases[] = {
        {1, 3, 6}, {8, 3, 16}, {0, 3, 5}, {1, 0, 3}, {4, 10, 21}, {65535, 65535, 32767},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.lineSize) + "/" + std::to_string(c.arrowSize));
        CXGraphic g;
        g.setLineSize(c.lineSize);
        setNumber(g, P_ARROWSIZE, c.arrowSize);
        EXPECT_EQ(g.getArrowLength(), c.length);
    }
}

// Each style's drawing box, fill, outline and end state.
TEST(GraphicDraw, EveryStyleDrawsItsShape) {
    struct Case {
        const char *what;
        uint8_t style;
        bool filled;
        uint16_t lineSize;
        CXRect rect;
        std::vector<CXPoint> points;
        const char *ops;
    };
    const std::vector<Case> cases = {
        {"filled rectangle", GS_RECTANGLE, true, 2, {10, 10, 50, 30}, {},
         "fillRect 11,11,48,28\nsetLineAttributes 2 0 1 0\ndrawRect 11,11,48,28\nsetLineAttributes 0 0 1 2\n"},
        {"rectangle without a line", GS_RECTANGLE, false, 0, {10, 10, 50, 30}, {}, "setLineAttributes 0 0 1 2\n"},
        {"round rectangle", GS_ROUND_RECT, false, 1, {0, 0, 40, 20}, {},
         "setLineAttributes 1 0 1 2\ndrawRoundRect 0,0,40,20 15\nsetLineAttributes 0 0 1 2\n"},
        {"oval", GS_OVAL, true, 4, {0, 0, 40, 20}, {},
         "fillArc 2,2,36,16 0 360\nsetLineAttributes 4 0 2 1\ndrawArc 2,2,36,16 0 360\nsetLineAttributes 0 0 1 2\n"},
        {"two polylines", GS_CURVE, false, 1, {}, {{0, 0}, {5, 5}, {POINT_SEPARATOR, POINT_SEPARATOR}, {9, 9}, {20, 0}},
         "setLineAttributes 1 0 2 2\ndrawLines 0,0 5,5\ndrawLines 9,9 20,0\nsetLineAttributes 0 0 1 2\n"},
        {"filled polygon", GS_POLYGON, true, 1, {}, {{0, 0}, {10, 0}, {10, 10}, {0, 0}},
         "fillPolygon 0,0 10,0 10,10 0,0\nsetLineAttributes 1 0 2 2\ndrawLines 0,0 10,0 10,10 0,0\n"
         "setLineAttributes 0 0 1 2\n"},
        {"a line is never filled", GS_LINE, true, 1, {}, {{0, 0}, {30, 10}},
         "setLineAttributes 1 0 2 2\ndrawLines 0,0 30,10\nsetLineAttributes 0 0 1 2\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXGraphic g;
        shape(g, c.style, c.rect, c.points);
        g.setLineSize(c.lineSize);
        g.setFlag(c.filled, GRF_FILLED);
        CXRecordingDC dc;
        g.draw(dc, g.getRect());
        EXPECT_EQ(shapeOps(dc), c.ops);
    }
}

TEST(GraphicDraw, AFilledArcDrawsItsTwoRadii) {
    CXGraphic g;
    shape(g, GS_OVAL, CXRect{0, 0, 100, 60});
    g.setFlag(true, GRF_FILLED);
    setText(g, P_STYLE, "arc");
    CXRecordingDC dc;
    g.draw(dc, g.getRect());
    // From the centre of the box to the ends at 0 and 90 degrees.
    EXPECT_NE(shapeOps(dc).find("drawArc 0,0,100,60 0 90\ndrawLine 50,30,100,30\ndrawLine 50,30,50,0\n"),
              std::string::npos)
        << shapeOps(dc);
}

TEST(GraphicDraw, ArrowheadTipsLieBeyondTheEnds) {
    struct Case {
        const char *what;
        uint32_t arrows;
        uint16_t lineSize;
        const char *heads;
    } cases[] = {
        {"end arrow, line 1", GRF_END_ARROW, 1, "fillPolygon 106,0 96,4 96,-4\n"},
        {"start arrow, line 1", GRF_START_ARROW, 1, "fillPolygon -6,0 4,-4 4,4\n"},
        {"end arrow, line 8", GRF_END_ARROW, 8, "fillPolygon 116,0 89,11 89,-11\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXGraphic g;
        g.setFlag(true, c.arrows);
        g.setLineSize(c.lineSize);
        shape(g, GS_LINE, CXRect{}, pts({{0, 0}, {100, 0}}));
        CXRecordingDC dc;
        g.draw(dc, g.getRect());
        std::string heads;
        for (const std::string &line : dc.lines)
            if (line.rfind("fillPolygon", 0) == 0) heads += line + "\n";
        EXPECT_EQ(heads, c.heads);
        // The cap stays butt under an arrow only without round ends.
        EXPECT_NE(shapeOps(dc).find("setLineAttributes " + std::to_string(c.lineSize) + " 0 2 2"), std::string::npos);
    }
}

TEST(GraphicDraw, DashesMarkersAndBadDashLists) {
    CXGraphic g;
    shape(g, GS_POLYGON, CXRect{}, pts({{10, 10}, {30, 10}}));
    setText(g, P_DASHES, "4,2");
    setText(g, P_MARKERPOINTS, "-1,-1\n1,-1\n1,1");
    g.setFlag(false, GRF_ROUND_ENDS);
    CXRecordingDC dc;
    g.draw(dc, g.getRect());
    EXPECT_EQ(shapeOps(dc),
              "setDashes 0 4,2\nsetLineAttributes 1 1 3 2\ndrawLines 10,10 30,10\n"
              "setLineAttributes 1 0 2 1\ndrawLines 9,9 11,9 11,11\ndrawLines 29,9 31,9 31,11\n"
              "setLineAttributes 0 0 1 2\n");
    // The offsets themselves are left as they were.
    EXPECT_EQ(text(g.getMarkerPoints()), "-1,-1\n1,-1\n1,1");
}

// A filled marker made of two outlines is filled outline by outline, as it
// is drawn: the separator between them is no corner of either.
TEST(GraphicDraw, FilledMarkersAreFilledOutlineByOutline) {
    CXGraphic g;
    shape(g, GS_POLYGON, CXRect{}, pts({{10, 10}, {30, 10}}));
    setText(g, P_MARKERFILLED, "true");
    setText(g, P_MARKERPOINTS, "-1,-1\n1,-1\n1,1\n\n-3,3\n-1,3\n-1,5");
    CXRecordingDC dc;
    g.draw(dc, g.getRect());
    std::string fills;
    for (const std::string &line : dc.lines)
        if (line.rfind("fillPolygon", 0) == 0) fills += line + "\n";
    EXPECT_EQ(fills,
              "fillPolygon 9,9 11,9 11,11\nfillPolygon 7,13 9,13 9,15 9,9\n"
              "fillPolygon 29,9 31,9 31,11\nfillPolygon 27,13 29,13 29,15 29,9\n");
}

TEST(GraphicGeometry, RegularPolygonVerticesFollowSidesAndAngle) {
    struct Case {
        uint16_t sides;
        const char *angle;
        const char *vertices;
    } cases[] = {
        {4, "45", "84,84\n16,84\n16,16\n84,16\n84,84"},
        {4, "0", "99,50\n50,99\n1,50\n50,1\n99,50"},
        {3, "90", "50,99\n8,26\n92,26\n50,99"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.sides) + " at " + c.angle);
        CXGraphic g;
        shape(g, GS_REGULAR, CXRect{0, 0, 100, 100});
        setNumber(g, P_POLYSIDES, c.sides);
        setText(g, P_ANGLE, c.angle);
        EXPECT_EQ(text(g.regularVertices()), c.vertices);
        // A new rect makes them anew.
        g.setRect(CXRect{0, 0, 50, 50});
        EXPECT_NE(text(g.regularVertices()), c.vertices);
    }
}

// The vertices are made in the drawing box: a border, its width or the
// Motif focus border set after they were made moves them in at once, for
// the drawing and for the hit test alike.
TEST(GraphicGeometry, RegularPolygonVerticesFollowTheDrawingBox) {
    struct Case {
        const char *what;
        uint16_t look;
        std::vector<std::pair<PropertyCode, const char *>> settings;
        // A square at angle 0: radius C.width / 2 - 1 round C's centre.
        const char *vertices;
        CXPoint top;
    };
    const std::vector<Case> cases = {
        {"nothing changed", LF_MOTIF, {}, "99,50\n50,99\n1,50\n50,1\n99,50", {50, 1}},
        {"border of 10", LF_MOTIF, {{P_SHOWBORDER, "true"}, {P_BORDERWIDTH, "10"}},
         "89,50\n50,89\n11,50\n50,11\n89,50", {50, 11}},
        {"border made wider", LF_MOTIF, {{P_SHOWBORDER, "true"}, {P_BORDERWIDTH, "10"}, {P_BORDERWIDTH, "20"}},
         "79,50\n50,79\n21,50\n50,21\n79,50", {50, 21}},
        {"Motif focus border", LF_MOTIF, {{P_TRAVERSALON, "true"}}, "97,50\n50,97\n3,50\n50,3\n97,50", {50, 3}},
        {"no focus border outside Motif", LF_MACINTOSH, {{P_TRAVERSALON, "true"}},
         "99,50\n50,99\n1,50\n50,1\n99,50", {50, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SavedGlobal<uint16_t> look(lookAndFeel, c.look);
        CXGraphic g;
        shape(g, GS_REGULAR, CXRect{0, 0, 100, 100});
        // Each setting comes after a drawing has made the vertices.
        for (const auto &[code, value] : c.settings) {
            CXRecordingDC before;
            g.draw(before, g.getRect());
            setText(g, code, value);
        }
        EXPECT_EQ(text(g.regularVertices()), c.vertices);
        CXRecordingDC dc;
        g.draw(dc, g.getRect());
        std::string drawn = "drawLines " + std::string(c.vertices) + "\n";
        std::replace(drawn.begin() + 10, drawn.end() - 1, '\n', ' ');
        EXPECT_NE(shapeOps(dc).find(drawn), std::string::npos) << shapeOps(dc);
        EXPECT_TRUE(g.intersects(CXRect{c.top.x, c.top.y, 1, 1}));
        if (c.top.y != 1) {
            EXPECT_FALSE(g.intersects(CXRect{50, 1, 1, 1})) << "the old top vertex";
        }
    }
}

// Resizing lays the points into the new box from the points as they were
// before the first resize: going back restores them exactly, and a flip
// mirrors them in their box.
TEST(GraphicGeometry, ResizingRescalesWithoutDriftAndFlipsMirror) {
    CXGraphic g;
    shape(g, GS_POLYGON, CXRect{}, pts({{0, 0}, {100, 0}, {POINT_SEPARATOR, 0}, {33, 100}, {100, 67}}));
    const std::vector<CXPoint> original = g.getPoints();
    const CXRect home = g.getRect();
    for (uint16_t w : {200, 7, 151, 333}) {
        g.setRect(CXRect{home.x, home.y, w, home.height});
        EXPECT_TRUE(isSeparator(g.getPoints()[2]));
    }
    g.setRect(home);
    EXPECT_EQ(text(g.getPoints()), text(original));
    // Moving keeps the size: every point moves by the offset.
    g.setRect(CXRect{int16_t(home.x + 10), int16_t(home.y - 5), home.width, home.height});
    EXPECT_EQ(text(g.getPoints()), "10,-5\n110,-5\n\n43,95\n110,62");
    g.setRect(home);
    g.flipHorizontal();
    EXPECT_EQ(text(g.getPoints()), "100,0\n0,0\n\n67,100\n0,67");
    g.flipVertical();
    EXPECT_EQ(text(g.getPoints()), "100,100\n0,100\n\n67,0\n0,33");
    // Setting the points drops the cache: the next resize starts from them.
    ASSERT_TRUE(g.setPoints(pts({{0, 0}, {10, 10}})));
    EXPECT_TRUE(g.getReferencePoints().empty());
}

TEST(GraphicGeometry, TheRectFollowsThePointsAndTheLine) {
    struct Case {
        const char *what;
        uint8_t style;
        uint16_t lineSize;
        uint32_t flags;
        std::vector<CXPoint> points;
        const char *rect;
    };
    const std::vector<Case> cases = {
        {"line of width 1", GS_LINE, 1, 0, {{10, 10}, {40, 40}}, "9,9,41,41"},
        {"line of width 6", GS_LINE, 6, 0, {{10, 10}, {40, 40}}, "5,5,45,45"},
        {"arrowed line", GS_LINE, 6, GRF_END_ARROW, {{10, 10}, {40, 40}}, "-5,-5,55,55"},
        {"no line", GS_CURVE, 0, 0, {{10, 10}, {40, 40}}, "10,10,40,40"},
        {"flat polygon is 8 high", GS_POLYGON, 1, 0, {{0, 50}, {100, 50}}, "-1,46,101,54"},
        {"dontResize keeps the rect", GS_LINE, 1, GRF_DONT_RESIZE, {{10, 10}, {40, 40}}, "0,0,5,5"},
        {"only separators", GS_LINE, 1, 0, {{POINT_SEPARATOR, 3}}, "0,0,5,5"},
        {"far points stay in range", GS_LINE, 1000, GRF_START_ARROW, {{-32000, -32000}, {32000, 32000}},
         "-32768,-32768,32767,32767"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXGraphic g;
        g.setFlag(true, c.flags);
        g.setLineSize(c.lineSize);
        shape(g, c.style, CXRect{0, 0, 5, 5}, c.points);
        EXPECT_EQ(rectToText(g.getRect()), c.rect);
    }
}

// A point probe tests the shape as drawn; a larger area only the rect.
TEST(GraphicHitTest, PointsHitWhatIsDrawn) {
    struct Case {
        const char *what;
        uint8_t style;
        bool filled;
        std::vector<CXPoint> points;
        CXRect probe;
        bool hits;
    };
    const CXRect box{0, 0, 40, 40};
    const std::vector<Case> cases = {
        {"rectangle outline", GS_RECTANGLE, false, {}, {0, 10, 1, 1}, true},
        {"one pixel inside the outline", GS_RECTANGLE, false, {}, {1, 10, 1, 1}, false},
        {"rectangle interior", GS_RECTANGLE, false, {}, {20, 20, 1, 1}, false},
        {"filled rectangle interior", GS_RECTANGLE, true, {}, {20, 20, 1, 1}, true},
        {"3 x 3 area over the interior", GS_RECTANGLE, false, {}, {18, 18, 3, 3}, true},
        {"2 x 2 area over the interior", GS_RECTANGLE, false, {}, {18, 18, 2, 2}, false},
        {"outside the rect", GS_RECTANGLE, true, {}, {50, 50, 1, 1}, false},
        {"oval ring", GS_OVAL, false, {}, {21, 1, 1, 1}, true},
        {"oval hole", GS_OVAL, false, {}, {21, 21, 1, 1}, false},
        {"filled oval", GS_OVAL, true, {}, {21, 21, 1, 1}, true},
        {"oval corner", GS_OVAL, true, {}, {1, 1, 1, 1}, false},
        {"on a line", GS_LINE, false, {{0, 0}, {40, 40}}, {20, 20, 1, 1}, true},
        {"beside a line", GS_LINE, false, {{0, 0}, {40, 40}}, {30, 10, 1, 1}, false},
        {"inside an open polygon", GS_POLYGON, false, {{0, 0}, {40, 0}, {40, 40}, {0, 0}}, {30, 10, 1, 1}, false},
        {"inside a filled polygon", GS_POLYGON, true, {{0, 0}, {40, 0}, {40, 40}, {0, 0}}, {30, 10, 1, 1}, true},
        {"outside a filled polygon", GS_POLYGON, true, {{0, 0}, {40, 0}, {40, 40}, {0, 0}}, {10, 30, 1, 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXGraphic g;
        g.setFlag(c.filled, GRF_FILLED);
        shape(g, c.style, box, c.points);
        EXPECT_EQ(g.intersects(c.probe), c.hits);
    }
    // A hidden graphic is never hit; a selected one anywhere in its rect.
    CXGraphic hidden;
    shape(hidden, GS_RECTANGLE, box);
    hidden.setFlag(false, OF_VISIBLE);
    EXPECT_FALSE(hidden.intersects(CXRect{0, 10, 1, 1}));
    CXGraphic selected;
    shape(selected, GS_RECTANGLE, box);
    selected.setSelected(true);
    EXPECT_TRUE(selected.intersects(CXRect{20, 20, 1, 1}));
}

// Values that would divide by zero or leave the 16-bit ranges: a line wider
// than the oval, empty rects, huge arrows and sides.
TEST(GraphicHitTest, DegenerateShapesNeitherFaultNorMissTheirOutline) {
    CXGraphic thick;
    thick.setLineSize(30);
    shape(thick, GS_OVAL, CXRect{0, 0, 10, 10});
    EXPECT_TRUE(thick.intersects(CXRect{5, 5, 1, 1}));
    CXGraphic flat;
    shape(flat, GS_RECTANGLE, CXRect{0, 0, 1, 1});
    EXPECT_TRUE(flat.intersects(CXRect{0, 0, 1, 1}));
    CXGraphic many;
    shape(many, GS_REGULAR, CXRect{0, 0, 2, 2});
    setNumber(many, P_POLYSIDES, GRAPHIC_MAX_SIDES);
    EXPECT_EQ(many.regularVertices().size(), size_t(GRAPHIC_MAX_SIDES) + 1);
    CXRecordingDC dc;
    many.draw(dc, many.getRect());
    EXPECT_TRUE(many.intersects(CXRect{1, 1, 1, 1}));
}

// The label sits in the middle of the drawing box, its lines a text height
// apart, aligned by the text-alignment bits; a disabled graphic outside the
// Motif look draws it embossed.
TEST(GraphicDraw, TheLabelIsPlacedByAlignmentAndLines) {
    struct Case {
        const char *what;
        uint32_t align;
        const char *label;
        uint16_t look;
        bool disabled;
        const char *texts;
    } cases[] = {
        {"centred", OF_ALIGN_CENTER, "Hi", LF_MOTIF, false, "drawText 45,26 Hi\n"},
        {"left", 0, "Hi", LF_MOTIF, false, "drawText 4,26 Hi\n"},
        {"right", OF_ALIGN_RIGHT, "Hi", LF_MOTIF, false, "drawText 86,26 Hi\n"},
        {"two lines", OF_ALIGN_CENTER, "Hi\nHo!", LF_MOTIF, false, "drawText 45,14 Hi\ndrawText 43,32 Ho!\n"},
        {"disabled, Macintosh", OF_ALIGN_CENTER, "Hi", LF_MACINTOSH, true, "drawText 46,27 Hi\ndrawText 45,26 Hi\n"},
        {"disabled, Motif", OF_ALIGN_CENTER, "Hi", LF_MOTIF, true, "drawText 45,26 Hi\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SavedGlobal<uint16_t> look(lookAndFeel, c.look);
        CXGraphic g;
        g.setRect(CXRect{0, 0, 100, 40});
        setText(g, P_STYLE, "text");
        setText(g, P_LABEL, c.label);
        g.setFlag(false, OF_ALIGN_CENTER | OF_ALIGN_RIGHT);
        g.setFlag(true, c.align);
        g.setFlag(c.disabled, OF_DISABLED);
        CXRecordingDC dc;
        dc.widthPerByte = 5;
        g.draw(dc, g.getRect());
        std::string texts;
        for (const std::string &line : dc.lines)
            if (line.rfind("drawText", 0) == 0) texts += line + "\n";
        EXPECT_EQ(texts, c.texts);
    }
    // Without showName nothing is written; without a label the name is.
    CXGraphic named;
    named.setName("Shape");
    named.setRect(CXRect{0, 0, 100, 40});
    CXRecordingDC quiet;
    named.draw(quiet, named.getRect());
    EXPECT_EQ(quiet.text().find("drawText"), std::string::npos);
    named.setFlag(true, GRF_SHOW_NAME);
    CXRecordingDC shown;
    shown.widthPerByte = 5;
    named.draw(shown, named.getRect());
    EXPECT_NE(shown.text().find("drawText 38,26 Shape"), std::string::npos) << shown.text();
}

// With the keyboard focus a one-line label is outlined where it is written,
// two pixels out on each side, whatever its alignment; a longer label has
// the drawing box less 3 outlined.
TEST(GraphicDraw, TheFocusOutlineSurroundsTheLabel) {
    struct Case {
        const char *what;
        uint32_t align;
        const char *label;
    } cases[] = {
        {"centred", OF_ALIGN_CENTER, "Hi"},
        {"left", 0, "Hi"},
        {"right", OF_ALIGN_RIGHT, "Hello"},
        {"two lines", OF_ALIGN_RIGHT, "Hi\nHo!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXGraphic g;
        g.setRect(CXRect{0, 0, 100, 40});
        setText(g, P_STYLE, "text");
        setText(g, P_LABEL, c.label);
        g.setFlag(false, OF_ALIGN_CENTER | OF_ALIGN_RIGHT);
        g.setFlag(true, c.align);
        g.setState(true, CS_KEY_FOCUS);
        CXRecordingDC dc;
        dc.widthPerByte = 5;
        g.draw(dc, g.getRect());
        int textX = 0, textY = 0, x = 0, y = 0, w = 0, h = 0, found = 0;
        for (const std::string &line : dc.lines) {
            if (!found && std::sscanf(line.c_str(), "drawText %d,%d", &textX, &textY) == 2) found = 1;
            if (std::sscanf(line.c_str(), "drawRect %d,%d,%d,%d", &x, &y, &w, &h) == 4) found = 2;
        }
        ASSERT_EQ(found, 2) << dc.text();
        EXPECT_NE(dc.text().find("setDashes 0 1,1\n"), std::string::npos);
        if (std::string(c.label).find('\n') != std::string::npos) {
            EXPECT_EQ(CXRect({int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)}), rectInset(g.getRect(), 3));
            continue;
        }
        const int width = int(std::strlen(c.label)) * 5;
        EXPECT_EQ(x, textX - 2);
        EXPECT_EQ(x + w, textX + width + 2);
        EXPECT_LT(y, textY);
        EXPECT_GT(y + h, textY);
    }
}

// Markers cost a drawing per vertex: a file holding thousands of both
// vertices and marker points draws its outline without them.
TEST(GraphicDraw, MarkersBeyondTheWorkLimitAreLeftOut) {
    struct Case {
        size_t vertices, markerPoints, drawLines;
    } cases[] = {{3000, 3, 3001}, {3000, 2000, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markerPoints);
        CXGraphic g;
        std::vector<CXPoint> vertices(c.vertices);
        for (size_t i = 0; i < vertices.size(); ++i) vertices[i] = CXPoint{int16_t(i % 200), int16_t(i / 200)};
        shape(g, GS_POLYGON, CXRect{}, vertices);
        std::string markers;
        for (size_t i = 0; i < c.markerPoints; ++i) markers += std::to_string(i % 7) + ",1\n";
        setText(g, P_MARKERPOINTS, markers.c_str());
        CXRecordingDC dc;
        g.draw(dc, g.getRect());
        size_t lines = 0;
        for (const std::string &line : dc.lines) lines += line.rfind("drawLines", 0) == 0;
        EXPECT_EQ(lines, c.drawLines);
    }
}

namespace {

// A display that notes the drawing functions it is given.
class FunctionScreen : public CXUIDC {
public:
    void setFunction(uint16_t function) override { functions += std::to_string(function) + " "; }
    std::string functions;
};

}  // namespace

// A border takes its width off the drawing box (the line's half width
// after it) and is drawn last; an ink other than copy holds for the whole
// drawing and is put back.
TEST(GraphicDraw, BorderAndInkFrameTheDrawing) {
    FunctionScreen display;
    SavedGlobal<CXUIDC *> installed(screen, &display);
    CXGraphic g;
    shape(g, GS_RECTANGLE, CXRect{10, 10, 50, 30});
    g.setLineSize(2);
    g.setFlag(true, OF_SHOW_BORDER);
    g.setFlag(false, OF_3D);
    g.setInk(6);
    CXRecordingDC dc;
    g.draw(dc, g.getRect());
    const std::string ops = shapeOps(dc);
    EXPECT_EQ(ops.find("drawRect 13,13,44,24\n"), ops.find("drawRect")) << ops;
    EXPECT_GT(ops.rfind("drawRect"), ops.find("drawRect 13,13,44,24")) << "the border comes after the shape";
    EXPECT_EQ(display.functions, "6 3 ");
    EXPECT_TRUE(g.intersects(CXRect{13, 20, 1, 1})) << "the border widens the band that takes clicks";
    EXPECT_FALSE(g.intersects(CXRect{14, 20, 1, 1}));
}
