// Button menus in their own windows on a real X server, picked with real
// pointer events (xdotool): a pulldown dragged to an item and into the
// submenu of a cascade item, an option menu
// opened by a click and picked by a second click, menus taller than the
// screen (built, named and option menus) kept on it and scrolled, a combo
// box typed into and picked from
// its list; after each pick the menu window is gone and another client can
// grab the pointer (no grab is left behind).
#include <gtest/gtest.h>

#include "CXMenu_window_testsupport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char *const pickScript =
    "on menuPick which\n  open file \"log.txt\" for append\n  write which & return to file \"log.txt\"\n"
    "  close file \"log.txt\"\nend menuPick\n";

bool available() { return xvfbInstalled() && std::system("command -v xdotool >/dev/null && command -v xwininfo >/dev/null") == 0; }

// A combo box also reports what its line holds when Return is typed in it
// and when it loses the focus after a change.
const char *const comboScript =
    "on returnInField\n  note \"return\" && the label of me\nend returnInField\n"
    "on closeField\n  note \"close\" && the label of me\nend closeField\n"
    "on menuPick which\n  note \"pick\" && which && the label of me\nend menuPick\n"
    "on note m\n  open file \"log.txt\" for append\n  write m & return to file \"log.txt\"\n"
    "  close file \"log.txt\"\nend note\n";

bool writeScript(const std::string &dir, const char *script = pickScript) {
    FILE *file = std::fopen((dir + "/button-script.txt").c_str(), "w");
    if (!file) return false;
    std::fputs(script, file);
    std::fclose(file);
    return true;
}

int xdotool(const std::string &dir, const std::string &display, const std::string &commands) {
    return runCommandIn(dir, "env DISPLAY=" + display + " xdotool " + commands);
}

// The stack window lies at 100,100; the menu button at 20,20 to 140,60 of
// its card, so its centre is at 180,140 of the screen.
std::vector<std::string> stackWith(const std::string &name, const std::string &mode, const std::string &text) {
    return {"set the rect of stack \"" + name + "\" to \"100,100,400,300\"",
            "go stack \"" + name + "\"",
            "create button \"Menu\"",
            "set the rect of button \"Menu\" to \"20,20,140,60\"",
            "set the style of button \"Menu\" to \"menu\"",
            "set the menuMode of button \"Menu\" to \"" + mode + "\"",
            "set the text of button \"Menu\" to " + text,
            "set the script of button \"Menu\" to url \"file:button-script.txt\""};
}

// A stack whose menu (a pulldown unless another mode is given) has the
// items "Item 1" to "Item count".
std::vector<std::string> tallMenuStack(const std::string &name, int count, const std::string &mode = "pulldown") {
    std::vector<std::string> setup = stackWith(name, mode, "empty");
    setup.push_back("repeat with n = 1 to " + std::to_string(count));
    setup.push_back("  if n > 1 then put return after menuText");
    setup.push_back("  put \"Item\" && n after menuText");
    setup.push_back("end repeat");
    setup.push_back("set the text of button \"Menu\" to menuText");
    return setup;
}

struct Place {
    int x = 0, y = 0, width = 0, height = 0;
};

// The menu window's place once it shows (at most 30 s); width 0 when not.
Place menuWindow(const std::string &display) {
    const std::string info = waitForWindow(display, "Menu");
    Place p;
    if (info.empty()) return p;
    p.x = infoNumber(info, "Absolute upper-left X:");
    p.y = infoNumber(info, "Absolute upper-left Y:");
    p.width = infoNumber(info, "Width:");
    p.height = infoNumber(info, "Height:");
    return p;
}

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

}  // namespace

