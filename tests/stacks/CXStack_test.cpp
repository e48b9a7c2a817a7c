// The stack data model: a new stack, ids, the card list, lookups in the
// stack and its family (empty rings, numbers out of range, filters), the
// stackFiles and font tables, the copy, the password and dissolving a group
// with duplicate ids.
#include "CXGroup.h"
#include "CXStack.h"

#include "CXCard.h"
#include "CXCardHistory.h"
#include "CXClipStore.h"
#include "CXDispatch.h"
#include "CXRecordingStack.h"
#include "CXAudioClip.h"
#include "CXVideoClip.h"
#include "CXGlobals.h"
#include "CXStartup.h"
#include "CXVarCell.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The given id is kept when the card is added, and the stack's id counter does not move for it.
// Tests that expect certain new ids rely on this. The bit 0x8000 is the card's mark.
CXCard *namedCard(CXStack &stack, const char *name, uint32_t id, bool marked = false) {
    CXCard *card = new CXCard;
    card->setName(name);
    card->setId(id);
    card->setFlag(marked, 0x8000);
    stack.addCard(card);
    return card;
}

CXObject *namedGroup(const char *name, uint32_t id) {
    CXObject *g = new CXGroup;
    g->setName(name);
    g->setId(id);
    return g;
}

// An alternative id of 0 means that the stack has none, so the default leaves it out of lookups by
// that id. The main stack becomes the owner of the new one.
CXStack *namedSubstack(CXStack &main, const char *name, uint32_t altId = 0) {
    CXStack *s = new CXStack;
    s->setName(name);
    s->setAltId(altId);
    main.addSubstack(s);
    return s;
}

// A missing object gives an empty string, which lets a table state "not found" as an expected
// name.
std::string nameOf(const CXObject *object) { return object ? object->getName() : std::string(); }

std::vector<std::string> cardNames(const CXStack &stack) {
    std::vector<std::string> names;
    // The walk starts at the first card and not at the current one, so the result shows the list
    // order whichever card is current.
    for (const CXCard *c : ringOf(stack.getCards())) names.push_back(c->getName());
    return names;
}

}  // namespace

TEST(Stack, NewStackDefaults) {
    CXStack stack;
    EXPECT_EQ(stack.getRect().x, 100);
    EXPECT_EQ(stack.getRect().width, 256);
    EXPECT_EQ(stack.getFlags(), SF_VISIBLE | SF_RESIZABLE);
    EXPECT_TRUE(stack.isUnlocked());
    EXPECT_EQ(stack.getMinWidth(), 32);
    EXPECT_EQ(stack.getMaxWidth(), 65535);
    // The counter of a new stack stands at 1001 and is raised before it is handed out, so the
    // first id is 1002.
    EXPECT_EQ(stack.newId(), 1002u);
    EXPECT_EQ(stack.newId(), 1003u);
    // A clip added gets the next id and the stack as owner.
    CXObject *clip = new CXAudioClip;
    stack.addAudioClip(clip);
    EXPECT_EQ(clip->getId(), 1004u);
    EXPECT_EQ(clip->getOwner(), &stack);
}

