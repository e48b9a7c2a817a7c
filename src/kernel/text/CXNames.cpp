// The built-in name table.  Entries not listed yet stay null until the
// subsystems that use them are built.
#include "CXNames.h"

// The marker is one array of its own, so it appears once in the executable.
char standaloneMarker[standaloneMarkerLength + 1] = "ZYZYZYZYX000000";
const char mouseDownMessage[] = "mouseDown";
const char idleMessage[] = "idle";

CXTextSpan trueSpan;
CXTextSpan falseSpan;
CXTextSpan emptySpan;

namespace {

// Follows the NameEntry numbering from entry 0.
const char *const nameTable[] = {
    /*   0 */ "undefined",
    /*   1 */ "browse", "brush", "bucket", "button", "curve",
    /*   6 */ "dropper", "eraser", "field", "graphic", "help",
    /*  11 */ "image", "lasso", "line", "oval", "pencil",
    /*  16 */ "pointer", "polygon", "rectangle", "regular polygon", "rounded rectangle",
    /*  21 */ "scrollbar", "player", "select", "spray", "text",
    /*  26 */ standaloneMarker,
    /*  27 */ "2.3B3",
    /*  28 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  38 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  48 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  58 */ nullptr, nullptr, nullptr,
    /*  61 */ "true", "false",
    /*  63 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  73 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  83 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /*  93 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 103 */ nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    /* 113 */ nullptr, nullptr, nullptr,
    /* 116 */ "",
    /* 117 */ mouseDownMessage, idleMessage,
};
// End of the table: it holds exactly NE_TABLE_SIZE entries.
static_assert(sizeof(nameTable) / sizeof(nameTable[0]) == NE_TABLE_SIZE, "name table out of step");

}  // namespace

const char *nameText(uint16_t entry) { return entry < NE_TABLE_SIZE ? nameTable[entry] : nullptr; }

bool isStandalone() { return standaloneMarker[8] != 'X'; }