TEST(MenuPointerWindow, RealPointerEventsPickItems) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool or xwininfo not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    const struct Case {
        const char *name;
        const char *mode;
        const char *opening;  // xdotool commands that open the menu
        const char *picking;  // before the item's position: "mousemove --sync" plus this after it
        int item;             // 0-based item to pick
        int aboveButton;      // the first item's top relative to the button's bottom (pulldown 0)
        const char *log;
    } cases[] = {
        {"Pulldown", "pulldown", "mousemove --sync 180 140 mousedown 1", "mouseup 1", 1, 0, "Save\n"},
        // A click opens the option menu and leaves it open; a second click
        // picks.
        {"Option", "option", "mousemove --sync 180 140 click 1", "click 1", 2, -1, "Large\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir("cxmenuwin");
        ASSERT_TRUE(writeScript(dir.path));
        const std::string text = std::string(c.mode) == "option" ? "\"Small\" & return & \"Medium\" & return & \"Large\""
                                                                  : "\"Open\" & return & \"Save\" & return & \"Quit\"";
        ASSERT_TRUE(makeStack(dir.path, c.name, stackWith(c.name, c.mode, text))) << readFile(dir.path + "/err");
        CXEngineRun engine({"-d", server.display, std::string(c.name) + ".cx"}, dir.path);
        ASSERT_FALSE(waitForWindow(server.display, std::string(c.name) + " *").empty())
            << readFile(dir.path + "/engine.err");
        ASSERT_EQ(xdotool(dir.path, server.display, "mousemove 1 1 sleep 0.2 " + std::string(c.opening)), 0);
        const Place menu = menuWindow(server.display);
        ASSERT_GT(menu.width, 0) << readFile(dir.path + "/engine.err");
        const int itemHeight = (menu.height - 4) / 3;
        ASSERT_GT(itemHeight, 8);
        if (c.aboveButton == 0) {
            // Below the button, and below the focus border the press may
            // have given it.
            EXPECT_NEAR(menu.x, 120, 2);
            EXPECT_NEAR(menu.y, 160, 2) << "a pulldown opens below its button";
        } else {
            // The current item (the first) lies over the button's middle.
            EXPECT_NEAR(menu.y + 2 + itemHeight / 2, 140, 2);
        }
        const int y = menu.y + 2 + c.item * itemHeight + itemHeight / 2;
        ASSERT_EQ(xdotool(dir.path, server.display,
                          "sleep 0.3 mousemove --sync " + at(menu.x + 10, y) + " sleep 0.2 " + c.picking),
                  0);
        EXPECT_TRUE(waitForText(dir.path + "/log.txt", c.log)) << readFile(dir.path + "/log.txt");
        EXPECT_TRUE(menuWindowGone(server.display));
        EXPECT_TRUE(pointerFree(server.display)) << "the menu's grab outlived it";
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}

TEST(MenuPointerWindow, APullDownPicksFromTheSubmenuOfACascadeItem) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool or xwininfo not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxmenuwin");
    ASSERT_TRUE(writeScript(dir.path));
    const std::string text = "\"File\" & return & tab & \"New\" & return & tab & \"Open\" & return & \"Quit\"";
    ASSERT_TRUE(makeStack(dir.path, "Cascade", stackWith("Cascade", "pulldown", text))) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Cascade.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Cascade *").empty()) << readFile(dir.path + "/engine.err");
    ASSERT_EQ(xdotool(dir.path, server.display, "mousemove 1 1 sleep 0.2 mousemove --sync 180 140 mousedown 1"), 0);
    const Place menu = menuWindow(server.display);
    ASSERT_GT(menu.width, 0) << readFile(dir.path + "/engine.err");
    const int itemHeight = (menu.height - 4) / 2;
    ASSERT_GT(itemHeight, 8);
    // Onto File, which opens its submenu beside it (its items one above
    // the other from File's top); then onto the submenu's second item.
    const int fileY = menu.y + 2 + itemHeight / 2;
    ASSERT_EQ(xdotool(dir.path, server.display,
                      "sleep 0.3 mousemove --sync " + at(menu.x + 10, fileY) + " sleep 0.3 mousemove --sync " +
                          at(menu.x + menu.width + 10, fileY + itemHeight) + " sleep 0.3 mouseup 1"),
              0);
    EXPECT_TRUE(waitForText(dir.path + "/log.txt", "File|Open\n")) << readFile(dir.path + "/log.txt");
    EXPECT_TRUE(menuWindowGone(server.display));
    EXPECT_TRUE(pointerFree(server.display)) << "the menu's grab outlived it";
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

namespace {

// The engine's log once it holds a line (at most 10 s).
std::string pickedLine(const std::string &dir) {
    std::string picked;
    for (const double deadline = xvfbSecondsNow() + 10.0; picked.empty() && xvfbSecondsNow() < deadline;) {
        usleep(20000);
        picked = readFile(dir + "/log.txt");
    }
    return picked;
}

}  // namespace

TEST(MenuPointerWindow, AMenuTallerThanTheScreenIsCutToIt) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool or xwininfo not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxmenuwin");
    ASSERT_TRUE(writeScript(dir.path));
    const std::vector<std::string> setup = tallMenuStack("Tall", 60);
    ASSERT_TRUE(makeStack(dir.path, "Tall", setup)) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Tall.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Tall *").empty()) << readFile(dir.path + "/engine.err");
    ASSERT_EQ(xdotool(dir.path, server.display, "mousemove 1 1 sleep 0.2 mousemove --sync 180 140 mousedown 1"), 0);
    const Place menu = menuWindow(server.display);
    // Below its button, cut 8 pixels above the screen's bottom edge.
    EXPECT_NEAR(menu.y, 160, 2);
    EXPECT_EQ(menu.y + menu.height, 472);
    // A second in the band at the bottom edge scrolls the menu on by an
    // item at a time; back over the items the one under the pointer is
    // picked.  Unscrolled, the pointer 140 pixels below the menu's top
    // would be over one of the first nine items (of 16 pixels or more).
    ASSERT_EQ(xdotool(dir.path, server.display,
                      "sleep 0.3 mousemove --sync " + at(menu.x + 10, 462) + " sleep 1 mousemove --sync " +
                          at(menu.x + 10, menu.y + 140) + " sleep 0.2 mouseup 1"),
              0);
    EXPECT_TRUE(menuWindowGone(server.display));
    EXPECT_TRUE(pointerFree(server.display));
    const std::string picked = pickedLine(dir.path);
    ASSERT_EQ(picked.rfind("Item ", 0), 0u) << picked;
    EXPECT_GT(std::atoi(picked.c_str() + 5), 12) << picked;
    EXPECT_LT(std::atoi(picked.c_str() + 5), 60) << picked;
}

