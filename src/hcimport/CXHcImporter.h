// A HyperCard stack read into memory: the stack's settings, its cards in the
// stack's order, backgrounds with their parts and texts, fonts, styles,
// pictures and the resources of its resource fork.  The conversion into an
// engine stack works from this record alone.
#pragma once

#include "CXHcBitmap.h"
#include "CXHcBytes.h"
#include "CXHcContainer.h"
#include "CXHcRecords.h"
#include "CXHcSound.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct CXStream;

// A font table entry: the stack's number for a font and its Macintosh name.
struct CXHcFont {
    uint16_t id = 0;
    std::string name;
};

// A style table entry, which style runs name by number.
struct CXHcStyle {
    uint16_t number = 0;
    int16_t fontId = -1;     // -1: the field's own font
    int16_t size = -1;       // -1: the field's own size
    uint16_t style = 0xFFFF; // HyperCard style bits; 0xFFFF: the field's own style
};

// A resource kept as it is stored, for the types the reader does not decode.
struct CXHcResource {
    std::string type;        // four characters
    int16_t id = 0;
    std::string name;
    std::vector<uint8_t> data;
};

class CXHcImporter {
public:
    // Reads a HyperCard stack, raw or wrapped, from the stream's position to
    // its end, or from memory.  0 on success, 2 on failure with the reason in
    // error(); problems that do not stop the read are lines of log().
    int readFile(CXStream *stream);
    int readBytes(const uint8_t *data, size_t size);

    const std::string &error() const { return failure; }
    const std::string &log() const { return context.log; }

    CXHcWrapping wrapping = CXHcWrapping::raw;
    std::string macName;          // the Macintosh file name of MacBinary and BinHex files
    uint32_t format = 0;          // the STAK format word: 8 or less 1.x, 9 and 10 2.x
    int version() const { return context.version; }
    uint16_t cardWidth = 512, cardHeight = 342;
    std::string stackScript;      // Macintosh characters, CR between lines

    std::vector<CXHccard> cards;  // in the order of the stack's pages
    std::vector<CXHcbkgd> backgrounds;  // in file order
    std::vector<CXHcbmap> bitmaps;      // BMAP blocks in file order, not yet decoded
    std::vector<CXHcbmap> icons, cursors;
    std::vector<CXHcsnd> sounds;
    std::vector<CXHcResource> otherResources;
    std::vector<CXHcFont> fonts;
    std::vector<CXHcStyle> styles;

    // The largest id the file uses; objects the conversion adds are numbered
    // above it.
    uint32_t maxId() const { return context.maxId; }

    // Decodes a picture of bitmaps (see CXHcbmap::decode), logging problems
    // of its coding in log().
    void decodeBitmap(CXHcbmap &bitmap) { bitmap.decode(&context); }

    // Lookups by id; none when there is no such record.
    const CXHccard *findCard(uint32_t id) const;
    const CXHcbkgd *findBackground(uint32_t id) const;
    const CXHcbmap *findBitmap(uint32_t id) const;
    CXHcbmap *findBitmap(uint32_t id) { return const_cast<CXHcbmap *>(std::as_const(*this).findBitmap(id)); }
    // The Macintosh name of a font number: from the font table, else the
    // system's standard numbering (1.x stacks have no table); none when
    // neither knows it.
    const char *fontName(int id) const;
    const CXHcStyle *lookupStyle(uint16_t number) const;

private:
    CXHcContext context;
    std::string failure;
    std::unordered_map<uint32_t, size_t> cardIndex, backgroundIndex, bitmapIndex, styleIndex;

    struct Page {
        uint32_t id = 0;
        uint16_t cardCount = 0;
    };
    std::vector<Page> pageTable;              // from the LIST block
    uint16_t pageEntrySize = 0;
    std::unordered_map<uint32_t, CXHcBytes> pageBlocks;
    bool sawList = false;

    bool fail(const std::string &reason);
    bool readBlocks(const std::vector<uint8_t> &data);
    bool readBlock(const char *type, CXHcBytes block);
    bool readStak(CXHcBytes block);
    void readList(CXHcBytes block);
    void readFontTable(CXHcBytes block);
    void readStyleTable(CXHcBytes block);
    void orderCards(std::vector<CXHccard> &inFileOrder);
    void readResourceFork(const std::vector<uint8_t> &fork);
    void readResource(const std::string &type, int16_t id, const std::string &name, CXHcBytes data,
                      CXHcSheetPosition &iconAt, CXHcSheetPosition &cursorAt);
};
