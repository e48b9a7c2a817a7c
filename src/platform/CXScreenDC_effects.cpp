// Visual effects on the X11 display: frames composed row by row in memory
// from the start picture and the destination, one image put per frame.
#include "CXScreenDC_effects.h"

#include "CXCard.h"
#include "CXScreenDC_xlib.h"

#include <algorithm>
#include <cstring>

namespace {

// Rows of one 16-phase dissolve start the pattern at different places, so
// no two neighbouring rows change the same columns in one phase.
constexpr uint8_t dissolveOrder[16] = {13, 2, 10, 7, 14, 8, 11, 3, 0, 5, 12, 9, 1, 6, 4, 15};
constexpr int32_t checkerSquare = 64;
constexpr int32_t blindBand = 64;
constexpr int32_t zoomStep = 16;

// size * t / duration without overflow (sizes are 16-bit, durations up to
// twice the largest effect rate).
int32_t extent(int32_t size, uint32_t t, uint32_t duration) {
    return int32_t(uint64_t(std::max(size, 0)) * t / duration);
}

bool wholeBytes(const CXDeviceImage *image) {
    return image && image->data && image->bitsPerPixel >= 8 && image->bitsPerPixel % 8 == 0 &&
           image->format == CXDeviceImage::Z_PIXMAP;
}

}  // namespace

uint32_t effectDuration(uint16_t effect, uint16_t speed, uint32_t rate) {
    if (speed <= 28) return 0;
    const uint32_t duration = rate / uint32_t(speed - 28);
    return effect == EFFECT_DISSOLVE ? duration * 2 : duration;
}

CXRect effectRectangle(const CXRect &changed, const CXRect &card, int32_t scroll) {
    // A scroll past the card leaves nothing of it in the window.
    scroll = std::clamp<int32_t>(scroll, 0, card.height);
    const CXRect shown{card.x, int16_t(std::clamp<int32_t>(card.y + scroll, INT16_MIN, INT16_MAX)), card.width,
                       uint16_t(card.height - scroll)};
    return rectIntersect(changed, shown);
}

// --- Composing frames

CXEffectFrames::CXEffectFrames(uint16_t effect, uint16_t direction, const CXDeviceImage *from,
                               const CXDeviceImage *to, CXDeviceImage *frame)
    : effect(effect), direction(direction), from(from), to(to), frame(frame) {
    if (!wholeBytes(from) || !wholeBytes(to) || !wholeBytes(frame)) return;
    if (from->bitsPerPixel != to->bitsPerPixel || to->bitsPerPixel != frame->bitsPerPixel) return;
    const uint32_t bytes = frame->bitsPerPixel / 8u;
    // Rows may be padded differently: bound by what every row holds.
    uint32_t columns = std::min({from->width, to->width, frame->width});
    for (const CXDeviceImage *image : {from, to, static_cast<const CXDeviceImage *>(frame)})
        columns = std::min(columns, image->bytesPerLine / bytes);
    uint32_t rows = std::min({from->height, to->height, frame->height});
    for (const CXDeviceImage *image : {from, to, static_cast<const CXDeviceImage *>(frame)})
        if (image->bytesPerLine != 0) rows = std::min<uint32_t>(rows, uint32_t(image->dataSize / image->bytesPerLine));
    if (columns == 0 || rows == 0) return;
    w = uint16_t(columns);
    h = uint16_t(rows);
    unit = bytes;
}

void CXEffectFrames::setZoom(int32_t x, int32_t y, uint32_t blackPixel, uint32_t whitePixel) {
    pointerX = x;
    pointerY = y;
    black = blackPixel;
    white = whitePixel;
}

