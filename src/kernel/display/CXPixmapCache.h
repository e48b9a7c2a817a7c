// Pattern pixmaps shared by image id: every user of the same pattern image
// gets the same pixmap, counted by reference; the pixmap and its colours
// are freed when the last user lets go.
#pragma once

#include "CXDLlist.h"
#include "CXTypes.h"

#include <cstdint>
#include <vector>

class CXImage;
class CXObject;

class CXPixmapnode : public CXDLlist {
public:
    CXPixmapnode(CXImage *sourceImage, uint32_t sharedId) : image(sourceImage), imageId(sharedId) {}
    // Frees the pixmap and every allocated colour through the display.
    ~CXPixmapnode() override;

    CXImage *image;         // not owned; used only to make the pixmap
    uint32_t imageId;       // the id the pixmap is shared under, fixed at creation
    CXPixmap pixmap = 0;    // owned; 0 until made
    std::vector<CXColor> colours;  // allocated for the pixmap, owned
    uint16_t referenceCount = 0;
};

// Where the cache finds pattern images and how it turns them into pixmaps.
// The defaults look the image up from the asking object's stack (that
// stack, its family, then every stack) and have the image make the pixmap;
// tests put their own in.
struct CXPatternSource {
    CXImage *(*findImage)(CXObject *asking, uint32_t imageId);
    // Makes the pixmap and the colours it allocated; false when it cannot.
    bool (*makePatternPixmap)(CXImage *image, CXPixmap &pixmap, std::vector<CXColor> &colours);
};
CXPatternSource defaultPatternSource();

class CXPixmapCache {
public:
    CXPixmapCache() : source(defaultPatternSource()) {}
    ~CXPixmapCache();
    CXPixmapCache(const CXPixmapCache &) = delete;
    CXPixmapCache &operator=(const CXPixmapCache &) = delete;

    // The pixmap of the pattern image with that id, for the asking object,
    // with one more reference; 0 when no image has the id or no pixmap can
    // be made (then nothing is cached or counted).
    CXPixmap getPixmap(uint32_t imageId, CXObject *asking);
    // Gives back one reference to the handle's pixmap and empties the handle;
    // the last reference frees the pixmap.  An empty handle, or a pixmap the
    // cache does not hold, is left alone.
    void release(CXPixmap &handle);

    // Number of cached pixmaps.
    unsigned size() const { return listCount(head); }
    void setSource(const CXPatternSource &newSource) { source = newSource; }

private:
    CXPixmapnode *findById(uint32_t imageId) const;
    CXPixmapnode *findByPixmap(CXPixmap pixmap) const;

    CXPixmapnode *head = nullptr;
    CXPatternSource source;
};