// Every item of a menu far taller than the screen can be reached and
// picked: by the keyboard (Down to the last item scrolls it into view), by
// the pointer moving on in the band at the bottom edge, by the pointer
// resting there, and by the pointer below the menu (fast) brought back
// onto the last item.  At the end the band is gone and the item under the
// pointer lights.
TEST(MenuPointerWindow, ATallMenuScrollsToItsLastItem) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool or xwininfo not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    std::string band;
    for (int i = 0; i < 200; ++i) band += "mousemove --sync " + at(130, 458 + i % 5) + " sleep 0.02 ";
    const struct Case {
        const char *name;
        std::string opening;  // xdotool commands that open the menu
        std::string picking;  // those that go to the last item and pick it
    } cases[] = {
        // A click on the title leaves the menu open, its first item focused.
        {"Keys", "mousemove --sync 180 140 click 1", "sleep 0.3 key --delay 15 --repeat 79 Down sleep 0.3 key Return"},
        {"Pointer", "mousemove --sync 180 140 mousedown 1", "sleep 0.3 " + band + "sleep 0.2 mouseup 1"},
        // Resting in the band, the pointer goes on scrolling by itself.
        {"Held", "mousemove --sync 180 140 mousedown 1", "sleep 0.3 mousemove --sync 130 460 sleep 6 mouseup 1"},
        {"Fast", "mousemove --sync 180 140 mousedown 1",
         "sleep 0.3 mousemove --sync 130 476 sleep 3 mousemove --sync 130 460 sleep 0.2 mouseup 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir("cxmenuwin");
        ASSERT_TRUE(writeScript(dir.path));
        const std::vector<std::string> setup = tallMenuStack(c.name, 80);
        ASSERT_TRUE(makeStack(dir.path, c.name, setup)) << readFile(dir.path + "/err");
        CXEngineRun engine({"-d", server.display, std::string(c.name) + ".cx"}, dir.path);
        ASSERT_FALSE(waitForWindow(server.display, std::string(c.name) + " *").empty())
            << readFile(dir.path + "/engine.err");
        ASSERT_EQ(xdotool(dir.path, server.display, "mousemove 1 1 sleep 0.2 " + c.opening), 0);
        const Place menu = menuWindow(server.display);
        EXPECT_NEAR(menu.y, 160, 2);
        EXPECT_EQ(menu.y + menu.height, 472) << "the menu is cut 8 pixels above the screen's bottom";
        ASSERT_EQ(xdotool(dir.path, server.display, c.picking), 0);
        EXPECT_TRUE(waitForText(dir.path + "/log.txt", "Item 80\n")) << readFile(dir.path + "/log.txt");
        EXPECT_TRUE(menuWindowGone(server.display));
        EXPECT_TRUE(pointerFree(server.display)) << "the menu's grab outlived it";
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}

// A menu stack of the user's (menuName) taller than the screen is cut and
// scrolled like a built one: resting in the band at its bottom edge the
// pointer brings its last item up, which a release picks.
TEST(MenuPointerWindow, ATallNamedMenuStackScrollsAndPicks) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool or xwininfo not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxmenuwin");
    ASSERT_TRUE(writeScript(dir.path));
    std::vector<std::string> setup = stackWith("Named", "pulldown", "empty");
    for (const char *line :
         {"create stack \"Menu\"", "set the mainStack of stack \"Menu\" to \"Named\"",
          "set the rect of stack \"Menu\" to \"0,0,120,1200\"", "go stack \"Menu\"",
          "repeat with n = 1 to 60", "  create button (\"Item\" && n)",
          "  set the rect of button (\"Item\" && n) to 0, (n - 1) * 20, 120, n * 20", "end repeat",
          "go stack \"Named\"", "set the menuName of button \"Menu\" to \"Menu\""})
        setup.push_back(line);
    ASSERT_TRUE(makeStack(dir.path, "Named", setup)) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Named.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Named *").empty()) << readFile(dir.path + "/engine.err");
    ASSERT_EQ(xdotool(dir.path, server.display, "mousemove 1 1 sleep 0.2 mousemove --sync 180 140 mousedown 1"), 0);
    const Place menu = menuWindow(server.display);
    ASSERT_GT(menu.width, 0) << readFile(dir.path + "/engine.err");
    EXPECT_NEAR(menu.y, 160, 2);
    EXPECT_EQ(menu.y + menu.height, 472);
    ASSERT_EQ(xdotool(dir.path, server.display,
                      "sleep 0.3 mousemove --sync " + at(menu.x + 10, 462) + " sleep 5 mouseup 1"),
              0);
    EXPECT_TRUE(waitForText(dir.path + "/log.txt", "Item 60\n")) << readFile(dir.path + "/log.txt");
    EXPECT_TRUE(menuWindowGone(server.display));
    EXPECT_TRUE(pointerFree(server.display)) << "the menu's grab outlived it";
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

// An option menu far taller than the screen opens on the screen with its
// current item over the button, the items above it scrolled away: a click
// opens it, a second at the same place picks that item.
TEST(MenuPointerWindow, ATallOptionMenuOpensWithItsCurrentItemOverTheButton) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool or xwininfo not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxmenuwin");
    ASSERT_TRUE(writeScript(dir.path));
    std::vector<std::string> setup = tallMenuStack("Option", 80, "option");
    setup.push_back("set the menuHistory of button \"Menu\" to 60");
    ASSERT_TRUE(makeStack(dir.path, "Option", setup)) << readFile(dir.path + "/err");
    // Setting the current item reported it as a pick while the stack was made.
    std::remove((dir.path + "/log.txt").c_str());
    CXEngineRun engine({"-d", server.display, "Option.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Option *").empty()) << readFile(dir.path + "/engine.err");
    ASSERT_EQ(xdotool(dir.path, server.display, "mousemove 1 1 sleep 0.2 mousemove --sync 180 140 click 1"), 0);
    const Place menu = menuWindow(server.display);
    ASSERT_GT(menu.width, 0) << readFile(dir.path + "/engine.err");
    EXPECT_EQ(menu.y, 8) << "kept on the screen";
    EXPECT_EQ(menu.height, 464);
    ASSERT_EQ(xdotool(dir.path, server.display, "sleep 0.5 click 1"), 0);
    EXPECT_TRUE(waitForText(dir.path + "/log.txt", "Item 60\n")) << readFile(dir.path + "/log.txt");
    EXPECT_TRUE(menuWindowGone(server.display));
    EXPECT_TRUE(pointerFree(server.display)) << "the menu's grab outlived it";
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}

