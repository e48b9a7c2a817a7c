// Minimal stack: opening, closing, the record entry points, the script
// file, and the cards, substacks, windows and lookups the dispatcher uses.
#include "CXStack.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXScriptCode.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXStream.h"
#include "CXTextConv.h"
#include "CXUIDC.h"

#include <cctype>
#include <cstdlib>

CXStack::~CXStack() {
    if (mode != 0) close();
    // A menu stack is not owned by the dispatcher, which must not keep it.
    if (dispatcher) dispatcher->removeMenuStack(this);
    destroyList(substacks);
    currentCard = nullptr;
    destroyList(cards);
}

namespace {

constexpr uint8_t plainStackTag = 3;
constexpr uint8_t protectedStackTag = 22;

bool isStackTag(uint8_t tag) { return tag == plainStackTag || tag == protectedStackTag; }

// Reads and drops a string field (the minimal record keeps no salt or
// digest).
StreamStatus skipString(CXStream *stream) {
    char *text = nullptr;
    const StreamStatus status = streamReadString(text, stream, 2);
    std::free(text);
    return status;
}

}  // namespace

int CXStack::load(CXStream *stream, const char *version, uint8_t tag) {
    // Minimal form: see the header.
    if (tag != plainStackTag) return IO_ERROR;
    if (int status = loadObjectRecord(stream, version)) return status;
    if (StreamStatus status = skipString(stream)) return status;
    if (StreamStatus status = skipString(stream)) return status;
    uint8_t next = 0;
    if (StreamStatus status = streamReadUint8(next, stream)) return status;
    if (next != 0 && !isStackTag(next)) return IO_ERROR;
    return osStreamSkip(stream, -1);
}

int CXStack::loadSubstacks(CXStream *stream, const char *version) {
    for (;;) {
        uint8_t tag = 0;
        if (StreamStatus status = streamReadUint8(tag, stream)) return status;
        if (!isStackTag(tag)) return osStreamSkip(stream, -1);
        CXStack *substack = new CXStack;
        substack->setOwner(this);
        if (int status = substack->load(stream, version, tag)) {
            delete substack;
            return status;
        }
        addSubstack(substack);
    }
}

int CXStack::save(CXStream *stream) {
    // Minimal form: see the header.
    if (StreamStatus status = streamWriteUint8(plainStackTag, stream)) return status;
    if (int status = saveObjectRecord(stream)) return status;
    if (StreamStatus status = streamWriteString(nullptr, stream, 2)) return status;
    if (StreamStatus status = streamWriteString(nullptr, stream, 2)) return status;
    if (!substacks) return IO_NORMAL;
    CXStack *s = substacks;
    do {
        if (int status = s->save(stream)) return status;
        s = listNext(s);
    } while (s != substacks);
    return IO_NORMAL;
}

void CXStack::open() {
    if (mode == 0) {
        mode = 1;
        if (openStacks) openStacks->add(this);
    }
}

void CXStack::close() {
    if (mode == 0) return;
    mode = 0;
    if (openStacks) openStacks->remove(this);
}

bool CXStack::loadScriptFile(std::string text) {
    setScript(std::move(text));
    compileScript(false);
    return scriptCode && scriptCode->hasMessageHandlers();
}

ExecStatus CXStack::sendMessage(CXTextSpan message, CXArgNode *parameters, bool changeDefault,
                                bool explicitSend) {
    receivedMessages.emplace_back(message.text, message.length);
    return CXObject::sendMessage(message, parameters, changeDefault, explicitSend);
}

void CXStack::addCard(CXCard *card) {
    card->setOwner(this);
    if (currentCard)
        currentCard->insertRingAfter(card);
    else
        listAppend(cards, card);
    currentCard = card;
}

void CXStack::addSubstack(CXStack *stack) {
    stack->setOwner(this);
    listAppend(substacks, stack);
}

bool CXStack::hasSubstack(const CXStack *stack) const {
    if (!substacks) return false;
    const CXStack *s = substacks;
    do {
        if (s == stack) return true;
        s = listNext(s);
    } while (s != substacks);
    return false;
}

