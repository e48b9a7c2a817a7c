// The parse of the visual effect clauses and of show and hide: each form
// parses cleanly or logs the error of its fault.
#include "CXCodes.h"
#include "CXEvalContext.h"
#include "CXStack.h"
#include "CXVisualEffect.h"
#include "CommandParseCases.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The first test only parses visual, show and hide and compares the logged error codes, with an
// empty string for a clean parse. The second parses a visual effect clause into a node, executes
// it and reads the entry it adds to the global queuedEffects. That queue outlives each node, so
// the test empties it around its cases.
class ShowHideParse : public ScriptTest {};

TEST_F(ShowHideParse, EffectClausesShowAndHide) {
    // The effect's name may be a bare word, a quoted string or a variable such as myEffect, but
    // the number 3 is refused. Show takes a card count as an expression, as in "x + 1 cards",
    // whereas "all" needs "cards" after it. A bad effect in a show or hide is expected as that
    // command's own code: "effect door" gives 421 under visual and 356 under show.
    const CommandParseCase cases[] = {
        {CMD_VISUAL, "effect barn door open slowly", ""},
        {CMD_VISUAL, "dissolve to black", ""},
        {CMD_VISUAL, "effect very fast wipe left", ""},
        {CMD_VISUAL, "effect \"iris\" close sound \"boing\"", ""},
        {CMD_VISUAL, "effect myEffect", ""},
        {CMD_VISUAL, "effect door", "421"},
        {CMD_VISUAL, "effect wipe left right", "418"},
        {CMD_VISUAL, "effect wipe dissolve", "419"},
        {CMD_VISUAL, "effect 3", "420"},
        {CMD_VISUAL, "effect wipe sound", "422"},
        {CMD_SHOW, "", "358"},
        {CMD_SHOW, "field 1", ""},
        {CMD_SHOW, "button \"b\" at 100,100", ""},
        {CMD_SHOW, "field 1 at", "357"},
        {CMD_SHOW, "field 1 with visual effect dissolve slowly", ""},
        {CMD_SHOW, "field 1 with visual effect door", "356"},
        {CMD_SHOW, "3 cards", ""},
        {CMD_SHOW, "x + 1 cards", ""},
        {CMD_SHOW, "all cards", ""},
        {CMD_SHOW, "all", "358"},
        {CMD_SHOW, "marked cards", ""},
        {CMD_SHOW, "groups", ""},
        {CMD_SHOW, "card picture", ""},
        {CMD_SHOW, "background window", ""},
        {CMD_SHOW, "message box at 10,10", ""},
        {CMD_SHOW, "tool window", ""},
        {CMD_SHOW, "titlebar", ""},
        {CMD_SHOW, "card field 1", ""},
        {CMD_HIDE, "", "164"},
        {CMD_HIDE, "field 1 with dissolve", ""},
        {CMD_HIDE, "field 1 with 3", "163"},
        {CMD_HIDE, "break", ""},
        {CMD_HIDE, "message box", ""},
        {CMD_HIDE, "card picture", ""},
        {CMD_HIDE, "picture of card 1", ""},
    };
    expectParseCodes(parse, cases);
}

// What each clause queues: effect, direction, speed and destination codes
// and the sound name.
TEST_F(ShowHideParse, EachClauseQueuesItsCodes) {
    // Parts left out of a clause get defaults: "dissolve to black" has no direction and no speed
    // word and queues 0 and 31, and a clause without "to" queues destination 37. Speed words may
    // stand before the effect or after it: "very slow dissolve" queues 29, "open slowly" 30.
    const struct Case {
        const char *clause;
        uint16_t effect, direction, speed, destination;
        const char *sound;
    } cases[] = {
        {"effect barn door open slowly", 13, 3, 30, 37, ""},
        {"dissolve to black", 16, 0, 31, 36, ""},
        {"effect very slow dissolve", 16, 0, 29, 37, ""},
        {"effect very fast wipe left", 26, 7, 33, 37, ""},
        {"\"iris\" close to grey sound \"boing\"", 17, 2, 31, 38, "boing"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clause);
        // Emptied for each clause, so that the size check below counts only what this node queued.
        queuedEffects.clear();
        CXScriptPoint point(nullptr, nullptr, c.clause);
        CXVisualEffect node;
        ASSERT_TRUE(node.parse(point));
        CXEvalContext context;
        ASSERT_EQ(node.exec(context), ES_NORMAL);
        ASSERT_EQ(queuedEffects.size(), 1u);
        const CXQueuedEffect &q = queuedEffects[0];
        EXPECT_EQ(q.effect, c.effect);
        EXPECT_EQ(q.direction, c.direction);
        EXPECT_EQ(q.speed, c.speed);
        EXPECT_EQ(q.destination, c.destination);
        EXPECT_EQ(q.sound, c.sound);
    }
    // The last clause's entry would otherwise stay in the global queue after the test.
    queuedEffects.clear();
}

}  // namespace
