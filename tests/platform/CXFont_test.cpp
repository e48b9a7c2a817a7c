// Core X fonts through the font list on private Xvfb servers: families,
// sizes and styles read from the server, the nearest size, the pattern
// cascade, literal names, font sets and the fallbacks; and nothing loaded
// without a display.
// gtest first: Xlib defines None, a name gtest uses.
#include <gtest/gtest.h>

#include "CXScreenDC.h"
#include "CXScreenDC_xlib.h"

#include "CXDispatch.h"
#include "CXFontList.h"
#include "CXGlobals.h"
#include "CXOpenScreen.h"
#include "CXTextStyle.h"

#include <X11/Xatom.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// The XLFD name the server gives the loaded font, lower-cased.
std::string fontName(Display *display, const CXFont *font) {
    unsigned long atom = 0;
    XFontStruct *x = static_cast<XFontStruct *>(font->fontStruct);
    if (!x || !XGetFontProperty(x, XA_FONT, &atom)) return "";
    char *name = XGetAtomName(display, Atom(atom));
    std::string text = name ? name : "";
    if (name) XFree(name);
    for (char &c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A font directory of a few bitmap faces, so that the sizes a family has
// are known: times at 12 and 14 pixels, helvetica plain and bold oblique at
// 12.  Empty when it could not be made.
std::string smallFontPath() {
    char dir[] = "/tmp/cxfontsXXXXXX";
    if (!mkdtemp(dir)) return "";
    const std::string path = dir;
    const std::string from = "/usr/share/fonts/X11/75dpi/";
    const std::string command = "cp " + from + "timR12-ISO8859-1.pcf.gz " + from + "timR14-ISO8859-1.pcf.gz " +
                                from + "helvR12-ISO8859-1.pcf.gz " + from + "helvBO12-ISO8859-1.pcf.gz " + path +
                                " 2>/dev/null && mkfontdir " + path + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return "";
    return path;
}

uint16_t pixelSizeOf(Display *display, const CXFont *font) {
    XFontStruct *x = static_cast<XFontStruct *>(font->fontStruct);
    const Atom pixelSize = XInternAtom(display, "PIXEL_SIZE", True);
    unsigned long value = 0;
    if (!x || !pixelSize || !XGetFontProperty(x, pixelSize, &value)) return 0;
    return uint16_t(value);
}

} // namespace

// On a server with only a few bitmap faces: the nearest smaller size, the
// oblique face for italics, the fallback to helvetica, and the lists
// scripts see.
TEST(CXFont, FamiliesSizesAndTheCascade) {
    const std::string fonts = smallFontPath();
    if (fonts.empty()) GTEST_SKIP() << "75dpi fonts or mkfontdir missing";
    {
        CXOpenScreen<> s("64x64x24", {"-fp", fonts + ",/usr/share/fonts/X11/misc"});
        NEED_SCREEN(s);
        Display *display = s.dc.x().display;
        const uint16_t boldItalic = uint16_t((TS_PLAIN & ~0xf) | TS_WEIGHT_BOLD | TS_ITALIC);
        struct Case {
            const char *what, *family;
            uint16_t size, style;
            const char *loads; // part of the loaded font's name
            uint16_t pixels;
        } const cases[] = {
            {"a size the family has", "times", 14, TS_PLAIN, "-times-medium-r-", 14},
            {"between two sizes: the smaller", "times", 13, TS_PLAIN, "-times-medium-r-", 12},
            {"above every size: the largest", "Times", 30, TS_PLAIN, "-times-medium-r-", 14},
            {"bold italic, only oblique faces", "helvetica", 12, boldItalic, "-helvetica-bold-o-", 12},
            {"unknown family: helvetica", "nosuchfamily", 12, TS_PLAIN, "-helvetica-medium-r-", 12},
        };
        CXFontList list;
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            uint16_t size = c.size;
            CXFont *font = list.getFont(CXTextSpan(c.family), size, c.style);
            ASSERT_NE(font, nullptr);
            const std::string name = fontName(display, font);
            EXPECT_NE(name.find(c.loads), std::string::npos) << name;
            EXPECT_EQ(pixelSizeOf(display, font), c.pixels) << name;
            EXPECT_GT(font->ascent, 0);
            EXPECT_EQ(font->twoByte, 0);
            EXPECT_EQ(size, c.size) << "family requests keep their size";
        }
        // Each request is loaded once.
        const unsigned loaded = list.count();
        uint16_t size = 13;
        list.getFont(CXTextSpan("TIMES"), size, TS_PLAIN);
        EXPECT_EQ(list.count(), loaded);

        std::string names, sizes, styles;
        CXFontList::listFontNames(names);
        EXPECT_NE(("\n" + names + "\n").find("\ntimes\n"), std::string::npos) << names;
        EXPECT_NE(("\n" + names + "\n").find("\nhelvetica\n"), std::string::npos) << names;
        CXFontList::listFontSizes(CXTextSpan("times"), sizes);
        EXPECT_NE(("\n" + sizes + "\n").find("\n12\n"), std::string::npos) << sizes;
        EXPECT_NE(("\n" + sizes + "\n").find("\n14\n"), std::string::npos) << sizes;
        CXFontList::listFontStyles(CXTextSpan("times"), 14, styles);
        EXPECT_EQ(styles.substr(0, 5), "plain");
        CXFontList::listFontStyles(CXTextSpan("nosuchfamily"), 12, styles);
        EXPECT_EQ(styles, "");
    }
    std::system(("rm -rf " + fonts).c_str());
}