TEST(MenuPointerWindow, AReleaseOffTheMenuPicksNothing) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool or xwininfo not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxmenuwin");
    ASSERT_TRUE(writeScript(dir.path));
    const std::string text = "\"Open\" & return & \"Save\"";
    ASSERT_TRUE(makeStack(dir.path, "Off", stackWith("Off", "pulldown", text))) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Off.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Off *").empty()) << readFile(dir.path + "/engine.err");
    ASSERT_EQ(xdotool(dir.path, server.display, "mousemove 1 1 sleep 0.2 mousemove --sync 180 140 mousedown 1"), 0);
    ASSERT_GT(menuWindow(server.display).width, 0);
    ASSERT_EQ(xdotool(dir.path, server.display, "mousemove --sync 600 400 sleep 0.2 mouseup 1"), 0);
    EXPECT_TRUE(menuWindowGone(server.display));
    EXPECT_TRUE(pointerFree(server.display));
    // Nothing reaches the handler (it would have written by now).
    usleep(300000);
    EXPECT_EQ(readFile(dir.path + "/log.txt"), "");
}

TEST(MenuPointerWindow, AComboBoxTakesTypingAndPicksFromItsList) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool or xwininfo not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    // The box at 20,20 to 140,60 of the card: its text part runs to x 220
    // of the screen, its square beyond.
    const struct Case {
        const char *name;
        const char *actions;  // xdotool commands
        const char *typed;    // text typed after them, "" none
        const char *key;      // a key pressed after that, "" none
        int pickLine;         // 0-based line of the list to click, -1 none
        const char *log;
    } cases[] = {
        // Tab takes the focus away from the changed line: "closeField".
        {"Typed", "mousemove --sync 150 140 click 1", "Big", "Tab", -1, "close Big\n"},
        {"TypedAndReturn", "mousemove --sync 150 140 click 1", "Tall", "Return", -1, "return Tall\n"},
        {"Picked", "mousemove --sync 230 140 click 1", "", "", 1, "pick Large Large\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CXTempDir dir("cxcombo");
        ASSERT_TRUE(writeScript(dir.path, comboScript));
        std::vector<std::string> setup =
            stackWith(c.name, "combobox", "\"Small\" & return & \"Large\" & return & \"Huge\"");
        // The line starts empty (a new text shows its first line there).
        setup.push_back("set the label of button \"Menu\" to empty");
        // Where Tab takes the focus.
        setup.push_back("create button \"Other\"");
        setup.push_back("set the rect of button \"Other\" to \"200,20,260,60\"");
        ASSERT_TRUE(makeStack(dir.path, c.name, setup)) << readFile(dir.path + "/err");
        CXEngineRun engine({"-d", server.display, std::string(c.name) + ".cx"}, dir.path);
        ASSERT_FALSE(waitForWindow(server.display, std::string(c.name) + " *").empty())
            << readFile(dir.path + "/engine.err");
        ASSERT_EQ(xdotool(dir.path, server.display, "mousemove 1 1 sleep 0.2 " + std::string(c.actions)), 0);
        // "type" takes the rest of its command line as the text.
        if (*c.typed) {
            ASSERT_EQ(xdotool(dir.path, server.display, "sleep 0.3 type --delay 30 " + std::string(c.typed)), 0);
        }
        if (*c.key) {
            ASSERT_EQ(xdotool(dir.path, server.display, "sleep 0.2 key " + std::string(c.key)), 0);
        }
        if (c.pickLine >= 0) {
            const Place list = menuWindow(server.display);
            ASSERT_GT(list.width, 0) << readFile(dir.path + "/engine.err");
            // Below the box, three lines above a margin of 8.
            EXPECT_NEAR(list.y, 160, 2);
            EXPECT_NEAR(list.x, 120, 2);
            const int line = (list.height - 8) / 3;
            ASSERT_GT(line, 8);
            const int y = list.y + 4 + c.pickLine * line + line / 2;
            const std::string click = "sleep 0.3 mousemove --sync " + at(list.x + 10, y) + " sleep 0.2 click 1";
            ASSERT_EQ(xdotool(dir.path, server.display, click), 0);
            EXPECT_TRUE(menuWindowGone(server.display));
            EXPECT_TRUE(pointerFree(server.display)) << "the list's grab outlived it";
        }
        EXPECT_TRUE(waitForText(dir.path + "/log.txt", c.log)) << readFile(dir.path + "/log.txt");
        EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
    }
}

