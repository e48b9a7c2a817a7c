// Finding text over a small stack built in code: five cards on two
// backgrounds, with card fields, background fields and a shared-text field,
// two marked cards, dontSearch on a card, a background and a field, and
// both case rules; then finding again through fields and cards.
#include "CXStack.h"

#include "CXCard.h"
#include "CXEvalContext.h"
#include "CXField.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXCardWorld_testsupport.h"
#include "CXStartup.h"
#include "CXVarCell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StackFind : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        paper = background("Paper", 1001);
        ledger = background("Ledger", 1002);
        title = field("Title", paper);
        banner = field("Banner", paper);
        banner->setFlag(true, FF_SHARED_TEXT);
        banner->setText(0, CXTextSpan("shared Banner text"), false);
        amount = field("Amount", ledger);
        // Paper: A, B (marked), E (dontSearch).  Ledger: C, D (marked).
        makeCard("A", paper, "Alpha Report", "the quick brown fox");
        makeCard("B", paper, "Beta notes", "Quick Silver and foxes")->setMarked(true);
        makeCard("C", ledger, "100 dollars fox", "lazy dog");
        makeCard("D", ledger, "200 euros", "brown foxglove")->setMarked(true);
        makeCard("E", paper, "Epsilon", "unseen words")->setFlag(true, CF_DONT_SEARCH);
        CXField *secret = field("Secret", nullptr);
        cards[2]->appendControl(secret, false);
        secret->setText(cards[2]->getId(), CXTextSpan("secret hidden"), false);
        secret->setFlag(true, FF_DONT_SEARCH);
        stack->setCurrentCard(cards[0], false, false);
        stack->open();
    }
    CXGroup *background(const char *name, uint32_t id) {
        CXGroup *g = new CXGroup;
        g->setName(name);
        g->setId(id);
        stack->appendControl(g);
        return g;
    }
    // A field in the group, or a card field of the stack when group is null.
    CXField *field(const char *name, CXGroup *group) {
        CXField *f = new CXField;
        f->setName(name);
        f->setId(nextId++);
        if (group)
            group->appendControl(f);
        else
            stack->appendControl(f);
        return f;
    }
    // A card on the background, its background field holding one text and
    // a card field "Body" above it the other.
    CXCard *makeCard(const char *name, CXGroup *group, const char *backText, const char *bodyText) {
        CXCard *c = new CXCard;
        c->setName(name);
        c->setId(nextId++);
        stack->addCard(c);
        cards.push_back(c);
        c->appendControl(group, false);
        (group == paper ? title : amount)->setText(c->getId(), CXTextSpan(backText), false);
        CXField *body = field("Body", nullptr);
        c->appendControl(body, false);
        body->setText(c->getId(), CXTextSpan(bodyText), false);
        return c;
    }
    // "card:field:start:text" of the found text, "-" when none is found.
    std::string found() {
        const CXField::Found &f = CXField::getFound();
        if (!f.field) return "-";
        CXCard *on = stack->findCardById(f.cardId);
        return (on ? on->getName() : "?") + ":" + f.field->getName() + ":" + std::to_string(f.start) + ":" +
               f.field->getCardRangeText(f.cardId, f.start, f.start + f.length);
    }
    void find(uint16_t mode, const char *text, bool caseSensitive, bool markedOnly) {
        CXEvalContext context;
        context.caseSensitive = caseSensitive;
        stack->findText(context, mode, CXTextSpan(text), nullptr, markedOnly);
    }

    CXGroup *paper = nullptr, *ledger = nullptr;
    CXField *title = nullptr, *banner = nullptr, *amount = nullptr;
    std::vector<CXCard *> cards;
    uint32_t nextId = 3001;
};

