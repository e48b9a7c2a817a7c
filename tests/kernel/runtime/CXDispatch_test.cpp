// The dispatcher: finding stacks by name, number, id and window; the
// mainStacks text; the defaults that end inherited lookups; window events
// routed to the window's stack or to the menu owner; close requests; the
// Alt-key mnemonics; the external handler table; fonts.
#include "CXDispatch.h"

#include "CXArgNode.h"
#include "CXButton.h"
#include "CXCard.h"
#include "CXCodes.h"
#include "CXEvalContext.h"
#include "CXFontList.h"
#include "CXGlobals.h"
#include "CXObjectList.h"
#include "CXScriptHandler.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXTooltip.h"
#include "CXUIDC.h"
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// What the recording objects were asked to do, one line per call.
std::vector<std::string> calls;

// The separator goes between calls, so no calls at all give an empty string, which the tests use
// to show that nothing was reached.
std::string joined() {
    std::string out;
    for (const std::string &c : calls) out += (out.empty() ? "" : "; ") + c;
    return out;
}

// An object of class Base that records its event and focus operations
// under its name; onKeyDown answers handlesKeys.
template <class Base>
struct Recorder : Base {
    // The this-> is needed because Base is a template parameter: the compiler does not look for
    // inherited members there without it.
    explicit Recorder(const char *label) { this->setName(label); }
    void note(const std::string &what) { calls.push_back(this->getName() + " " + what); }

    void takeKeyFocus() override { note("takeKeyFocus"); }
    void dropKeyFocus() override { note("dropKeyFocus"); }
    // The keysym is part of the record here but not in onKeyUp, so the expected texts of the two
    // events differ in form.
    bool onKeyDown(CXTextSpan key, uint32_t keysym) override {
        note("keyDown " + std::string(key.view()) + " " + std::to_string(keysym));
        return handlesKeys;
    }
    bool onKeyUp(CXTextSpan key, uint32_t) override {
        note("keyUp " + std::string(key.view()));
        return false;
    }
    bool onMouseMove(int16_t x, int16_t y) override {
        note("mouseMove " + std::to_string(x) + "," + std::to_string(y));
        return false;
    }
    void onMouseLeave() override { note("mouseLeave"); }
    bool onMouseDown(uint16_t b) override { return noted("mouseDown ", b); }
    bool onMouseUp(uint16_t b) override { return noted("mouseUp ", b); }
    bool onDoubleDown(uint16_t b) override { return noted("doubleDown ", b); }
    bool onDoubleUp(uint16_t b) override { return noted("doubleUp ", b); }
    // The base version still runs after the note, so the recorder watches the close without
    // replacing it.
    void closePopupMenu(bool dropFocus) override {
        note(dropFocus ? "closePopupMenu dropping focus" : "closePopupMenu");
        Base::closePopupMenu(dropFocus);
    }
    // Messages sent to the object are recorded and answered with answer.
    ExecStatus handleMessage(uint16_t, CXTextSpan message, CXArgNode *parameters, bool, bool) override {
        // Parameters follow the message name, each after a space: mouseUp with the parameter 1
        // becomes "message mouseUp 1".
        std::string line = "message " + std::string(message.view());
        for (CXArgNode *p = parameters; p; p = p->getNext()) line += " " + std::string(p->getText().view());
        note(line);
        return answer;
    }

    // Answers false, meaning the event was not used, after adding the button number to the text.
    bool noted(const char *what, uint16_t button) {
        note(what + std::to_string(button));
        return false;
    }
    bool handlesKeys = false;
    // By default a message is recorded but counts as not handled, so the sender goes on as if the
    // object had no handler.
    ExecStatus answer = ES_NOT_HANDLED;
};

using RecStack = Recorder<CXStack>;
using RecCard = Recorder<CXCard>;
using RecObject = Recorder<CXObject>;
using RecButton = Recorder<CXButton>;

// A display with known pixels that reports the modifier keys it is given
// and records input-focus requests.
struct TestDisplay : CXUIDC {
    // The three pixels differ so that a property answer shows which of them it came from.
    TestDisplay() {
        black.pixel = 0xAB000001; // bits above the 24 low ones are not part of the answer
        white.pixel = 0x00FFFFFE;
        background.pixel = 0x00C0C0C0;
    }
    uint16_t queryModifiers() override { return modifiers; }
    // Records the request in place of asking a window system, so the window numbers in these tests
    // need not exist.
    void setInputFocus(CXWindow w) override { calls.push_back("input focus " + std::to_string(w)); }
    uint16_t modifiers = 0;
};

// A plain stack made with its name.
struct NamedStack : CXStack {
    explicit NamedStack(const char *name) { setName(name); }
};

