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
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// The kind is checked as a range, so it relies on the sort kinds lying in one unbroken run from
// SORT_TEXT to SORT_DATETIME.
bool validSort(uint16_t chunk, uint16_t direction, uint16_t kind) {
    return (chunk == CT_LINE || chunk == CT_ITEM) &&
           (direction == SORT_ASCENDING || direction == SORT_DESCENDING) && kind >= SORT_TEXT &&
           kind <= SORT_DATETIME;
}

// The pieces in the sorted order, joined by separator.
std::string joinInOrder(const std::vector<std::string> &pieces, const std::vector<uint32_t> &order,
                        char separator, size_t size) {
    // The order holds indexes into pieces: b and a with the order 1, 0 give a, separator, b. The
    // size is only a reservation.
    std::string joined;
    joined.reserve(size);
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0) joined += separator;
        joined += pieces[order[i]];
    }
    return joined;
}

}  // namespace

std::vector<std::string> CXField::splitPieces(CXTextSpan text, char separator) {
    // There is one piece more than there are separators, so empty text gives one empty piece and
    // "b,a," gives b, a and an empty one.
    std::vector<std::string> pieces;
    uint32_t begin = 0;
    for (uint32_t i = 0; i < text.length; ++i) {
        if (text.text[i] != separator) continue;
        pieces.emplace_back(text.text + begin, i - begin);
        begin = i + 1;
    }
    pieces.emplace_back(text.text + begin, text.length - begin);
    return pieces;
}

bool CXField::sortOrder(CXEvalContext &context, const std::vector<std::string> &pieces, uint16_t chunk,
                        uint16_t direction, uint16_t kind, CXExpression *key, std::vector<uint32_t> &order) {
    if (!validSort(chunk, direction, kind)) return false;
    size_t count = pieces.size();
    // A line feed at the end leaves an empty last piece. It stays out of the sort, or "b\na\n"
    // would become "\na\nb" instead of "a\nb\n". Empty items do take part.
    if (chunk == CT_LINE && count > 1 && pieces.back().empty()) --count;
    std::vector<CXSortKey> keys(count);
    for (size_t i = 0; i < count; ++i) {
        // Each key is worked out once, before the sort, so a key expression runs once for a piece
        // and not at every comparison.
        makeSortKey(context, CXTextSpan(pieces[i]), kind, key, keys[i]);
        // The pointer field carries the piece's index through the sort; it is turned back into a
        // number below and never followed.
        keys[i].item = reinterpret_cast<void *>(i);
    }
    if (!sortKeys(keys.data(), uint32_t(keys.size()), direction, kind)) return false;
    order.clear();
    order.reserve(pieces.size());
    for (const CXSortKey &k : keys) order.push_back(uint32_t(reinterpret_cast<uintptr_t>(k.item)));
    // The piece left out above goes last, so the order names every piece once and is as long as
    // pieces.
    for (size_t i = count; i < pieces.size(); ++i) order.push_back(uint32_t(i));
    return true;
}

void CXField::makeSortKey(CXEvalContext &context, CXTextSpan piece, uint16_t kind, CXExpression *key,
                          CXSortKey &out) {
    std::string text;
    if (key) {
        // The key expression reads the piece through this variable, so it is set before the
        // evaluation.
        if (eachVariable) eachVariable->setText(piece);
        CXEvalContext value(context, CXEvalContext::EmptyValue{});
        // A key that fails to evaluate, or gives an array, leaves the text empty; the piece is
        // still sorted.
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
    // Cutting the text keeps strtod from reading an exponent or a hexadecimal number: "1e5" counts
    // as 1. "3.5kg" gives 3.5 and "12-5" gives 12, while a lone "-" converts to nothing and keeps
    // the lowest key.
    text.resize(run);
    char *end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str()) out.number = number;
}

bool CXField::sortText(CXEvalContext &context, CXTextSpan text, uint16_t chunk, uint16_t direction,
                       uint16_t kind, CXExpression *key, std::string &sorted) {
    const char separator = chunk == CT_ITEM ? context.itemDelimiter : '\n';
    // The key script may change the variable the text came from: the
    // pieces are copies.
    const std::vector<std::string> pieces = splitPieces(text, separator);
    std::vector<uint32_t> order;
    if (!sortOrder(context, pieces, chunk, direction, kind, key, order)) return false;
    sorted = joinInOrder(pieces, order, separator, text.length);
    return true;
}

bool CXField::applySortOrder(uint32_t cardId, uint16_t chunk, char delimiter, const std::string &before,
                             const std::vector<uint32_t> &order) {
    // The indexes in order belong to the pieces of before, so a text that has changed since is
    // left alone.
    if (getText(cardId) != before) return false;
    if (chunk == CT_ITEM) {
        const std::vector<std::string> pieces = splitPieces(CXTextSpan(before), delimiter);
        if (order.size() != pieces.size()) return false;
        const std::string sorted = joinInOrder(pieces, order, delimiter, before.size());
        setText(cardId, CXTextSpan(sorted), false);
        return true;
    }
    // Lines: the paragraphs themselves move, keeping their styles.
    CXParagraph *ring = getParagraphs(cardId);
    // The indexes mean positions before the move, and the loop below takes the ring apart, so the
    // lines are looked up in a snapshot.
    const std::vector<CXParagraph *> lines = ringSnapshot(ring);
    if (order.size() != lines.size()) return false;
    setState(false, FS_CHANGED);
    CXParagraph *sorted = nullptr;
    for (uint32_t index : order) {
        // A paragraph leaves the old ring before it joins the new one. The order must name each
        // line exactly once.
        listRemove(ring, lines[index]);
        listAppend(sorted, lines[index]);
    }
    if (cardId == 0) {
        CXCard *card = getCard(0);
        cardId = card ? card->getId() : 0;
    }
    // Shared text is kept under card 0, so this comes after a 0 from the caller has been turned
    // into a card's id.
    if (flags & FF_SHARED_TEXT) cardId = 0;
    const bool shown = paragraphs && cardTexts && cardTexts->getId() == cardId;
    findCardData(cardId, true)->setParagraphs(sorted);
    if (shown) {
        // The old first paragraph may now stand anywhere in the ring, so the field is pointed at
        // the new first one.
        paragraphs = sorted;
        caretOffset = 0;
        textChanged(cardId);
    }
    return true;
}
