// Finding cards, controls, clips and stacks in a stack, in its family (its
// main stack and that stack's substacks) and among all stacks.  Lookups
// never create objects and answer none when nothing has the id, name or
// number, including for empty rings and numbers out of range.
#include "CXStack.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXTextConv.h"

#include <cctype>
#include <string>

namespace {

// The lengths must match before any text is compared, so a prefix is never a match and the
// comparison stays inside both texts. Two empty texts count as equal, which is why callers rule
// out empty or missing names themselves.
bool sameName(CXTextSpan a, const std::string &b) {
    return a.length == b.size() && textEqualNoCase(a.text, b.data(), a.length);
}

// A name made only of decimal digits that fits 32 bits is a number.
bool parseCount(CXTextSpan name, uint32_t &count) {
    // Ten digits is the length of 4294967295, the largest value allowed. Leading zeros count
    // towards the ten, so "00000000001" is not taken as a number.
    if (name.length == 0 || name.length > 10) return false;
    uint64_t value = 0;
    for (uint32_t i = 0; i < name.length; ++i) {
        // The cast keeps bytes above 127 from reaching isdigit as negative values, for which its
        // behaviour is undefined.
        const unsigned char c = static_cast<unsigned char>(name.text[i]);
        if (!std::isdigit(c)) return false;
        value = value * 10 + (c - '0');
    }
    // At most ten digits cannot overflow the 64-bit sum, so one range test at the end is enough:
    // 4294967296 passes the length test and is refused here, with count left untouched.
    if (value > UINT32_MAX) return false;
    count = uint32_t(value);
    return true;
}

// The first element of the ring for which test answers true, or none.
template <typename T, typename F>
T *findInRing(T *ring, F test) {
    // Elements are tested in ring order and the walk stops at the first true answer. The tests
    // below that count or store a result while they run depend on both.
    for (T *e : ringOf(ring))
        if (test(e)) return e;
    return nullptr;
}

// The children of a group, or null for any other control.
CXControl *childrenOf(CXObject *control) {
    if (control->getType() != CT_GROUP) return nullptr;
    auto *group = dynamic_cast<CXGroup *>(control);
    return group ? group->getControls() : nullptr;
}

bool hasType(const CXObject *control, ChunkType type) { return type == CT_LAYER || control->getType() == type; }

// The first of the control and its children (depth first) with that type
// (CT_LAYER: any control) and id.
CXObject *controlFindById(CXObject *control, ChunkType type, uint32_t objectId) {
    // The control is tested before its children, so a group wins over a child with the same id. An
    // id match of the wrong type does not end the search: the children are still tried.
    if (control->getId() == objectId && hasType(control, type)) return control;
    for (CXControl *child : ringOf(childrenOf(control)))
        if (CXObject *found = controlFindById(child, type, objectId)) return found;
    return nullptr;
}

CXObject *controlFindByName(CXObject *control, ChunkType type, CXTextSpan objectName) {
    // The hasName test keeps a control without a name from matching an empty objectName.
    if (hasType(control, type) && control->hasName() && sameName(objectName, control->getName())) return control;
    for (CXControl *child : ringOf(childrenOf(control)))
        if (CXObject *found = controlFindByName(child, type, objectName)) return found;
    return nullptr;
}

// The n-th (1-based) element of the ring for which test answers true; none
// for 0, an empty ring or fewer such elements.
template <typename T, typename F>
T *nthInRing(T *ring, uint32_t number, F test) {
    // Without this test the decrement below would wrap 0 round to 4294967295.
    if (number == 0) return nullptr;
    // The order of the two conditions matters: number drops only for elements that pass the test.
    // For number 2 and elements A (fails), B and C (pass), B lowers it to 1 and C to 0, so C is
    // the answer.
    return findInRing(ring, [&number, &test](T *e) { return test(e) && --number == 0; });
}

}  // namespace

// --- Cards

bool CXStack::cardPassesFilters(CXCard *card) const {
    // Both filters must pass, and a backgroundFilter of 0 means no background is asked for.
    if (isMarkedOnly() && !card->isMarked()) return false;
    return backgroundFilter == 0 || card->hasControlId(backgroundFilter);
}