class Dispatch : public ScriptTest {
protected:
    // The globals are built new for each test: the dispatcher and both stack rings must exist
    // before a test adds, opens or closes a stack.
    void SetUp() override {
        ScriptTest::SetUp();
        createSpecialVariables();
        noUiMode = true;
        dispatcher = new CXDispatch;
        openStacks = new CXStackRing;
        stacksToDestroy = new CXStackRing;
        screen = &display;
        calls.clear();
    }
    // Undoes SetUp and whatever a test left in the globals. openStacks is deleted after the
    // dispatcher, so the ring is still there while the dispatcher is taken down. Each pointer is
    // set to null once its object is gone.
    void TearDown() override {
        delete stacksToDestroy;
        stacksToDestroy = nullptr;
        delete dispatcher;
        dispatcher = nullptr;
        delete openStacks;
        openStacks = nullptr;
        screen = nullptr;
        // A test may have pointed this at a tooltip of its own, which is destroyed before TearDown
        // runs.
        tooltipWindow = nullptr;
        defaultStack = savedDefaultStack = nullptr;
        externalsTable = nullptr;
        while (backScripts) delete listRemove(backScripts, backScripts);
        deleteGlobalVariables();
        noUiMode = false;
        ScriptTest::TearDown();
    }

    // A main stack of the dispatcher: the first is owned by the dispatcher,
    // later ones by the first.
    template <class S = NamedStack>
    S *mainStack(const char *name, CXWindow window = 0) {
        S *stack = new S(name);
        // The owner is chosen before addStack: with no stacks yet it is the dispatcher, otherwise
        // the first main stack. Asked afterwards, the first stack would find itself. The cast
        // gives both branches of the conditional the common type CXObject *.
        stack->setOwner(dispatcher->getStacks() ? static_cast<CXObject *>(dispatcher->getStacks()) : dispatcher);
        stack->setWindow(window);
        dispatcher->addStack(stack);
        return stack;
    }
    // Name and window are set before the stack joins its main stack, so it can be looked up by
    // either as soon as it is added.
    static CXStack *substack(CXStack *main, const char *name, CXWindow window = 0) {
        CXStack *sub = new CXStack;
        sub->setName(name);
        sub->setWindow(window);
        main->addSubstack(sub);
        return sub;
    }
    // A missing result variable reads as an empty result.
    static std::string resultText() {
        CXTextSpan text = resultVariable ? resultVariable->getText() : CXTextSpan();
        return std::string(text.view());
    }

    TestDisplay display;
};

TEST_F(Dispatch, NothingIsFoundWithoutMainStacks) {
    EXPECT_EQ(dispatcher->getStacks(), nullptr);
    EXPECT_EQ(dispatcher->findStackByName("no such stack here"), nullptr);
    EXPECT_EQ(dispatcher->findStackByName(""), nullptr);
    EXPECT_EQ(dispatcher->findStackById(1), nullptr);
    EXPECT_EQ(dispatcher->findStackByWindow(5), nullptr);
    EXPECT_EQ(dispatcher->findStackByIconWindow(5), nullptr);
    EXPECT_EQ(dispatcher->findObjectById(CT_BUTTON, 1), nullptr);
    EXPECT_EQ(dispatcher->findObjectByName(CT_BUTTON, "b"), nullptr);
    CXEvalContext list;
    // The old text shows that listMainStacks replaces what the value held even when it has nothing
    // to list.
    list.setText("stale");
    dispatcher->listMainStacks(list);
    EXPECT_EQ(list.text.view(), "");
}

TEST_F(Dispatch, FindsStacksByNameAndNumber) {
    CXStack *home = mainStack("Home");
    home->setFileName("/stacks/home.cx");
    CXStack *tools = mainStack("Tools");
    CXStack *palette = substack(tools, "Palette");
    CXStack *inspector = substack(tools, "Inspector");
    // Home has no substacks, so the numbers run over the two of Tools. A number is not an index
    // into the main stacks: "1" does not give Home.
    const struct Case {
        const char *name;
        CXStack *found;
    } cases[] = {
        {"home", home},
        {"TOOLS", tools},
        {"/stacks/home.cx", home},   // the file name
        {"pAlEtTe", palette},        // a substack of a later main stack
        {"1", palette},              // numbers count the substacks of the first family that has them
        {"2", inspector},
        {"3", nullptr},              // past the count: none
        {"0", nullptr},
        {"Pal", nullptr},            // no prefix matches
        {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dispatcher->findStackByName(c.name), c.found);
    }
    // A substack asked for a sibling's name looks in its main stack.
    EXPECT_EQ(inspector->findSubstack("palette"), palette);
    EXPECT_EQ(palette->getMainStack(), tools);
    EXPECT_EQ(tools->getMainStack(), tools);
}

