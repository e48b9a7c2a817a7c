// The tables a stack stores: stackFiles, fonts, and the password (salt and
// digest); and dissolving a group into the current card, which repairs
// duplicate ids.
#include "CXStack.h"

#include "CXSelection.h"
#include "CXStartup.h"

#include "CXCard.h"
#include "CXDispatch.h"
#include "CXFontList.h"
#include "CXGroup.h"
#include "CXGlobals.h"
#include "CXScrambler.h"
#include "CXStartup.h"
#include "CXTextConv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char *const DEFAULT_FONT_NAME = "helvetica";
constexpr uint16_t DEFAULT_FONT_SIZE = 14;
constexpr uint16_t DEFAULT_FONT_STYLE = 0x55; // plain

bool sameName(CXTextSpan a, const std::string &b) {
    return a.length == b.size() && textEqualNoCase(a.text, b.data(), a.length);
}

// The digest of the password under the salt, empty when memory ran out.
std::string digestOf(CXTextSpan password, const std::string &salt) {
    char *d = passwordDigest(password, salt.c_str());
    std::string out(d ? d : "");
    std::free(d);
    return out;
}

}  // namespace

// --- stackFiles

std::string CXStack::getStackFilesText() const {
    std::string text;
    for (const CXStackFileEntry &e : stackFiles) {
        text += e.stackName;
        text += ',';
        text += e.filePath;
        text += '\n';
    }
    return text;
}

void CXStack::setStackFiles(CXTextSpan text) {
    stackFiles.clear();
    const std::string_view all = text.view();
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view line = all.substr(start, end - start);
        const size_t comma = line.find(',');
        if (comma != std::string_view::npos)
            stackFiles.push_back({std::string(line.substr(0, comma)), std::string(line.substr(comma + 1))});
        start = end + 1;
    }
    setFlag(!stackFiles.empty(), SF_HAS_STACK_FILES);
}

const std::string *CXStack::findStackFile(CXTextSpan stackName) const {
    for (const CXStackFileEntry &e : stackFiles)
        if (sameName(stackName, e.stackName)) return &e.filePath;
    return nullptr;
}

// --- Fonts

uint16_t CXStack::findOrAddFont(CXTextSpan fontName, uint16_t size, uint16_t style) {
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].size == size && fonts[i].style == style && sameName(fontName, fonts[i].name)) return uint16_t(i);
    // The table's count is stored in 16 bits: a full table answers its
    // last entry rather than grow past what the record can hold.
    if (fonts.size() >= 0xffff) return uint16_t(fonts.size() - 1);
    CXFontEntry entry;
    entry.name.assign(fontName.text, fontName.length);
    entry.size = size;
    entry.style = style;
    fonts.push_back(std::move(entry));
    return uint16_t(fonts.size() - 1);
}

CXFont *CXStack::getFont(uint16_t index) {
    CXFontList *cache = dispatcher ? dispatcher->getFontList() : nullptr;
    if (index >= fonts.size()) {
        if (!cache) return nullptr;
        uint16_t size = DEFAULT_FONT_SIZE;
        return cache->getFont(DEFAULT_FONT_NAME, size, DEFAULT_FONT_STYLE);
    }
    CXFontEntry &entry = fonts[index];
    if (!entry.font && cache) {
        uint16_t size = entry.size;
        entry.font = cache->getFont(CXTextSpan(entry.name.data(), uint32_t(entry.name.size())), size, entry.style);
    }
    return entry.font;
}

void CXStack::getFontInfo(uint16_t index, CXTextSpan &fontName, uint16_t &size, uint16_t &style, CXFont *&font) {
    font = getFont(index);
    if (index >= fonts.size()) {
        fontName = DEFAULT_FONT_NAME;
        size = DEFAULT_FONT_SIZE;
        style = DEFAULT_FONT_STYLE;
        return;
    }
    const CXFontEntry &entry = fonts[index];
    fontName = CXTextSpan(entry.name.data(), uint32_t(entry.name.size()));
    size = entry.size;
    style = entry.style;
}

// --- Password

bool CXStack::setPassword(CXTextSpan password) {
    if (!isUnlocked()) return false;
    if (password.empty()) {
        salt = stackSaltText;
        digest.clear();
        return true;
    }
    std::string newSalt(stackSaltText);
    std::string newDigest = digestOf(password, newSalt);
    if (newDigest.empty()) return false;
    salt = std::move(newSalt);
    digest = std::move(newDigest);
    return true;
}

bool CXStack::unlock(CXTextSpan passkey) {
    if (digest.empty() || digestOf(passkey, salt) == digest) setState(true, SS_UNLOCKED);
    return isUnlocked();
}

// --- Dissolving a group

bool CXStack::ungroup(CXObject *group) {
    if (!isTopLevelControl(group) || !currentCard || !currentCard->removeControl(group, false)) return false;
    if (selection) selection->remove(group);
    // The children leave the group first, so that the id check below sees
    // only the stack's other controls.
    auto *dissolved = static_cast<CXGroup *>(group);
    std::vector<CXControl *> children;
    while (CXControl *child = dissolved->getControls()) {
        dissolved->removeControl(child);
        children.push_back(child);
    }
    for (CXControl *child : children) {
        // Ids of the group's children were never checked against the
        // stack's other controls; a duplicate gets a fresh id.
        if (getControlById(child->getType(), child->getId())) {
            std::fprintf(stderr, "ERROR: found duplicate id %u\n", child->getId());
            child->setId(newId());
        }
        child->setOwner(this);
        listPrev(group)->insertRingAfter(child);
        if (controls == group) controls = child;
        currentCard->appendControl(child, false);
    }
    // The children now stand before the group; it leaves the ring and is
    // deleted by the main loop, since a handler of it may be running.
    listRemove(controls, group);
    group->setOwner(this);
    listAppend(objectsToDelete, group);
    return true;
}