// Ignores the marked and background filters, unlike the findCard methods below.
CXCard *CXStack::getCardById(uint32_t cardId) const {
    return findInRing(cards, [cardId](CXCard *c) { return c->getId() == cardId; });
}

CXCard *CXStack::findCardById(uint32_t cardId) const {
    return findInRing(cards, [this, cardId](CXCard *c) { return c->getId() == cardId && cardPassesFilters(c); });
}

CXCard *CXStack::findCardByName(CXTextSpan cardName) const {
    // The filters are part of the test, so a filtered-out card does not hide a later card with the
    // same name.
    return findInRing(cards, [this, cardName](CXCard *c) {
        return c->hasName() && sameName(cardName, c->getName()) && cardPassesFilters(c);
    });
}

CXCard *CXStack::findCardByNumber(uint32_t number) const {
    // Numbers count only the cards that pass the filters: if just the second and fourth cards are
    // marked and only marked cards are wanted, number 2 gives the fourth card.
    return nthInRing(cards, number, [this](CXCard *c) { return cardPassesFilters(c); });
}

// --- Controls and clips

CXObject *CXStack::getControlById(ChunkType type, uint32_t objectId) const {
    CXObject *found = nullptr;
    // The match may lie deep inside a group, while findInRing could only return the top-level
    // control, so the lambda keeps the match in found and its true answer merely stops the walk.
    findInRing(controls, [&](CXObject *c) { return (found = controlFindById(c, type, objectId)) != nullptr; });
    return found;
}

CXObject *CXStack::getControlByName(ChunkType type, CXTextSpan objectName) const {
    CXObject *found = nullptr;
    findInRing(controls, [&](CXObject *c) { return (found = controlFindByName(c, type, objectName)) != nullptr; });
    return found;
}

CXObject *CXStack::getClipById(ChunkType type, uint32_t clipId) const {
    // A type that is neither kind of clip selects an empty ring and so finds nothing.
    CXObject *ring = type == CT_AUDIO_CLIP ? audioClips : type == CT_VIDEO_CLIP ? videoClips : nullptr;
    return findInRing(ring, [clipId](CXObject *c) { return c->getId() == clipId; });
}

CXObject *CXStack::getClipByName(ChunkType type, CXTextSpan clipName) const {
    CXObject *ring = type == CT_AUDIO_CLIP ? audioClips : type == CT_VIDEO_CLIP ? videoClips : nullptr;
    return findInRing(ring, [type, clipName](CXObject *c) {
        const std::string &n = c->getName();
        return c->hasName() && textNamesObject(clipName, type, CXTextSpan(n.data(), uint32_t(n.size())));
    });
}

CXObject *CXStack::getClipByNumber(ChunkType type, uint32_t number) const {
    CXObject *ring = type == CT_AUDIO_CLIP ? audioClips : type == CT_VIDEO_CLIP ? videoClips : nullptr;
    return nthInRing(ring, number, [](CXObject *) { return true; });
}

// --- The family and all stacks

namespace {

CXObject *findInStackById(CXStack *stack, ChunkType type, uint32_t objectId) {
    if (type == CT_AUDIO_CLIP || type == CT_VIDEO_CLIP) return stack->getClipById(type, objectId);
    return stack->getControlById(type, objectId);
}

CXObject *findInStackByName(CXStack *stack, ChunkType type, CXTextSpan objectName) {
    if (type == CT_AUDIO_CLIP || type == CT_VIDEO_CLIP) return stack->getClipByName(type, objectName);
    return stack->getControlByName(type, objectName);
}

}  // namespace

CXObject *CXStack::findObjectByIdInFamily(ChunkType type, uint32_t objectId) {
    if (objectId == 0) return nullptr;
    // The main stack is searched before its substacks, whichever member of the family was asked.
    // Its pointer is used untested, so getMainStack must answer a stack here.
    CXStack *main = getMainStack();
    if (CXObject *found = findInStackById(main, type, objectId)) return found;
    CXObject *found = nullptr;
    findInRing(main->substacks, [&](CXStack *s) { return (found = findInStackById(s, type, objectId)) != nullptr; });
    return found;
}