TEST_F(Dispatch, StackFileNameForAName) {
    // Each replaced character becomes one underscore, and runs are not merged: the five characters
    // after z give five underscores. Dots and hyphens stay, and ".cx" is added even when the name
    // already has a dot.
    const struct Case {
        const char *name;
        const char *file;
    } cases[] = {
        {"My Stack", "my_stack.cx"},
        {"a*b?c<d>e/f\\g", "a_b_c_d_e_f_g.cx"},
        {"(x)[y]{z}|'`\"", "_x__y__z_____.cx"},
        {"Tab\tLine\nEnd\r", "tab_line_end_.cx"},
        {"keep-these.and_this", "keep-these.and_this.cx"},
        {"\xc3\x89t\xc3\xa9", "\xc3\x89t\xc3\xa9.cx"},  // only ASCII letters are lower-cased
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stackFileNameFor(c.name), c.file);
    }
}

// Without a stack record reader every file fails to load, but a file that
// opens and is no stack sets the result "file is not a stack": that shows
// which file names the lookup tried.
TEST_F(Dispatch, NameLookupSearchesTheNameThenTheMangledFile) {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dirTemplate[] = "/tmp/cxdispatchXXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string dir = dirTemplate;
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    // The lookup is given bare file names, so the test moves to an empty directory where just the
    // files it makes can be found.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    mainStack("Home");

    // ASSERT_NE returns from the function it stands in, which has to return void; here it leaves
    // the lambda and not the test.
    auto write = [](const char *file) {
        FILE *f = std::fopen(file, "w");
        ASSERT_NE(f, nullptr);
        std::fputs("on startUp\nend startUp\n", f);
        std::fclose(f);
    };
    // The stack name is the same in each case and one file at most exists, so the result text
    // tells whether that file was opened. With no file the result stays empty.
    const struct Case {
        const char *label;
        const char *fileThere;
        const char *result;
    } cases[] = {
        {"no file", nullptr, ""},
        {"the name itself", "My Stack", "file is not a stack"},
        {"the mangled name", "my_stack.cx", "file is not a stack"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        if (c.fileThere) write(c.fileThere);
        // Without this the text from the case before would still be there and could pass for this
        // one's.
        resultVariable->clear();
        EXPECT_EQ(dispatcher->findStackByName("My Stack"), nullptr);
        EXPECT_EQ(resultText(), c.result);
        // Removed so that the next case sees its own file alone, and so that the directory is
        // empty for rmdir.
        if (c.fileThere) std::remove(c.fileThere);
    }
    // The process must leave the directory before it is removed, and later tests expect the old
    // one.
    EXPECT_EQ(chdir(previous), 0);
    rmdir(dir.c_str());
}

TEST_F(Dispatch, FindsStacksByAltIdWindowAndIconWindow) {
    CXStack *first = mainStack("First", 10);
    first->setAltId(7);
    CXStack *sub = substack(first, "Sub", 11);
    // Sub and Second share alternate id 9. The search for 9 below expects Sub, so the substacks of
    // one main stack are searched before the next main stack.
    sub->setAltId(9);
    sub->setIconWindow(21);
    CXStack *second = mainStack("Second", 0);
    second->setAltId(9);
    // Second has an icon window but window 0, which stands for no window. Looking up window 0 must
    // therefore not find it.
    second->setIconWindow(20);
    CXStack *menu = new NamedStack("Menu");
    menu->setWindow(12);
    dispatcher->addMenuStack(menu);
    CXTooltip tip;
    tip.setWindow(13);
    tooltipWindow = &tip;

    const struct IdCase {
        uint32_t altId;
        CXStack *found;
    } ids[] = {{7, first}, {9, sub}, {0, nullptr}, {42, nullptr}};
    for (const IdCase &c : ids) {
        SCOPED_TRACE(c.altId);
        EXPECT_EQ(dispatcher->findStackById(c.altId), c.found);
    }
    // The two lookups are kept apart: 20 and 21 are found as icon windows only, and 10 to 13 as
    // windows only. Windows of menu stacks and of the tooltip count as well as those of main
    // stacks and substacks.
    const struct WindowCase {
        CXWindow w;
        CXStack *byWindow;
        CXStack *byIcon;
    } windows[] = {
        {10, first, nullptr}, {11, sub, nullptr},  {12, menu, nullptr},   {13, &tip, nullptr},
        {20, nullptr, second}, {21, nullptr, sub}, {0, nullptr, nullptr}, {99, nullptr, nullptr},
    };
    for (const WindowCase &c : windows) {
        SCOPED_TRACE(c.w);
        EXPECT_EQ(dispatcher->findStackByWindow(c.w), c.byWindow);
        EXPECT_EQ(dispatcher->findStackByIconWindow(c.w), c.byIcon);
    }
    // Removing the stack takes it off the list without deleting it, so the test still has to
    // delete it.
    dispatcher->removeMenuStack(menu);
    EXPECT_EQ(dispatcher->findStackByWindow(12), nullptr);
    EXPECT_EQ(dispatcher->getMenuStacks(), nullptr);
    delete menu;
}

TEST_F(Dispatch, MainStacksListsShortNamesInLoadOrder) {
    // The names "b", "A", "c" keep that order, which shows that the list is not sorted. Lines are
    // joined by a line break with none at the end.
    const struct Case {
        std::vector<const char *> names;
        const char *text;
    } cases[] = {
        {{"Home"}, "Home"},
        {{"Home", "Tools"}, "Home\nTools"},
        {{"b", "A", "c"}, "b\nA\nc"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        for (const char *name : c.names) mainStack(name);
        // After the check the loop destroys the first stack until none is left, so each case
        // starts from an empty dispatcher.
        CXEvalContext list;
        dispatcher->listMainStacks(list);
        EXPECT_EQ(list.text.view(), c.text);
        while (CXStack *s = dispatcher->getStacks()) dispatcher->destroyStack(s, true);
    }
}

TEST_F(Dispatch, PropertyDefaultsEndInheritedLookups) {
    // The pixel numbers come from TestDisplay: 0xAB000001 cut to 24 bits is 1, 0xC0C0C0 is
    // 12632256 and 0xFFFFFE is 16777214.
    const struct Case {
        PropertyCode code;
        const char *value;
    } cases[] = {
        {P_FOREPIXEL, "1"},        {P_HILITEPIXEL, "1"},         {P_FOURTHPIXEL, "1"},
        {P_BOTTOMPIXEL, "1"},      {P_SHADOWPIXEL, "1"},         {P_FOCUSPIXEL, "1"},
        {P_BACKPIXEL, "12632256"}, {P_TOPPIXEL, "16777214"},     {P_FORECOLOR, "black"},
        {P_BORDERCOLOR, "black"},  {P_TOPCOLOR, "black"},        {P_BOTTOMCOLOR, "black"},
        {P_SHADOWCOLOR, "black"},  {P_FOCUSCOLOR, "black"},      {P_BACKCOLOR, "white"},
        {P_HILITECOLOR, "white"},  {P_FOREPATTERN, ""},          {P_FOCUSPATTERN, ""},
        {P_TEXTALIGN, "left"},     {P_TEXTFONT, "helvetica"},    {P_TEXTHEIGHT, "18"},
        {P_TEXTSIZE, "14"},        {P_TEXTSTYLE, "plain"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.code));
        CXEvalContext value;
        // The old text must be replaced even by the patterns, whose default is empty.
        value.setText("stale");
        EXPECT_EQ(dispatcher->getProperty(0, c.code, value, CXTextSpan(), true), 1);
        // Must come before text is read, for answers that are not left in the value as text.
        value.ensureText();
        EXPECT_EQ(value.text.view(), c.value);
    }
    for (PropertyCode unknown : {P_NAME, P_SCRIPT, P_PIXELS, P_TEXTSHIFT}) {
        SCOPED_TRACE(int(unknown));
        // Drops the error of the round before, so that the expected "314" is the one error of this
        // lookup.
        exec.clear();
        CXEvalContext value;
        EXPECT_EQ(dispatcher->getProperty(0, unknown, value, CXTextSpan(), true), 0);
        EXPECT_EQ(codesOf(exec), "314");
    }
    CXEvalContext value;
    value.setText("red");
    // Setting answers 1 for each code tried, even P_NAME, which cannot be read here. Nothing is
    // stored: the colour read back below is still black and not red.
    EXPECT_EQ(dispatcher->setProperty(0, P_FORECOLOR, value, CXTextSpan(), CXTextSpan()), 1);
    EXPECT_EQ(dispatcher->setProperty(0, P_NAME, value, CXTextSpan(), CXTextSpan()), 1);
    value.setText("");
    dispatcher->getProperty(0, P_FORECOLOR, value, CXTextSpan(), true);
    EXPECT_EQ(value.text.view(), "black");
}

// Each event once with no popup menu and once with one open: key and
// pointer events then go to the menu owner, the others stay with the stack.
TEST_F(Dispatch, EventsGoToTheWindowsStackOrTheMenuOwner) {
    RecStack *stack = mainStack<RecStack>("S", 10);
    stack->open();
    // The owner is a local, so it must be cleared from the dispatcher before the test ends.
    RecObject owner("M");
    owner.setOwner(stack);
    // The pointer position is narrowed to 16 bits on its way to the object: 70000 - 65536 = 4464,
    // while -3 fits and stays. The lambdas need no capture because dispatcher is a global.
    const struct Case {
        const char *label;
        std::function<void()> send;
        const char *toStack;
        const char *withMenu;
    } cases[] = {
        {"key down", [] { dispatcher->onKeyDown(10, "a", 97); }, "S keyDown a 97", "M keyDown a 97"},
        {"key up", [] { dispatcher->onKeyUp(10, "a", 97); }, "S keyUp a", "M keyUp a"},
        {"mouse move", [] { dispatcher->onMouseMove(10, 70000, -3); }, "S mouseMove 4464,-3",
         "M mouseMove 4464,-3"},
        {"mouse down", [] { dispatcher->onMouseDown(10, 1); }, "S mouseDown 1", "M mouseDown 1"},
        {"mouse up", [] { dispatcher->onMouseUp(10, 2); }, "S mouseUp 2", "M mouseUp 2"},
        {"double down", [] { dispatcher->onDoubleDown(10, 1); }, "S doubleDown 1", "M doubleDown 1"},
        {"double up", [] { dispatcher->onDoubleUp(10, 3); }, "S doubleUp 3", "M doubleUp 3"},
        {"mouse leave", [] { dispatcher->onMouseLeave(10); }, "S mouseLeave", "S mouseLeave"},
        {"focus in", [] { dispatcher->onFocusIn(10); }, "S takeKeyFocus", "S takeKeyFocus"},
        {"focus out", [] { dispatcher->onFocusOut(10); }, "S dropKeyFocus", "S dropKeyFocus"},
        {"take focus", [] { dispatcher->onTakeFocus(10); }, "input focus 10", "input focus 10"},
    };
    // The pass without a menu comes first, because the owner set in the second pass stays set
    // until after the loop.
    for (bool menuOpen : {false, true}) {
        if (menuOpen) dispatcher->setMenuOwner(&owner);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.label) + (menuOpen ? " with a menu" : ""));
            // Drops the calls that opening the stack and the earlier cases recorded.
            calls.clear();
            c.send();
            EXPECT_EQ(joined(), menuOpen ? c.withMenu : c.toStack);
        }
    }
    // Events of a window no stack owns are dropped.
    dispatcher->clearMenuOwner();
    calls.clear();
    dispatcher->onKeyUp(99, "a", 97);
    dispatcher->onMouseDown(99, 1);
    dispatcher->onMouseLeave(99);
    dispatcher->onFocusIn(99);
    dispatcher->onTakeFocus(99);
    dispatcher->onCloseRequest(99);
    dispatcher->onMouseEnter(99);
    dispatcher->onExpose(99, CXRect());
    EXPECT_EQ(joined(), "");
}

