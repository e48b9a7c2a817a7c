// Animated images: every frame of a GIF decoded once into its own pixmap
// pair, the frame timer that steps through them, built-in GIF data, the
// box that stands for a referenced file that cannot be read, and pixmaps a
// script lends the image.
#include "CXImage.h"

#include "CXDC.h"
#include "CXGifDecoder.h"
#include "CXGlobals.h"
#include "CXStack.h"
#include "CXUIDC.h"

#include <algorithm>
#include <string>

namespace {

// The frame timer's message; timers are told apart by this pointer.
const char frameTimerName[] = "internal";
const char magnifyTimerName[] = "internal2";

constexpr uint16_t BACK_COLOR_SLOT = 1;
constexpr uint16_t FILL_SOLID = 0;
constexpr uint16_t FILL_OPAQUE_STIPPLED = 3;
constexpr uint32_t MS_PER_DELAY_UNIT = 10;  // delays count hundredths of a second

// One decoded frame as display pixmaps at depth; the decoded pixels are
// released as soon as they are on the display, so that at most one frame
// is held twice.
CXImageFrame makeFrame(CXUIDC &dc, CXImage &image, CXGifFrame &decoded, uint16_t depth) {
    CXImageFrame frame;
    frame.delay = std::max<uint16_t>(decoded.delay, 1);
    const uint16_t w = decoded.picture.width;
    const uint16_t h = decoded.picture.height;
    CXDeviceImage *picture = dc.createImage(depth, w, h, true, 0, true, true);
    if (!picture) return frame;
    image.convertTrueColor(dc, decoded.picture, decoded.hasMask ? decoded.mask : CXBitmap(), *picture);
    frame.image = dc.createPixmap(w, h, depth);
    if (frame.image && dc.setDrawable(frame.image, depth)) dc.putImage(picture, 0, 0, 0, 0, w, h);
    dc.destroyImage(picture);
    decoded.picture = CXWordImage();
    if (decoded.hasMask) {
        frame.shownMask = std::move(decoded.mask);
        CXDeviceImage *maskImage = CXImage::buildMaskImage(dc, frame.shownMask);
        frame.mask = maskImage ? dc.createPixmap(w, h, 1) : 0;
        if (frame.mask && dc.setDrawable(frame.mask, 1)) dc.putImage(maskImage, 0, 0, 0, 0, w, h);
        dc.destroyImage(maskImage);
    }
    return frame;
}

}  // namespace

bool (*imageIconUsers)(CXImage &image, bool redraw) = nullptr;

bool CXImage::openFrames() {
    if (dataBlocks.empty() || dataBlocks[0].empty()) return false;
    CXGifImage gif;
    std::string error;
    const std::vector<uint8_t> &bytes = dataBlocks[0];
    if (!::decodeGIF(bytes.data(), bytes.size(), gif, error) || gif.frames.empty()) return false;
    if (flags & IF_CONSTANT_MASK) gifUseFirstMask(gif);
    const uint16_t depth = screen->getDepth();
    // Every frame is composed at the logical screen's size.
    pixmapWidth = naturalWidth = gif.frames[0].picture.width;
    pixmapHeight = naturalHeight = gif.frames[0].picture.height;
    const size_t count = std::min<size_t>(gif.frames.size(), INT16_MAX);
    for (size_t i = 0; i < count; ++i) frames.push_back(makeFrame(*screen, *this, gif.frames[i], depth));
    decodedMask = std::any_of(frames.begin(), frames.end(), [](const CXImageFrame &f) { return f.mask != 0; });
    frameCount = int16_t(count);
    if (count == 1) {
        // A still picture: the pixmaps are the image's own.
        CXImageFrame &only = frames[0];
        imagePixmap = only.image;
        maskPixmap = only.mask;
        shownMask = std::move(only.shownMask);
        frames.clear();
        currentFrame = 0;
        return true;
    }
    currentFrame = int16_t(std::clamp<int>(currentFrame, 0, frameCount - 1));
    const CXImageFrame &shown = frames[size_t(currentFrame)];
    imagePixmap = shown.image;
    maskPixmap = shown.mask;
    shownMask = shown.shownMask;
    if (!(flags & IF_HAS_REPEAT)) repeatCount = -1;
    repeatCounter = repeatCount;
    state &= ~IS_PLAYING_BACKWARDS;
    if (repeatCounter != 0) state |= IS_START_FRAME_TIMER;
    return true;
}

