// Reading a HyperCard stack file: the block walk of the data fork, the card
// order from the page table, and the resources of the resource fork.
#include "CXHcImporter.h"

#include "CXStream.h"

#include <cstring>

namespace {

// Block sizes carry flags in their top byte in some files.
constexpr uint32_t BLOCK_SIZE_MASK = 0x00FFFFFF;
constexpr size_t STAK_MIN_SIZE = 444;        // through the card size
constexpr size_t STAK_SCRIPT = 1536;

// The Macintosh's standard font numbers, for stacks without a font table.
const struct {
    int id;
    const char *name;
} standardFonts[] = {
    {0, "Chicago"},   {1, "Geneva"},     {2, "New York"},      {3, "Geneva"},   {4, "Monaco"},
    {5, "Venice"},    {6, "London"},     {7, "Athens"},        {8, "San Francisco"},
    {9, "Toronto"},   {11, "Cairo"},     {12, "Los Angeles"},  {16, "Palatino"}, {20, "Times"},
    {21, "Helvetica"}, {22, "Courier"},  {23, "Symbol"},       {24, "Taliesin"},
};

template <typename Record>
const Record *findIn(const std::vector<Record> &records, const std::unordered_map<uint32_t, size_t> &index,
                     uint32_t id) {
    auto found = index.find(id);
    return found == index.end() ? nullptr : &records[found->second];
}

template <typename Record> void indexById(const std::vector<Record> &records, std::unordered_map<uint32_t, size_t> &index) {
    index.clear();
    index.reserve(records.size());
    for (size_t i = 0; i < records.size(); i++)
        index.emplace(uint32_t(records[i].id), i);  // the first of equal ids wins
}

}  // namespace

bool CXHcImporter::fail(const std::string &reason) {
    failure = reason;
    return false;
}