TEST_F(Dispatch, MenuOwnerStopsTheCardsPressAndClosesItsMenu) {
    CXStack *stack = mainStack("S", 10);
    CXCard *card = new CXCard;
    stack->addCard(card);
    // Marks a press in progress on the card that owns the menu owner. Setting the menu owner must
    // end it, so the card does not go on waiting for a release.
    card->setMouseHeld(true);
    RecObject owner("M");
    owner.setOwner(card);
    dispatcher->setMenuOwner(&owner);
    EXPECT_FALSE(card->isMouseHeld());
    EXPECT_EQ(dispatcher->getMenuOwner(), &owner);
    // The owner is asked to close its menu and is then forgotten, so the second closeMenu has no
    // one to call and records nothing.
    dispatcher->closeMenu();
    EXPECT_EQ(joined(), "M closePopupMenu dropping focus");
    EXPECT_EQ(dispatcher->getMenuOwner(), nullptr);
    calls.clear();
    dispatcher->closeMenu();
    EXPECT_EQ(joined(), "");
}

TEST_F(Dispatch, CloseRequestClosesUnlessTheCardHandlesIt) {
    // The card is asked first. Passed and not handled both let the close go on; a handler that ran
    // or failed keeps the stack open.
    const struct Case {
        const char *label;
        ExecStatus answer;
        bool closes;
    } cases[] = {
        {"handled", ES_NORMAL, false},
        {"passed", ES_PASS, true},
        {"not handled", ES_NOT_HANDLED, true},
        {"failed", ES_ERROR, false},
    };
    // Held at 1 because the failed answer is an expected error of this test.
    SavedGlobal<uint16_t> quiet(errorSuppressCount, uint16_t(1));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        RecStack *stack = mainStack<RecStack>("S", 10);
        RecCard *card = new RecCard("C");
        // The same answer is given to closeCard and closeStack later in the close, and there it
        // does not stop anything.
        card->answer = c.answer;
        stack->addCard(card);
        stack->open();
        // Opening the stack records calls too; they are dropped so that only the close request is
        // compared.
        calls.clear();
        dispatcher->onCloseRequest(10);
        // A close sends the card its close messages; the card then drops
        // its focus as it closes.
        EXPECT_EQ(joined(), c.closes ? "C message closeStackRequest; S dropKeyFocus; C message closeCard; "
                                       "C message closeStack; C dropKeyFocus"
                                     : "C message closeStackRequest");
        // A mode of 0 means closed, and the ring of open stacks must agree with it in each case.
        EXPECT_EQ(stack->getMode() != 0, !c.closes);
        EXPECT_EQ(openStacks->contains(stack), !c.closes);
        // The next case uses the same name and window, so this stack must be gone before it
        // starts.
        dispatcher->destroyStack(stack, true);
    }
}

