// The graphic record: each style's fields read from annotated bytes and
// written back byte for byte, the rules for old files, counts a record
// cannot hold refused on both sides, and graphics inside groups.
#include "CXGraphic.h"

#include "CXGroup.h"
#include "CXStack.h"
#include "CXStream.h"
#include "../stacks/StackFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t NEW_FLAGS = 0x4B00;  // visible, threeD, centred, roundEnds

Bytes saved(CXGraphic &graphic) {
    WrittenBytes out;
    EXPECT_EQ(graphic.save(&out.stream), 0);
    return out.bytes();
}

// Loads a record (tag included) as the stack reader does; a whole record is
// followed by the tag of the next one.
int loadGraphic(CXGraphic &graphic, Bytes bytes, const char *version = "2.3", bool whole = true) {
    if (whole) bytes.push_back(0);
    CXStream *s = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(bytes.data()), uint32_t(bytes.size())));
    uint8_t tag = 0;
    int status = streamReadUint8(tag, s);
    if (status == 0) status = tag == 18 ? graphic.load(s, version) : 99;
    osStreamClose(s);
    return status;
}

StackFixture header(uint32_t flags) {
    StackFixture f;
    f.u8(18).object(5, "G", flags, nullptr, 10, 20, 30, 40);
    return f;
}

std::string pointsOf(const std::vector<CXPoint> &list) {
    std::string out;
    for (const CXPoint &p : list) out += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    return out;
}

}  // namespace

TEST(GraphicRecord, EveryStyleReadsItsFieldsAndWritesThemBack) {
    struct Case {
        const char *what;
        StackFixture bytes;
        uint8_t style;
        std::string points;
        std::string markers;
        std::vector<int8_t> dashes;
    };
    std::vector<Case> cases;
    {
        StackFixture f = header(NEW_FLAGS | 0x2000000 | 0x800000);  // rectangle, label, showName
        f.u16(0).u16(3)                                            // angle, lineSize
            .str("Hi");                                            // label
        cases.push_back({"rectangle with a label", f, GS_RECTANGLE, "", "", {}});
    }
    {
        StackFixture f = header(NEW_FLAGS | GS_ROUND_RECT);
        f.u16(0).u16(1).u16(22);  // angle, lineSize, roundRadius
        cases.push_back({"round rectangle", f, GS_ROUND_RECT, "", "", {}});
    }
    {
        StackFixture f = header(NEW_FLAGS | GS_POLYGON | 0x20000 | 0x100000);  // markers, dashes
        f.u16(0).u16(2)                                   // angle, lineSize
            .u16(1).u16(2).u16(0xfffe).u16(0).u16(2).u16(1)  // markerLineSize, 2 markers (-2,0) (2,1)
            .u16(5).u16(3)                                // arrowSize, 3 points
            .u16(0).u16(0).u16(0x8000).u16(0x8000).u16(9).u16(7)  // (0,0), separator, (9,7)
            .u16(2).u8(4).u8(2);                          // 2 dashes: 4, 2
        cases.push_back({"polygon with markers and dashes", f, GS_POLYGON, "0,0 -32768,-32768 9,7 ", "-2,0 2,1 ",
                         {4, 2}});
    }
    {
        StackFixture f = header(NEW_FLAGS | GS_CURVE);
        f.u16(0).u16(1).u16(3).u16(2).u16(1).u16(2).u16(3).u16(4);  // angle, lineSize, arrowSize, 2 points
        cases.push_back({"curve", f, GS_CURVE, "1,2 3,4 ", "", {}});
    }
    {
        StackFixture f = header(NEW_FLAGS | GS_OVAL);
        f.u16(0).u16(1).u16(45).u16(90);  // angle, lineSize, startAngle, arcAngle
        cases.push_back({"arc", f, GS_OVAL, "", "", {}});
    }
    {
        StackFixture f = header(NEW_FLAGS | GS_REGULAR);
        f.u16(30).u16(1).u16(6);  // angle, lineSize, polySides
        cases.push_back({"regular hexagon", f, GS_REGULAR, "", "", {}});
    }
    {
        StackFixture f = header(NEW_FLAGS | GS_LINE | 0x600000);  // both arrows
        f.u16(0).u16(4).u16(7).u16(2).u16(0).u16(0).u16(100).u16(0xff9c);  // arrowSize 7, (0,0) (100,-100)
        cases.push_back({"line with arrows", f, GS_LINE, "0,0 100,-100 ", "", {}});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CXGraphic g;
        ASSERT_EQ(loadGraphic(g, c.bytes.bytes), 0);
        EXPECT_EQ(g.getStyle(), c.style);
        EXPECT_EQ(pointsOf(g.getPoints()), c.points);
        EXPECT_EQ(pointsOf(g.getMarkerPoints()), c.markers);
        EXPECT_EQ(g.getDashes(), c.dashes);
        EXPECT_EQ(saved(g), c.bytes.bytes);
    }
    // The numbers land in their members.
    CXGraphic round, arc, regular, line, rectangle;
    ASSERT_EQ(loadGraphic(round, cases[1].bytes.bytes), 0);
    EXPECT_EQ(round.getRoundRadius(), 22);
    ASSERT_EQ(loadGraphic(arc, cases[4].bytes.bytes), 0);
    EXPECT_EQ(arc.getStartAngle(), 45);
    EXPECT_EQ(arc.getArcAngle(), 90);
    ASSERT_EQ(loadGraphic(regular, cases[5].bytes.bytes), 0);
    EXPECT_EQ(regular.getPolySides(), 6);
    EXPECT_EQ(regular.getAngle(), 30);
    ASSERT_EQ(loadGraphic(line, cases[6].bytes.bytes), 0);
    EXPECT_EQ(line.getArrowSize(), 7);
    EXPECT_EQ(line.getLineSize(), 4);
    ASSERT_EQ(loadGraphic(rectangle, cases[0].bytes.bytes), 0);
    EXPECT_EQ(rectangle.getLabel(), "Hi");
}

