// Playing the queued visual effects of a change of what a card shows: each
// effect is paced by the clock over its duration, so a slow display shows
// fewer, larger steps and every effect ends on its destination.
#include "CXStack.h"

#include "CXAudioClip.h"
#include "CXCard.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXOsFiles.h"
#include "CXStream.h"
#include "CXScreenDC.h"
#include "CXScreenDC_effects.h"

std::vector<CXQueuedEffect> queuedEffects;

namespace {

// The sound named with an effect: the stack's audio clip of that name, else
// a sound file read into a temporary clip.  A name that is neither plays
// nothing.  May send "playStopped" (runs scripts).
void playEffectSound(CXStack &stack, const std::string &name) {
    if (name.empty() || !CXAudioClip::isAudioAvailable()) return;
    const CXTextSpan span(name.data(), uint32_t(name.size()));
    auto *clip = static_cast<CXAudioClip *>(stack.findObjectByName(CT_AUDIO_CLIP, span));
    if (!clip) {
        CXStream *file = osPathExists(name.c_str(), true) ? osStreamOpen(name.c_str(), "r") : nullptr;
        if (!file) return;
        clip = new CXAudioClip;
        const bool imported = clip->importFile(name.c_str(), file);
        osStreamClose(file);
        if (!imported) {
            delete clip;
            return;
        }
        clip->setTemporary();
    }
    soundStart(clip, false);
}

// A wait of the runner: timers run, input is held back and ends the wait.
// True when the abort keys (or quit) stopped it.
bool effectWait(double seconds) {
    if (!screen) return false;
    return screen->wait(seconds, false, true) || screen->checkAbortKey();
}

}  // namespace

// A stack window here is always as large as its card: it never scrolls.
int32_t CXStack::getScroll() const { return 0; }

void CXStack::createBackBuffer() {
    CXScreenDC *display = CXScreenDC::active();
    if (!display || window == 0 || !currentCard || display->getBackBuffer(window) != 0) return;
    display->drawCardArea(window, currentCard, CXRect{0, 0, rect.width, rect.height}, false);
}

bool CXStack::runEffects(const CXRect &area) {
    std::vector<CXQueuedEffect> queue;
    queue.swap(queuedEffects);
    const CXRect effectArea = effectRectangle(area, CXRect{0, 0, rect.width, rect.height}, getScroll());
    CXScreenDC *display = CXScreenDC::active();
    // Without a window to draw in (headless runs, a closed or iconic
    // stack, a locked screen) the queue ends at once on the final picture.
    // Without effects the card is drawn at once.
    if (queue.empty() || !display || window == 0 || !currentCard || openCount == 0 || getStateBit(SS_ICONIC) ||
        lockScreenCount != 0 || effectArea.width == 0 || effectArea.height == 0) {
        updateRect(area);
        return true;
    }
    setState(true, SS_EFFECTS_RUNNING);
    CXScopedGlobal<bool> quiet(lockMessages, true);
    bool aborted = false;
    {
        CXEffectPlayer player(*display, window, currentCard, effectArea);
        for (const CXQueuedEffect &effect : queue) {
            display->handleExposures();
            const bool stepped = player.start(effect.effect, effect.direction, effect.destination);
            playEffectSound(*this, effect.sound);
            if (effectWait(double(syncRate) / 1000.0)) aborted = true;
            display->sync();
            const uint32_t duration = effectDuration(effect.effect, effect.speed, effectRate);
            if (stepped && !aborted && duration != 0) {
                // The steps follow the clock; an abort jumps to the last.
                player.step(0, duration);
                display->sync();
                const double startTime = osTimeNow();
                uint32_t t = 1;
                while (true) {
                    const bool drew = player.step(t, duration);
                    if (t >= duration) break;
                    const uint32_t previous = t;
                    if (drew) display->sync();
                    if (effectWait(drew ? 0.0 : double(syncRate) / 1000.0)) aborted = true;
                    const double elapsed = (osTimeNow() - startTime) * 1000.0;
                    t = elapsed > double(duration) ? duration : uint32_t(elapsed);
                    if (t <= previous) t = previous + 2;
                    if (aborted || t > duration) t = duration;
                }
            }
            player.finish();
        }
        display->sync();
    }
    // A destination other than the card gives way to the card at the end.
    if (queue.back().destination != DESTINATION_CARD) updateRect(effectArea);
    setState(false, SS_EFFECTS_RUNNING);
    return !aborted;
}