TEST_F(StackFind, EachFormFindsOnTheRightCardAndFieldUnderTheCaseAndMarkedRules) {
    const struct Case {
        const char *label;
        int from;
        uint16_t mode;
        const char *text;
        bool caseSensitive;
        bool markedOnly;
        bool hideLedger;    // the Ledger background has dontSearch
        const char *found;  // card:field:start:text, "-" for none
        const char *result;
    } cases[] = {
        {"normal on the current card", 0, FIND_NORMAL, "fox", false, false, false, "A:Body:16:fox", ""},
        {"normal takes the whole word", 1, FIND_NORMAL, "fox", false, false, false, "B:Body:17:foxes", ""},
        {"whole skips a longer word", 1, FIND_WHOLE, "fox", false, false, false, "C:Amount:12:fox", ""},
        {"a dontSearch background", 1, FIND_WHOLE, "fox", false, false, true, "A:Body:16:fox", ""},
        {"chars inside a word", 3, FIND_CHARS, "fox", false, false, false, "D:Body:6:fox", ""},
        {"normal needs a word start", 0, FIND_NORMAL, "glove", false, false, false, "-", "not found"},
        {"string anywhere", 0, FIND_STRING, "glove", false, false, false, "D:Body:9:glove", ""},
        {"string across a blank", 2, FIND_STRING, "y d", false, false, false, "C:Body:3:y d", ""},
        {"case folded", 2, FIND_NORMAL, "QUICK", false, false, false, "A:Body:4:quick", ""},
        {"case kept", 0, FIND_NORMAL, "Quick", true, false, false, "B:Body:0:Quick", ""},
        {"case kept, lower", 1, FIND_NORMAL, "quick", true, false, false, "A:Body:4:quick", ""},
        {"case kept, no such case", 0, FIND_WHOLE, "FOX", true, false, false, "-", "not found"},
        {"shared text", 2, FIND_NORMAL, "banner", false, false, false, "A:Banner:7:Banner", ""},
        {"a dontSearch field", 0, FIND_NORMAL, "secret", false, false, false, "-", "not found"},
        {"a dontSearch card", 0, FIND_NORMAL, "unseen", false, false, false, "-", "not found"},
        {"marked only passes the current card", 0, FIND_NORMAL, "fox", false, true, false, "B:Body:17:foxes", ""},
        {"marked only, unmarked holder", 0, FIND_NORMAL, "dollars", false, true, false, "-", "not found"},
        {"marked only, later card", 0, FIND_NORMAL, "brown", false, true, false, "D:Body:0:brown", ""},
        {"words must each be whole", 1, FIND_WORDS, "brown fox", false, false, false, "A:Body:10:brown", ""},
        {"normal words in any order", 0, FIND_NORMAL, "dog lazy", false, false, false, "C:Body:5:dog", ""},
        {"whole phrase", 1, FIND_WHOLE, "brown fox", false, false, false, "A:Body:10:brown fox", ""},
        {"words in different fields", 1, FIND_NORMAL, "report quick", false, false, false,
         "A:Title:6:Report", ""},
        {"background field of the card", 0, FIND_NORMAL, "euros", false, false, false, "D:Amount:4:euros", ""},
    };
    const char *names = "ABCDE";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        CXField::forgetFound();
        ASSERT_TRUE(stack->setCurrentCard(cards[size_t(c.from)], false, false));
        ledger->setFlag(c.hideLedger, GF_DONT_SEARCH);
        find(c.mode, c.text, c.caseSensitive, c.markedOnly);
        EXPECT_EQ(found(), c.found);
        EXPECT_EQ(resultText(), c.result);
        // A miss stays on the card it started from; a match goes to its card.
        const std::string endsOn = c.found[0] == '-' ? std::string(1, names[c.from]) : std::string(1, c.found[0]);
        EXPECT_EQ(currentName(), endsOn);
    }
    ledger->setFlag(false, GF_DONT_SEARCH);
}

TEST_F(StackFind, FindingAgainGoesOnThroughTheFieldsOfTheCardThenTheNextCards) {
    const struct Case {
        uint16_t mode;
        const char *text;
        bool markedOnly;
        std::vector<std::string> visits;
    } cases[] = {
        // Through the fields of A in number order (Title, Banner, Body),
        // then B, whose Banner is the same shared text.
        {FIND_CHARS, "r", false, {"A:Title:6:R", "A:Title:10:r", "A:Banner:3:r", "A:Banner:12:r", "A:Body:11:r",
                                  "B:Banner:3:r"}},
        // Card after card, past the dontSearch card E, round to A again.
        {FIND_NORMAL, "fox", false, {"A:Body:16:fox", "B:Body:17:foxes", "C:Amount:12:fox", "D:Body:6:foxglove",
                                      "A:Body:16:fox"}},
        // Only the marked cards, round and round.
        {FIND_NORMAL, "fox", true, {"B:Body:17:foxes", "D:Body:6:foxglove", "B:Body:17:foxes"}},
        // A single match is found again and again.
        {FIND_WHOLE, "lazy dog", false, {"C:Body:0:lazy dog", "C:Body:0:lazy dog"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CXField::forgetFound();
        ASSERT_TRUE(stack->setCurrentCard(cards[0], false, false));
        std::vector<std::string> visits;
        for (size_t i = 0; i < c.visits.size(); ++i) {
            find(c.mode, c.text, false, c.markedOnly);
            visits.push_back(found());
        }
        EXPECT_EQ(visits, c.visits);
    }
}

TEST_F(StackFind, MarkingByFindHonoursTheCaseRuleAndDontSearch) {
    const struct Case {
        uint16_t mode;
        const char *text;
        bool caseSensitive;
        const char *marks;  // of A to E after marking the finds on cleared marks
    } cases[] = {
        {FIND_NORMAL, "quick", false, "AB---"},
        {FIND_NORMAL, "quick", true, "A----"},
        {FIND_NORMAL, "fox", false, "ABCD-"},
        {FIND_WHOLE, "fox", false, "A-C--"},
        {FIND_NORMAL, "shared", false, "AB---"},
        {FIND_NORMAL, "secret", false, "-----"},
        {FIND_NORMAL, "unseen", false, "-----"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        for (CXCard *card : cards) card->setMarked(false);
        CXEvalContext context;
        context.caseSensitive = c.caseSensitive;
        stack->markCardsByFind(context, c.mode, CXTextSpan(c.text), nullptr, true);
        std::string marks;
        for (CXCard *card : cards) marks += card->isMarked() ? card->getName() : "-";
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(CXField::getFound().field, nullptr);
    }
}

}  // namespace