void CXEffectFrames::copySpan(const CXDeviceImage *image, int32_t sy, int32_t sx, int32_t n, int32_t y,
                              int32_t dx) {
    if (sy < 0 || sy >= h || y < 0 || y >= h) return;
    // Clip both ends against the bounds of source and frame alike.
    if (sx < 0) { n += sx; dx -= sx; sx = 0; }
    if (dx < 0) { n += dx; sx -= dx; dx = 0; }
    n = std::min({n, int32_t(w) - sx, int32_t(w) - dx});
    if (n <= 0) return;
    std::memcpy(frame->data + size_t(y) * frame->bytesPerLine + size_t(dx) * unit,
                image->data + size_t(sy) * image->bytesPerLine + size_t(sx) * unit, size_t(n) * unit);
}

// The phases done so far replace, in row y, every unit whose column class
// (column mod 16) one of them picked for the row.
void CXEffectFrames::dissolveRow(int32_t y, uint32_t phases) {
    copyRow(from, y, y);
    bool fresh[16] = {};
    for (uint32_t phase = 0; phase < phases && phase < 16; ++phase)
        fresh[dissolveOrder[(dissolveOrder[phase] + uint32_t(y)) % 16]] = true;
    // Units are 4 bytes deep or 1 byte shallow: whole pixels either way
    // here, since the frame only takes byte-sized pixels.
    for (int32_t k = 0; k < 16; ++k) {
        if (!fresh[k]) continue;
        for (int32_t x = k; x < w; x += 16) copySpan(to, y, x, 1, y, x);
    }
}

// The checkerboard sweeps 128 lines: over the first 64 one colour of
// squares fills from its top line down, over the next 64 the other colour.
void CXEffectFrames::checkerRow(int32_t y, uint32_t sweep) {
    const int32_t line = y % checkerSquare;
    const int32_t band = y / checkerSquare;
    const bool firstDone = uint32_t(line) < sweep;
    const bool secondDone = int64_t(line) + checkerSquare < int64_t(sweep);
    for (int32_t x = 0, column = 0; x < w; x += checkerSquare, ++column) {
        const bool first = (column + band) % 2 == 0;
        const bool fresh = first ? firstDone : secondDone;
        copySpan(fresh ? to : from, y, x, checkerSquare, y, x);
    }
}

void CXEffectFrames::putPixel(int32_t x, int32_t y, uint32_t pixel) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t *at = frame->data + size_t(y) * frame->bytesPerLine + size_t(x) * unit;
    for (uint32_t i = 0; i < unit && i < 4; ++i) {
        const uint32_t shift = frame->byteOrder == CXDeviceImage::LSB_FIRST ? 8 * i : 8 * (unit - 1 - i);
        at[i] = uint8_t(shift < 32 ? pixel >> shift : 0);
    }
}

// A one-pixel outline covering width + 1 by height + 1 pixels, dashed 4 on
// (black) and 4 off (white) along its edges.
void CXEffectFrames::drawZoomOutline(const CXRect &box) {
    const int32_t left = box.x, top = box.y, right = box.x + box.width, bottom = box.y + box.height;
    uint32_t along = 0;
    auto dot = [&](int32_t x, int32_t y) { putPixel(x, y, (along++ / 4) % 2 == 0 ? black : white); };
    for (int32_t x = left; x <= right; ++x) dot(x, top);
    for (int32_t y = top + 1; y <= bottom; ++y) dot(right, y);
    for (int32_t x = right - 1; x >= left; --x) dot(x, bottom);
    for (int32_t y = bottom - 1; y > top; --y) dot(left, y);
}

uint32_t CXEffectFrames::stageAt(uint32_t t, uint32_t duration) const {
    const bool horizontal = direction == DIRECTION_LEFT || direction == DIRECTION_RIGHT;
    switch (effect) {
    case EFFECT_BARN_DOOR: return uint32_t(extent(w / 2, t, duration));
    case EFFECT_CHECKERBOARD: return uint32_t(extent(2 * checkerSquare, t, duration));
    case EFFECT_DISSOLVE: return uint32_t(extent(16, t, duration));
    case EFFECT_IRIS:
    case EFFECT_ZOOM: return uint32_t(extent(w, t, duration)) << 16 | uint32_t(extent(h, t, duration));
    case EFFECT_PUSH:
    case EFFECT_REVEAL:
    case EFFECT_SCROLL:
    case EFFECT_WIPE: return uint32_t(extent(horizontal ? w : h, t, duration));
    case EFFECT_SHRINK:
    case EFFECT_STRETCH: return uint32_t(extent(h, t, duration));
    case EFFECT_VENETIAN_BLINDS: return uint32_t(extent(blindBand, t, duration));
    default: return 0;
    }
}