void CXImage::freeFrames() {
    if (screen) {
        screen->cancelMessages(this, frameTimerName);
        for (CXImageFrame &f : frames) {
            screen->freePixmap(f.image);
            screen->freePixmap(f.mask);
        }
    }
    frames.clear();
    state &= ~(IS_START_FRAME_TIMER | IS_PLAYING_BACKWARDS);
    imagePixmap = maskPixmap = 0;
}

void CXImage::startFrameTimer() {
    state &= ~IS_START_FRAME_TIMER;
    if (!screen || frames.size() < 2 || repeatCounter == 0) return;
    const uint16_t delay = frames[size_t(currentFrame)].delay;
    screen->addTimer(this, frameTimerName, uint32_t(delay) * MS_PER_DELAY_UNIT);
}

void CXImage::setFrame(int index) {
    if (frames.empty()) return;
    if (CXStack *stack = getStack(); stack && stack->getStateBit(SS_EFFECTS_RUNNING)) return;
    CXGifPlayState play;
    play.current = currentFrame;
    play.repeatCounter = repeatCounter;
    play.backwards = (state & IS_PLAYING_BACKWARDS) != 0;
    const bool changed = gifSetFrame(play, index, int(frames.size()), (flags & IF_PALINDROME) != 0);
    repeatCounter = int16_t(play.repeatCounter);
    setState(play.backwards, IS_PLAYING_BACKWARDS);
    if (!changed) return;
    currentFrame = int16_t(play.current);
    const CXImageFrame &shown = frames[size_t(currentFrame)];
    imagePixmap = shown.image;
    maskPixmap = shown.mask;
    shownMask = shown.shownMask;
    if (imageIconUsers) imageIconUsers(*this, true);
    redrawIfOpen(rect);
    // The magnifier shows the new frame too.
    if ((state & IS_MAGNIFIED) && magnifyHooks.follow) magnifyHooks.follow(this, rect);
}

ExecStatus CXImage::onTimer(CXTextSpan message, CXArgNode *parameters) {
    // The paint selection's marquee shares the "internal" tick of images
    // that are no animation.
    if (antsTick(message)) return ES_NORMAL;
    if (message.view() == magnifyTimerName) {
        magnifyTick();
        return ES_NORMAL;
    }
    if (message.view() != frameTimerName) return CXControl::onTimer(message, parameters);
    if (frames.size() < 2 || repeatCounter == 0) return ES_NORMAL;
    setFrame((state & IS_PLAYING_BACKWARDS) ? currentFrame - 1 : currentFrame + 1);
    // The redraw may have closed the image (and freed the frames).
    if (frames.empty() || repeatCounter == 0) return ES_NORMAL;
    // A closed image animates only while a button shows it; the next icon
    // draw starts it again.
    if (openCount == 0 && !(imageIconUsers && imageIconUsers(*this, false))) {
        state |= IS_START_FRAME_TIMER;
        return ES_NORMAL;
    }
    startFrameTimer();
    return ES_NORMAL;
}

void CXImage::drawIcon(CXDC &dc, int16_t x, int16_t y) {
    drawCentered(dc, x, y);
    if (state & IS_START_FRAME_TIMER) startFrameTimer();
}

void CXImage::setRect(const CXRect &newRect) {
    if (frames.size() < 2) {
        const bool resized = newRect.width != rect.width || newRect.height != rect.height;
        CXControl::setRect(newRect);
        // A Control-held handle crops at the release instead.
        if (resized && imagePixmap && !croppingByHandle()) scaleToRect();
        return;
    }
    CXRect moved = newRect;
    moved.width = rect.width;
    moved.height = rect.height;
    CXControl::setRect(moved);
}

