// The HyperCard conversion: the stack, its cards and backgrounds, pictures,
// icons and cursors, and the stack reader's hand-off.
#include "CXHcConvert.h"
#include "CXHcConvert_internal.h"

#include "CXAudioClip.h"
#include "CXCard.h"
#include "CXGroup.h"
#include "CXHcImporter.h"
#include "CXImage.h"
#include "CXImageBuffers.h"
#include "CXStack.h"
#include "CXStartup.h"
#include "CXTextStyle.h"

#include <algorithm>
#include <memory>

// Builds an engine stack from the records an importer has read, by copying the engine's template
// objects and filling in the copies. hcImportStack reads the file and passes it to hcConvertStack,
// which runs convert once on a temporary converter. convert sorts the texts by part, makes a bare
// group per background, then the cards, the groups' contents, leftover pictures, icons, cursors
// and sounds. Cards, backgrounds and pictures keep their record ids; parts and resource groups
// draw from nextId, which starts no lower than the importer's highest id. The texts and pictures
// maps carry state between these steps.
CXHcConverter::CXHcConverter(CXHcImporter &from, CXStack *to) : importer(from), stack(to) {
    nextId = std::max<uint32_t>(importer.maxId(), to->getId());
    for (const CXHcbmap &icon : importer.icons) stackIcons.insert(int32_t(icon.id));
}

// An empty script makes no call at all, so the object keeps whatever script its template copy came
// with.
void CXHcConverter::setScript(CXObject *object, const std::string &macScript) {
    if (!macScript.empty()) object->setScript(hcConvertScript(macScript));
}

// The texts of every card go to the part they belong to before any control
// is made: background parts gather the texts of all their cards.
void CXHcConverter::attachTexts() {
    // Holds addresses of the importer's records, as do the keys and values of texts, so those
    // vectors must not change size until the last part is made.
    std::unordered_map<uint32_t, const CXHcbkgd *> backgrounds;
    for (const CXHcbkgd &b : importer.backgrounds) {
        backgrounds[b.id] = &b;
        // The background's own texts go in before those of its cards. textsOf lets the later of
        // two texts with one card id win, so this order matters.
        for (const CXHctext &text : b.contents)
            if (b.findPart(text.partId)) texts[{&b, text.partId}].push_back(&text);
    }
    for (const CXHccard &card : importer.cards) {
        auto bg = backgrounds.find(card.backgroundId);
        for (const CXHctext &text : card.contents) {
            // A card text belongs either to a part of the card itself or to a part of its
            // background. When the background id is unknown the layer is null and the text is
            // dropped.
            const CXHclayer *layer = text.cardPart ? static_cast<const CXHclayer *>(&card)
                                     : bg != backgrounds.end() ? bg->second
                                                               : nullptr;
            if (layer && layer->findPart(text.partId)) texts[{layer, text.partId}].push_back(&text);
        }
    }
}

// A part's texts, one per card: where a damaged file gives a card two texts
// for one part, the last one counts.
std::vector<const CXHctext *> CXHcConverter::textsOf(const CXHclayer &layer, int16_t partId) const {
    // A part without texts has no entry, and the lookup must not add one because the method is
    // const.
    auto found = texts.find({&layer, partId});
    if (found == texts.end()) return {};
    const std::vector<const CXHctext *> &all = found->second;
    std::unordered_map<uint32_t, size_t> last;
    // Later indexes overwrite earlier ones. For card ids 5, 7, 5 the map ends as 5 at index 2 and
    // 7 at index 1, so the second loop keeps indexes 1 and 2 in their original order.
    for (size_t i = 0; i < all.size(); ++i) last[all[i]->cardId] = i;
    std::vector<const CXHctext *> out;
    out.reserve(last.size());
    for (size_t i = 0; i < all.size(); ++i)
        if (last[all[i]->cardId] == i) out.push_back(all[i]);
    return out;
}