bool CXEffectFrames::compose(uint32_t t, uint32_t duration) {
    if (!ready()) return false;
    if (duration == 0) t = duration = 1;
    t = std::min(t, duration);
    uint32_t stage = stageAt(t, duration);
    if (effect == EFFECT_ZOOM) {
        // The outline sizes are multiples of the step: frames between two
        // sizes look alike.
        const bool grow = direction == DIRECTION_OPEN || direction == DIRECTION_OUT;
        const int32_t zw = std::max(w - 2 * 8, 0), zh = std::max(h - 2 * 8, 0);
        const int32_t sw = grow ? extent(zw, t, duration) : zw - extent(zw, t, duration);
        const int32_t sh = grow ? extent(zh, t, duration) : zh - extent(zh, t, duration);
        stage = uint32_t((sw + zoomStep) / zoomStep) << 16 | uint32_t((sh + zoomStep) / zoomStep);
    }
    if (t == duration) stage = UINT32_MAX - 1;  // the destination itself
    // Before the first frame the window shows the start picture, which is
    // every effect's frame at 0 but the zoom's (whose first outline is).
    if (lastStage == UINT32_MAX && effect != EFFECT_ZOOM) lastStage = stageAt(0, duration);
    if (stage == lastStage) return false;
    lastStage = stage;
    composeStage(t, duration);
    return true;
}

