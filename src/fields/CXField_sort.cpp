// Sorting the lines and items of a field's text, and of a text held
// elsewhere (variables, buttons) by the same keys.
#include "CXField.h"

#include "CXCard.h"
#include "CXCdata.h"
#include "CXDLlist.h"
#include "CXDateTime.h"
#include "CXEvalContext.h"
#include "CXExpression.h"
#include "CXGlobals.h"
#include "CXParagraph.h"
#include "CXVarCell.h"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace {

bool validSort(uint16_t chunk, uint16_t direction, uint16_t kind) {
    return (chunk == CT_LINE || chunk == CT_ITEM) &&
           (direction == SORT_ASCENDING || direction == SORT_DESCENDING) && kind >= SORT_TEXT &&
           kind <= SORT_DATETIME;
}

// The pieces of text between separators; an empty text is one empty piece.
std::vector<CXTextSpan> splitPieces(CXTextSpan text, char separator) {
    std::vector<CXTextSpan> pieces;
    uint32_t begin = 0;
    for (uint32_t i = 0; i < text.length; ++i) {
        if (text.text[i] != separator) continue;
        pieces.emplace_back(text.text + begin, i - begin);
        begin = i + 1;
    }
    pieces.emplace_back(text.text + begin, text.length - begin);
    return pieces;
}

// Keys for pieces [0, count), each keeping its index as its item.
bool makeKeys(CXEvalContext &context, const std::vector<std::string> &pieces, size_t count, uint16_t kind,
              CXExpression *key, std::vector<CXSortKey> &keys) {
    keys.resize(count);
    for (size_t i = 0; i < count; ++i) {
        CXField::makeSortKey(context, CXTextSpan(pieces[i]), kind, key, keys[i]);
        keys[i].item = reinterpret_cast<void *>(i);
    }
    return true;
}

size_t indexOf(const CXSortKey &key) { return reinterpret_cast<size_t>(key.item); }

}  // namespace

void CXField::makeSortKey(CXEvalContext &context, CXTextSpan piece, uint16_t kind, CXExpression *key,
                          CXSortKey &out) {
    std::string text;
    if (key) {
        if (eachVariable) eachVariable->setText(piece);
        CXEvalContext value(context, CXEvalContext::EmptyValue{});
        if (key->eval(value)) {
            value.ensureText();
            if (value.kind != VK_ARRAY) text.assign(value.text.text, value.text.length);
        }
    } else {
        text.assign(piece.text, piece.length);
    }
    if (kind == SORT_TEXT || kind == SORT_INTERNATIONAL) {
        if (!context.caseSensitive)
            for (char &c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
        out.text = std::move(text);
        return;
    }
    // Keys that do not convert sort before every number.
    out.number = -std::numeric_limits<double>::max();
    if (kind == SORT_DATETIME) {
        int64_t seconds = 0;
        if (dateTextToSeconds(CXTextSpan(text), context.centuryCutoff, seconds)) out.number = double(seconds);
        return;
    }
    // The number is the leading run of digits, points and signs.
    size_t run = 0;
    while (run < text.size() && (std::isdigit(static_cast<unsigned char>(text[run])) || text[run] == '.' ||
                                 text[run] == '-' || text[run] == '+'))
        ++run;
    if (run == 0) return;
    text.resize(run);
    char *end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str()) out.number = number;
}

bool CXField::sortText(CXEvalContext &context, CXTextSpan text, uint16_t chunk, uint16_t direction,
                       uint16_t kind, CXExpression *key, std::string &sorted) {
    if (!validSort(chunk, direction, kind)) return false;
    const char separator = chunk == CT_ITEM ? context.itemDelimiter : '\n';
    // The key script may change the variable the text came from: the
    // pieces are copies.
    std::vector<std::string> pieces;
    for (CXTextSpan piece : splitPieces(text, separator)) pieces.emplace_back(piece.text, piece.length);
    // A last empty line stays last, as it does in a field.
    size_t count = pieces.size();
    if (chunk == CT_LINE && count > 1 && pieces.back().empty()) --count;
    std::vector<CXSortKey> keys;
    makeKeys(context, pieces, count, kind, key, keys);
    if (!sortKeys(keys.data(), uint32_t(keys.size()), direction, kind)) return false;
    sorted.clear();
    sorted.reserve(text.length);
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) sorted += separator;
        sorted += i < count ? pieces[indexOf(keys[i])] : pieces[i];
    }
    return true;
}

bool CXField::sort(CXEvalContext &context, uint32_t cardId, uint16_t chunk, uint16_t direction, uint16_t kind,
                   CXExpression *key) {
    if (!validSort(chunk, direction, kind)) return false;
    if (chunk == CT_ITEM) {
        const std::string text = getText(cardId);
        std::string sorted;
        if (!sortText(context, CXTextSpan(text), chunk, direction, kind, key, sorted)) return false;
        setText(cardId, CXTextSpan(sorted), false);
        return true;
    }
    // Lines: the paragraphs themselves move, keeping their styles.  Keys are
    // made from copies of their text; a key script that changed the text
    // leaves it as it made it and the sort fails.
    const std::vector<CXParagraph *> before = ringSnapshot(getParagraphs(cardId));
    std::vector<std::string> pieces;
    pieces.reserve(before.size());
    for (CXParagraph *p : before) pieces.emplace_back(p->getText(), p->getLength());
    size_t count = before.size();
    if (count > 1 && pieces.back().empty()) --count;
    std::vector<CXSortKey> keys;
    makeKeys(context, pieces, count, kind, key, keys);
    if (!sortKeys(keys.data(), uint32_t(keys.size()), direction, kind)) return false;
    CXParagraph *ring = getParagraphs(cardId);
    const std::vector<CXParagraph *> after = ringSnapshot(ring);
    if (after != before) return false;
    for (size_t i = 0; i < after.size(); ++i)
        if (pieces[i].size() != after[i]->getLength() ||
            pieces[i].compare(0, pieces[i].size(), after[i]->getText(), after[i]->getLength()) != 0)
            return false;
    setState(false, FS_CHANGED);
    CXParagraph *sorted = nullptr;
    for (size_t i = 0; i < after.size(); ++i) {
        CXParagraph *p = after[i < count ? indexOf(keys[i]) : i];
        listRemove(ring, p);
        listAppend(sorted, p);
    }
    if (cardId == 0) {
        CXCard *card = getCard(0);
        cardId = card ? card->getId() : 0;
    }
    if (flags & FF_SHARED_TEXT) cardId = 0;
    const bool shown = paragraphs && cardTexts && cardTexts->getId() == cardId;
    findCardData(cardId, true)->setParagraphs(sorted);
    if (shown) {
        paragraphs = sorted;
        caretOffset = 0;
        textChanged(cardId);
    }
    return true;
}
