// Pattern pixmaps shared by image id.  Minimal form: the empty cache that
// start-up makes; sharing and releasing come with the full cache.
#pragma once

class CXPixmapCache {
public:
    CXPixmapCache() = default;
    CXPixmapCache(const CXPixmapCache &) = delete;
    CXPixmapCache &operator=(const CXPixmapCache &) = delete;
};