// Literal X font names report their own pixel size; a two-byte font is
// marked as one; a name with a comma is a font set.
TEST(CXFont, LiteralNamesAndFontSets) {
    CXOpenScreen<> s("64x64x24");
    NEED_SCREEN(s);
    CXFontList list;
    uint16_t size = 12;
    CXFont *nine = list.getFont(CXTextSpan("9x15"), size, TS_PLAIN);
    ASSERT_NE(nine->fontStruct, nullptr);
    EXPECT_EQ(size, 15) << "the alias's pixel size";
    EXPECT_EQ(nine->ascent + nine->descent, 15);
    size = 20;
    CXFont *wide = list.getFont(CXTextSpan("-misc-fixed-medium-r-normal--20-200-75-75-c-100-iso10646-1"), size, TS_PLAIN);
    ASSERT_NE(wide->fontStruct, nullptr);
    EXPECT_NE(wide->twoByte, 0);
    EXPECT_EQ(s.dc.textWidth(wide, "\0A\0B", 4), 20);
    size = 13;
    CXFont *set = list.getFont(CXTextSpan("-misc-fixed-medium-r-normal--13-*,-misc-fixed-*"), size, TS_PLAIN);
    ASSERT_NE(set->fontSet, nullptr);
    EXPECT_EQ(set->fontStruct, nullptr);
    EXPECT_GT(set->ascent, 0);
    EXPECT_GT(s.dc.textWidth(set, "abc", 3), 0);
}

// Without a display nothing is loaded and the lists are empty.
TEST(CXFont, NothingIsLoadedWithoutADisplay) {
    ASSERT_EQ(fontServer.load, nullptr);
    CXFontList list;
    uint16_t size = 12;
    CXFont *font = list.getFont(CXTextSpan("times"), size, TS_PLAIN);
    EXPECT_EQ(font->fontStruct, nullptr);
    EXPECT_EQ(font->fontSet, nullptr);
    std::string names = "left over", sizes = "x", styles = "y";
    CXFontList::listFontNames(names);
    CXFontList::listFontSizes(CXTextSpan("times"), sizes);
    CXFontList::listFontStyles(CXTextSpan("times"), 12, styles);
    EXPECT_EQ(names + sizes + styles, "");
}

// The dispatcher's fonts are given back when the display closes: the
// records stay, empty, so nothing draws with a font of a closed display.
TEST(CXFont, ClosingTheDisplayEmptiesTheLoadedRecords) {
    CXOpenScreen<> s("64x64x24");
    NEED_SCREEN(s);
    CXDispatch *saved = dispatcher;
    dispatcher = new CXDispatch;
    CXFont *font = dispatcher->getFont(CXTextSpan("fixed"), 13, TS_PLAIN, false);
    ASSERT_NE(font->fontStruct, nullptr);
    s.dc.closeDisplay(true);
    EXPECT_EQ(font->fontStruct, nullptr);
    EXPECT_EQ(fontServer.load, nullptr);
    EXPECT_EQ(dispatcher->getFont(CXTextSpan("fixed"), 13, TS_PLAIN, false), font) << "the same record";
    delete dispatcher;
    dispatcher = saved;
}
