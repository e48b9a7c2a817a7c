// The stack operations the object references and the object commands use
// beyond the stack's lookups: clips by ordinal, saving a stack to its file
// and dropping per-card data that belongs to no card.
#include "CXStack.h"

#include "CXCard.h"
#include "CXControl.h"
#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXRandom.h"
#include "CXTextConv.h"

#include <algorithm>
#include <string>

namespace {

// Lookup modes besides the ordinals: by id, by name or number.
constexpr int32_t BY_ID = 26;
constexpr int32_t BY_NAME_OR_NUMBER = 27;

// The clip at a 0-based position, wrapping round a ring of count clips.
CXObject *clipAt(const CXStack *stack, ChunkType type, uint32_t index, uint32_t count) {
    return count ? stack->getClipByNumber(type, index % count + 1) : nullptr;
}

}  // namespace

CXObject *CXStack::findClip(ChunkType kind, CXTextSpan text, ChunkType type) const {
    CXObject *ring = type == CT_AUDIO_CLIP ? audioClips : type == CT_VIDEO_CLIP ? videoClips : nullptr;
    if (!ring) return nullptr;
    const uint32_t count = listCount(ring);
    const int32_t mode = int32_t(kind);
    if (mode >= CT_FIRST && mode <= CT_TENTH) return clipAt(this, type, uint32_t(mode - CT_FIRST), count);
    switch (mode) {
    case CT_LAST:
        return clipAt(this, type, count - 1, count);
    case CT_MIDDLE:
        return clipAt(this, type, count / 2, count);
    case CT_ANY:
        return clipAt(this, type, uint32_t(randomInteger(int32_t(std::min<uint32_t>(count, INT32_MAX)))), count);
    case BY_ID: {
        uint32_t clipId = 0;
        return textToUint32(text, clipId) ? getClipById(type, clipId) : nullptr;
    }
    case BY_NAME_OR_NUMBER: {
        uint32_t number = 0;
        if (textToUint32(text, number)) return number ? clipAt(this, type, number - 1, count) : nullptr;
        return getClipByName(type, text);
    }
    default:
        return nullptr;
    }
}

int CXStack::saveToFile(CXTextSpan path) {
    if (currentCard) {
        const ExecStatus status = currentCard->sendMessage("saveStackRequest");
        if (status != ES_NOT_HANDLED && status != ES_PASS) return 0;
    }
    if (!dispatcher) return 2;
    // A background being edited is saved as it stands when the edit ends:
    // the file must hold the real cards, not the temporary one.
    CXStack *mainStack = getMainStack();
    mainStack->stopAllBackgroundEdits();
    // The messages may have run scripts; the stack is still this one, but
    // the path is copied so that it stays NUL-terminated for the writer.
    const std::string target(path.text ? path.text : "", path.length);
    return dispatcher->saveStackFile(mainStack, target.c_str());
}

void CXStack::stopAllBackgroundEdits() {
    stopEditingBackground();
    for (CXStack *s : ringSnapshot(substacks)) s->stopEditingBackground();
}

void CXStack::purgeCardData() {
    stopEditingBackground();
    auto purgeControls = [](CXStack *stack) {
        for (CXObject *c : ringOf(stack->getControls())) static_cast<CXControl *>(c)->purgeCardData();
    };
    purgeControls(this);
    for (CXStack *s : ringOf(substacks)) {
        s->stopEditingBackground();
        purgeControls(s);
    }
}
