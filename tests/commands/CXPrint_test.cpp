// The print command on a stack built in code: which cards each form prints,
// where they land on the pages (read back with Ghostscript's bounding box
// device), the areas and page rectangles, and the parse and execution
// errors.
#include "CXPrint.h"

#include "CXCard.h"
#include "CXCodes.h"
#include "CXGroup.h"
#include "CXObject_messages_testsupport.h"
#include "CXPrinterDC.h"
#include "CXStartup.h"
#include "CXTestFiles.h"
#include "CommandParseCases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

class PrintCommand : public MessageWorld {
protected:
    void SetUp() override {
        MessageWorld::SetUp();
        ASSERT_FALSE(dir.path.empty());
        savedPrinter = printer;
        printer = new CXPrinterDC;
        stack->setName("Main");
        stack->setRect(CXRect{0, 0, 200, 150});
        background = new CXGroup;
        stack->appendControl(background);
        background->setName("Y");
        background->setId(1002);
        for (const char *name : {"A", "B", "C"}) {
            CXCard *c = new CXCard;
            c->setName(name);
            c->setId(uint32_t(2001 + cards.size()));
            stack->addCard(c);
            cards.push_back(c);
        }
        cards[0]->appendControl(background, false);
        closed = new CXStack;
        closed->setName("Closed");
        closed->setOwner(dispatcher);
        dispatcher->addStack(closed);
        stack->setCurrentCard(cards[0], false, false);
        stack->open();
        stack->setCurrentCard(cards[1], false, false);
        // One card a page at its top left: a 300-point square paper without
        // margins, and gutters too wide for a second card on a row or page.
        printer->setPaperSize(300, 300);
        printer->setMargins(0, 0, 0, 0);
        printer->setGutters(300, 300);
        ASSERT_TRUE(printer->setPrintCommand("cp %s " + dir.path + "/job.ps"));
    }
    void TearDown() override {
        delete printer;
        printer = savedPrinter;
        secureMode = false;
        MessageWorld::TearDown();
    }

    // Runs the lines as a handler of an object on the current card.
    ExecStatus run(const std::string &lines) {
        exec.clear();
        std::remove((dir.path + "/job.ps").c_str());
        CXObject *o = scripted("on trigger\n" + lines + "\nend trigger\n", stack->getCurrentCard());
        std::string reported;
        return sendCapturing(o, "trigger", reported);
    }

    // The pages of the last job as their boxes "left bottom right top",
    // joined by "|"; "none" when no job was printed.
    std::string pages() {
        if (readFile(dir.path + "/job.ps").empty()) return "none";
        const int status = runCommandIn(dir.path, "gs -dSAFER -dNOPAUSE -dBATCH -q -sDEVICE=bbox job.ps");
        EXPECT_EQ(status, 0) << readFile(dir.path + "/err");
        std::istringstream lines(readFile(dir.path + "/err"));
        std::string line, boxes;
        while (std::getline(lines, line)) {
            double l = 0, b = 0, r = 0, t = 0;
            if (std::sscanf(line.c_str(), "%%%%HiResBoundingBox: %lf %lf %lf %lf", &l, &b, &r, &t) != 4) continue;
            if (!boxes.empty()) boxes += '|';
            boxes += std::to_string(std::lround(l)) + ' ' + std::to_string(std::lround(b)) + ' ' +
                     std::to_string(std::lround(r)) + ' ' + std::to_string(std::lround(t));
        }
        return boxes;
    }

    CXTempDir dir{"cxprint"};
    CXPrinterDC *savedPrinter = nullptr;
    CXGroup *background = nullptr;
    std::vector<CXCard *> cards;
    CXStack *closed = nullptr;
};

// Cards are 200 by 150 (the stack's size); each page is 300 points high,
// so a card alone on a page has its top at 300.
const char *const pageCard = "0 150 200 300";

std::string pagesOf(int count) {
    std::string joined;
    for (int i = 0; i < count; ++i) joined += (joined.empty() ? "" : "|") + std::string(pageCard);
    return joined;
}