void CXEffectFrames::composeStage(uint32_t t, uint32_t duration) {
    if (t == duration) {
        for (int32_t y = 0; y < h; ++y) copyRow(to, y, y);
        return;
    }
    const int32_t W = w, H = h;
    switch (effect) {
    case EFFECT_BARN_DOOR: {
        const int32_t d = extent(W / 2, t, duration);
        for (int32_t y = 0; y < H; ++y) {
            copyRow(from, y, y);
            if (direction == DIRECTION_CLOSE) {
                copySpan(to, y, 0, d, y, 0);
                copySpan(to, y, W - d, d, y, W - d);
            } else {
                const int32_t middle = W / 2;
                copySpan(to, y, middle - d, 2 * d, y, middle - d);
            }
        }
        return;
    }
    case EFFECT_CHECKERBOARD: {
        const uint32_t sweep = uint32_t(extent(2 * checkerSquare, t, duration));
        for (int32_t y = 0; y < H; ++y) checkerRow(y, sweep);
        return;
    }
    case EFFECT_DISSOLVE: {
        const uint32_t phases = uint32_t(extent(16, t, duration));
        for (int32_t y = 0; y < H; ++y) dissolveRow(y, phases);
        return;
    }
    case EFFECT_IRIS: {
        const bool open = direction == DIRECTION_OPEN;
        const int32_t bw = open ? extent(W, t, duration) : W - extent(W, t, duration);
        const int32_t bh = open ? extent(H, t, duration) : H - extent(H, t, duration);
        const int32_t left = (W - bw) / 2, top = (H - bh) / 2;
        // Opening, the new picture is inside the box; closing, outside it.
        const CXDeviceImage *inside = open ? to : from, *outside = open ? from : to;
        for (int32_t y = 0; y < H; ++y) {
            const bool inRows = y >= top && y < top + bh;
            copyRow(outside, y, y);
            if (inRows) copySpan(inside, y, left, bw, y, left);
        }
        return;
    }
    case EFFECT_PUSH:
    case EFFECT_REVEAL:
    case EFFECT_SCROLL:
    case EFFECT_WIPE: {
        const bool horizontal = direction == DIRECTION_LEFT || direction == DIRECTION_RIGHT;
        const int32_t d = extent(horizontal ? W : H, t, duration);
        // Per effect and direction: where the old picture goes (shifted by
        // oldShift) and where the new one shows (from newFrom, at newAt,
        // d wide or high).  The rest keeps the old picture in place.
        int32_t oldShift = 0, newFrom = 0, newAt = 0;
        const int32_t size = horizontal ? W : H;
        const bool towardStart = direction == DIRECTION_LEFT || direction == DIRECTION_UP ||
                                 (effect == EFFECT_WIPE && direction != DIRECTION_RIGHT && direction != DIRECTION_DOWN);
        switch (effect) {
        case EFFECT_PUSH:
            oldShift = towardStart ? -d : d;
            newFrom = towardStart ? 0 : size - d;
            newAt = towardStart ? size - d : 0;
            break;
        case EFFECT_REVEAL:
            oldShift = towardStart ? -d : d;
            newFrom = newAt = towardStart ? size - d : 0;
            break;
        case EFFECT_SCROLL:
            newFrom = towardStart ? 0 : size - d;
            newAt = towardStart ? size - d : 0;
            break;
        default:  // wipe: up (the default) and left enter from the far edge
            newFrom = newAt = towardStart ? size - d : 0;
            break;
        }
        for (int32_t y = 0; y < H; ++y) {
            if (horizontal) {
                copyRow(from, y, y);
                if (oldShift != 0) copySpan(from, y, 0, W, y, oldShift);
                copySpan(to, y, newFrom, d, y, newAt);
            } else if (y >= newAt && y < newAt + d) {
                copyRow(to, newFrom + (y - newAt), y);
            } else {
                copyRow(from, y - oldShift, y);
            }
        }
        return;
    }
    case EFFECT_SHRINK:
    case EFFECT_STRETCH: {
        const bool shrink = effect == EFFECT_SHRINK;
        const int32_t n = shrink ? H - extent(H, t, duration) : extent(H, t, duration);
        const int32_t offset = direction == DIRECTION_BOTTOM ? H - n : direction == DIRECTION_CENTER ? (H - n) / 2 : 0;
        // The squeezed picture takes n rows, sampled from all of its own;
        // the other rows show the one it gives way to, in place.
        const CXDeviceImage *squeezed = shrink ? from : to, *behind = shrink ? to : from;
        for (int32_t y = 0; y < H; ++y) {
            if (y >= offset && y < offset + n)
                copyRow(squeezed, int32_t(int64_t(y - offset) * H / n), y);
            else
                copyRow(behind, y, y);
        }
        return;
    }
    case EFFECT_VENETIAN_BLINDS: {
        const int32_t d = extent(blindBand, t, duration);
        for (int32_t y = 0; y < H; ++y) copyRow(y % blindBand < d ? to : from, y, y);
        return;
    }
    case EFFECT_ZOOM: {
        for (int32_t y = 0; y < H; ++y) copyRow(from, y, y);
        const bool grow = direction == DIRECTION_OPEN || direction == DIRECTION_OUT;
        const CXRect z{8, 8, uint16_t(std::max(W - 16, 0)), uint16_t(std::max(H - 16, 0))};
        const int32_t sw = (grow ? extent(z.width, t, duration) : z.width - extent(z.width, t, duration)) + zoomStep;
        const int32_t sh = (grow ? extent(z.height, t, duration) : z.height - extent(z.height, t, duration)) + zoomStep;
        const int32_t ow = sw / zoomStep * zoomStep, oh = sh / zoomStep * zoomStep;
        // The pointer keeps its relative place in every outline; a zoom
        // area too small to divide by centres the outlines on the pointer.
        const int32_t px = pointerX - z.x, py = pointerY - z.y;
        const int32_t left = z.x + px - (z.width ? int32_t(int64_t(ow) * px / z.width) : ow / 2);
        const int32_t top = z.y + py - (z.height ? int32_t(int64_t(oh) * py / z.height) : oh / 2);
        const CXRect box{int16_t(std::clamp(left, -32768, 32767)), int16_t(std::clamp(top, -32768, 32767)),
                         uint16_t(ow), uint16_t(oh)};
        std::move(ring + 1, ring + 5, ring);
        ring[4] = box;
        ringCount = std::min<uint32_t>(ringCount + 1, 5);
        for (uint32_t i = 5 - ringCount; i < 5; ++i) drawZoomOutline(ring[i]);
        return;
    }
    default:
        for (int32_t y = 0; y < H; ++y) copyRow(to, y, y);
        return;
    }
}