// A picture becomes a two-colour image: black where the picture is black,
// white where the mask shows it and the picture is not black, transparent
// elsewhere.  Without a mask the white pixels are transparent.
CXImage *CXHcConverter::makeImage(CXHcbmap &bitmap) {
    // The bits are decoded here, just before use, and dropped again at the end, so that not all
    // pictures lie unpacked in memory at once. The caller sets bitmap.visible beforehand, since it
    // is copied to the image below.
    importer.decodeBitmap(bitmap);
    if (bitmap.image.empty() && bitmap.mask.empty()) return nullptr;
    CXHcRect u = bitmap.imageRect;
    if (!bitmap.mask.empty()) {
        const CXHcRect &m = bitmap.maskRect;
        if (bitmap.image.empty()) u = m;
        // The image must cover both rectangles, as picture and mask may differ in extent. A
        // picture from 10 to 20 across with a mask from 8 to 18 gives 8 to 20, 12 pixels wide.
        // With no picture u is already the mask's rectangle, so its own unused one cannot stretch
        // the result.
        u = {std::min(u.left, m.left), std::min(u.top, m.top), std::max(u.right, m.right),
             std::max(u.bottom, m.bottom)};
    }
    const int width = std::max(0, u.width()), height = std::max(0, u.height());
    // Width and height are narrowed to 16 bits below, where 65536 would wrap to 0; empty and
    // oversized pictures give null, which the callers skip.
    if (width == 0 || height == 0 || width > UINT16_MAX || height > UINT16_MAX) return nullptr;
    auto image = std::make_unique<CXImage>(*templateImage);
    image->setOwner(stack);
    image->setId(uint32_t(bitmap.id));
    image->setName(bitmap.name);

    CXWordImage pixels{uint16_t(width), uint16_t(height)};
    CXBitmap shown{uint16_t(width), uint16_t(height), false};
    auto place = [&](const CXHcBits &bits, const CXHcRect &at, bool black) {
        // The shift from the bitmap's own coordinates to those of the image. With u.left 8 and
        // at.left 10, column 0 of the bitmap lands in column 2. Pixels that fall outside the image
        // are left out.
        const int dx = at.left - u.left, dy = at.top - u.top;
        for (int y = 0; y < bits.height; ++y) {
            if (y + dy < 0 || y + dy >= height) continue;
            for (int x = 0; x < bits.width; ++x) {
                if (x + dx < 0 || x + dx >= width || !bits.pixel(x, y)) continue;
                // Black pixels are marked as shown too, so a black pixel outside the mask still
                // appears.
                shown.set(uint32_t(x + dx), uint32_t(y + dy));
                if (black) pixels.at(uint32_t(x + dx), uint32_t(y + dy)) = 0;
            }
        }
    };
    const bool withMask = !bitmap.mask.empty();
    // Index 0 is black, 1 white; with a mask every shown pixel starts white.
    if (withMask) {
        for (uint32_t &p : pixels.pixels) p = 1;
        place(bitmap.mask, bitmap.maskRect, false);
        image->setColorTable({CXColor{0, 0, 0, 0}, CXColor{0, 65535, 65535, 65535}});
    } else {
        image->setColorTable({CXColor{0, 0, 0, 0}});
    }
    // Has to follow the mask pass: the fill with 1 would otherwise turn the black pixels white.
    place(bitmap.image, bitmap.imageRect, true);
    image->storePixels(pixels, &shown);
    image->setRect(CXRect{u.left, u.top, uint16_t(width), uint16_t(height)});
    image->setFlag(bitmap.visible, OF_VISIBLE);
    image->setHotSpot(bitmap.xHot, bitmap.yHot);
    // The picture is held by the image now.
    bitmap.image = CXHcBits();
    bitmap.mask = CXHcBits();
    return image.release();
}