// Which cards print and in what order is checked by the print script tests,
// whose cards show their names; here the places and the counts.
TEST_F(PrintCommand, EachFormPrintsItsPagesAndComesBackToTheCurrentCard) {
    cards[0]->setMarked(true);
    cards[2]->setMarked(true);
    const struct Case {
        const char *line;
        std::string pages;
    } cases[] = {
        {"print this card", pagesOf(1)},
        {"print", pagesOf(1)},
        {"print card", pagesOf(1)},
        {"print card 1", pagesOf(1)},
        {"print this stack", pagesOf(3)},
        {"print all cards", pagesOf(3)},
        {"print all cards of this stack", pagesOf(3)},
        {"print marked cards", pagesOf(2)},
        {"print 2 cards", pagesOf(2)},
        {"print 1.5 cards", pagesOf(2)},
        // Counts beyond the cards print each card once; none print nothing.
        {"print 99 cards", pagesOf(3)},
        {"print 0 cards", "none"},
        {"print -4 cards", "none"},
        // Areas: corners included, in either order, cut to the card.
        {"print card 1 from 10,20 to 59,39", "0 280 50 300"},
        {"print card 1 from 59,39 to 10,20", "0 280 50 300"},
        {"print card 1 from -50,-50 to 9,9", "0 290 10 300"},
        {"print card 1 from 150,90 to 900,900", "0 240 50 300"},
        // A page rectangle places and scales the card (by its width).
        {"print card 1 into 10,20,110,70", "10 205 110 280"},
        {"print card 1 into rect 10,20,110,70", "10 205 110 280"},
        // An empty page rectangle is one point wide.
        {"print card 1 into 10,20,10,70", "10 279 11 280"},
        {"print card 1 from 0,0 to 99,49 into 0,0,200,100", "0 200 200 300"},
        // Within a job: a page break starts the next card at the top left.
        {"set the printGutters to 0,0\nopen printing\nprint card 1\nprint card 3\nclose printing",
         "0 0 200 300"},
        {"set the printGutters to 0,0\nopen printing\nprint card 1\nprint page break\nprint card 3\n"
         "close printing",
         pagesOf(2)},
        {"set the printGutters to 0,0\nopen printing\nprint card 1\nprint break\nprint card 3\n"
         "close printing",
         pagesOf(2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        printer->setGutters(300, 300);
        EXPECT_EQ(run(c.line), ES_NORMAL) << logText(exec);
        EXPECT_EQ(pages(), c.pages);
        EXPECT_EQ(stack->getCurrentCard(), cards[1]);
    }
}

TEST_F(PrintCommand, APageRectangleLeavesTheScaleAsItWas) {
    ASSERT_EQ(run("set the printScale to 0.5\nprint card 1 into 0,0,400,50\nprint card 1"), ES_NORMAL);
    EXPECT_EQ(pages(), "0 225 100 300");
    EXPECT_EQ(printer->getSettings().scale, 0.5);
}

TEST_F(PrintCommand, ExecutionErrors) {
    const struct Case {
        const char *line;
        const char *codes;
    } cases[] = {
        {"print card 1 from 300,300 to 400,400", "375"},
        {"print card 1 from \"a\" to 1,1", "375"},
        {"print card 1 from 1,1 to \"1,x\"", "375"},
        {"print card 1 into \"x\"", "376"},
        {"print stack \"Nowhere\"", "379"},
        {"print all cards of card 1", "379"},
        {"print background 1", "377"},
        {"print \"abc\" cards", "569,371"},
        {"print stack \"Closed\"", "378"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), ES_ERROR);
        const std::string codes = codesOf(exec);
        EXPECT_NE(codes.find(c.codes), std::string::npos) << codes;
        EXPECT_EQ(pages(), "none");
    }
}

TEST_F(PrintCommand, SecureModeEndsQuietlyAndAFailingCommandFails) {
    secureMode = true;
    EXPECT_EQ(run("print this card"), ES_NORMAL);
    EXPECT_EQ(codesOf(exec), "");
    EXPECT_EQ(pages(), "none");
    secureMode = false;
    ASSERT_TRUE(printer->setPrintCommand("false %s"));
    EXPECT_EQ(run("print this card"), ES_ERROR);
    EXPECT_NE(codesOf(exec).find("373"), std::string::npos) << codesOf(exec);
    EXPECT_EQ(printer->jobDepth(), 0u);
}

TEST_F(PrintCommand, ParseErrors) {
    const CommandParseCase cases[] = {
        {CMD_PRINT, "", ""},
        {CMD_PRINT, "this card", ""},
        {CMD_PRINT, "card", ""},
        {CMD_PRINT, "card from 0,0 to 9,9", ""},
        {CMD_PRINT, "all cards", ""},
        {CMD_PRINT, "marked cds into 0,0,10,10", ""},
        {CMD_PRINT, "3 cards", ""},
        {CMD_PRINT, "page break", ""},
        {CMD_PRINT, "break", ""},
        {CMD_PRINT, "marked", "266"},
        {CMD_PRINT, "all card", "266"},
        {CMD_PRINT, "all cards of", "266"},
        {CMD_PRINT, "(", "266"},
        {CMD_PRINT, "card 1 from", "267"},
        {CMD_PRINT, "card 1 from 0,0", "269"},
        {CMD_PRINT, "card 1 from 0,0 into", "269"},
        {CMD_PRINT, "card 1 from 0,0 to", "270"},
        {CMD_PRINT, "card 1 into", "268"},
        {CMD_PRINT, "card 1 into rect", "268"},
    };
    expectParseCodes(parse, cases);
}

} // namespace
