// The message-path commands' grammar, the accept port rule, and the front
// script ring's purge: inserts with no walk running leave no removed
// entries behind, inserts during a walk only mark.
#include "CXLibraries.h"

#include "CXCodes.h"
#include "CommandParseCases.h"
#include "CXObject.h"
#include "CXObjectList.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Covers three separate things: the grammar of the message-path commands by table, the rule that
// turns a number into a port, and the upkeep of the ring of front scripts. The ring test works on
// the global list directly, without any script, and stands in for a running walk by raising the
// walk counter itself.
class LibraryCommandTest : public ScriptTest {};

TEST_F(LibraryCommandTest, ParseErrors) {
    // The two commands differ in strictness: remove takes "the script me", but insert without "of"
    // gives 186. For remove, a missing "from" gives 296, and a missing or unknown place after it
    // gives 297.
    const CommandParseCase cases[] = {
        {CMD_INSERT, "script of me into front", ""},
        {CMD_INSERT, "the script of me into back", ""},
        {CMD_INSERT, "", "186"},
        {CMD_INSERT, "script me into front", "186"},
        {CMD_INSERT, "script of me front", "184"},
        {CMD_INSERT, "script of me into", "185"},
        {CMD_INSERT, "script of me into middle", "185"},
        {CMD_REMOVE, "script of me from front", ""},
        {CMD_REMOVE, "the script me from back", ""},
        {CMD_REMOVE, "all scripts from front", ""},
        {CMD_REMOVE, "script of me", "296"},
        {CMD_REMOVE, "script of me from", "297"},
        {CMD_REMOVE, "script of me from side", "297"},
        {CMD_START, "using stack \"Lib\"", ""},
        {CMD_START, "using \"Lib\"", ""},
        {CMD_START, "", "366"},
        {CMD_START, "running", "365"},
        {CMD_START, "using", "364"},
        {CMD_LIBRARY, "stack \"Lib\"", ""},
        {CMD_LIBRARY, "", "364"},
        {CMD_STOP, "using stack \"Lib\"", ""},
        {CMD_STOP, "editing", ""},
        {CMD_STOP, "", "378"},
        {CMD_STOP, "walking", "377"},
        {CMD_STOP, "using", "364"},
        {CMD_STOP, "moving", "376"},
        {CMD_STOP, "drag", "376"},
        {CMD_ACCEPT, "connections on port 8080 with message \"m\"", ""},
        {CMD_ACCEPT, "datagrams on port 8080 \"m\"", ""},
        {CMD_ACCEPT, "", "3"},
        {CMD_ACCEPT, "on port 8080", "3"},
        {CMD_REPLY, "\"x\"", ""},
        {CMD_REPLY, "error \"x\" with keyword \"k\"", ""},
        {CMD_REPLY, "", "323"},
        {CMD_REPLY, "\"x\" with", "324"},
        {CMD_REQUEST, "\"x\" from program \"p\"", ""},
        {CMD_REQUEST, "\"x\" of \"p\"", ""},
        {CMD_REQUEST, "appleEvent data with keyword \"k\"", ""},
        {CMD_REQUEST, "ae class", ""},
        {CMD_REQUEST, "", "325"},
        {CMD_REQUEST, "\"x\" from", "326"},
        {CMD_REQUEST, "ae", "327"},
        {CMD_REQUEST, "ae nonsense", "328"},
        {CMD_REQUEST, "ae data with", "325"},
    };
    expectParseCodes(parse, cases);
}

TEST(AcceptPort, OnlySixteenBitPortsWithoutWrapping) {
    // The number is rounded before it is judged: 65535.4 becomes 65535 and -0.4 becomes 0, but
    // 65535.5 and -0.5 round out of range. 70000 must be refused, since cut to 16 bits it would
    // pass as 4464, itself a valid port in the table.
    const struct Case {
        double number;
        bool valid;
        uint16_t port;
    } cases[] = {
        {0, true, 0},          {65535, true, 65535},    {4464, true, 4464},
        {65535.4, true, 65535}, {-0.4, true, 0},         {80.5, true, 81},
        {65535.5, false, 0},   {70000, false, 0},       {65536, false, 0},
        {-1, false, 0},        {-0.5, false, 0},        {1e300, false, 0},
        {-1e300, false, 0},    {std::nan(""), false, 0}, {INFINITY, false, 0},
    };
    for (const Case &c : cases) {
        // No row expects 12345, so a valid case passes only if portOf really stored its answer.
        uint16_t port = 12345;
        EXPECT_EQ(CXAccept::portOf(c.number, port), c.valid) << c.number;
        // For a refused number the table makes no claim about what port holds.
        if (c.valid) {
            EXPECT_EQ(port, c.port) << c.number;
        }
    }
}

// Entries of the front ring that are live and that are marked removed.
void countEntries(unsigned &live, unsigned &removed) {
    live = removed = 0;
    // The conditional picks which of the two counters the increment applies to, so an entry counts
    // once, as removed or as live.
    for (CXObjectList *entry : ringOf(frontScripts)) ++(entry->removed ? removed : live);
}

TEST(FrontScriptRing, InsertsPurgeRemovedEntriesOnlyWhenNoWalkRuns) {
    CXObject a, b;
    unsigned live = 0, removed = 0;
    // Inserting an object that is already in the ring replaces its entry, so a stays live once
    // however often it is added. The removed entries of a round are purged by a later insert;
    // without that about 2000 would pile up.
    for (int i = 0; i < 1000; ++i) {
        CXObjectList::insertAtHead(frontScripts, &a);
        CXObjectList::insertAtHead(frontScripts, &b);
        CXObjectList::markRemoved(frontScripts, &b);
    }
    countEntries(live, removed);
    EXPECT_EQ(live, 1u);
    // One may remain: b is marked after the last insert, and no insert follows to purge it.
    EXPECT_LE(removed, 1u) << "removed entries pile up";

    // While a walk runs nothing is unlinked: the walk may hold any entry.
    ++CXObjectList::walksRunning;
    CXObjectList::insertAtHead(frontScripts, &a);
    CXObjectList::insertAtHead(frontScripts, &a);
    countEntries(live, removed);
    EXPECT_EQ(live, 1u);
    // The two inserts of a mark the entry from the loop and then the one just added, which gives
    // at least two. The b left from the loop may still be there as a third.
    EXPECT_GE(removed, 2u);
    --CXObjectList::walksRunning;
    // The first insert after the walk clears all the marked entries at once and leaves a and b,
    // with b at the head.
    CXObjectList::insertAtHead(frontScripts, &b);
    countEntries(live, removed);
    EXPECT_EQ(live, 2u);
    EXPECT_EQ(removed, 0u);
    EXPECT_EQ(frontScripts->object, &b);
    // The ring is global while a and b are locals, so its entries must go before the objects they
    // point to.
    destroyList(frontScripts);
}

}  // namespace