// A close queues a main stack only if its destroy flag is set, it is not the first main stack and
// none of its substacks is still open. Each stack closed in the loop fails one of these.
TEST_F(Dispatch, ClosedStacksAreQueuedForDeletionWhenAsked) {
    CXStack *first = mainStack("First", 10);
    CXStack *second = mainStack("Second", 11);
    CXStack *third = mainStack("Third", 12);
    CXStack *sub = substack(third, "Sub", 13);
    for (CXStack *s : {first, second, third, sub}) {
        s->setFlag(true, SF_DESTROY_STACK);
        s->open();
    }
    // Cleared after opening, so the flag counts as it stands at the time of the close.
    second->setFlag(false, SF_DESTROY_STACK);
    for (CXWindow w : {10, 11, 12}) dispatcher->onCloseRequest(w);
    EXPECT_FALSE(stacksToDestroy->contains(first));   // the first main stack stays
    EXPECT_FALSE(stacksToDestroy->contains(second));  // destroyStack not set
    EXPECT_FALSE(stacksToDestroy->contains(third));   // its substack is still open
    // Third is already closed, so closing Sub removes the last thing that held it back. The main
    // stack is queued and not the substack itself.
    dispatcher->onCloseRequest(13);
    EXPECT_TRUE(stacksToDestroy->contains(third));    // the substack's close queues its main stack
    EXPECT_FALSE(stacksToDestroy->contains(sub));
}

