// A field shown as a button's list menu: the arrow keys move its one lit
// line, which stays in view, and the lit line is what a pick answers.
#include "CXField.h"

#include "CXParagraph.h"

#include <algorithm>

void CXField::keepMenuLit(CXParagraph *lit, uint32_t number, int32_t top, uint32_t start) {
    menuLitParagraph = lit;
    menuLitNumber = lit ? number : 0;
    menuLitTop = lit ? top : 0;
    menuLitStart = lit ? start : 0;
    menuLitStamp = textStamp;
    menuLitChanges = hiliteChanges;
}

void CXField::countMenuList() {
    if (menuListSizeStamp == textStamp) return;
    menuListLines = menuListSize = 0;
    for (CXParagraph *p : ringOf(paragraphs)) {
        ++menuListLines;
        menuListSize += p->getTextSize();
    }
    menuListSizeStamp = textStamp;
}

CXParagraph *CXField::menuListLit(uint32_t &number, int32_t &top) {
    number = 0;
    top = 0;
    if (!paragraphs) return nullptr;
    ensureLayout();
    if (menuLitStamp != 0 && menuLitStamp == textStamp && menuLitChanges == hiliteChanges) {
        number = menuLitNumber;
        top = menuLitTop;
        return menuLitParagraph;
    }
    // Lit from elsewhere (a script, a selection): found once, then kept.
    uint32_t n = 0, start = 0;
    int32_t y = 0;
    for (CXParagraph *p : ringOf(paragraphs)) {
        ++n;
        if (p->isHilited()) {
            number = n;
            top = y;
            keepMenuLit(p, n, y, start);
            return p;
        }
        y += p->getHeight(fixedLineHeight);
        start += p->getTextSize();
    }
    keepMenuLit(nullptr, 0, 0, 0);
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
    uint32_t nextNumber = 0, nextStart = 0;
    if (lit) {
        lit->setHilite(false);
        redrawTextFrom(top, lit->getHeight(fixedLineHeight));
        nextTop = step < 0 ? top - next->getHeight(fixedLineHeight) : top + lit->getHeight(fixedLineHeight);
        nextNumber = step < 0 ? n - 1 : n + 1;
        nextStart = step < 0 ? menuLitStart - next->getTextSize() : menuLitStart + lit->getTextSize();
    } else if (step < 0) {
        // The last line: its number and first character are those of the
        // whole text, which the layout counts.
        nextTop = totalHeight - next->getHeight(fixedLineHeight);
        countMenuList();
        nextNumber = menuListLines;
        nextStart = menuListSize - next->getTextSize();
    } else {
        nextNumber = 1;
    }
    next->setHilite(true);
    ++hiliteChanges;
    keepMenuLit(next, nextNumber, nextTop, nextStart);
    // The pointer's armed line is the lit one, so a move after the key
    // changes two lines, not all of them.
    armedParagraph = next;
    armedStart = nextStart;
    armedStamp = textStamp;
    armedChanges = hiliteChanges;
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
    uint32_t n = 0;
    int32_t top = 0;
    if (menuLitStamp != 0 && menuLitStamp == textStamp && menuLitChanges == hiliteChanges) {
        // Only the kept line is lit.
        if (CXParagraph *lit = menuListLit(n, top)) {
            lit->setHilite(false);
            redrawTextFrom(top, lit->getHeight(fixedLineHeight));
        }
    } else {
        int32_t y = 0;
        for (CXParagraph *p : ringOf(paragraphs)) {
            const int32_t height = p->getHeight(fixedLineHeight);
            if (p->isHilited()) {
                p->setHilite(false);
                redrawTextFrom(y, height);
            }
            y += height;
        }
    }
    ++hiliteChanges;
    keepMenuLit(nullptr, 0, 0, 0);
}