TEST(Stack, CardListOrder) {
    CXStack stack;
    namedCard(stack, "A", 1);
    // This card is moved below, while C, added last, stays the current card throughout.
    CXCard *b = namedCard(stack, "B", 2);
    namedCard(stack, "C", 3);
    // Each added card goes after the current one and becomes current.
    EXPECT_EQ(cardNames(stack), (std::vector<std::string>{"A", "B", "C"}));
    const struct Case {
        int32_t number;
        std::vector<std::string> order;
    } cases[] = {
        {1, {"B", "A", "C"}}, {-5, {"B", "A", "C"}}, {2, {"A", "B", "C"}},
        {3, {"A", "C", "B"}}, {99, {"A", "C", "B"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        // Every case starts again from A, B, C. Numbers outside the list are brought to its ends:
        // -5 acts like 1, and 99 puts the card last like 3.
        stack.moveCard(b, 2);
        stack.moveCard(b, c.number);
        EXPECT_EQ(cardNames(stack), c.order);
        // The expected number is the position counted from 1: in A, C, B the card is found at
        // offset 2, which makes it number 3.
        EXPECT_EQ(stack.cardNumber(b), std::find(c.order.begin(), c.order.end(), "B") - c.order.begin() + 1u);
    }
    // Removing the current card makes the next one current; removing the
    // only card leaves a new one with a new id in its place.
    for (const char *next : {"B", "A"}) { // the order is A, C, B with C current
        // C goes first and B follows it. Removing B, then the last in the list, wraps round to A.
        CXCard *current = stack.getCurrentCard();
        // Removal only unlinks the card. It belongs to the caller afterwards, who has to delete
        // it.
        stack.removeCard(current);
        delete current;
        EXPECT_EQ(stack.getCurrentCard()->getName(), next);
    }
    CXCard *last = stack.getCurrentCard();
    stack.removeCard(last);
    delete last;
    ASSERT_NE(stack.getCurrentCard(), nullptr);
    EXPECT_EQ(stack.getCards(), stack.getCurrentCard());
    // The ids 1 to 3 were set by hand and left the counter at 1001, so the replacement card
    // receives 1002.
    EXPECT_EQ(stack.getCurrentCard()->getId(), 1002u);
    EXPECT_EQ(stack.getCurrentCard()->getOwner(), &stack);
}

TEST(Stack, SubstacksPropertyKeepsNamedSubstacks) {
    CXStack main;
    // The pointer of the derived type is kept to read the messages later, while the ring itself
    // handles the object as a plain stack.
    RecordingStack *heard = new RecordingStack;
    CXStack *a = heard;  // ring links are followed as stacks
    a->setName("A");
    main.addSubstack(a);
    CXStack *b = namedSubstack(main, "B");
    namedSubstack(main, "C");
    // "a" is not "A", and nothing else knows a stack of that name.
    EXPECT_FALSE(main.setSubstacks("B\nmissing\nA\na"));
    ASSERT_EQ(main.getSubstacks(), b);
    // The new ring follows the order of the text, B before A, although A was added first. With two
    // members each one's next is the other.
    EXPECT_EQ(listNext(b), a);
    EXPECT_EQ(listNext(a), b);
    EXPECT_EQ(a->getOwner(), &main);
    // The list covers the whole life of the stack so far, adding and reordering included, so
    // exactly one message was sent.
    EXPECT_EQ(heard->received, std::vector<std::string>{"mainStackChanged"});
    EXPECT_TRUE(main.setSubstacks(""));
    EXPECT_EQ(main.getSubstacks(), nullptr);
}

TEST(Stack, IdCounterOnlyRises) {
    CXStack stack;
    // The counter already stands at 1001, so a lower value is refused; accepting it would hand out
    // used ids again.
    EXPECT_FALSE(stack.setIdCounter(1000));
    EXPECT_TRUE(stack.setIdCounter(5000));
    EXPECT_EQ(stack.newId(), 5001u);
    // The counter never hands out 0, which means "no id".
    EXPECT_TRUE(stack.setIdCounter(UINT32_MAX));
    // Adding one to 4294967295 wraps to 0, which is passed over, so the answer is 1.
    EXPECT_EQ(stack.newId(), 1u);
}

TEST(Stack, LookupsAnswerNoneForEmptyRingsAndNumbersOutOfRange) {
    CXStack empty;
    empty.setName("Empty");
    // Each ring is still null here, so every lookup has to stop before it follows a first link.
    EXPECT_EQ(empty.getCardById(1002), nullptr);
    EXPECT_EQ(empty.findCardByNumber(1), nullptr);
    EXPECT_EQ(empty.getControlById(CT_LAYER, 1002), nullptr);
    EXPECT_EQ(empty.getClipByNumber(CT_AUDIO_CLIP, 1), nullptr);
    EXPECT_EQ(empty.findSubstack("1"), nullptr);
    EXPECT_EQ(empty.findObjectByIdInFamily(CT_GROUP, 1002), nullptr);

    CXStack main;
    main.setName("Main");
    CXStack *one = namedSubstack(main, "One");
    CXStack *two = namedSubstack(main, "Two");
    main.addAudioClip(new CXAudioClip);
    main.addAudioClip(new CXAudioClip);
    namedCard(main, "C1", 2001);
    namedCard(main, "C2", 2002);
    // Numbers count from 1, so 0 names nothing. The largest 32-bit value must not wrap or turn
    // negative and so reach a member.
    const struct Case {
        uint32_t number;
        CXStack *substack;
        bool clip, card;
    } cases[] = {
        {0, nullptr, false, false}, {1, one, true, true}, {2, two, true, true},
        {3, nullptr, false, false}, {4294967295u, nullptr, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        const std::string text = std::to_string(c.number);
        EXPECT_EQ(main.findSubstack(text.c_str()), c.substack);
        EXPECT_EQ(main.getClipByNumber(CT_AUDIO_CLIP, c.number) != nullptr, c.clip);
        // Each clip type is counted in its own ring; the two audio clips must not answer for video
        // clips.
        EXPECT_EQ(main.getClipByNumber(CT_VIDEO_CLIP, c.number), nullptr);
        EXPECT_EQ(main.findCardByNumber(c.number) != nullptr, c.card);
    }
    // Names: this stack, a sibling from a substack, none for a prefix.
    EXPECT_EQ(two->findSubstack("MAIN"), nullptr);
    EXPECT_EQ(two->findSubstack("one"), one);
    EXPECT_EQ(main.findSubstack("On"), nullptr);
}

TEST(Stack, CardLookupsHonourTheFilters) {
    CXStack stack;
    namedCard(stack, "Plain", 2001);
    CXCard *marked = namedCard(stack, "Marked", 2002, true);
    CXCard *withBg = namedCard(stack, "Bg", 2003);
    CXGroup *background = new CXGroup;
    background->setId(3001);
    stack.appendControl(background);
    // The group is owned by the stack, and the card only shows it. The background filter looks for
    // cards that show a group with this id.
    withBg->appendControl(background, false);
    const struct Case {
        bool markedOnly;
        uint32_t background;
        uint32_t id;
        const char *name;
        bool found;
    } cases[] = {
        {false, 0, 2001, "Plain", true},
        {true, 0, 2001, "Plain", false},  // the card has the id but is not marked
        {true, 0, 2002, "Marked", true},
        {false, 3001, 2002, "Marked", false},
        {false, 3001, 2003, "Bg", true},
        {true, 3001, 2003, "Bg", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both filters are set again for every case, because they stay on the stack until changed.
        // A background of 0 switches that filter off.
        stack.setMarkedOnly(c.markedOnly);
        stack.setBackgroundFilter(c.background);
        // A card has to pass both filters when both are on: Bg shows group 3001 but is not marked,
        // so the last case finds nothing.
        EXPECT_EQ(stack.findCardById(c.id) != nullptr, c.found);
        EXPECT_EQ(stack.findCardByName(c.name) != nullptr, c.found);
        // The unfiltered lookup always finds it.
        EXPECT_NE(stack.getCardById(c.id), nullptr);
    }
    stack.setMarkedOnly(true);
    stack.setBackgroundFilter(0u);
    // With a filter on, numbers count only the cards that pass. The marked card is second in the
    // stack but number 1 here.
    EXPECT_EQ(stack.findCardByNumber(1), marked);
    EXPECT_EQ(stack.findCardByNumber(2), nullptr);
}

TEST(Stack, FamilyLookups) {
    CXStack main;
    main.setName("Main");
    main.appendControl(namedGroup("Top", 1002));
    CXStack *sub = namedSubstack(main, "Sub", 7);
    sub->appendControl(namedGroup("Deep", 1003));
    CXObject *clip = new CXVideoClip;
    clip->setName("Intro");
    sub->addVideoClip(clip);
    // Each row is asked by id and by name and must give the same answer. The rows look from the
    // main stack into the substack and the other way round. CT_LAYER accepts a group, and a name
    // may carry its type and quotes, as in videoclip "Intro".
    const struct Case {
        CXStack *from;
        ChunkType type;
        uint32_t id;
        const char *name;
        const char *found;
    } cases[] = {
        {&main, CT_GROUP, 1003, "Deep", "Deep"},
        {sub, CT_GROUP, 1002, "Top", "Top"},
        {sub, CT_LAYER, 1002, "top", "Top"},
        {&main, CT_BUTTON, 1002, "Top", nullptr}, // the wrong type
        {&main, CT_VIDEO_CLIP, clip->getId(), "videoclip \"Intro\"", "Intro"},
        {&main, CT_AUDIO_CLIP, clip->getId(), "Intro", nullptr},
        {&main, CT_GROUP, 0, "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = c.found ? c.found : "";
        EXPECT_EQ(nameOf(c.from->findObjectByIdInFamily(c.type, c.id)), expected);
        // Names are compared without regard to case, so "top" finds "Top".
        EXPECT_EQ(nameOf(c.from->findObjectByNameInFamily(c.type, c.name)), expected);
        EXPECT_EQ(nameOf(c.from->findObjectById(c.type, c.id)), expected);
    }
    // This lookup goes by the alternative id 7 given to the substack, not by an id from the
    // stack's own counter.
    EXPECT_EQ(main.findStackById(7), sub);
    EXPECT_EQ(sub->findSubstackById(7), sub);
    // The main stack has no alternative id, so its own value of 0 must not count as a match.
    EXPECT_EQ(main.findStackById(0), nullptr);
}

TEST(Stack, StackFilesTable) {
    CXStack stack;
    // One stack takes all the texts in turn, so each one must replace the table before it. After
    // the "Tools" entry, "only text" has to leave the table empty and clear the flag again.
    const struct Case {
        const char *text;
        const char *stored;
        bool flag;
    } cases[] = {
        {"", "", false},
        {"Tools,/usr/lib/tools.cx", "Tools,/usr/lib/tools.cx\n", true},
        {"only text", "", false},
        {"no comma\nA,a.cx\n\nB,b,c.cx\n", "A,a.cx\nB,b,c.cx\n", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        stack.setStackFiles(c.text);
        // Lines without a comma and empty lines are dropped, and each kept entry ends with a
        // newline even if the input had none.
        EXPECT_EQ(stack.getStackFilesText(), c.stored);
        EXPECT_EQ(stack.getFlag(SF_HAS_STACK_FILES), c.flag);
    }
    ASSERT_NE(stack.findStackFile("b"), nullptr);
    // Only the first comma separates name from path, so "B,b,c.cx" is the name "B" with the path
    // "b,c.cx".
    EXPECT_EQ(*stack.findStackFile("b"), "b,c.cx") ;
    EXPECT_EQ(stack.findStackFile("C"), nullptr);
    // Without a dispatcher or entry nothing is loaded.
    EXPECT_EQ(stack.loadFromStackFiles("Nowhere"), nullptr);
}

TEST(Stack, FontTable) {
    CXStack stack;
    EXPECT_EQ(stack.findOrAddFont("Times", 12, 0x55), 0);
    EXPECT_EQ(stack.findOrAddFont("Courier", 12, 0x55), 1);
    // An entry is shared only if name, size and style all agree, and the name is compared without
    // regard to case. A different size or style adds a new entry, here numbers 2 and 3.
    EXPECT_EQ(stack.findOrAddFont("TIMES", 12, 0x55), 0);
    EXPECT_EQ(stack.findOrAddFont("Times", 14, 0x55), 2);
    EXPECT_EQ(stack.findOrAddFont("Times", 12, 0x01), 3);
    CXTextSpan name;
    uint16_t size = 0, style = 0;
    CXFont *font = nullptr;
    stack.getFontInfo(1, name, size, style, font);
    EXPECT_EQ(std::string(name.view()), "Courier");
    EXPECT_EQ(size, 12);
    // The table has four entries, so 200 is out of range and gives a default font instead of an
    // error.
    stack.getFontInfo(200, name, size, style, font);
    EXPECT_EQ(std::string(name.view()), "helvetica");
    EXPECT_EQ(size, 14);
    EXPECT_EQ(style, 0x55);
}

TEST(Stack, CopyKeepsIdsAndStoredProperties) {
    CXStack source;
    source.setSizeLimits(50, 60, 700, 800);
    source.setLabel("Label");
    source.setStackFiles("A,a.cx");
    source.findOrAddFont("Times", 12, 0);
    // This moves the source's counter off its starting value, so the comparison of new ids below
    // can tell a copied counter from a fresh one.
    source.newId();
    namedCard(source, "First", 1002);
    namedCard(source, "Second", 1003);
    source.appendControl(namedGroup("G", 1004));
    source.addAudioClip(new CXAudioClip);
    namedSubstack(source, "Not copied");
    CXStack copy(source);
    // The source has no name, so the copy gets a made-up one: "Stack " and something after it. The
    // search is limited to position 0 and so tests for a prefix.
    EXPECT_EQ(copy.getName().rfind("Stack ", 0), 0u);
    EXPECT_GT(copy.getName().size(), 6u);
    EXPECT_EQ(copy.getMaxWidth(), 700);
    EXPECT_EQ(copy.getMaxHeight(), 800);
    // The maximum limits are taken over, while the minimum width is the default 32 and not the 50
    // set on the source.
    EXPECT_EQ(copy.getMinWidth(), 32);
    EXPECT_EQ(copy.getLabel(), "Label");
    EXPECT_EQ(copy.getStackFilesText(), "A,a.cx\n");
    EXPECT_EQ(copy.getFonts().size(), 1u);
    EXPECT_EQ(copy.getSubstacks(), nullptr);
    // The source's current card is Second, the last one added, but the copy starts at its first
    // card.
    EXPECT_EQ(copy.getCurrentCard()->getName(), "First");
    EXPECT_EQ(copy.getCardById(1003)->getName(), "Second");
    EXPECT_EQ(copy.getCardById(1003)->getOwner(), &copy);
    EXPECT_EQ(copy.getControlById(CT_GROUP, 1004)->getName(), "G");
    EXPECT_NE(copy.getClipById(CT_AUDIO_CLIP, source.getAudioClips()->getId()), nullptr);
    // Each call raises the counter of its own stack by one, so equal answers mean that both
    // counters were equal before.
    EXPECT_EQ(copy.newId(), source.newId());
    source.setName("Named");
    EXPECT_EQ(CXStack(source).getName(), "Named");
}

TEST(Stack, PasswordNeedsAnUnlockedStack) {
    CXStack stack;
    ASSERT_TRUE(stack.setPassword("one"));
    const std::string digest = stack.getPasswordDigest();
    EXPECT_EQ(digest.size(), 8u);
    EXPECT_EQ(stack.getSalt(), stackSaltText);
    // Setting a password leaves the stack unlocked, so the lock is put on by hand to reach the
    // refused cases.
    stack.setState(false, SS_UNLOCKED);
    EXPECT_FALSE(stack.setPassword("two"));
    // An empty password would remove the protection, so it needs an unlocked stack just like a new
    // one does.
    EXPECT_FALSE(stack.setPassword(""));
    EXPECT_EQ(stack.getPasswordDigest(), digest);
    EXPECT_FALSE(stack.unlock("two"));
    EXPECT_TRUE(stack.unlock("one"));
    // This succeeds only because the call before it unlocked the stack.
    EXPECT_TRUE(stack.setPassword(""));
    EXPECT_FALSE(stack.hasPassword());
}

TEST(Stack, UngroupRepairsDuplicateIds) {
    CXStack stack;
    CXCard *card = namedCard(stack, "C", 1002);
    stack.appendControl(namedGroup("Before", 1003));
    CXObject *group = namedGroup("G", 1004);
    stack.appendControl(group);
    // The stack owns the group and the card shows it, which ungroup() requires.
    card->appendControl(group, false);
    auto *g = static_cast<CXGroup *>(group);
    CXObject *clash = namedGroup("Clash", 1003); // the id of "Before"
    CXObject *fine = namedGroup("Fine", 1005);
    CXObject *twin = namedGroup("Twin", 1005);   // the id of its sibling
    g->appendControl(static_cast<CXControl *>(clash));
    g->appendControl(static_cast<CXControl *>(fine));
    g->appendControl(static_cast<CXControl *>(twin));
    // Ids set by hand do not move the counter. Ten calls bring it from 1001 to 1011, past the ids
    // of the children, so the repaired ones become 1012 and 1013.
    for (uint32_t i = 0; i < 10; ++i) stack.newId();

    // A group the card does not show is left alone.
    CXObject *stray = namedGroup("Stray", 1099);
    stack.appendControl(stray);
    EXPECT_FALSE(stack.ungroup(stray));

    // The reports are checked as exact text: one line for each duplicate, in the order of the
    // children.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(stack.ungroup(group));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR: found duplicate id 1003\nERROR: found duplicate id 1005\n");
    EXPECT_EQ(clash->getId(), 1012u);
    // Of two siblings with the same id the first keeps it, and only the later one is renumbered.
    EXPECT_EQ(fine->getId(), 1005u);
    EXPECT_EQ(twin->getId(), 1013u);
    // The children stand where the group stood, on the card, owned by the
    // stack; the group waits for the main loop.
    std::vector<std::string> order;
    for (const CXObject *c : ringOf(stack.getControls())) order.push_back(c->getName());
    EXPECT_EQ(order, (std::vector<std::string>{"Before", "Clash", "Fine", "Twin", "Stray"}));
    // The card's list has to follow the change: it names the child under its repaired id and no
    // longer names the group.
    EXPECT_TRUE(card->hasControlId(1013));
    EXPECT_FALSE(card->hasControlId(1004));
    EXPECT_EQ(twin->getOwner(), &stack);
    ASSERT_EQ(objectsToDelete, group);
    // No main loop runs in this test, so the waiting group is taken off the global list and
    // deleted here. Left there, it would reach later tests.
    delete listRemove(objectsToDelete, group);
}

TEST(Stack, RemoveTakesASubstackOutOfItsFamily) {
    CXStack ownerless;
    // A stack without an owner is in no family, so there is nothing to take it out of.
    EXPECT_FALSE(ownerless.remove());
    CXStack main;
    CXStack *a = namedSubstack(main, "A");
    CXStack *b = namedSubstack(main, "B");
    namedCard(*b, "Card", 2001);
    defaultStack = b;
    ASSERT_TRUE(b->remove());
    EXPECT_EQ(main.getSubstacks(), a);
    // A ring with one member left links to itself.
    EXPECT_EQ(listNext(a), a);
    // The global pointed at the removed stack and would dangle after the delete below, so remove()
    // has to clear it.
    EXPECT_EQ(defaultStack, nullptr);
    delete b;
}

// Removing a stack makes the clipboard forget it and then empties the
// clipboard.
TEST(Stack, RemoveEmptiesTheClipboard) {
    clipboard = new CXClipStore;
    CXStack main;
    CXStack *sub = namedSubstack(main, "Sub");
    namedCard(*sub, "Card", 2001);
    CXCard *held = new CXCard;
    held->setId(3001);
    // The held card belongs to the main stack, not to the one removed. The clipboard is therefore
    // emptied by any removal, not just when its content came from that stack.
    held->setOwner(&main);
    clipboard->copyObject(held, 0);
    ASSERT_EQ(clipboard->getKind(), CK_OBJECT);
    ASSERT_TRUE(sub->remove());
    EXPECT_EQ(clipboard->getKind(), CK_EMPTY);
    delete sub;
    delete clipboard;
    clipboard = nullptr;
}

// The recent and pushed card histories never keep a card that left its
// stack or was deleted, nor the cards of a deleted stack.
TEST(Stack, HistoriesForgetRemovedAndDeletedCards) {
    recentCards = new CXCardHistory;
    pushedCards = new CXCardHistory;
    {
        // The inner block ends the stack's life while both histories still exist, so its
        // destructor can take out the cards that are left.
        CXStack stack;
        CXCard *a = namedCard(stack, "A", 2001);
        CXCard *b = namedCard(stack, "B", 2002);
        for (CXCard *c : {a, b}) recentCards->addCard(c);
        pushedCards->push(b);
        // The card is still alive here; leaving its stack is enough to drop it from both
        // histories.
        stack.removeCard(b);
        EXPECT_EQ(recentCards->getCount(), 1u);
        EXPECT_EQ(recentCards->getCardAt(0), a);
        EXPECT_TRUE(pushedCards->isEmpty());
        // A card deleted outside any stack takes its entries with it.
        recentCards->addCard(b);
        pushedCards->push(b);
        delete b;
        EXPECT_EQ(recentCards->getCount(), 1u);
        EXPECT_EQ(recentCards->getCardAt(0), a);
        EXPECT_TRUE(pushedCards->isEmpty());

        CXStack *other = new CXStack;
        CXCard *e = namedCard(*other, "E", 2005);
        recentCards->addCard(e);
        // The card of the other stack is pushed last and lies on top. After that stack is deleted,
        // the pop must give the card below it.
        pushedCards->push(a);
        pushedCards->push(e);
        ASSERT_EQ(recentCards->getCount(), 2u);
        delete other;
        EXPECT_EQ(recentCards->getCount(), 1u);
        EXPECT_EQ(recentCards->getCardAt(0), a);
        EXPECT_EQ(pushedCards->pop(), a);
        EXPECT_TRUE(pushedCards->isEmpty());
    }
    // Card A was still recorded when the block ended, so this count shows that the destruction of
    // its stack removed it.
    EXPECT_EQ(recentCards->getCount(), 0u);
    delete recentCards;
    delete pushedCards;
    recentCards = pushedCards = nullptr;
}

TEST(Stack, CloneIsPlacedOverTheDefaultStack) {
    // cloneStack() works through this global, and the stack it is given to is not deleted by the
    // test itself.
    dispatcher = new CXDispatch;
    CXStack *base = new CXStack;
    base->setName("Base");
    dispatcher->addStack(base);
    namedCard(*base, "Card", 2001);
    // The copy takes the script along and hears "newStack" once; the stack
    // copied hears nothing.
    base->setScript("on newStack\n  global gHeard\n  put \"newStack,\" after gHeard\nend newStack\n");
    // The clone is placed relative to the default stack, 32 to the right and below: from 100 to
    // 132 each way.
    defaultStack = base;
    CXStack *clone = base->cloneStack();
    defaultStack = nullptr;
    EXPECT_EQ(clone->getName(), "Base");
    EXPECT_EQ(clone->getRect().x, 100 + 32);
    EXPECT_EQ(clone->getRect().y, 100 + 32);
    EXPECT_EQ(globalText("gHeard"), "newStack,");
    EXPECT_EQ(clone->getCardById(2001)->getOwner(), clone);
    delete dispatcher;
    dispatcher = nullptr;
    // Script globals are not tied to a stack, so they are removed separately to keep gHeard out of
    // later tests.
    deleteGlobalVariables();
}

// Areas drawn while the screen is locked join one pending area, which a
// closed or iconified stack does not answer and an update consumes.
TEST(Stack, PendingAreaJoinsLockedUpdates) {
    // Joined areas give the smallest rectangle around both. For {10, 20, 30, 40} and {100, 5, 10,
    // 10} the left is 10, the top 5, the right 110 and the bottom 60, which is 100 wide and 55
    // high.
    struct PendingCase {
        const char *name;
        std::vector<CXRect> updates;
        uint32_t stateBits;  // set before asking
        bool open;
        bool pending;
        CXRect area;
    } cases[] = {
        {"one area", {{10, 20, 30, 40}}, 0, true, true, {10, 20, 30, 40}},
        {"two areas joined", {{10, 20, 30, 40}, {100, 5, 10, 10}}, 0, true, true, {10, 5, 100, 55}},
        {"an empty area adds nothing", {{10, 20, 0, 40}}, 0, true, false, {}},
        {"the empty one leaves the other", {{0, 0, 5, 0}, {3, 4, 5, 6}}, 0, true, true, {3, 4, 5, 6}},
        {"closed", {{10, 20, 30, 40}}, 0, false, false, {}},
        {"iconified", {{10, 20, 30, 40}}, SS_ICONIC, true, false, {}},
        {"new rectangle: the whole card", {{10, 20, 30, 40}}, SS_REDRAW_ALL, true, true, {0, 0, 400, 300}},
    };
    for (const PendingCase &c : cases) {
        SCOPED_TRACE(c.name);
        CXStack stack;
        // The position differs from 0 so that the whole-card case shows the pending area in card
        // coordinates: it starts at 0, 0 and not at 50, 60.
        stack.setRect(CXRect{50, 60, 400, 300});
        if (c.open) stack.open();
        // The lock starts after the stack has opened, so only the updates of the case are
        // collected.
        lockScreenCount = 1;
        for (const CXRect &area : c.updates) stack.updateRect(area);
        stack.setState(true, c.stateBits);
        CXRect area{};
        EXPECT_EQ(stack.getPendingRect(area), c.pending);
        // The rectangle is compared only when an area was reported; otherwise its content has no
        // meaning.
        if (c.pending) {
            EXPECT_EQ(area, c.area);
        }
        // Once the lock ends an update draws the pending area with its own
        // and nothing is left pending.
        lockScreenCount = 0;
        // The state bits are cleared before the update, because an iconified stack would answer
        // that nothing is pending anyway and the last check would prove nothing.
        stack.setState(false, c.stateBits);
        stack.updateRect(CXRect{0, 0, 1, 1});
        EXPECT_FALSE(stack.getPendingRect(area));
        if (c.open) stack.close();
    }
}