// Alt with a letter activates the button of an open stack whose menu
// mnemonic it is, when the window's stack did not take the key.
TEST_F(Dispatch, AltKeyActivatesAMenuMnemonic) {
    RecStack *stack = mainStack<RecStack>("S", 10);
    stack->open();
    RecStack *closed = mainStack<RecStack>("Closed", 11);
    RecButton *file = new RecButton("File");
    file->setOwner(stack);
    // Registered in upper case but found by "f" as well as "F", so the match ignores case.
    stack->addMnemonic(file, 'F');
    RecButton *hidden = new RecButton("Hidden");
    hidden->setOwner(closed);
    // This stack is not opened, so its mnemonic must be skipped even though the letter matches.
    closed->addMnemonic(hidden, 'h');

    // The window's stack gets the key first, and mnemonics are tried only if it answers false with
    // alt down. They are searched across the open stacks, so window 99, which has no stack, still
    // reaches File. Of the text "fx" only the first character counts.
    const struct Case {
        const char *label;
        CXWindow window;
        const char *key;
        uint32_t keysym;
        bool alt;
        bool stackTakes;
        bool result;
        const char *calls;
    } cases[] = {
        {"the stack takes it", 10, "f", 102, true, true, true, "S keyDown f 102"},
        {"without alt", 10, "f", 102, false, false, false, "S keyDown f 102"},
        {"alt, upper case", 10, "F", 70, true, false, true, "S keyDown F 70; File message mouseUp 1"},
        {"alt, first character", 10, "fx", 102, true, false, true, "S keyDown fx 102; File message mouseUp 1"},
        {"no stack's window", 99, "f", 102, true, false, true, "File message mouseUp 1"},
        {"a letter no menu uses", 10, "x", 120, true, false, false, "S keyDown x 120"},
        {"a closed stack's mnemonic", 10, "h", 104, true, false, false, "S keyDown h 104"},
        {"no key text", 10, "", 0, true, false, false, "S keyDown  0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        calls.clear();
        // 4 has the alt modifier set. 1 is a different modifier, so the case without alt also
        // shows that just any modifier is not enough.
        modifierState = c.alt ? 4 : 1;
        stack->handlesKeys = c.stackTakes;
        EXPECT_EQ(dispatcher->onKeyDown(c.window, c.key, c.keysym), c.result);
        EXPECT_EQ(joined(), c.calls);
    }
    // A disabled button is not activated, though the key is used.
    file->setFlag(true, OF_DISABLED);
    calls.clear();
    modifierState = 4;
    stack->handlesKeys = false;
    EXPECT_TRUE(dispatcher->onKeyDown(10, "f", 102));
    EXPECT_EQ(joined(), "S keyDown f 102");
    // With a menu open the owner's answer decides.
    RecObject owner("M");
    // The stack's handlesKeys is still false, so the true answer can only have come from the
    // owner.
    owner.handlesKeys = true;
    dispatcher->setMenuOwner(&owner);
    calls.clear();
    EXPECT_TRUE(dispatcher->onKeyDown(10, "q", 113));
    EXPECT_EQ(joined(), "M keyDown q 113");
    // The owner is a local of this test and the dispatcher must not keep a pointer to it.
    dispatcher->clearMenuOwner();
    // A global that TearDown does not touch, so it is put back here.
    modifierState = 0;
    // The buttons were given an owner and a mnemonic but were not added to a card, so the test
    // deletes them itself.
    delete file;
    delete hidden;
}

TEST_F(Dispatch, PointerEnteringSendsMouseEnterToTheCurrentCard) {
    CXStack *stack = mainStack("S", 10);
    dispatcher->onMouseEnter(10);  // no card: nothing to tell
    // Neither card is opened or chosen; the one added last is the current card and gets the
    // message.
    stack->addCard(new RecCard("First"));
    stack->addCard(new RecCard("Second"));
    dispatcher->onMouseEnter(10);
    EXPECT_EQ(joined(), "Second message mouseEnter");
}

// The external handler table of an embedding program, searched after the
// back scripts.
std::vector<std::string> externalArguments;
// Copies the arguments, since the array belongs to the caller. The result is malloc memory of 4
// bytes, three letters and the closing zero, and no pointer to it is kept here.
void commandExternal(char **arguments, int count, char **result, bool *, bool *) {
    externalArguments.assign(arguments, arguments + count);
    *result = static_cast<char *>(std::malloc(4));
    std::memcpy(*result, "ran", 4);
}
// Leaves the result unset, which the dispatcher turns into an empty result and not into the old
// one.
void functionExternal(char **, int, char **, bool *, bool *) { externalArguments = {"function"}; }
// Touches only the error flag, so the recorded arguments stay at "-" although the function ran.
void failingExternal(char **, int, char **, bool *, bool *error) { *error = true; }

// Each entry has a name, a kind letter and a function. An empty name ends the table, as there is
// no count beside it.
const CXExternalEntry testExternals[] = {
    {"xCommand", "C", commandExternal},
    {"xFunction", "F", functionExternal},
    {"xFail", "C", failingExternal},
    {"", nullptr, nullptr},
    {"xHidden", "C", commandExternal},  // after the end of the table
};

TEST_F(Dispatch, ExternalHandlersEndTheMessagePath) {
    externalsTable = testExternals;
    CXArgNode first(CXTextSpan("one")), second(CXTextSpan("two words"));
    // Links the two locals into one parameter list; the link is undone below, before either node
    // is destroyed.
    first.setNext(&second);
    // An F entry answers function calls and a C entry the other kinds tried, so the same name can
    // be found or missed by kind. If no entry runs, the result keeps "before"; if one runs without
    // giving a result, it becomes empty.
    const struct Case {
        const char *label;
        uint16_t kind;
        const char *name;
        ExecStatus status;
        const char *arguments;
        const char *result;
    } cases[] = {
        {"command, any case", HK_MESSAGE, "XCOMMAND", ES_NORMAL, "one|two words", "ran"},
        {"command called as a function", HK_FUNCTION, "xCommand", ES_NOT_HANDLED, "-", "before"},
        {"function", HK_FUNCTION, "xfunction", ES_NORMAL, "function", ""},
        {"function sent as a message", HK_MESSAGE, "xFunction", ES_NOT_HANDLED, "-", "before"},
        {"getProp is not a function", 3, "xCommand", ES_NORMAL, "one|two words", "ran"},
        {"error flag", HK_MESSAGE, "xFail", ES_ERROR, "-", ""},
        {"past the end of the table", HK_MESSAGE, "xHidden", ES_NOT_HANDLED, "-", "before"},
        {"a prefix", HK_MESSAGE, "xComm", ES_NOT_HANDLED, "-", "before"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // "-" stands for no external called, or none that recorded its arguments. It differs from
        // a call with no arguments, which would leave the list empty.
        externalArguments = {"-"};
        resultVariable->setText("before");
        EXPECT_EQ(dispatcher->handleMessage(c.kind, c.name, &first, true, false), c.status);
        std::string seen;
        // The bar keeps "two words" visible as one argument and not two.
        for (const std::string &a : externalArguments) seen += (seen.empty() ? "" : "|") + a;
        EXPECT_EQ(seen, c.arguments);
        EXPECT_EQ(resultText(), c.result);
    }
    first.setNext(nullptr);

    // A back script that handles the message keeps it from the externals.
    RecObject back("Back");
    back.answer = ES_NORMAL;
    // The list node is made with new and deleted by TearDown; back itself is a local and is not
    // owned by the list.
    listAppend(backScripts, new CXObjectList(&back));
    externalArguments = {"-"};
    EXPECT_EQ(dispatcher->handleMessage(HK_MESSAGE, "xCommand", nullptr, true, false), ES_NORMAL);
    EXPECT_EQ(externalArguments, std::vector<std::string>{"-"});
    // Passing lets the message go on to the table. With no parameters commandExternal is called
    // with a count of 0, so the recorded list changes from "-" to empty.
    back.answer = ES_PASS;
    EXPECT_EQ(dispatcher->handleMessage(HK_MESSAGE, "xCommand", nullptr, true, false), ES_NORMAL);
    EXPECT_TRUE(externalArguments.empty());

    // Without a table the same passed message ends as not handled, so the dispatcher must allow
    // for a null table.
    externalsTable = nullptr;
    EXPECT_EQ(dispatcher->handleMessage(HK_MESSAGE, "xCommand", nullptr, true, false), ES_NOT_HANDLED);
}

TEST_F(Dispatch, FontsAreLoadedOncePerRequest) {
    // The list is made by the first request and not with the dispatcher.
    EXPECT_EQ(dispatcher->getFontList(), nullptr);
    CXFont *plain = dispatcher->getFont("Helvetica", 14, 0x55, false);
    ASSERT_NE(dispatcher->getFontList(), nullptr);
    EXPECT_EQ(dispatcher->getFont("helvetica", 14, 0x55, false), plain);
    EXPECT_EQ(dispatcher->getFont("HELVETICA", 0, 0, false), plain);  // size 0 takes any loaded size
    EXPECT_NE(dispatcher->getFont("helvetica", 18, 0x55, false), plain);
    EXPECT_NE(dispatcher->getFont("helvetica", 14, 0x100, false), plain);
    EXPECT_NE(dispatcher->getFont("helvetic", 14, 0x55, false), plain);
    // Seven requests leave four fonts: the first one, the one of size 18, the one of style 0x100
    // and the one named "helvetic". The two that differ in case, or ask for size 0, found the
    // first again.
    EXPECT_EQ(dispatcher->getFontList()->count(), 4u);
}

TEST_F(Dispatch, DestroyingAStackMovesTheDefaultStacksOffIt) {
    CXStack *first = mainStack("First");
    CXStack *second = mainStack("Second");
    CXStack *third = mainStack("Third");
    defaultStack = third;
    savedDefaultStack = second;
    // The default stack falls back to the saved one, Second, which is itself left alone.
    dispatcher->destroyStack(third, true);
    EXPECT_EQ(defaultStack, second);
    EXPECT_EQ(savedDefaultStack, second);
    // Now both globals point at the stack being destroyed, so falling back to the saved one is not
    // enough: both must move to First.
    dispatcher->destroyStack(second, true);
    EXPECT_EQ(savedDefaultStack, first);
    EXPECT_EQ(defaultStack, first);
    EXPECT_FALSE(dispatcher->isMainStack(second));
    EXPECT_TRUE(dispatcher->isMainStack(first));

    // The deletion runs with messages locked, and unlocks them afterwards.
    struct LockProbe : NamedStack {
        LockProbe() : NamedStack("Probe") {}
        // Runs during the deletion, so it sees the lock as a stack's own destructor would.
        ~LockProbe() override { calls.push_back(lockMessages ? "locked" : "unlocked"); }
    };
    LockProbe *probe = new LockProbe;
    dispatcher->addStack(probe);
    dispatcher->destroyStack(probe, true);
    // One entry shows that destroyStack deleted the stack before it returned. The other stacks of
    // this test record nothing.
    EXPECT_EQ(joined(), "locked");
    EXPECT_FALSE(lockMessages);
}

TEST_F(Dispatch, ADeletedMenuStackLeavesTheMenuStacks) {
    CXStack *menu = new NamedStack("Menu");
    menu->setWindow(12);
    dispatcher->addMenuStack(menu);
    CXStack *other = new NamedStack("Other");
    dispatcher->addMenuStack(other);
    // No removeMenuStack here: the stack must take itself off the list as it is destroyed, or the
    // dispatcher would keep a pointer to freed memory. As the head of the list goes, Other must
    // become the new head.
    delete menu;
    EXPECT_EQ(dispatcher->getMenuStacks(), other);
    EXPECT_EQ(dispatcher->findStackByWindow(12), nullptr);
    delete other;
    EXPECT_EQ(dispatcher->getMenuStacks(), nullptr);
}

}  // namespace