bool CXImage::croppingByHandle() const {
    return (state & CS_SIZING) && (modifierState & MS_CONTROL) && !(state & IS_BORROWED_IMAGE);
}

void CXImage::scaleToRect() {
    // Pixmaps a script lent stay as they were lent.
    if (!screen || (state & (IS_BORROWED_IMAGE | IS_BORROWED_MASK)) || !rect.width || !rect.height) return;
    if (rect.width == pixmapWidth && rect.height == pixmapHeight) return;
    // The pixmaps are made anew from the stored picture: paint not yet
    // stored is stored first, so a resize never loses it.
    const CXRect wanted = rect;
    const CXDrawable drawable = screen->getDrawable();
    closeData();
    rect = wanted;
    const bool natural = rect.width == naturalWidth && rect.height == naturalHeight;
    openPicture(!natural);
    screen->setDrawable(drawable, 0);
}

void CXImage::setGIFData(const uint8_t *bytes, size_t length) {
    if (bytes && length) setFileData(bytes, length, IF_FORMAT_GIF);
    else freeStoredData();
    flags = (flags & ~(IF_FORMAT_FIELD | IF_FILE_REFERENCE)) | IF_FORMAT_GIF;
    id = 1;
}

void CXImage::drawMissingFile(CXDC &dc, const CXRect &area) {
    setDrawingColor(dc, BACK_COLOR_SLOT, false, true);
    dc.setBackground(dc.getWhite());
    dc.setFillStyle(FILL_OPAQUE_STIPPLED, 0, rect.x, rect.y);
    dc.fillRect(area);
    dc.setFillStyle(FILL_SOLID, 0, 0, 0);
}

bool CXImage::borrowPixmap(bool mask, uint32_t pixmapId) {
    if (!screen) return false;
    if (pixmapId == 0) {
        // Forgetting a lent image pixmap forgets its mask too.
        if (state & IS_BORROWED_IMAGE) {
            if (!(state & IS_BORROWED_MASK)) screen->freePixmap(maskPixmap);
            imagePixmap = maskPixmap = 0;
            shownMask = CXBitmap();
            state &= ~(IS_BORROWED_IMAGE | IS_BORROWED_MASK);
        } else if (mask && (state & IS_BORROWED_MASK)) {
            maskPixmap = 0;
            shownMask = CXBitmap();
            state &= ~IS_BORROWED_MASK;
        }
        redrawIfOpen(rect);
        return true;
    }
    CXPixmap pixmap = 0;
    uint16_t w = 0, h = 0, depth = 0;
    if (!screen->idToPixmap(pixmapId, pixmap) || !screen->getPixmapGeometry(pixmap, w, h, depth)) return false;
    if (depth != (mask ? 1 : screen->getDepth()) || w == 0 || h == 0) return false;
    if (!frames.empty()) freeFrames();
    if (mask) {
        if (!(state & IS_BORROWED_MASK)) screen->freePixmap(maskPixmap);
        maskPixmap = pixmap;
        state |= IS_BORROWED_MASK;
        // Hit tests read the lent mask as it is now.
        CXDeviceImage *bits = screen->getImage(pixmap, 0, 0, w, h);
        shownMask = bits ? bitmapOf(*bits) : CXBitmap();
        screen->destroyImage(bits);
    } else {
        if (!(state & IS_BORROWED_IMAGE)) screen->freePixmap(imagePixmap);
        // The image's own mask belongs to the picture it replaces.
        if (!(state & IS_BORROWED_MASK)) {
            screen->freePixmap(maskPixmap);
            shownMask = CXBitmap();
        }
        imagePixmap = pixmap;
        state |= IS_BORROWED_IMAGE;
        naturalWidth = pixmapWidth = rect.width = w;
        naturalHeight = pixmapHeight = rect.height = h;
    }
    redrawIfOpen(rect);
    return true;
}