// --- Playing effects on a stack window

CXEffectPlayer *CXEffectPlayer::playing = nullptr;

CXEffectPlayer::CXEffectPlayer(CXScreenDC &display, CXWindow window, CXCard *card, const CXRect &area)
    : display(display), window(window), card(card), area(area) {
    playing = this;
    CXScreenDC::XState &s = display.x();
    if (!s.display || window == 0 || area.width == 0 || area.height == 0) return;
    // The buffer still holds what the window shows; without one (nothing
    // drawn yet) the window itself is read.
    const auto buffer = s.backBuffers.find(window);
    const CXDrawable source = buffer != s.backBuffers.end() ? CXDrawable(buffer->second.pixmap) : CXDrawable(window);
    shown = display.getImage(source, area.x, area.y, area.width, area.height);
    onScreen = shown;
}

CXEffectPlayer::~CXEffectPlayer() {
    if (playing == this) playing = nullptr;
    release();
    display.destroyImage(shown);
}

void CXEffectPlayer::putPart(CXDeviceImage *image, const CXRect &part) {
    if (!image || part.width == 0 || part.height == 0) return;
    // The image may be smaller than the area when the server gave less.
    const CXRect held = rectIntersect(part, CXRect{area.x, area.y, uint16_t(std::min<uint32_t>(image->width, 65535)),
                                                   uint16_t(std::min<uint32_t>(image->height, 65535))});
    if (held.width == 0 || held.height == 0) return;
    CXScreenDC::XState &s = display.x();
    const Drawable saved = s.drawable;
    const int savedDepth = s.drawableDepth;
    display.setDrawable(window, 0);
    display.clearClip();
    display.putImage(image, int16_t(held.x - area.x), int16_t(held.y - area.y), held.x, held.y, held.width,
                     held.height);
    display.setDrawable(CXDrawable(saved), uint16_t(savedDepth));
}

bool CXEffectPlayer::redrawExposed(CXWindow window, const CXRect &exposed) {
    CXEffectPlayer *player = playing;
    if (!player || player->window != window) return false;
    const CXRect &a = player->area;
    const CXRect inside = rectIntersect(exposed, a);
    if (inside.width == 0 || inside.height == 0) {
        player->display.copyBackBuffer(window, exposed);
        return true;
    }
    // Outside the area the buffer holds what the window shows: the bands
    // above and below the area, then left and right of it.
    const int32_t top = exposed.y, bottom = exposed.y + exposed.height;
    const int32_t left = exposed.x, right = exposed.x + exposed.width;
    const int32_t insideBottom = inside.y + inside.height, insideRight = inside.x + inside.width;
    auto band = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        return CXRect{int16_t(x0), int16_t(y0), uint16_t(std::max(x1 - x0, 0)), uint16_t(std::max(y1 - y0, 0))};
    };
    for (const CXRect &outside : {band(left, top, right, inside.y), band(left, insideBottom, right, bottom),
                                  band(left, inside.y, inside.x, insideBottom),
                                  band(insideRight, inside.y, right, insideBottom)})
        if (outside.width != 0 && outside.height != 0) player->display.copyBackBuffer(window, outside);
    player->putPart(player->onScreen, inside);
    return true;
}

void CXEffectPlayer::release() {
    if (onScreen == frame || onScreen == destination) onScreen = shown;
    delete frames;
    frames = nullptr;
    display.destroyImage(frame);
    frame = nullptr;
    display.destroyImage(destination);
    destination = nullptr;
}

