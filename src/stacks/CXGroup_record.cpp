// The stored record of a group, with its children's records nested inside
// (big-endian; string(2): 2-byte length counting the NUL):
//   object record                      the flag word tells what follows
//   [flags & 0x200000] label           string(2)
//   [flags & 0x80000]  margins         left 2, right 2, top 2, bottom 2
//   custom property sets               tag-24 records
//   [vertical scrollbar]  [horizontal scrollbar]   tag 15 records
//   children, bottom layer first       each with its tag (5: a nested group)
//   end                                tag 6
#include "CXGroup.h"

#include "CXButton.h"
#include "CXEPS.h"
#include "CXField.h"
#include "CXGeometry.h"
#include "CXGraphic.h"
#include "CXImage.h"
#include "CXMagnifier.h"
#include "CXPalette.h"
#include "CXPlayer.h"
#include "CXScrollbar.h"
#include "CXStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The tags of the control records a group holds, with the type names the
// refusal of a not yet readable record gives.
struct ChildTag {
    uint8_t tag;
    const char *typeName;
};
constexpr ChildTag childTags[] = {
    {TAG_GROUP, "group"},  {8, "button"},        {10, "field"},    {14, "image"},
    {15, "scrollbar"},     {16, "magnifier"},    {17, "color palette"},
    {18, "graphic"},       {19, "EPS"},          {23, "player"},
};

const ChildTag *findChildTag(uint8_t tag) {
    for (const ChildTag &c : childTags)
        if (c.tag == tag) return &c;
    return nullptr;
}

constexpr uint8_t IMAGE_TAG = 14;
constexpr uint8_t GRAPHIC_TAG = 18;
constexpr uint8_t MAGNIFIER_TAG = 16;
constexpr uint8_t PALETTE_TAG = 17;
constexpr uint8_t SCROLLBAR_TAG = 15;
constexpr uint8_t EPS_TAG = 19;
constexpr uint8_t PLAYER_TAG = 23;

bool isVersionOne(const char *version) { return version && std::strncmp(version, "1.0", 3) == 0; }

}  // namespace

int CXGroup::save(CXStream *stream) {
    if (streamWriteUint8(TAG_GROUP, stream) != 0) return 2;
    if (CXControl::save(stream) != 0) return 2;
    if ((flags & GF_LABEL) && streamWriteString(label.empty() ? nullptr : label.c_str(), stream, 2) != 0)
        return 2;
    if (flags & GF_MARGINS) {
        for (int16_t margin : {leftMargin, rightMargin, topMargin, bottomMargin})
            if (streamWriteInt16(margin, stream) != 0) return 2;
    }
    if (saveCustomPropertySets(stream) != 0) return 2;
    // The children's rectangles are stored unscrolled, and so are the
    // thumbs: the group stays at its origin after saving.
    if (vScrollbarObject) {
        scrollVerticallyBy(-vScroll, true);
        vScrollbarObject->moveThumb(vScroll);
        if (vScrollbarObject->save(stream) != 0) return 2;
    }
    if (hScrollbarObject) {
        scrollHorizontallyBy(-hScroll);
        hScrollbarObject->moveThumb(hScroll);
        if (hScrollbarObject->save(stream) != 0) return 2;
    }
    for (CXControl *child : ringOf(controls))
        if (child->save(stream) != 0) return 2;
    return streamWriteUint8(TAG_GROUP_END, stream) == 0 ? 0 : 2;
}

int CXGroup::load(CXStream *stream, const char *version) { return loadNested(stream, version, 0); }

int CXGroup::loadNested(CXStream *stream, const char *version, unsigned depth) {
    if (int s = loadObjectRecord(stream, version)) return s;
    if (flags & GF_LABEL) {
        char *text = nullptr;
        if (StreamStatus s = streamReadString(text, stream, 2)) return s;
        label = text ? text : "";
        std::free(text);
    }
    if (flags & GF_MARGINS) {
        for (int16_t *margin : {&leftMargin, &rightMargin, &topMargin, &bottomMargin})
            if (StreamStatus s = streamReadInt16(*margin, stream)) return s;
        if (leftMargin == defaultMargin && rightMargin == defaultMargin && topMargin == defaultMargin &&
            bottomMargin == defaultMargin)
            flags &= ~GF_MARGINS;
    }
    if (int s = loadCustomPropertySets(stream)) return s;
    for (;;) {
        uint8_t tag = 0;
        if (StreamStatus s = streamReadUint8(tag, stream)) return s;
        if (tag == TAG_GROUP_END) break;
        // Another record of the stack follows: it ends the group.
        if (!findChildTag(tag)) return osStreamSkip(stream, -1);
        if (int s = loadChild(stream, version, tag, depth)) return s;
    }
    // Old files drew a border around every group; one exactly the size of
    // its children had none meant.
    if (isVersionOne(version)) {
        childrenBounds();
        if (rect == formattedRect) flags &= ~(OF_SHOW_BORDER | OF_OPAQUE);
    }
    return 0;
}

// The first scrollbar records of a group with scrollbars shown are its
// embedded ones, the vertical first; any other is a child.
int CXGroup::loadScrollbar(CXStream *stream, const char *version) {
    auto bar = std::make_unique<CXScrollbar>();
    bar->setOwner(this);
    if (int s = bar->load(stream, version)) return s;
    if ((flags & GF_VSCROLLBAR) && !vScrollbarObject) {
        bar->allowMessages(false);
        scrollbarWidth = bar->getThickness();
        vScrollbarObject = bar.release();
    } else if ((flags & GF_HSCROLLBAR) && !hScrollbarObject) {
        bar->allowMessages(false);
        hScrollbarObject = bar.release();
    } else {
        listAppend(controls, static_cast<CXControl *>(bar.release()));
    }
    return 0;
}

int CXGroup::loadChild(CXStream *stream, const char *version, uint8_t tag, unsigned depth) {
    // A control is held here until its whole record has been read.
    auto loadInto = [&](auto control) {
        control->setOwner(this);
        if (int s = control->load(stream, version)) return s;
        listAppend(controls, static_cast<CXControl *>(control.release()));
        return 0;
    };
    if (tag == IMAGE_TAG) return loadInto(std::make_unique<CXImage>());
    if (tag == GRAPHIC_TAG) return loadInto(std::make_unique<CXGraphic>());
    if (tag == MAGNIFIER_TAG) return loadInto(std::make_unique<CXMagnify>());
    if (tag == PALETTE_TAG) return loadInto(std::make_unique<CXColors>());
    if (tag == SCROLLBAR_TAG) return loadScrollbar(stream, version);
    if (tag == TAG_FIELD) return loadInto(std::make_unique<CXField>());
    if (tag == TAG_BUTTON) return loadInto(std::make_unique<CXButton>());
    if (tag == EPS_TAG) return loadInto(std::make_unique<CXEPS>());
    if (tag == PLAYER_TAG) return loadInto(std::make_unique<CXPlayer>());
    if (tag != TAG_GROUP) {
        std::fprintf(stderr, "Group: ERROR can't read %s records yet\n", findChildTag(tag)->typeName);
        return 2;
    }
    if (depth + 1 >= groupNestingLimit) {
        std::fprintf(stderr, "Group: ERROR groups nested more than %u deep\n", groupNestingLimit);
        return 2;
    }
    // Held here until the whole child record has been read.
    auto child = std::make_unique<CXGroup>();
    child->setOwner(this);
    if (int s = child->loadNested(stream, version, depth + 1)) return s;
    listAppend(controls, static_cast<CXControl *>(child.release()));
    return 0;
}