// A sampled sound: signed 8-bit samples in one channel at the sound's rate;
// the samples move to the clip.
CXAudioClip *CXHcConverter::makeAudioClip(CXHcsnd &sound) {
    auto *clip = new CXAudioClip;
    // The cast keeps the bit pattern of each sample, so -1 becomes 255 and the clip's bytes still
    // read as signed values.
    std::vector<uint8_t> bytes(sound.samples.size());
    std::transform(sound.samples.begin(), sound.samples.end(), bytes.begin(), [](int8_t s) { return uint8_t(s); });
    // Assigning a new vector gives up the old buffer, whereas clear() would keep its capacity.
    sound.samples = std::vector<int8_t>();
    clip->setSound(std::move(bytes), 0, 1, 1, sound.rate);
    clip->setName(sound.name);
    return clip;
}

// Only the group's own properties are set here. Cards need the group to exist before they can take
// it in, while its picture and parts wait for fillGroup.
CXGroup *CXHcConverter::makeGroupShell(const CXHcbkgd &background) {
    auto *group = new CXGroup(*templateGroup);
    group->setOwner(stack);
    group->setId(background.id);
    group->setName(background.name);
    group->setRect(CXRect{0, 0, importer.cardWidth, importer.cardHeight});
    group->setFlag(background.flags & HC_LAYER_DONT_SEARCH, GF_DONT_SEARCH);
    group->setFlag(background.flags & HC_LAYER_CANT_DELETE, GF_CANT_DELETE);
    setScript(group, background.script);
    return group;
}

// Runs after all cards are made. The picture goes in ahead of the parts, and the group joins the
// stack only once it is filled.
void CXHcConverter::fillGroup(CXGroup *group, const CXHcbkgd &background) {
    if (background.bitmapId != 0) {
        if (CXHcbmap *bitmap = importer.findBitmap(background.bitmapId)) {
            bitmap->visible = !(background.flags & HC_LAYER_HIDE_PICTURE);
            if (CXImage *picture = makeImage(*bitmap)) group->appendControl(picture);
            pictures[background.bitmapId] = nullptr;  // taken: no image of its own
        }
    }
    for (const CXHcpart &part : background.parts) {
        CXControl *control = makeControl(background, part);
        if (control) group->appendControl(control);
    }
    stack->appendControl(group);
}

// The card takes its background group first, then its picture, then its parts in record order.
CXCard *CXHcConverter::makeCard(const CXHccard &from, CXGroup *background) {
    auto *card = new CXCard(*templateCard);
    card->setOwner(stack);
    card->setId(from.id);
    card->setName(from.name);
    card->setFlag(from.flags & HC_LAYER_DONT_SEARCH, CF_DONT_SEARCH);
    card->setFlag(from.flags & HC_LAYER_CANT_DELETE, CF_CANT_DELETE);
    card->setMarked(from.marked);
    setScript(card, from.script);
    if (background) card->appendControl(background, false);
    if (from.bitmapId != 0) {
        auto known = pictures.find(from.bitmapId);
        CXImage *picture = known != pictures.end() ? known->second : nullptr;
        // The first card to name a picture makes the image and decides its visibility; later cards
        // with the same id share that image. A failed attempt is stored as null, so it is not
        // repeated.
        if (known == pictures.end()) {
            if (CXHcbmap *bitmap = importer.findBitmap(from.bitmapId)) {
                bitmap->visible = !(from.flags & HC_LAYER_HIDE_PICTURE);
                picture = makeImage(*bitmap);
                if (picture) stack->appendControl(picture);
            }
            pictures[from.bitmapId] = picture;
        }
        if (picture) card->appendControl(picture, false);
    }
    for (const CXHcpart &part : from.parts) {
        CXControl *control = makeControl(from, part);
        // A record that is neither button nor field yields no control.
        if (!control) continue;
        stack->appendControl(control);
        card->appendControl(control, false);
    }
    return card;
}

// Icons and cursors each gather in a group of their own, off every card.
void CXHcConverter::makeResourceGroup(std::vector<CXHcbmap> &bitmaps, const char *name) {
    // Without bitmaps no group is made, so a stack that has no icons gets no empty "HC Icons"
    // group.
    if (bitmaps.empty()) return;
    auto *group = new CXGroup(*templateGroup);
    group->setOwner(stack);
    group->setId(newId());
    group->setName(name);
    for (CXHcbmap &bitmap : bitmaps)
        if (CXImage *image = makeImage(bitmap)) group->appendControl(image);
    stack->appendControl(group);
}