TEST(GraphicRecord, OldFilesCarryADashCountAndNoArrowSize) {
    struct Case {
        const char *version;
        bool dashCount;      // the record holds a dash count without the flag
        uint16_t arrowSize;  // what the graphic keeps of the stored 9
    } cases[] = {
        {"1.3", true, 3},
        {"1.4", false, 3},
        {"2.3", false, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        StackFixture f = header(NEW_FLAGS | GS_POLYGON);
        f.u16(0).u16(1).u16(1).u16(0)  // angle, lineSize, markerLineSize, no markers
            .u16(9).u16(1).u16(4).u16(4);  // arrowSize 9, one point (4,4)
        if (c.dashCount) f.u16(1).u8(3);   // one dash of 3
        CXGraphic g;
        ASSERT_EQ(loadGraphic(g, f.bytes, c.version), 0);
        EXPECT_EQ(g.getArrowSize(), c.arrowSize);
        EXPECT_EQ(g.getPoints().size(), 1u);
        EXPECT_EQ(g.getDashes().size(), c.dashCount ? 1u : 0u);
        // A dash list read from an old file is stored with its flag.
        EXPECT_EQ(g.getFlag(GRF_DASHES), c.dashCount);
    }
}

// A count that claims more than the record holds fails the load before
// anything of that size is allocated; so does every cut of a good record.
TEST(GraphicRecord, CountsBeyondTheRecordAndCutRecordsAreRefused) {
    StackFixture f = header(NEW_FLAGS | GS_LINE | 0x100000 | 0x2000000);
    f.u16(0).u16(1).u16(3).u16(0xffff).u16(1).u16(1);  // 65535 points claimed, one given
    CXGraphic claims;
    EXPECT_NE(loadGraphic(claims, f.bytes), 0);
    EXPECT_LE(claims.getPoints().capacity(), 1u);

    StackFixture good = header(NEW_FLAGS | GS_POLYGON | 0x20000 | 0x100000 | 0x2000000);
    good.u16(0).u16(1).u16(1).u16(1).u16(1).u16(1).u16(3).u16(2).u16(5).u16(6).u16(7).u16(8).u16(2).u8(1).u8(1).str(
        "label");
    const size_t objectEnd = header(0).size();
    for (size_t cut = objectEnd; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        CXGraphic g;
        Bytes part(good.bytes.begin(), good.bytes.begin() + long(cut));
        EXPECT_NE(loadGraphic(g, part, "2.3", false), 0);
    }
    CXGraphic whole;
    EXPECT_EQ(loadGraphic(whole, good.bytes), 0);
}

// Lists grow as they are set, but never past what the 16-bit counts of the
// record describe: the largest list round-trips, a larger one is refused.
TEST(GraphicRecord, PointListsStopAtWhatACountHolds) {
    CXGraphic g;
    g.setStyle(GS_CURVE);
    std::vector<CXPoint> most(GRAPHIC_LIST_LIMIT, CXPoint{3, 4});
    ASSERT_TRUE(g.setPoints(most));
    EXPECT_FALSE(g.setPoints(std::vector<CXPoint>(GRAPHIC_LIST_LIMIT + 1, CXPoint{1, 1})));
    EXPECT_EQ(g.getPoints().size(), GRAPHIC_LIST_LIMIT);
    const Bytes first = saved(g);
    CXGraphic copy;
    ASSERT_EQ(loadGraphic(copy, first), 0);
    EXPECT_EQ(copy.getPoints().size(), GRAPHIC_LIST_LIMIT);
    EXPECT_EQ(saved(copy), first);

    // Closing a full list leaves it as it is.
    std::vector<CXPoint> full(GRAPHIC_LIST_LIMIT, CXPoint{0, 0});
    full[0] = CXPoint{9, 9};
    CXGraphic::closePolygon(full);
    EXPECT_EQ(full.size(), GRAPHIC_LIST_LIMIT);
}

TEST(GraphicRecord, AGroupReadsAndWritesItsGraphics) {
    StackFixture f;
    f.u8(5).object(3, "Box", 0x800)               // group
        .u8(18).object(4, "L", NEW_FLAGS | GS_LINE)  // a line inside it
        .u16(0).u16(1).u16(3).u16(2).u16(1).u16(1).u16(8).u16(8)
        .u8(6);                                   // end of the group
    CXStack stack;
    CXGroup group;
    group.setOwner(&stack);
    Bytes bytes = f.bytes;
    bytes.push_back(0);
    CXStream *s = osStreamOpenMemory(CXTextSpan(reinterpret_cast<const char *>(bytes.data()), uint32_t(bytes.size())));
    uint8_t tag = 0;
    ASSERT_EQ(streamReadUint8(tag, s), 0);
    ASSERT_EQ(group.load(s, "2.3"), 0);
    osStreamClose(s);
    ASSERT_NE(group.getControls(), nullptr);
    EXPECT_EQ(group.getControls()->getType(), CT_GRAPHIC);
    WrittenBytes out;
    ASSERT_EQ(group.save(&out.stream), 0);
    EXPECT_EQ(out.bytes(), f.bytes);
}
