// The shared pattern pixmaps.
#include "CXPixmapCache.h"

#include "CXDispatch.h"
#include "CXGlobals.h"
#include "CXImage.h"
#include "CXStack.h"
#include "CXUIDC.h"

namespace {

CXImage *imageInFamily(CXStack *stack, uint32_t imageId) {
    if (!stack) return nullptr;
    CXObject *found = stack->findObjectByIdInFamily(CT_IMAGE, imageId);
    // The type is checked before the downcast, so an object of another type counts as not found.
    return found && found->getType() == CT_IMAGE ? static_cast<CXImage *>(found) : nullptr;
}

// The asking object's stack and its family first, then every main stack.
CXImage *findPatternImage(CXObject *asking, uint32_t imageId) {
    // Without an asking object the search starts at the default stack.
    CXStack *own = asking ? asking->getStack() : defaultStack;
    if (CXImage *image = imageInFamily(own, imageId)) return image;
    CXStack *first = dispatcher ? dispatcher->getStacks() : nullptr;
    if (!first) return nullptr;
    for (CXStack *stack : ringOf(first)) {
        // The stack searched first is passed over, as its family has already failed to give the
        // image.
        if (stack != own)
            if (CXImage *image = imageInFamily(stack, imageId)) return image;
    }
    return nullptr;
}

bool makeImagePattern(CXImage *image, CXPixmap &pixmap, std::vector<CXColor> &colours) {
    return image && image->makePatternPixmap(pixmap, colours);
}

}  // namespace

CXPatternSource defaultPatternSource() { return CXPatternSource{findPatternImage, makeImagePattern}; }

CXPixmapnode::~CXPixmapnode() {
    // Pixmap and colours can only be given back through the display; without one the node just
    // goes.
    if (!screen) return;
    if (pixmap) screen->freePixmap(pixmap);
    for (CXColor &colour : colours) screen->freeColor(colour);
}

CXPixmapCache::~CXPixmapCache() { destroyList(head); }

CXPixmapnode *CXPixmapCache::findById(uint32_t imageId) const {
    if (!head) return nullptr;
    for (CXPixmapnode *node : ringOf(head)) {
        if (node->imageId == imageId) return node;
    }
    return nullptr;
}

CXPixmapnode *CXPixmapCache::findByPixmap(CXPixmap pixmap) const {
    if (!head) return nullptr;
    for (CXPixmapnode *node : ringOf(head)) {
        if (node->pixmap == pixmap) return node;
    }
    return nullptr;
}

CXPixmap CXPixmapCache::getPixmap(uint32_t imageId, CXObject *asking) {
    CXPixmapnode *node = findById(imageId);
    if (!node) {
        CXImage *image = source.findImage ? source.findImage(asking, imageId) : nullptr;
        if (!image) return 0;
        node = new CXPixmapnode(image, imageId);
        listAppend(head, node);
    }
    // True only for a node just appended, because release deletes a node as its count reaches 0. A
    // failure must therefore take the node out again, or later calls would find a record without a
    // pixmap.
    if (node->referenceCount == 0 && node->pixmap == 0) {
        // A pixmap that cannot be made is not handed out: a user holding 0
        // could never give its reference back.
        if (!source.makePatternPixmap || !source.makePatternPixmap(node->image, node->pixmap, node->colours) ||
            node->pixmap == 0) {
            delete listRemove(head, node);
            return 0;
        }
    }
    // One more would wrap the count to 0, and the pixmap could be freed while users still hold it.
    if (node->referenceCount == UINT16_MAX) return 0;
    ++node->referenceCount;
    return node->pixmap;
}

void CXPixmapCache::release(CXPixmap &handle) {
    if (handle == 0) return;
    CXPixmapnode *node = findByPixmap(handle);
    if (!node) return;
    // Cleared before the node can go, so the caller is not left with a freed pixmap. A second
    // release of the same variable then returns at once.
    handle = 0;
    if (node->referenceCount > 0) --node->referenceCount;
    if (node->referenceCount == 0) delete listRemove(head, node);
}