TEST(MenuPointerWindow, AComboBoxListsThumbDragsToALineBeyondItsFirstPage) {
    if (!available()) GTEST_SKIP() << "Xvfb, xdotool or xwininfo not installed";
    CXXvfb server("640x480x24");
    ASSERT_TRUE(server.running());
    CXTempDir dir("cxcombodrag");
    ASSERT_TRUE(writeScript(dir.path, comboScript));
    // Twelve lines, six of them shown: the list has a bar with a thumb.
    std::string lines = "\"1\"";
    for (int i = 2; i <= 12; ++i) lines += " & return & \"" + std::to_string(i) + "\"";
    std::vector<std::string> setup = stackWith("Drag", "combobox", lines);
    setup.push_back("set the menuLines of button \"Menu\" to 6");
    ASSERT_TRUE(makeStack(dir.path, "Drag", setup)) << readFile(dir.path + "/err");
    CXEngineRun engine({"-d", server.display, "Drag.cx"}, dir.path);
    ASSERT_FALSE(waitForWindow(server.display, "Drag *").empty()) << readFile(dir.path + "/engine.err");
    // A click on the square opens the list and leaves it open.
    ASSERT_EQ(xdotool(dir.path, server.display, "mousemove 1 1 sleep 0.2 mousemove --sync 230 140 click 1"), 0);
    const Place list = menuWindow(server.display);
    ASSERT_GT(list.width, 0) << readFile(dir.path + "/engine.err");
    const int line = (list.height - 6) / 6;
    ASSERT_GT(line, 8);
    // The thumb starts just below the bar's up arrow, at the list's right.
    const int barX = list.x + list.width - 12;
    const int thumbY = list.y + 2 + 20 + 4;
    const std::string drag = "sleep 0.3 mousemove --sync " + at(barX, thumbY) + " sleep 0.2 mousedown 1 sleep 0.2 " +
                             "mousemove --sync " + at(barX, thumbY + 40) + " sleep 0.1 mousemove --sync " +
                             at(barX, list.y + list.height + 200) + " sleep 0.2 mouseup 1";
    ASSERT_EQ(xdotool(dir.path, server.display, drag), 0);
    // The list stays open, scrolled to its end: its last shown line is 12.
    usleep(300000);
    EXPECT_GT(menuWindow(server.display).width, 0) << "the drag's release closed the list";
    const int lastLine = list.y + list.height - 4 - line / 2;
    ASSERT_EQ(xdotool(dir.path, server.display,
                      "sleep 0.2 mousemove --sync " + at(list.x + 10, lastLine) + " sleep 0.2 click 1"),
              0);
    EXPECT_TRUE(waitForText(dir.path + "/log.txt", "pick 12 12\n")) << readFile(dir.path + "/log.txt");
    EXPECT_TRUE(menuWindowGone(server.display));
    EXPECT_TRUE(pointerFree(server.display)) << "the list's grab outlived it";
    EXPECT_EQ(readFile(dir.path + "/engine.err"), "");
}