bool CXStack::hasOpenSubstack() const {
    if (!substacks) return false;
    const CXStack *s = substacks;
    do {
        if (s->getMode() != 0) return true;
        s = listNext(s);
    } while (s != substacks);
    return false;
}

CXStack *CXStack::getMainStack() {
    CXObject *up = getOwner();
    if (up && up->getType() == CT_STACK) {
        CXStack *parent = static_cast<CXStack *>(up);
        if (parent->hasSubstack(this)) return parent;
    }
    return this;
}

namespace {

bool sameName(CXTextSpan a, const std::string &b) {
    return a.length == b.size() && textEqualNoCase(a.text, b.data(), a.length);
}

// A name made only of decimal digits that fits 32 bits is a number.
bool parseCount(CXTextSpan name, uint32_t &count) {
    if (name.length == 0 || name.length > 10) return false;
    uint64_t value = 0;
    for (uint32_t i = 0; i < name.length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name.text[i]);
        if (!std::isdigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    if (value > UINT32_MAX) return false;
    count = uint32_t(value);
    return true;
}

}  // namespace

CXStack *CXStack::findSubstack(CXTextSpan stackName) {
    if (sameName(stackName, getName()) || sameName(stackName, fileName)) return this;
    uint32_t number = 0;
    if (parseCount(stackName, number)) {
        if (number == 0 || !substacks) return nullptr;
        CXStack *s = substacks;
        for (uint32_t i = (number - 1) % listCount(substacks); i > 0; --i) s = listNext(s);
        return s;
    }
    CXStack *main = getMainStack();
    if (!main->substacks) return nullptr;
    CXStack *s = main->substacks;
    do {
        if (sameName(stackName, s->getName())) return s;
        s = listNext(s);
    } while (s != main->substacks);
    return nullptr;
}

CXStack *CXStack::loadFromStackFiles(CXTextSpan) { return nullptr; }

CXObject *CXStack::findObjectByIdInFamily(ChunkType, uint32_t) { return nullptr; }

CXObject *CXStack::findObjectByNameInFamily(ChunkType, CXTextSpan) { return nullptr; }

CXStack *CXStack::findByWindow(CXWindow w) {
    if (w == 0) return nullptr;
    if (window == w) return this;
    if (!substacks) return nullptr;
    CXStack *s = substacks;
    do {
        if (s->window == w) return s;
        s = listNext(s);
    } while (s != substacks);
    return nullptr;
}

CXStack *CXStack::findByIconWindow(CXWindow w) {
    if (w == 0) return nullptr;
    if (iconWindow == w) return this;
    if (!substacks) return nullptr;
    CXStack *s = substacks;
    do {
        if (s->iconWindow == w) return s;
        s = listNext(s);
    } while (s != substacks);
    return nullptr;
}

void CXStack::checkDestroy() {
    CXStack *main = getMainStack();
    if (main != this) {
        main->checkDestroy();
        return;
    }
    if (mode != 0 || !(flags & SF_DESTROY_STACK) || hasOpenSubstack()) return;
    if (!dispatcher || !dispatcher->isMainStack(this) || dispatcher->getStacks() == this) return;
    if (stacksToDestroy && !stacksToDestroy->contains(this)) stacksToDestroy->add(this);
}

void CXStack::setKeyFocus(CXControl *) {
    if (window != 0 && mode != 0 && screen) screen->setInputFocus(window);
}

void CXStack::pointerEntered() {
    if (currentCard) currentCard->sendMessage("mouseEnter");
}

void CXStack::addMnemonic(CXButton *button, char key) {
    mnemonics.emplace_back(char(std::tolower(static_cast<unsigned char>(key))), button);
}

void CXStack::removeMnemonic(CXButton *button) {
    for (auto it = mnemonics.begin(); it != mnemonics.end(); ++it) {
        if (it->second == button) {
            mnemonics.erase(it);
            return;
        }
    }
}

CXButton *CXStack::findMnemonic(char key) const {
    const char lower = char(std::tolower(static_cast<unsigned char>(key)));
    for (const auto &entry : mnemonics)
        if (entry.first == lower) return entry.second;
    return nullptr;
}
