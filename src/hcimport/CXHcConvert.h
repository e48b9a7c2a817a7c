// Turns a HyperCard stack read by CXHcImporter into an engine stack: cards,
// backgrounds as groups, buttons and fields with their texts and hilites,
// pictures, icons and cursors as images.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

class CXHcImporter;
class CXStack;
struct CXStream;

// Field and button text: carriage returns become line feeds and every other
// character goes from the Macintosh set to ISO 8859-1, one for one, so that
// style-run offsets keep pointing at the same characters.
std::string hcConvertText(const std::string &mac);
// Script text: as hcConvertText, and the Macintosh symbols the engine's
// language spells with two characters (not equal, at most, at least) are
// written so; a backslash stored as 0xC2 comes back as a backslash.
std::string hcConvertScript(const std::string &mac);

// The engine's style word for a HyperCard style word (bold 0x100, italic
// 0x200, underline 0x400, group 0x8000; 0xFFFF plain).  Outline, shadow,
// condense and extend have no counterpart and are dropped.
uint16_t hcTextStyle(uint16_t hcStyle);
// The engine font standing in for a Macintosh font name (exact names):
// "courier", "times" or "helvetica".
const char *hcFontName(const char *macName);
// The icon a HyperCard icon id shows: 0 stays 0, an icon of the stack's own
// resource fork (the ids in stackIcons) keeps its id, a HyperCard built-in icon maps to the engine's
// nearest built-in one, and any other id gives 330.
uint32_t hcMapIconId(const std::unordered_set<int32_t> &stackIcons, int32_t iconId);

// Builds the engine stack from what importer read, named name (the part of
// it after the last "/").  The stack has no file name and no owner; the
// importer's cards, backgrounds and pictures are consumed.
CXStack *hcConvertStack(CXHcImporter &importer, const std::string &name);

// The stack reader's hand-off for a file that is no engine stack: reads it
// from the stream's position as a HyperCard stack (raw, MacBinary or
// BinHex) and converts it.  0 with the new stack, else 2 and no stack.
int hcImportStack(CXStream *stream, const char *path, CXStack *&stack);