bool CXEffectPlayer::start(uint16_t effect, uint16_t direction, uint16_t destinationCode) {
    release();
    CXScreenDC::XState &s = display.x();
    if (!s.display || window == 0 || !card) return false;
    // The card goes into the back buffer only: the window keeps the old
    // picture until the frames replace it.
    display.drawCardArea(window, card, area, false);
    const auto buffer = s.backBuffers.find(window);
    const CXDrawable source = buffer != s.backBuffers.end() ? CXDrawable(buffer->second.pixmap) : CXDrawable(window);
    destination = display.getImage(source, area.x, area.y, area.width, area.height);
    if (!destination || !destination->data) return false;
    const uint32_t bytes = destination->bitsPerPixel / 8u;
    auto fill = [&](auto pixelAt) {
        for (uint32_t y = 0; y < destination->height; ++y) {
            uint8_t *row = destination->data + size_t(y) * destination->bytesPerLine;
            for (uint32_t x = 0; x < destination->width && (x + 1) * bytes <= destination->bytesPerLine; ++x) {
                const uint32_t pixel = pixelAt(x, y);
                for (uint32_t i = 0; i < bytes && i < 4; ++i) row[x * bytes + i] = uint8_t(pixel >> (8 * i));
            }
        }
    };
    const uint32_t blackPixel = uint32_t(BlackPixel(s.display, DefaultScreen(s.display)));
    const uint32_t whitePixel = uint32_t(WhitePixel(s.display, DefaultScreen(s.display)));
    if (bytes >= 1 && destination->format == CXDeviceImage::Z_PIXMAP) {
        switch (destinationCode) {
        case DESTINATION_BLACK: fill([&](uint32_t, uint32_t) { return blackPixel; }); break;
        case DESTINATION_WHITE: fill([&](uint32_t, uint32_t) { return whitePixel; }); break;
        case DESTINATION_GRAY:
            fill([&](uint32_t x, uint32_t y) { return (x + y) % 2 == 0 ? blackPixel : whitePixel; });
            break;
        case DESTINATION_INVERSE:
            for (uint32_t y = 0; y < destination->height; ++y) {
                uint8_t *row = destination->data + size_t(y) * destination->bytesPerLine;
                for (uint32_t i = 0; i < destination->bytesPerLine; ++i) row[i] = uint8_t(~row[i]);
            }
            break;
        default: break;
        }
    }
    if (!shown || effect == EFFECT_PLAIN) return false;
    frame = display.createImage(destination->depth, area.width, area.height, false, 0, true, true);
    if (!frame) return false;
    frame->byteOrder = destination->byteOrder;
    frame->bitOrder = destination->bitOrder;
    frames = new CXEffectFrames(effect, direction, shown, destination, frame);
    if (!frames->ready()) return false;
    int16_t mouseX = 0, mouseY = 0;
    display.queryMouse(mouseX, mouseY);
    frames->setZoom(mouseX - area.x, mouseY - area.y, blackPixel, whitePixel);
    return true;
}

bool CXEffectPlayer::step(uint32_t t, uint32_t duration) {
    if (!frames || !frames->ready() || !frames->compose(t, duration)) return false;
    CXScreenDC::XState &s = display.x();
    const Drawable saved = s.drawable;
    const int savedDepth = s.drawableDepth;
    display.setDrawable(window, 0);
    display.clearClip();
    display.putImage(frame, 0, 0, area.x, area.y, frames->width(), frames->height());
    display.setDrawable(CXDrawable(saved), uint16_t(savedDepth));
    onScreen = frame;
    return true;
}

void CXEffectPlayer::finish() {
    if (!destination) {
        release();
        return;
    }
    CXScreenDC::XState &s = display.x();
    const Drawable saved = s.drawable;
    const int savedDepth = s.drawableDepth;
    display.setDrawable(window, 0);
    display.clearClip();
    display.putImage(destination, 0, 0, area.x, area.y, area.width, area.height);
    display.setDrawable(CXDrawable(saved), uint16_t(savedDepth));
    // What the window shows now is where the next effect starts.
    display.destroyImage(shown);
    shown = onScreen = destination;
    destination = nullptr;
    release();
}
