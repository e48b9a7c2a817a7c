// The pattern pixmap cache: sharing by image id, reference counting, freeing
// with the last release, and ids that name no image.
#include "CXPixmapCache.h"

#include "CXGlobals.h"
#include "CXImage.h"
#include "CXUIDC.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A display that records what is freed.
class FreeRecorder : public CXUIDC {
public:
    // The handle arrives by reference, so it has to be copied into the list before it is zeroed;
    // in the other order each recorded entry would be 0.
    void freePixmap(CXPixmap &pixmap) override {
        freedPixmaps.push_back(pixmap);
        pixmap = 0;
    }
    void freeColor(CXColor &colour) override { freedColours.push_back(colour.pixel); }
    std::vector<CXPixmap> freedPixmaps;
    std::vector<uint32_t> freedColours;
};

// Stands in for the loaded images. It holds plain pointers to the fixture's members, so the
// fixture's destructor empties it before those images die.
std::map<uint32_t, CXImage *> images;
CXPixmap nextPixmap = 100;
int made = 0;

CXImage *findTestImage(CXObject *, uint32_t imageId) {
    auto found = images.find(imageId);
    return found == images.end() ? nullptr : found->second;
}

// The attempt is counted before the failure check, so made includes failed attempts. Colour pixels
// follow from the handle: pixmap 100 gets colours 1000 and 1001, which lets a test match freed
// colours to their pixmap.
bool makeTestPixmap(CXImage *image, CXPixmap &pixmap, std::vector<CXColor> &colours) {
    ++made;
    if (image->getName() == "broken") return false;
    pixmap = nextPixmap++;
    colours.assign(2, CXColor());
    colours[0].pixel = pixmap * 10;
    colours[1].pixel = pixmap * 10 + 1;
    return true;
}

struct PixmapCacheTest : ::testing::Test {
    FreeRecorder display;
    // This initializer runs before the constructor body points screen at the recorder, so it
    // captures the previous display.
    CXUIDC *savedScreen = screen;
    CXPixmapCache cache;
    CXImage first;
    CXImage second;
    CXObject user;

    PixmapCacheTest() {
        screen = &display;
        cache.setSource(CXPatternSource{findTestImage, makeTestPixmap});
        first.setId(1001);
        second.setId(1002);
        images = {{1001, &first}, {1002, &second}};
        made = 0;
    }
    // A destructor body runs before the members are destroyed, so screen is already switched back
    // when the fixture's own cache goes.
    ~PixmapCacheTest() override {
        images.clear();
        screen = savedScreen;
    }
};

}  // namespace

TEST_F(PixmapCacheTest, UsersOfOneIdShareOnePixmapUntilTheLastRelease) {
    CXPixmap a = cache.getPixmap(1001, &user);
    CXPixmap b = cache.getPixmap(1001, &user);
    CXPixmap other = cache.getPixmap(1002, &user);
    ASSERT_NE(a, 0u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(cache.size(), 2u);

    // Kept as a copy because release() zeroes the handle it is given, and the freed lists are
    // compared with the old value below.
    const CXPixmap shared = a;
    cache.release(a);
    EXPECT_EQ(a, 0u);
    EXPECT_TRUE(display.freedPixmaps.empty());
    cache.release(b);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(display.freedPixmaps, std::vector<CXPixmap>{shared});
    EXPECT_EQ(display.freedColours, (std::vector<uint32_t>{shared * 10, shared * 10 + 1}));
    EXPECT_EQ(cache.size(), 1u);

    // Asked again, the pixmap is made anew.
    CXPixmap again = cache.getPixmap(1001, &user);
    EXPECT_NE(again, 0u);
    EXPECT_EQ(made, 3);
    cache.release(again);
    cache.release(other);
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(PixmapCacheTest, IdsWithoutImageOrPixmapGiveNothingAndCacheNothing) {
    EXPECT_EQ(cache.getPixmap(4242, &user), 0u);
    second.setName("broken");
    EXPECT_EQ(cache.getPixmap(1002, &user), 0u);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.getPixmap(1002, nullptr), 0u);
    // Id 4242 finds no image and never reaches the maker; the two requests for 1002 each reach it
    // and fail, which makes 2.
    EXPECT_EQ(made, 2);  // the failure is not remembered: the image may get pixels
}

TEST_F(PixmapCacheTest, ReleaseLeavesEmptyAndForeignHandlesAlone) {
    CXPixmap held = cache.getPixmap(1001, &user);
    CXPixmap empty = 0;
    cache.release(empty);
    EXPECT_EQ(empty, 0u);
    // Handles made here count up from 100, so 7 can't belong to the cache.
    CXPixmap foreign = 7;
    cache.release(foreign);
    EXPECT_EQ(foreign, 7u);
    EXPECT_TRUE(display.freedPixmaps.empty());
    cache.release(held);
    EXPECT_EQ(display.freedPixmaps.size(), 1u);
}

TEST_F(PixmapCacheTest, AnEntryKeepsTheIdItWasMadeWith) {
    CXPixmap held = cache.getPixmap(1001, &user);
    first.setId(2001);
    // The source no longer knows 1001, so the next request for it can only be met from the
    // existing entry.
    images = {{2001, &first}};
    CXPixmap sameId = cache.getPixmap(1001, &user);
    EXPECT_EQ(sameId, held);  // still shared under the old id
    CXPixmap byNewId = cache.getPixmap(2001, &user);
    EXPECT_NE(byNewId, held);
    EXPECT_EQ(cache.size(), 2u);
    // Three handles but two entries: held and sameId share one, which therefore needs both
    // releases.
    for (CXPixmap *handle : {&held, &sameId, &byNewId}) cache.release(*handle);
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(PixmapCacheTest, DestroyingTheCacheFreesWhatItHolds) {
    {
        // A cache of its own scope, destroyed while screen still points at the recorder; the
        // returned handles are dropped on purpose, so nothing is released beforehand.
        CXPixmapCache local;
        local.setSource(CXPatternSource{findTestImage, makeTestPixmap});
        local.getPixmap(1001, &user);
        local.getPixmap(1002, &user);
    }
    EXPECT_EQ(display.freedPixmaps.size(), 2u);
    EXPECT_EQ(display.freedColours.size(), 4u);
}