void CXHcConverter::convert(const std::string &name) {
    stack->setFlag(true, SF_DYNAMIC_PATHS | SF_HC_ADDRESSING | SF_HC_STACK);
    // Only the part after the last slash is kept: "disks/Home" becomes "Home", and a name without
    // a slash stays whole.
    const size_t slash = name.rfind('/');
    stack->setName(slash == std::string::npos ? name : name.substr(slash + 1));
    setScript(stack, importer.stackScript);
    const CXRect old = stack->getRect();
    stack->setRect(CXRect{old.x, old.y, importer.cardWidth, importer.cardHeight});
    // The stack's default font is the same 12-point plain helvetica that setPartFont treats as
    // needing no font on the part.
    stack->setFontIndex(stack->findOrAddFont(CXTextSpan("helvetica"), 12, TS_PLAIN));
    stack->setTextHeight(16);
    stack->setFlag(true, OF_HAS_FONT);

    // Must come before any card or group is filled, because makeField and makeButton fetch their
    // texts through textsOf.
    attachTexts();
    std::unordered_map<uint32_t, CXGroup *> groups;
    for (const CXHcbkgd &background : importer.backgrounds) groups[background.id] = makeGroupShell(background);
    CXCard *first = nullptr;
    for (const CXHccard &from : importer.cards) {
        auto bg = groups.find(from.backgroundId);
        CXCard *card = makeCard(from, bg == groups.end() ? nullptr : bg->second);
        stack->addCard(card);
        if (!first) first = card;
    }
    for (const CXHcbkgd &background : importer.backgrounds) fillGroup(groups[background.id], background);
    // Pictures no card or background named still become images.
    for (CXHcbmap &bitmap : importer.bitmaps) {
        // The presence of the id counts, not its value: a null entry also means the picture has
        // been dealt with.
        if (pictures.count(uint32_t(bitmap.id))) continue;
        if (CXImage *image = makeImage(bitmap)) stack->appendControl(image);
    }
    makeResourceGroup(importer.icons, "HC Icons");
    makeResourceGroup(importer.cursors, "HC cursors");
    if (first) stack->setCurrentCard(first, false, false);
    // Passes on the last id handed out by newId, so it has to follow every step that makes parts
    // or resource groups.
    stack->setIdCounter(nextId);
    // The clips take their ids after every converted object's.
    for (CXHcsnd &sound : importer.sounds) stack->addAudioClip(makeAudioClip(sound));

    // The keys and values of texts point into these vectors, so textsOf must not be called from
    // here on.
    importer.cards.clear();
    importer.backgrounds.clear();
    importer.bitmaps.clear();
    importer.icons.clear();
    importer.cursors.clear();
    importer.sounds.clear();
}

CXStack *hcConvertStack(CXHcImporter &importer, const std::string &name) {
    // Without a template there is nothing to copy, and the importer's records stay untouched.
    if (!templateStack) return nullptr;
    auto *stack = new CXStack(*templateStack);
    stack->setOwner(nullptr);
    CXHcConverter(importer, stack).convert(name);
    return stack;
}

// The result pointer is cleared first, so each failure leaves it null along with the return value
// 2.
int hcImportStack(CXStream *stream, const char *path, CXStack *&stack) {
    stack = nullptr;
    CXHcImporter importer;
    if (!stream || importer.readFile(stream) != 0) return 2;
    // A name stored in the wrapping is preferred. Raw files and wrappings with an empty name fall
    // back to the path, and a null path to an empty name.
    std::string name = importer.wrapping == CXHcWrapping::raw || importer.macName.empty() ? std::string(path ? path : "")
                                                                                          : importer.macName;
    stack = hcConvertStack(importer, name);
    return stack ? 0 : 2;
}
