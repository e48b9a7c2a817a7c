// The properties an audio clip answers itself (playLoudness,
// playDestination, size) and its clipboard operations; the rest are the
// object's.
#include "CXAudioClip.h"

#include "CXClipStore.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXPlayer.h"
#include "CXPropertyTable.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTextConv.h"

#include <algorithm>

// Serves three clip properties through static handlers and moves clips to and from the clipboard.
// getProperty and setProperty pass the request to audioClipTable, with a lambda that falls back to
// CXObject. The handlers sit in a struct because the clip names it as a friend, which lets them
// reach its private fields; they return 1 when done and 0 when the value can't be read. Cutting
// hands over the clip itself, while copying and pasting each make a new one.
struct CXAudioClipProps {
    using Call = CXPropertyCall;

    // Without a device the template clip, which holds the global setting,
    // answers 0; what was set stays for when a device is there.
    static int getLoudness(CXAudioClip &clip, Call &c) {
        const bool silent = &clip == templateAudioClip && !audioAvailable;
        c.context.setInteger(silent ? 0 : clip.loudness);
        return 1;
    }
    // A 16-bit integer, kept within 0 to 100; only a value other than 100
    // goes into the record.
    static int setLoudness(CXAudioClip &clip, Call &c) {
        int32_t value = 0;
        // A failed read returns before the clip is touched, so the old loudness and flag stay.
        if (!readPropertyInteger(c.context, INT16_MIN, UINT16_MAX, 5, value)) return 0;
        // Values outside the scale are pulled in, not refused: 300 becomes 100 and -5 becomes 0.
        clip.loudness = uint16_t(std::clamp<int32_t>(value, 0, 100));
        // The flag must change together with the value, since load and save handle the loudness
        // field only when it is set. At 100 the field is left out, and a loaded clip keeps its
        // initial 100.
        clip.setFlag(clip.loudness != 100, AF_HAS_LOUDNESS);
        // The global loudness is the running movie players' volume too.
        if (&clip == templateAudioClip) setPlayersVolume(clip.loudness);
        return 1;
    }
    static int getDestination(CXAudioClip &clip, Call &c) {
        c.context.setText(CXTextSpan(clip.getFlag(AF_DESTINATION_EXTERNAL) ? "external" : "internal"));
        return 1;
    }
    static int setDestination(CXAudioClip &clip, Call &c) {
        c.context.ensureText();
        // Text that is not this word clears the flag, so an unknown destination reads back as
        // "internal".
        clip.setFlag(textIsWord(c.context.text, "external"), AF_DESTINATION_EXTERNAL);
        return 1;
    }
    static int getSize(CXAudioClip &clip, Call &c) {
        // Capped before the cast, because a larger byte count would not fit the signed integer.
        c.context.setInteger(int32_t(std::min<size_t>(clip.samples.size(), INT32_MAX)));
        return 1;
    }
};

namespace {

using P = CXAudioClipProps;

const CXPropertyRow<CXAudioClip> audioClipRows[] = {
    {"playloudness", P_PLAYLOUDNESS, PT_INTEGER, "100", P::getLoudness, P::setLoudness},
    {"playdestination", P_PLAYDESTINATION, PT_TEXT, "internal", P::getDestination, P::setDestination},
    {"size", P_SIZE, PT_INTEGER, "0", P::getSize, nullptr},
};

const CXPropertyTable<CXAudioClip> audioClipTable(audioClipRows);

CXWindow windowOf(CXObject *object) {
    CXStack *stack = object->getStack();
    return stack ? stack->getWindow() : 0;
}

}  // namespace

int CXAudioClip::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                             bool effective) {
    return audioClipTable.get(*this, cardId, code, context, index, effective,
                              [&] { return CXObject::getProperty(cardId, code, context, index, effective); });
}

int CXAudioClip::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                             CXTextSpan index) {
    return audioClipTable.set(*this, cardId, code, context, name, index,
                              [&] { return CXObject::setProperty(cardId, code, context, name, index); });
}

// --- Clipboard

bool CXAudioClip::remove() {
    CXStack *stack = dynamic_cast<CXStack *>(owner);
    if (!stack) return false;
    stack->removeAudioClip(this);
    return true;
}

bool CXAudioClip::cut(bool clear) {
    // The clipboard is checked first, so a clip is not taken from its stack with nowhere to go; a
    // failed removal leaves the clipboard's contents alone.
    if (!clipboard || !remove()) return false;
    if (clear) clipboard->clear();
    clipboard->copyObject(this, windowOf(this));
    return true;
}

bool CXAudioClip::copy(bool clear) {
    if (!clipboard) return false;
    if (clear) clipboard->clear();
    clipboard->copyObject(new CXAudioClip(*this), windowOf(this));
    return true;
}

CXObject *CXAudioClip::paste() {
    if (!defaultStack) return nullptr;
    // A copy goes into the stack, so this clip stays as it is and can be pasted again.
    auto *pasted = new CXAudioClip(*this);
    pasted->owner = defaultStack;
    defaultStack->addAudioClip(pasted);
    return pasted;
}
