// The parse errors of import and export: each missing or wrong word gives
// its own code, and the optional clauses parse in every combination.
#include "CXCodes.h"
#include "CommandParseCases.h"

#include <gtest/gtest.h>

namespace {

// Checks the grammar of import and export from one table. The rows are only parsed, so none of the
// named files, windows or displays has to exist. Rows that differ by one missing word sit
// together, which pins down the code each gap gives.
class ImportExportTest : public ScriptTest {};

TEST_F(ImportExportTest, ParseErrors) {
    // The code tells which piece is absent: "paint from "a.gif"" lacks the word file and gives
    // 179, while "paint from file" lacks the name and gives 176. In the same way "with "m"" lacks
    // mask (181) and "with mask" lacks its name (177). A bare "snapshot" is complete, but no words
    // at all give 182.
    const CommandParseCase cases[] = {
        {CMD_IMPORT, "paint from file \"a.gif\"", ""},
        {CMD_IMPORT, "ppm from file p & \".ppm\" with mask \"m.pbm\" into group 1", ""},
        {CMD_IMPORT, "paint from file \"a.gif\" in card 2", ""},
        {CMD_IMPORT, "audioclip from file \"s.wav\"", ""},
        {CMD_IMPORT, "stack from file \"Home\"", ""},
        {CMD_IMPORT, "snapshot", ""},
        {CMD_IMPORT, "snapshot from rect \"0,0,10,10\"", ""},
        {CMD_IMPORT, "snapshot from rect \"0,0,10,10\" of window 12 of display \":1\"", ""},
        {CMD_IMPORT, "snapshot from window 12", ""},
        {CMD_IMPORT, "snapshot from stack 12 display \":1\"", ""},
        {CMD_IMPORT, "", "182"},
        {CMD_IMPORT, "picture from file \"a.gif\"", "178"},
        {CMD_IMPORT, "paint file \"a.gif\"", "180"},
        {CMD_IMPORT, "paint from \"a.gif\"", "179"},
        {CMD_IMPORT, "paint from file", "176"},
        {CMD_IMPORT, "paint from file \"a\" with \"m\"", "181"},
        {CMD_IMPORT, "paint from file \"a\" with mask", "177"},
        {CMD_IMPORT, "paint from file \"a\" into", "61"},
        {CMD_IMPORT, "snapshot from rect", "176"},
        {CMD_IMPORT, "snapshot from window", "176"},
        {CMD_IMPORT, "snapshot from display", "176"},
        {CMD_EXPORT, "ppm to file \"a.ppm\"", ""},
        {CMD_EXPORT, "paint to file \"a.ppm\" with mask \"a.pbm\"", ""},
        {CMD_EXPORT, "", "97"},
        {CMD_EXPORT, "picture to file \"a\"", "93"},
        {CMD_EXPORT, "ppm file \"a\"", "96"},
        {CMD_EXPORT, "ppm to \"a\"", "94"},
        {CMD_EXPORT, "ppm to file", "91"},
        {CMD_EXPORT, "ppm to file \"a\" with \"m\"", "95"},
        {CMD_EXPORT, "ppm to file \"a\" with pbm", "92"},
    };
    // A changed code or a clause that is newly accepted shows up here as a mismatch in its row.
    expectParseCodes(parse, cases);
}

} // namespace
