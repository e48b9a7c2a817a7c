// The parse of the visual effect clauses and of show and hide: each form
// parses cleanly or logs the error of its fault.
#include "CXCodes.h"
#include "CommandParseCases.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace {

class ShowHideParse : public ScriptTest {};

TEST_F(ShowHideParse, EffectClausesShowAndHide) {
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

}  // namespace