CXObject *CXStack::findObjectByNameInFamily(ChunkType type, CXTextSpan objectName) {
    if (objectName.empty()) return nullptr;
    CXStack *main = getMainStack();
    if (CXObject *found = findInStackByName(main, type, objectName)) return found;
    CXObject *found = nullptr;
    findInRing(main->substacks,
               [&](CXStack *s) { return (found = findInStackByName(s, type, objectName)) != nullptr; });
    return found;
}

CXObject *CXStack::findObjectById(ChunkType type, uint32_t objectId) {
    if (objectId == 0) return nullptr;
    // The nearest match wins: this stack, then its family, then whatever the dispatcher finds. An
    // id used both here and in the main stack gives the object here.
    if (CXObject *found = findInStackById(this, type, objectId)) return found;
    if (CXObject *found = findObjectByIdInFamily(type, objectId)) return found;
    return dispatcher ? dispatcher->findObjectById(type, objectId) : nullptr;
}

CXObject *CXStack::findObjectByName(ChunkType type, CXTextSpan objectName) {
    if (objectName.empty()) return nullptr;
    if (CXObject *found = findInStackByName(this, type, objectName)) return found;
    if (CXObject *found = findObjectByNameInFamily(type, objectName)) return found;
    return dispatcher ? dispatcher->findObjectByName(type, objectName) : nullptr;
}

bool CXStack::cardHasObject(uint32_t cardId, uint32_t objectId) const {
    CXCard *card = getCardById(cardId);
    // An unknown card id falls back to the current card, so the answer is then about that card.
    if (!card) card = currentCard;
    return card && card->hasControlId(objectId);
}

bool CXStack::hasName(CXTextSpan text) const { return !text.empty() && sameName(text, getName()); }

CXStack *CXStack::findSubstack(CXTextSpan stackName) {
    if (stackName.empty()) return nullptr;
    // The stack's own name and file name come before the number test, so a stack named "2" finds
    // itself rather than its second substack.
    if (sameName(stackName, getName()) || sameName(stackName, fileName)) return this;
    uint32_t number = 0;
    // A name of digits is settled here, found or not, and does not go on to the search by name.
    if (parseCount(stackName, number)) return nthInRing(substacks, number, [](CXStack *) { return true; });
    CXStack *main = getMainStack();
    return findInRing(main->substacks, [stackName](CXStack *s) { return sameName(stackName, s->getName()); });
}

CXStack *CXStack::findStackByName(CXTextSpan stackName) {
    if (CXStack *found = findSubstack(stackName)) return found;
    return dispatcher ? dispatcher->findStackByName(stackName) : nullptr;
}

CXStack *CXStack::findSubstackById(uint32_t stackAltId) {
    if (stackAltId == 0) return nullptr;
    return findInRing(getMainStack()->substacks, [stackAltId](CXStack *s) { return s->hasId(stackAltId); });
}

CXStack *CXStack::findStackById(uint32_t stackAltId) {
    if (stackAltId == 0) return nullptr;
    if (hasId(stackAltId)) return this;
    if (CXStack *found = findSubstackById(stackAltId)) return found;
    return dispatcher ? dispatcher->findStackById(stackAltId) : nullptr;
}

CXStack *CXStack::loadFromStackFiles(CXTextSpan stackName) {
    const std::string *path = findStackFile(stackName);
    if (!path || !dispatcher) return nullptr;
    // The old value is put back rather than false, so a load started while the flag is already set
    // leaves it set.
    const bool wasBusy = cursorBusy;
    cursorBusy = true;
    CXStack *loaded = nullptr;
    const int status = dispatcher->loadStackFile(path->c_str(), loaded);
    cursorBusy = wasBusy;
    if (status != 0 || !loaded) return nullptr;
    // The name may belong to a substack of the loaded file. If nothing in it matches, the loaded
    // stack itself is returned, so callers cannot assume the result bears stackName.
    if (CXStack *named = loaded->findSubstack(stackName)) return named;
    return loaded;
}
