// A field shown as a button's list menu: the arrow keys move its one lit
// line, which stays in view, and the lit line is what a pick answers.
#include "CXField.h"

#include "CXParagraph.h"

#include <algorithm>

CXParagraph *CXField::menuListLit(uint32_t &number, int32_t &top) {
    number = 0;
    top = 0;
    if (!paragraphs) return nullptr;
    ensureLayout();
    uint32_t n = 0;
    int32_t y = 0;
    for (CXParagraph *p : ringOf(paragraphs)) {
        ++n;
        if (p->isHilited()) {
            number = n;
            top = y;
            return p;
        }
        y += p->getHeight(fixedLineHeight);
    }
    return nullptr;
}

bool CXField::menuListPick(std::string &line, uint16_t &number) {
    uint32_t n = 0;
    int32_t top = 0;
    CXParagraph *lit = menuListLit(n, top);
    if (!lit) return false;
    line = lit->getText() ? std::string(lit->getText(), lit->getLength()) : std::string();
    number = uint16_t(std::min<uint32_t>(n, UINT16_MAX));
    return true;
}

void CXField::moveMenuListHilite(int32_t step) {
    uint32_t n = 0;
    int32_t top = 0;
    CXParagraph *lit = menuListLit(n, top);
    if (!paragraphs) return;
    // Nothing lit: Down lights the first line, Up the last.
    CXParagraph *next = lit ? (step < 0 ? (lit == paragraphs ? lit : listPrev(lit)) : listNext(lit))
                            : (step < 0 ? listPrev(paragraphs) : paragraphs);
    // The first and last lines stop the move: the ring does not wrap.
    if (lit && step > 0 && next == paragraphs) next = lit;
    if (next == lit) return;
    int32_t nextTop = 0;
    if (lit) {
        lit->setHilite(false);
        redrawTextFrom(top, lit->getHeight(fixedLineHeight));
        nextTop = step < 0 ? top - next->getHeight(fixedLineHeight) : top + lit->getHeight(fixedLineHeight);
    } else {
        nextTop = step < 0 ? totalHeight - next->getHeight(fixedLineHeight) : 0;
    }
    next->setHilite(true);
    ++hiliteChanges;
    redrawTextFrom(nextTop, next->getHeight(fixedLineHeight));
    // The lit line comes into view.
    const int32_t shown = getTextRect().height;
    const int32_t height = next->getHeight(fixedLineHeight);
    if (nextTop < vScroll) scrollTo(true, nextTop, true);
    else if (nextTop + height > vScroll + shown) scrollTo(true, nextTop + height - shown, true);
}

void CXField::clearMenuListHilite() {
    if (!paragraphs) return;
    ensureLayout();
    int32_t y = 0;
    for (CXParagraph *p : ringOf(paragraphs)) {
        const int32_t height = p->getHeight(fixedLineHeight);
        if (p->isHilited()) {
            p->setHilite(false);
            redrawTextFrom(y, height);
        }
        y += height;
    }
    ++hiliteChanges;
}
