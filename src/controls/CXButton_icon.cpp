// Button icons: which image a button shows for its state, the open buttons
// that show one (so that an animated image's frame change reaches them),
// and where the icon and the label go when both show.
#include "CXButton.h"

#include "CXImage.h"
#include "CXStack.h"

#include <algorithm>
#include <vector>

namespace {

// The open buttons now showing an icon.  Buttons leave it when they close
// (their destructor closes them first), so no entry outlives its button.
std::vector<CXButton *> &iconShowers() {
    static std::vector<CXButton *> showers;
    return showers;
}

}  // namespace

// Asked by an image whose frame changed: the buttons showing it redraw.
bool CXButton::redrawIconUsers(CXImage &image, bool redraw) {
    bool shown = false;
    // A copy: a redraw never adds or removes showers, but the list must not
    // be walked while anything could.
    const std::vector<CXButton *> showers = iconShowers();
    for (CXButton *button : showers) {
        if (button->findIconImage() != &image) continue;
        shown = true;
        if (!redraw) break;
        button->redrawRect(button->getRect(), false);
    }
    return shown;
}

uint32_t CXButton::wantedIconId() const { return (isHilited() && hiliteIcon != 0) ? hiliteIcon : icon; }

void CXButton::updateIcon() {
    if (openCount == 0) return;
    // The icon is kept by id and looked up where drawn, so an image deleted
    // meanwhile leaves nothing dangling.
    const uint32_t wanted = wantedIconId();
    if (wanted == shownIcon) return;
    std::vector<CXButton *> &showers = iconShowers();
    if (shownIcon == 0) showers.push_back(this);
    shownIcon = wanted;
    if (shownIcon == 0) showers.erase(std::remove(showers.begin(), showers.end(), this), showers.end());
    imageIconUsers = redrawIconUsers;
}

void CXButton::forgetIcon() {
    if (shownIcon == 0) return;
    std::vector<CXButton *> &showers = iconShowers();
    showers.erase(std::remove(showers.begin(), showers.end(), this), showers.end());
    shownIcon = 0;
}

CXImage *CXButton::stateIconImage() { return lookUpIcon(wantedIconId()); }

// The search of the stack, its family and every stack runs once for each
// id and stack until an image is made, opened, removed or deleted; a
// redraw in between costs no search, and an answer of none is kept too.
// A kept pointer is only used while the generation it was found in lasts,
// so a deleted image is never touched.
CXImage *CXButton::lookUpIcon(uint32_t id) {
    if (id == 0) return nullptr;
    CXStack *stack = getStack();
    if (!stack) return nullptr;
    IconLookup &entry = iconLookups[id == icon ? 0 : 1];
    if (entry.id == id && entry.stack == stack && entry.generation == imageGeneration &&
        (!entry.image || entry.image->getId() == id))
        return entry.image;
    entry.image = dynamic_cast<CXImage *>(stack->findObjectById(CT_IMAGE, id));
    entry.stack = stack;
    entry.id = id;
    entry.generation = imageGeneration;
    return entry.image;
}
