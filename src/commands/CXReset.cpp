// The reset command.
#include "CXReset.h"

#include "CXAudioClip.h"
#include "CXButton.h"
#include "CXCard.h"
#include "CXEPS.h"
#include "CXErrorLog.h"
#include "CXField.h"
#include "CXGeometry.h"
#include "CXGlobalProperties.h"
#include "CXGraphic.h"
#include "CXGroup.h"
#include "CXImage.h"
#include "CXKeywords.h"
#include "CXMagnifier.h"
#include "CXPixmapCache.h"
#include "CXPlayer.h"
#include "CXScriptPoint.h"
#include "CXScrollbar.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTools.h"
#include "CXUIDC.h"
#include "CXVideoClip.h"

namespace {

// A new default object takes the slot at once, so that the next create
// copies it; the old one may be running the handler that asked, and goes
// only when the main loop deletes it.
template <class T>
void replaceTemplate(T *&slot) {
    T *old = slot;
    slot = new T;
    queueForDeletion(old);
}

// The ink gives up its pattern (to the cache) or its colour cell, and takes
// the solid colour, allocated anew.
void resetInk(CXPaintColor &ink, uint32_t &patternId, uint16_t level) {
    if (ink.pattern) {
        if (pixmapCache) pixmapCache->release(ink.pattern);
    } else if (screen) {
        screen->freeColor(ink.colour);
    }
    ink.pattern = 0;
    patternId = 0;
    ink.name.clear();
    ink.colour = CXColor{0, level, level, level, 7};
    if (screen) screen->allocColor(ink.colour);
}

} // namespace

bool resetTemplate(int32_t target) {
    switch (target) {
    case RT_TEMPLATE_AUDIOCLIP:
        replaceTemplate(templateAudioClip);
        templateAudioClip->probeAudioDevice();
        return true;
    case RT_TEMPLATE_BUTTON: replaceTemplate(templateButton); return true;
    case RT_TEMPLATE_CARD: replaceTemplate(templateCard); return true;
    case RT_TEMPLATE_EPS: replaceTemplate(templateEps); return true;
    case RT_TEMPLATE_FIELD: replaceTemplate(templateField); return true;
    case RT_TEMPLATE_GRAPHIC: replaceTemplate(templateGraphic); return true;
    case RT_TEMPLATE_GROUP: replaceTemplate(templateGroup); return true;
    case RT_TEMPLATE_IMAGE:
        replaceTemplate(templateImage);
        templateImage->initBrushShapes();
        return true;
    case RT_TEMPLATE_PLAYER: replaceTemplate(templatePlayer); return true;
    case RT_TEMPLATE_SCROLLBAR: replaceTemplate(templateScrollbar); return true;
    case RT_TEMPLATE_STACK: replaceTemplate(templateStack); return true;
    case RT_TEMPLATE_VIDEOCLIP: replaceTemplate(templateVideoClip); return true;
    default: return false;
    }
}

void resetPaintSettings() {
    // An image being painted keeps what was drawn with the old settings.
    if (toolChangeHooks.readBackPaintPixmaps) toolChangeHooks.readBackPaintPixmaps();
    brushShapeId = 108;
    sprayShapeId = 131;
    eraserShapeId = 102;
    drawCentered = false;
    paintFilled = false;
    gridEnabled = false;
    gridSize = 8;
    paintLineSize = 0;  // read as 1
    paintMultiple = false;
    paintMultiSpace = 1;
    paintPolySides = 4;
    paintRoundEnds = false;
    paintSlices = 16;
    magnifyFactor = 8;
    resetInk(penColor, penPatternId, 0);
    resetInk(brushColor, brushPatternId, 65535);
}

int CXReset::parse(CXScriptPoint &point) {
    recordPosition(point);
    if (point.skipToken(KT_FACTOR, KW_THE, 0) == PS_ERROR) return 0;
    TokenClass tokenClass;
    const int status = point.nextToken(tokenClass);
    if (status == PS_ERROR) return 0;
    if (status != PS_NORMAL) return parseFailed(28, point);
    const CXKeywordEntry *entry = nullptr;
    if (point.lookupKeyword(KT_RESET, entry) != PS_NORMAL) return parseFailed(329, point);
    target = entry->code;
    return 1;
}

ExecStatus CXReset::exec(CXEvalContext &) {
    switch (target) {
    case RT_CURSORS:
        if (screen) screen->resetCursors();
        break;
    case RT_PAINT:
        resetPaintSettings();
        break;
    case RT_PRINTING:
        break;
    default:
        resetTemplate(target);
        break;
    }
    return ES_NORMAL;
}