int CXHcImporter::readFile(CXStream *stream) {
    std::string bytes;
    if (streamReadToEnd(stream, bytes) != IO_NORMAL) {
        fail("the file could not be read");
        return 2;
    }
    return readBytes(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
}

int CXHcImporter::readBytes(const uint8_t *data, size_t size) {
    *this = CXHcImporter();
    CXHcForks forks;
    if (!hcUnwrap(data, size, forks, failure))
        return 2;
    wrapping = forks.wrapping;
    macName = forks.macName;
    if (!readBlocks(forks.dataFork))
        return 2;
    if (!forks.resourceFork.empty())
        readResourceFork(forks.resourceFork);
    indexById(cards, cardIndex);
    indexById(backgrounds, backgroundIndex);
    indexById(bitmaps, bitmapIndex);
    return 0;
}

// blocks := STAK { block } [ TAIL ]; block := size type id data
bool CXHcImporter::readBlocks(const std::vector<uint8_t> &data) {
    std::vector<CXHccard> inFileOrder;
    size_t offset = 0;
    bool first = true;
    while (data.size() - offset >= 8) {
        CXHcBytes rest(data.data() + offset, data.size() - offset);
        size_t size = rest.u32(0) & BLOCK_SIZE_MASK;
        char type[5] = {};
        memcpy(type, rest.data + 4, 4);
        if (size < 8 || size > rest.size || size % 32 != 0)
            return fail(std::string("bad size of block ") + type + " at offset " + std::to_string(offset));
        if (first && strcmp(type, "STAK") != 0)
            return fail("file is not a HyperCard stack");
        first = false;
        CXHcBytes block = rest.slice(0, size);
        if (strcmp(type, "CARD") == 0) {
            inFileOrder.emplace_back();
            if (!hcParseCard(block, context, inFileOrder.back(), failure))
                return false;
        } else if (!readBlock(type, block)) {
            return false;
        }
        offset += size;
        if (strcmp(type, "TAIL") == 0)
            break;
    }
    if (first)
        return fail("file is not a HyperCard stack");
    orderCards(inFileOrder);
    pageBlocks.clear();  // they point into the data
    return true;
}

bool CXHcImporter::readBlock(const char *type, CXHcBytes block) {
    if (strcmp(type, "STAK") == 0)
        return readStak(block);
    if (strcmp(type, "LIST") == 0) {
        readList(block);
    } else if (strcmp(type, "PAGE") == 0) {
        pageBlocks.emplace(block.u32(8), block);
    } else if (strcmp(type, "BKGD") == 0) {
        backgrounds.emplace_back();
        return hcParseBackground(block, context, backgrounds.back(), failure);
    } else if (strcmp(type, "BMAP") == 0) {
        bitmaps.emplace_back();
        return hcParseBitmap(block, context, bitmaps.back(), failure);
    } else if (strcmp(type, "FTBL") == 0) {
        readFontTable(block);
    } else if (strcmp(type, "STBL") == 0) {
        readStyleTable(block);
    } else {
        static const char *const ignored[] = {"FREE", "MAST", "PRFT", "PRNT", "PRST", "TAIL"};
        for (const char *name : ignored)
            if (strcmp(type, name) == 0)
                return true;
        CXHcBytes b = block;
        context.logLine("Error: unknown section type -> %x", unsigned(b.u32(4)));
    }
    return true;
}

// The format word tells the layout; the version byte at 108 is only checked
// against it.
bool CXHcImporter::readStak(CXHcBytes block) {
    if (block.size < STAK_MIN_SIZE)
        return fail("STAK block is too short");
    format = block.u32(16);
    if (format == 0 || format > 10)
        return fail("unknown HyperCard stack format " + std::to_string(format));
    context.version = format <= 8 ? 1 : 2;
    int versionByte = block.u8(108) == 0 ? 1 : block.u8(108);
    if (versionByte != context.version)
        context.logLine("Stack format %u does not match its version byte %d", unsigned(format), versionByte);
    if (context.version == 2) {
        uint16_t height = block.u16(440), width = block.u16(442);
        if (height != 0 && width != 0) {
            cardHeight = height;
            cardWidth = width;
        }
    }
    stackScript = block.cString(STAK_SCRIPT);
    return true;
}

// LIST: page count, page entry size and the page table (page id, card count),
// whose order is the order of the stack's cards.
void CXHcImporter::readList(CXHcBytes block) {
    bool v1 = context.version == 1;
    uint32_t pageCount = block.u32(v1 ? 12 : 16);
    pageEntrySize = block.u16(v1 ? 24 : 28);
    const size_t table = 48;  // unlike the fields before it, at the same place in both layouts
    sawList = block.ok;
    pageTable.clear();
    for (uint32_t i = 0; i < pageCount && block.has(table + size_t(i) * 6, 6); i++)
        pageTable.push_back({block.u32(table + size_t(i) * 6), block.u16(table + size_t(i) * 6 + 4)});
}

// FTBL: count at 18, from 24 a font number and its NUL-terminated name
// padded to an even length.
void CXHcImporter::readFontTable(CXHcBytes block) {
    unsigned count = block.u16(18);
    size_t offset = 24;
    for (unsigned i = 0; i < count && block.has(offset, 3); i++) {
        CXHcFont font;
        font.id = block.u16(offset);
        size_t next = 0;
        font.name = block.cString(offset + 2, &next);
        fonts.push_back(std::move(font));
        offset = (next + 1) / 2 * 2;
    }
}

// STBL: count at 18, from 24 entries of 24 bytes.
void CXHcImporter::readStyleTable(CXHcBytes block) {
    unsigned count = block.u16(18);
    for (unsigned i = 0; i < count && block.has(24 + size_t(i) * 24, 24); i++) {
        size_t at = 24 + size_t(i) * 24;
        CXHcStyle style;
        style.number = block.u16(at + 2);
        style.fontId = block.i16(at + 12);
        style.style = block.u16(at + 14);
        style.size = block.i16(at + 16);
        styleIndex.emplace(style.number, styles.size());
        styles.push_back(style);
    }
}

// The cards in the order of the page table; without a LIST block, in file
// order.  A card no page lists, and a listed card with no block, is logged.
void CXHcImporter::orderCards(std::vector<CXHccard> &inFileOrder) {
    if (!sawList || pageEntrySize < 5) {
        if (!inFileOrder.empty())
            context.logLine("No page table: cards are kept in file order");
        cards = std::move(inFileOrder);
        return;
    }
    std::unordered_map<uint32_t, size_t> byId;
    byId.reserve(inFileOrder.size());
    for (size_t i = 0; i < inFileOrder.size(); i++)
        byId.emplace(inFileOrder[i].id, i);
    std::vector<bool> taken(inFileOrder.size());
    for (const Page &page : pageTable) {
        auto found = pageBlocks.find(page.id);
        if (found == pageBlocks.end()) {
            context.logLine("Page %u is missing or listed twice", unsigned(page.id));
            continue;
        }
        // Each page is read once, so a table naming one page over and over
        // costs no more than the pages themselves.
        CXHcBytes block = found->second;
        pageBlocks.erase(found);
        for (size_t n = 0, at = 24; n < page.cardCount && block.has(at, 5); n++, at += pageEntrySize) {
            uint32_t id = block.u32(at);
            if (id == 0)
                break;
            auto card = byId.find(id);
            if (card == byId.end() || taken[card->second]) {
                context.logLine("Card %u of page %u is missing", unsigned(id), unsigned(page.id));
                continue;
            }
            taken[card->second] = true;
            inFileOrder[card->second].marked = (block.u8(at + 4) & 0x10) != 0;
            cards.push_back(std::move(inFileOrder[card->second]));
        }
    }
    for (size_t i = 0; i < inFileOrder.size(); i++)
        if (!taken[i])
            context.logLine("Card %u is on no page and is left out", unsigned(inFileOrder[i].id));
}

// The resource file layout: a header with the offsets of the data area and
// the map and their lengths; in the map, the type list, each type's
// reference list and the name list, all found through their stored offsets.
void CXHcImporter::readResourceFork(const std::vector<uint8_t> &fork) {
    CXHcBytes file(fork.data(), fork.size());
    uint32_t dataOffset = file.u32(0), mapOffset = file.u32(4);
    CXHcBytes map = file.slice(mapOffset, fork.size());
    size_t typeList = map.u16(24), nameList = map.u16(26);
    uint16_t typesMinusOne = map.u16(typeList);
    if (!file.ok || !map.ok || dataOffset > fork.size()) {
        context.logLine("Error: the resource fork is damaged");
        return;
    }
    CXHcBytes data = file.slice(dataOffset, file.u32(8));
    CXHcSheetPosition iconAt, cursorAt;
    // A fork stores each resource's data once: references that together
    // claim more than the data area point at shared bytes and are refused,
    // which bounds what the resources copy by the size of the fork.
    size_t claimed = 0;
    unsigned typeCount = typesMinusOne == 0xFFFF ? 0 : typesMinusOne + 1u;
    for (unsigned t = 0; t < typeCount; t++) {
        size_t entry = typeList + 2 + size_t(t) * 8;
        if (!map.has(entry, 8))
            break;
        std::string type(reinterpret_cast<const char *>(map.data + entry), 4);
        unsigned count = map.u16(entry + 4) + 1u;
        size_t references = typeList + map.u16(entry + 6);
        for (unsigned r = 0; r < count && map.has(references + size_t(r) * 12, 12); r++) {
            size_t ref = references + size_t(r) * 12;
            int16_t id = map.i16(ref);
            uint16_t nameOffset = map.u16(ref + 2);
            uint32_t at = map.u32(ref + 4) & 0x00FFFFFF;
            std::string name;
            if (nameOffset != 0xFFFF && map.has(nameList + nameOffset, 1)) {
                size_t length = map.u8(nameList + nameOffset);
                CXHcBytes text = map.slice(nameList + nameOffset + 1, length);
                name.assign(reinterpret_cast<const char *>(text.data), text.size);
            }
            uint32_t length = data.u32(at);
            if (!data.ok) {
                context.logLine("Error: resource %4.4s id %d lies outside the resource fork", type.c_str(), id);
                data.ok = true;
                continue;
            }
            CXHcBytes bytes = data.slice(size_t(at) + 4, length);
            claimed += 4 + bytes.size;
            if (claimed > data.size) {
                context.logLine("Error: the resource fork is damaged");
                return;
            }
            readResource(type, id, name, bytes, iconAt, cursorAt);
        }
    }
}

void CXHcImporter::readResource(const std::string &type, int16_t id, const std::string &name, CXHcBytes data,
                                CXHcSheetPosition &iconAt, CXHcSheetPosition &cursorAt) {
    if (id > 0)
        context.noteId(uint32_t(id));
    if (type == "ICON" || type == "CURS") {
        std::vector<CXHcbmap> &list = type == "ICON" ? icons : cursors;
        list.emplace_back();
        bool ok = type == "ICON" ? hcMakeIcon(id, name, data, iconAt, list.back())
                                 : hcMakeCursor(id, name, data, cursorAt, list.back());
        if (!ok) {
            list.pop_back();
            context.logLine("Error: %4.4s id %d is too short", type.c_str(), id);
        }
        return;
    }
    if (type == "snd ") {
        CXHcsnd sound;
        if (hcParseSound(id, name, data, sound))
            sounds.push_back(std::move(sound));
        return;
    }
    context.logLine("Not converting %4.4s id %5d \"%s\"", type.c_str(), id, name.c_str());
    otherResources.push_back({type, id, name, std::vector<uint8_t>(data.data, data.data + data.size)});
}

const CXHccard *CXHcImporter::findCard(uint32_t id) const { return findIn(cards, cardIndex, id); }
const CXHcbkgd *CXHcImporter::findBackground(uint32_t id) const { return findIn(backgrounds, backgroundIndex, id); }
const CXHcbmap *CXHcImporter::findBitmap(uint32_t id) const { return findIn(bitmaps, bitmapIndex, id); }

const char *CXHcImporter::fontName(int id) const {
    for (const CXHcFont &font : fonts)
        if (font.id == id)
            return font.name.c_str();
    for (const auto &font : standardFonts)
        if (font.id == id)
            return font.name;
    return nullptr;
}

const CXHcStyle *CXHcImporter::lookupStyle(uint16_t number) const {
    auto found = styleIndex.find(number);
    return found == styleIndex.end() ? nullptr : &styles[found->second];
}
