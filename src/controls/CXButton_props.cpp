// The properties a button answers itself: its style and flags, hilite and
// arm, icons, label, text, menu settings, accelerator and mnemonic, family,
// the default ring and the size its contents need.  The rest are the
// control's.
#include "CXButton.h"

#include "CXCard.h"
#include "CXDC.h"
#include "CXDispatch.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXImage.h"
#include "CXPropertyTable.h"
#include "CXStack.h"
#include "CXStackRing.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXUIDC.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

// Each button property is a row in one table that pairs a getter and a setter, and getProperty and
// setProperty hand the table a fallback to CXControl. Setters take the value from the evaluation
// context, refuse a bad one before they change the button, and then bring what depends on it up to
// date: menu, combo box, accelerator, mnemonic, icon or picture. The button's own methods below do
// the work that several setters share, such as rebuilding a pulldown menu or registering an
// accelerator. Much of that work waits on openCount, so a closed button only stores its values.
CXDC *CXButton::measuringDC = nullptr;

namespace {

constexpr uint16_t EE_BAD_ACCEL_MODS = 48;
constexpr uint16_t EE_BAD_FAMILY = 49;
constexpr uint16_t EE_BAD_MENU_MOUSE = 50;
constexpr uint16_t EE_BAD_MENU_HISTORY = 51;
constexpr uint16_t EE_BAD_MENU_LINES = 52;
constexpr uint16_t EE_BAD_MNEMONIC = 53;
constexpr uint16_t EE_BAD_LABEL_WIDTH = 317;
constexpr uint16_t EE_NOT_BOOLEAN = 318;

// The key names an accelerator key reads and is set by, in search order:
// runs of numbered keys ("f1" from keysym 0xffbe on), then single keys.  A
// keysym named twice reads as its first name.
struct KeyRun {
    // The text before the digits for a run, the whole name for a single key. It must be lower
    // case, because keysymNamed lowers only the text it is given.
    const char *prefix;
    uint32_t first;
    uint16_t count;  // 0: a single key named prefix
};
// The "f" run covers 0xffbe to 0xffe0 and so overlaps "l" and "r": setting "l1" stores 0xffc8,
// which reads back as "f11". Moving the "f" row would change what is read.
constexpr KeyRun keyNames[] = {
    {"f", 0xffbe, 35},         {"l", 0xffc8, 10},          {"r", 0xffd2, 15},
    {"backspace", 0xff08, 0},  {"tab", 0xff09, 0},         {"return", 0xff0d, 0},
    {"escape", 0xff1b, 0},     {"delete", 0xffff, 0},      {"home", 0xff50, 0},
    {"left", 0xff51, 0},       {"up", 0xff52, 0},          {"right", 0xff53, 0},
    {"down", 0xff54, 0},       {"page_up", 0xff55, 0},     {"page_down", 0xff56, 0},
    {"end", 0xff57, 0},        {"insert", 0xff63, 0},      {"help", 0xff6a, 0},
    {"kp_enter", 0xff8d, 0},   {"kp_multiply", 0xffaa, 0}, {"kp_add", 0xffab, 0},
    {"kp_subtract", 0xffad, 0}, {"kp_decimal", 0xffae, 0}, {"kp_divide", 0xffaf, 0},
    {"kp_", 0xffb0, 10},
};

// Takes the first row that covers the keysym, and gives an empty string when no row does.
std::string keyName(uint32_t keysym) {
    for (const KeyRun &k : keyNames) {
        if (k.count == 0 && keysym == k.first) return k.prefix;
        if (k.count != 0 && keysym >= k.first && keysym < k.first + k.count) {
            // Function keys count from 1, keypad digits from 0.
            const uint32_t n = keysym - k.first + (std::strcmp(k.prefix, "kp_") == 0 ? 0 : 1);
            return k.prefix + std::to_string(n);
        }
    }
    return std::string();
}

// The keysym of a key name (any case), 0 when it names none.
uint32_t keysymNamed(const std::string &text) {
    std::string lower(text);
    // The cast keeps bytes above 127 from reaching tolower as negative numbers, which it does not
    // allow.
    for (char &ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    for (const KeyRun &k : keyNames) {
        const size_t n = std::strlen(k.prefix);
        if (k.count == 0) {
            if (lower == k.prefix) return k.first;
            continue;
        }
        // At least one character must follow the prefix. "return" also gets past this test in the
        // "r" row, then fails as digits and goes on to its own row.
        if (lower.size() <= n || lower.compare(0, n, k.prefix) != 0) continue;
        const std::string digits = lower.substr(n);
        // Two digits are enough for the longest run, 35 keys, and the limit keeps stoul away from
        // numbers it would throw on.
        if (digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) continue;
        const uint32_t number = uint32_t(std::stoul(digits));
        const uint32_t base = std::strcmp(k.prefix, "kp_") == 0 ? 0 : 1;
        // Testing against base first stops "f0" from wrapping below zero. "f35" gives 34, which is
        // below 35, so the result is 0xffbe + 34 = 0xffe0; "f36" gives 35 and is refused.
        if (number >= base && number - base < k.count) return k.first + number - base;
    }
    return 0;
}

struct ModifierWord {
    const char *word;
    uint8_t bit;
};
// Read back in this order; "command" and "option" are other names.
constexpr ModifierWord modifierWords[] = {
    {"shift", 1}, {"control", 2}, {"alt", 4}, {"command", 2}, {"option", 4},
};
// The rows after the first three repeat bits 2 and 4, so reading them too would list a modifier
// twice. New rows with a bit of their own must go before the other names.
constexpr size_t readableModifiers = 3;

// Indexed by the menu mode, so the positions matter: "pulldown" is 6 and "combobox" is 10. An
// empty string holds the place of a mode that has no name.
const char *const menuModeNames[] = {"", "tabbed", "", "", "", "", "pulldown", "popup", "option", "cascade",
                                     "combobox"};

// Returns a copy, so a setter can go on using the value whatever later happens to the context.
std::string textOf(CXEvalContext &context) {
    context.ensureText();
    return std::string(context.text.view());
}

// The lengths are compared first because textEqualNoCase takes one length for both texts.
bool equalNoCase(const std::string &a, const char *b) {
    return a.size() == std::strlen(b) && textEqualNoCase(a.data(), b, uint32_t(a.size()));
}

}  // namespace

// The table's handlers, all with one signature so that rows can point at them. A result of 0 means
// the value was refused, and setProperty then skips its follow-up work. Rows that share a handler
// are told apart by the code or flag in the call.
struct CXButtonProps {
    using Call = CXPropertyCall;

    static int getFlag(CXButton &b, Call &c) { return putPropertyBoolean(c.context, (b.flags & c.flag) != 0); }
    static int setFlag(CXButton &b, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, EE_NOT_BOOLEAN)) return 0;
        const uint32_t old = b.flags;
        b.setFlag(value, c.flag);
        // Compares the whole flag word, so setting a flag to the value it already has costs no
        // redraw.
        if (b.flags != old) b.redraw(false);
        return 1;
    }

    static int getInteger(int32_t value, Call &c) {
        c.context.setInteger(value);
        return 1;
    }
    // An integer that must fit low..high; error code when it does not.
    static bool readInteger(Call &c, int32_t low, int32_t high, uint16_t code, int32_t &value) {
        return readPropertyInteger(c.context, low, high, code, value);
    }

    // --- Icons

    static int getIcon(CXButton &b, Call &c) { return getInteger(int32_t(c.code == P_ICON ? b.icon : b.hiliteIcon), c); }
    // A number, else the name of an image of the stack, its family or any
    // open stack; else none.
    static uint32_t iconId(CXButton &b, const std::string &text) {
        uint32_t number = 0;
        // A number wins over a name and is taken without looking for the image, so an image named
        // "12" cannot be chosen by that name.
        if (textToUint32(CXTextSpan(text.data(), uint32_t(text.size())), number)) return number;
        if (text.empty()) return 0;
        const CXTextSpan name(text.data(), uint32_t(text.size()));
        CXStack *stack = b.getStack();
        CXObject *image = stack ? stack->findObjectByNameInFamily(CT_IMAGE, name) : nullptr;
        // The button's own stack and its family come first; the ring of open stacks is searched
        // only after that, and the first match ends the search.
        if (!image && dispatcher)
            for (CXStack *s : ringOf(dispatcher->getStacks()))
                if ((image = s->findObjectByNameInFamily(CT_IMAGE, name))) break;
        // A name that matches nothing gives 0, so setting it clears the icon and raises no error.
        return image ? image->getId() : 0;
    }
    static int setIcon(CXButton &b, Call &c) {
        const uint32_t id = iconId(b, textOf(c.context));
        if (c.code == P_ICON) b.icon = id;
        else b.hiliteIcon = id;
        // Both flags are worked out from the two ids after every change. With icon 12 and no
        // hilite icon, the first is cleared and the second set; clearing both ids turns the icon
        // display off. This overrides an earlier showicon setting.
        b.setFlag(b.hiliteIcon != 0, BF_HAS_HILITE_ICON);
        b.setFlag(b.icon != 0 || b.hiliteIcon != 0, BF_SHOW_ICON);
        b.updateIcon();
        b.redraw(false);
        return 1;
    }

    // --- Style

    static int getStyle(CXButton &b, Call &c) {
        const char *word = "standard";
        switch (b.getStyle()) {
        case BS_MENU: {
            CXStack *stack = b.getStack();
            // "popup" and "menu" set the same bits, so the word read back depends on the stack's
            // flag and not on the word that was set.
            word = stack && stack->getFlag(SF_HC_STACK) ? "popup" : "menu";
            break;
        }
        case BS_CHECKBOX: word = "checkbox"; break;
        case BS_RADIO: word = "radiobutton"; break;
        case BS_ROUNDRECT: word = "roundrect"; break;
        case BS_RECTANGLE: word = "rectangle"; break;
        case BS_OVAL: word = "oval"; break;
        default:
            // Shadow is tested before the border because setStyle's bits for "shadow" are those of
            // "standard" plus 0x80; the other order could report a shadowed button as standard.
            if (!(b.flags & OF_OPAQUE)) word = "transparent";
            else if (b.flags & OF_SHADOW) word = "shadow";
            else if (b.flags & OF_SHOW_BORDER) word = "standard";
            else word = "opaque";
        }
        c.context.setText(CXTextSpan(word));
        return 1;
    }
    static int setStyle(CXButton &b, Call &c) {
        struct StyleBits {
            const char *word;
            uint32_t bits;
        };
        static const StyleBits styles[] = {
            {"popup", 0x20000265},   {"menu", 0x20000265},      {"checkbox", 3},
            {"radiobutton", 4},      {"roundrect", 0x40000261}, {"oval", 0x40000006},
            {"transparent", 0x200},  {"shadow", 0xe00002e0},    {"opaque", 0x60000240},
            {"rectangle", 0xe0000267},
        };
        const std::string value = textOf(c.context);
        // The combo box goes before the style changes, and is made again below only if the new
        // style is a menu and the mode still asks for one.
        b.destroyComboBox();
        uint32_t bits = 0xe0000260;  // standard, and any word that is no style
        for (const StyleBits &s : styles)
            if (equalNoCase(value, s.word)) bits = s.bits;
        // The mask clears the low bits that styles use before the new ones go in: low bits 0x260
        // of a standard button become 0, then 3 for "checkbox". Bits outside the mask keep their
        // value unless the new style adds them.
        b.flags = (b.flags & ~0x6e7u) | bits;
        // Becoming a radio button drops the shared hilite, so a script that wants it must set
        // sharedhilite after the style.
        if ((bits & BF_STYLE_MASK) == BS_RADIO) b.flags &= ~BF_SHARED_HILITE;
        if ((bits & BF_STYLE_MASK) == BS_MENU && b.menuMode == MM_COMBOBOX) b.createComboBox();
        b.redraw(true);
        return 1;
    }

    // --- Hilite and arm

    static int getArm(CXButton &b, Call &c) { return putPropertyBoolean(c.context, b.getStateBit(BST_ARMED)); }
    static int setArm(CXButton &b, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, EE_NOT_BOOLEAN)) return 0;
        // Nothing is redrawn when the state is already the one asked for.
        if (value == b.getStateBit(BST_ARMED)) return 1;
        b.setState(value, BST_ARMED);
        b.redraw(false);
        return 1;
    }
    static int getHilite(CXButton &b, Call &c) { return putPropertyBoolean(c.context, b.getCardHilite(c.cardId)); }
    // The stored hilite is 0 for off, 1 for on and 2 for mixed, and belongs to the card in the
    // call.
    static int setHilite(CXButton &b, Call &c) {
        const std::string value = textOf(c.context);
        uint8_t hilite = 0;
        // Tested before the boolean is read, since "mixed" is neither true nor false.
        if (equalNoCase(value, "mixed")) {
            hilite = 2;
        } else {
            bool on = false;
            if (!readPropertyBoolean(c.context, on, EE_NOT_BOOLEAN)) return 0;
            hilite = on ? 1 : 0;
        }
        // The family follows on the card whose hilite was set, also when
        // that card is not shown.
        const bool was = b.getCardHilite(c.cardId);
        const bool shownChanged = b.putCardHilite(c.cardId, hilite);
        // Only a plain on turns the rest of the family off; mixed and off leave it alone. So does
        // setting true on a card already hilited, unless the shown hilite changed.
        if (hilite == 1 && (!was || shownChanged)) b.unhiliteFamily(c.cardId);
        if (shownChanged) {
            b.updateIcon();
            b.redraw(false);
        }
        return 1;
    }

    // --- Menu settings

    static int getMenuMouseButton(CXButton &b, Call &c) { return getInteger(b.menuMouseButton, c); }
    static int setMenuMouseButton(CXButton &b, Call &c) {
        int32_t v = 0;
        if (!readInteger(c, 0, BUTTON_MENU_MOUSE_MAX, EE_BAD_MENU_MOUSE, v)) return 0;
        b.menuMouseButton = uint8_t(v);
        return 1;
    }
    static int getMenuHistory(CXButton &b, Call &c) { return getInteger(b.menuHistory, c); }
    static int setMenuHistory(CXButton &b, Call &c) {
        int32_t v = 0;
        // The range is wider than the lines of the menu on purpose of the check: -5 is accepted
        // here and the button's setMenuHistory clamps it to 1, while text that is no integer in
        // range is an error.
        if (!readInteger(c, INT16_MIN, UINT16_MAX, EE_BAD_MENU_HISTORY, v)) return 0;
        b.setMenuHistory(v);
        return 1;
    }
    static int getMenuLines(CXButton &b, Call &c) { return getInteger(b.menuLines, c); }
    static int setMenuLines(CXButton &b, Call &c) {
        // Empty text takes back the setting: the count returns to 5 and the flag that marks a
        // chosen count is cleared. Setting 5 outright keeps that flag set.
        if (textOf(c.context).empty()) {
            b.menuLines = 5;
            b.flags &= ~BF_HAS_MENU_LINES;
            b.releaseMenu(false);
            return 1;
        }
        int32_t v = 0;
        if (!readInteger(c, 0, UINT16_MAX, EE_BAD_MENU_LINES, v)) return 0;
        b.menuLines = uint16_t(v);
        b.flags |= BF_HAS_MENU_LINES;
        b.releaseMenu(false);
        return 1;
    }
    static int getMenuMode(CXButton &b, Call &c) {
        // A mode past the end of the table reads as empty text instead of indexing outside it.
        const char *name = b.menuMode < std::size(menuModeNames) ? menuModeNames[b.menuMode] : "";
        c.context.setText(CXTextSpan(name));
        return 1;
    }
    static int setMenuMode(CXButton &b, Call &c) {
        const std::string value = textOf(c.context);
        uint8_t mode = MM_NONE;
        // Nameless entries are skipped, because empty text would otherwise match them and end up
        // as mode 5. Any unknown word leaves MM_NONE and is no error.
        for (size_t i = 1; i < std::size(menuModeNames); ++i)
            if (*menuModeNames[i] && equalNoCase(value, menuModeNames[i])) mode = uint8_t(i);
        // The built menu follows the mode (accelerators, option widths).
        if (mode != b.menuMode) b.freeMenu(true);
        b.destroyComboBox();
        // The new mode must be stored before the calls below, as rebuildPulldownMenu tests it.
        b.menuMode = mode;
        if (mode == MM_COMBOBOX) b.createComboBox();
        b.rebuildPulldownMenu();
        b.redraw(true);
        return 1;
    }
    static int getMenuName(CXButton &b, Call &c) { return putPropertyText(c.context, b.menuName.value_or("")); }
    static int setMenuName(CXButton &b, Call &c) {
        const std::string value = textOf(c.context);
        b.freeMenu(true);
        if (value.empty()) b.menuName.reset();
        else b.menuName = value;
        // The keys of the named menu's items work at once.
        if (b.menuName && b.openCount > 0 && b.findMenu()) b.addMenuAccelerators();
        return 1;
    }

    // --- Accelerator and mnemonic

    static int getAcceleratorText(CXButton &b, Call &c) {
        return putPropertyText(c.context, b.acceleratorText.value_or(""));
    }
    // Only the text that is kept for display changes here; the key that works is set through
    // acceleratorkey and acceleratormodifiers.
    static int setAcceleratorText(CXButton &b, Call &c) {
        const std::string value = textOf(c.context);
        if (value.empty()) b.acceleratorText.reset();
        else b.acceleratorText = value;
        b.redraw(false);
        return 1;
    }
    static int getAccelKey(CXButton &b, Call &c) {
        std::string out;
        // Values from 256 up are keysyms and read by name, or as empty text if they have none.
        // Lower values are the character itself.
        if (b.accelKey >= 256) out = keyName(b.accelKey);
        else if (b.accelKey != 0) out.assign(1, char(b.accelKey));
        return putPropertyText(c.context, out);
    }
    static int setAccelKey(CXButton &b, Call &c) {
        const std::string value = textOf(c.context);
        uint32_t key = value.empty() ? 0 : static_cast<unsigned char>(value[0]);
        // Longer text that names no key falls back to its first character: "F1" gives 0xffbe,
        // while "x1" gives 'x', 120.
        if (value.size() > 1)
            if (const uint32_t named = keysymNamed(value)) key = named;
        b.setAccelerator(uint16_t(key), b.accelMods);
        return 1;
    }
    // Joins the words in table order, so bits 3 read as "shift,control" whatever order they were
    // set in.
    static int getAccelMods(CXButton &b, Call &c) {
        std::string out;
        for (size_t i = 0; i < readableModifiers; ++i) {
            if (!(b.accelMods & modifierWords[i].bit)) continue;
            if (!out.empty()) out += ',';
            out += modifierWords[i].word;
        }
        return putPropertyText(c.context, out);
    }
    static int setAccelMods(CXButton &b, Call &c) {
        const std::string value = textOf(c.context);
        uint8_t mods = 0;
        size_t start = 0;
        // Running while start equals the size lets a closing comma yield an empty word, which is
        // refused. The text "shift, command" gives 1, then 1 | 2 = 3. Empty text skips the loop
        // and clears the modifiers.
        while (start <= value.size() && !value.empty()) {
            size_t end = value.find(',', start);
            if (end == std::string::npos) end = value.size();
            std::string word = value.substr(start, end - start);
            // For a word of blanks both searches find nothing; the first erase then empties it,
            // and in the second npos + 1 wraps to 0, so the word stays empty.
            word.erase(0, word.find_first_not_of(" \t"));
            word.erase(word.find_last_not_of(" \t") + 1);
            const ModifierWord *found = nullptr;
            for (const ModifierWord &m : modifierWords)
                if (equalNoCase(word, m.word)) found = &m;
            // One unknown word refuses the whole list; the old modifiers stay, since mods has not
            // been handed over yet.
            if (!found) return propertyFailed(EE_BAD_ACCEL_MODS, CXTextSpan(word.data(), uint32_t(word.size())));
            mods |= found->bit;
            start = end + 1;
        }
        b.setAccelerator(b.accelKey, mods);
        return 1;
    }
    static int getMnemonic(CXButton &b, Call &c) { return getInteger(b.mnemonic, c); }
    static int setMnemonic(CXButton &b, Call &c) {
        int32_t v = 0;
        if (!readInteger(c, 0, UINT8_MAX, EE_BAD_MNEMONIC, v)) return 0;
        b.mnemonic = uint8_t(v);
        // The number picks its letter from the shown text, so setLabel and a change of name
        // register again as well.
        b.registerMnemonic();
        b.redraw(false);
        return 1;
    }

    // --- Default, label, family, text

    static int setDefault(CXButton &b, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, EE_NOT_BOOLEAN)) return 0;
        b.setFlag(value, BF_DEFAULT);
        // A closed button keeps only the flag. An open one whose ring already matches needs no
        // word to its card.
        if (b.openCount == 0 || value == b.isRingShown()) return 1;
        CXCard *card = b.shownCard();
        // The card learns of the change before the ring does: it takes this button as its active
        // default, or forgets it.
        if (card && value) card->setActiveDefaultButton(&b);
        if (card && !value) card->forgetDefaultButton(&b);
        b.setDefault(value);
        return 1;
    }
    static int getLabel(CXButton &b, Call &c) {
        b.updateLabelFromField();
        if (b.label) return putPropertyText(c.context, *b.label);
        // Without a label, plain reads give empty text; the name stands in for an effective read
        // or a combo box.
        return putPropertyText(c.context, c.effective || b.menuMode == MM_COMBOBOX ? b.name : std::string());
    }
    static int setLabel(CXButton &b, Call &c) {
        const std::string value = textOf(c.context);
        // Typed text must be fetched before the comparison. With label "red" and "blue" typed,
        // setting "red" would otherwise look like no change and leave "blue" in the field.
        b.updateLabelFromField();
        if (b.label && *b.label == value) return 1;
        if (value.empty()) b.label.reset();
        else b.label = value;
        b.setFlag(b.label.has_value(), BF_HAS_LABEL);
        b.showComboText(b.label.value_or(std::string()));
        b.registerMnemonic();
        b.redraw(false);
        return 1;
    }
    static int getLabelWidth(CXButton &b, Call &c) { return getInteger(b.labelWidth, c); }
    static int setLabelWidth(CXButton &b, Call &c) {
        int32_t v = 0;
        if (!readInteger(c, 0, UINT16_MAX, EE_BAD_LABEL_WIDTH, v)) return 0;
        b.labelWidth = uint16_t(v);
        // A width of 0 means none is set, so the flag follows the number.
        b.setFlag(v != 0, BF_HAS_LABEL_WIDTH);
        b.redraw(true);
        return 1;
    }
    static int getFamily(CXButton &b, Call &c) { return getInteger(b.family, c); }
    static int setFamily(CXButton &b, Call &c) {
        int32_t v = 0;
        if (!readInteger(c, 0, BUTTON_FAMILY_MAX, EE_BAD_FAMILY, v)) return 0;
        // Only the number is stored. Hilites within the new family stay as they are until one of
        // its buttons is next set to true.
        b.family = uint16_t(v);
        return 1;
    }
    static int getText(CXButton &b, Call &c) { return putPropertyText(c.context, b.text.value_or("")); }
    static int setText(CXButton &b, Call &c) {
        const std::string value = textOf(c.context);
        // The two branches differ in kind, so this is a copy whose life the reference extends; it
        // stays good when b.text changes below.
        const std::string &old = b.text ? *b.text : std::string();
        if (old.size() == value.size() && textEqualNoCase(old.data(), value.data(), uint32_t(value.size())))
            return 1;
        // The menu was built from the old text and is freed before that text is replaced.
        b.freeMenu(true);
        if (value.empty()) b.text.reset();
        else b.text = value;
        b.setFlag(b.text.has_value(), BF_HAS_TEXT);
        // Written directly, not through setMenuHistory, so new text starts at its first line
        // without sending menuPick.
        b.menuHistory = 1;
        b.resetLabel();
        // An open pulldown's Control keys come from its built menu.
        b.rebuildPulldownMenu();
        if (b.owner && b.owner->getType() == CT_GROUP) b.owner->setState(true, 0x2000);
        b.redraw(false);
        return 1;
    }

    // --- The size the contents need

    static int getFormatted(CXButton &b, Call &c) {
        return getInteger(c.code == P_FORMATTEDWIDTH ? b.formattedWidth() : b.formattedHeight(), c);
    }
};

namespace {

using B = CXButtonProps;
using Row = CXPropertyRow<CXButton>;

// The last column is the flag that getFlag and setFlag work on. "default" reads through getFlag
// but has its own setter, because the ring and the card must follow. The two formatted sizes have
// no setter, as they are computed from the contents.
const Row buttonRows[] = {
    {"icon", P_ICON, PT_INTEGER, "0", B::getIcon, B::setIcon},
    {"hiliteicon", P_HILITEICON, PT_INTEGER, "0", B::getIcon, B::setIcon},
    {"style", P_STYLE, PT_TEXT, "standard", B::getStyle, B::setStyle},
    {"autoarm", P_AUTOARM, PT_BOOLEAN, "false", B::getFlag, B::setFlag, BF_AUTO_ARM},
    {"autohilite", P_AUTOHILITE, PT_BOOLEAN, "true", B::getFlag, B::setFlag, BF_AUTO_HILITE},
    {"armborder", P_ARMBORDER, PT_BOOLEAN, "true", B::getFlag, B::setFlag, BF_ARM_BORDER},
    {"armfill", P_ARMFILL, PT_BOOLEAN, "false", B::getFlag, B::setFlag, BF_ARM_FILL},
    {"hiliteborder", P_HILITEBORDER, PT_BOOLEAN, "true", B::getFlag, B::setFlag, BF_HILITE_BORDER},
    {"hilitefill", P_HILITEFILL, PT_BOOLEAN, "true", B::getFlag, B::setFlag, BF_HILITE_FILL},
    {"arm", P_ARM, PT_BOOLEAN, "false", B::getArm, B::setArm},
    {"hilite", P_HILITE, PT_BOOLEAN, "false", B::getHilite, B::setHilite},
    {"sharedhilite", P_SHAREDHILITE, PT_BOOLEAN, "true", B::getFlag, B::setFlag, BF_SHARED_HILITE},
    {"showhilite", P_SHOWHILITE, PT_BOOLEAN, "false", B::getFlag, B::setFlag, BF_SHOW_HILITE},
    {"showicon", P_SHOWICON, PT_BOOLEAN, "false", B::getFlag, B::setFlag, BF_SHOW_ICON},
    {"showname", P_SHOWNAME, PT_BOOLEAN, "true", B::getFlag, B::setFlag, BF_SHOW_NAME},
    {"menumousebutton", P_MENUMOUSEBUTTON, PT_INTEGER, "1", B::getMenuMouseButton, B::setMenuMouseButton},
    {"menuhistory", P_MENUHISTORY, PT_INTEGER, "1", B::getMenuHistory, B::setMenuHistory},
    {"menulines", P_MENULINES, PT_INTEGER, "5", B::getMenuLines, B::setMenuLines},
    {"menumode", P_MENUMODE, PT_TEXT, "", B::getMenuMode, B::setMenuMode},
    {"menuname", P_MENUNAME, PT_TEXT, "", B::getMenuName, B::setMenuName},
    {"acceleratortext", P_ACCELERATORTEXT, PT_TEXT, "", B::getAcceleratorText, B::setAcceleratorText},
    {"acceleratorkey", P_ACCELERATORKEY, PT_TEXT, "", B::getAccelKey, B::setAccelKey},
    {"acceleratormodifiers", P_ACCELERATORMODIFIERS, PT_TEXT, "", B::getAccelMods, B::setAccelMods},
    {"mnemonic", P_MNEMONIC, PT_INTEGER, "0", B::getMnemonic, B::setMnemonic},
    {"default", P_DEFAULT, PT_BOOLEAN, "false", B::getFlag, B::setDefault, BF_DEFAULT},
    {"label", P_LABEL, PT_TEXT, "", B::getLabel, B::setLabel},
    {"labelwidth", P_LABELWIDTH, PT_INTEGER, "0", B::getLabelWidth, B::setLabelWidth},
    {"family", P_FAMILY, PT_INTEGER, "0", B::getFamily, B::setFamily},
    {"formattedwidth", P_FORMATTEDWIDTH, PT_INTEGER, nullptr, B::getFormatted, nullptr},
    {"formattedheight", P_FORMATTEDHEIGHT, PT_INTEGER, nullptr, B::getFormatted, nullptr},
    {"text", P_TEXT, PT_TEXT, "", B::getText, B::setText},
};

const CXPropertyTable<CXButton> buttonTable(buttonRows);

}  // namespace

const CXPropertyTable<CXButton> &buttonPropertyTable() { return buttonTable; }

int CXButton::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                          bool effective) {
    return buttonTable.get(*this, cardId, code, context, index, effective,
                           [&] { return CXControl::getProperty(cardId, code, context, index, effective); });
}

// The table or the control sets the value first; the steps after it run only on success and cover
// properties the button depends on but does not hold. The font test is a range, so the codes from
// P_TEXTFONT to P_TEXTSTYLE must stay together.
int CXButton::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                          CXTextSpan index) {
    const int result = buttonTable.set(*this, cardId, code, context, name, index,
                                       [&] { return CXControl::setProperty(cardId, code, context, name, index); });
    // The name may be the shown text, whose letter is the mnemonic.
    if (result && code == P_NAME) registerMnemonic();
    // A menu built from the text takes the font and the disabled state it
    // was built with: the next one is built with the new ones.
    if (result && (code == P_DISABLED || code == P_ENABLED || (code >= P_TEXTFONT && code <= P_TEXTSTYLE)))
        releaseMenu(false);
    return result;
}

// Frees the menu and builds it again at once only for an open pulldown with text.
void CXButton::releaseMenu(bool force) {
    freeMenu(force);
    rebuildPulldownMenu();
}

// findMenu is called for the menu it builds, and its result is dropped. Callers must have set the
// mode and the text before this.
void CXButton::rebuildPulldownMenu() {
    if (menuMode == MM_PULLDOWN && text && openCount > 0) findMenu();
}

// Key and modifiers are stored even when the button is closed, but registered only while it is
// open. setAccelKey and setAccelMods each pass the other half unchanged. An accelerator already
// added is replaced in place, and key 0 removes it.
void CXButton::setAccelerator(uint16_t key, uint8_t modifiers) {
    accelKey = key;
    accelMods = modifiers;
    if (openCount == 0 || !openStacks) return;
    if (key == 0) {
        removeOwnAccelerator();
        return;
    }
    if (acceleratorAdded) openStacks->setAccelerator(this, key, modifiers);
    else addOwnAccelerator();
}

void CXButton::setMenuHistory(int32_t line) {
    std::vector<std::string> lines = splitButtonLines(text.value_or(""));
    // A line end closing the last item makes no item of its own.
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    // Capped at what the 16-bit menuHistory can hold. Without text only 1 is possible.
    const int32_t last = text ? int32_t(std::min<size_t>(lines.size(), UINT16_MAX)) : 1;
    const uint16_t chosen = uint16_t(std::clamp<int32_t>(line, 1, last));
    // Choosing the current line again changes nothing and sends no menuPick.
    if (chosen == menuHistory) return;
    const uint16_t old = menuHistory;
    menuHistory = chosen;
    resetLabel();
    redraw(false);
    if (!text) return;
    const std::string &picked = lines[chosen - 1];
    // The earlier choice may lie past the last line, and is then sent as empty text.
    const std::string &before = old <= lines.size() ? lines[old - 1] : std::string();
    // Sent last, so a handler already finds the new history and label. Both texts come from local
    // copies, which stay valid if the handler sets the button's text.
    sendMessageWithTexts("menuPick", CXTextSpan(picked.data(), uint32_t(picked.size())),
                         CXTextSpan(before.data(), uint32_t(before.size())));
}

int32_t CXButton::textWidthOf(std::string_view shown) {
    std::string fontName;
    uint16_t size = 0, style = 0;
    effectiveFont(fontName, size, style);
    // The shared measuring DC is preferred when there is one, else the screen; with neither, the
    // width is 0.
    CXDC *dc = measuringDC ? measuringDC : static_cast<CXDC *>(screen);
    CXFont *font =
        dispatcher ? dispatcher->getFont(CXTextSpan(fontName.data(), uint32_t(fontName.size())), size, style, false)
                   : nullptr;
    return dc ? dc->textWidth(font, shown.data(), uint32_t(shown.size())) : 0;
}

// Text 40 wide with margins of 4 gives 48; a checkbox without an icon adds 4 + 13 for its mark,
// making 65.
int32_t CXButton::formattedWidth() {
    // What was typed into a combo box counts as its label.
    updateLabelFromField();
    const std::string shown = shownText();
    int32_t width = 0;
    if (!shown.empty()) {
        width = textWidthOf(shown) + leftMargin + rightMargin;
    }
    const uint32_t style = getStyle();
    // An icon widens the result only if it is wider than the text with its margins. With the flag
    // set, a checkbox or radio button gets no room for its mark, even if no image is found.
    if (flags & BF_SHOW_ICON) {
        if (CXImage *image = findIconImage()) width = std::max<int32_t>(width, image->getRect().width);
    } else if (style == BS_CHECKBOX || style == BS_RADIO) {
        width += leftMargin + 13;
    }
    // The cascade mode adds the button's present height, so the width asked for depends on the
    // height it has now.
    if (menuMode == MM_OPTION) width += 18;
    else if (menuMode == MM_CASCADE) width += rect.height;
    return width;
}

int32_t CXButton::formattedHeight() {
    int16_t ascent = 0, descent = 0;
    getFontMetrics(ascent, descent);
    // Room for one line of text is counted even when nothing is shown.
    int32_t height = topMargin + bottomMargin + ascent + descent;
    if (flags & BF_SHOW_ICON)
        if (CXImage *image = findIconImage()) height = std::max<int32_t>(height, image->getRect().height);
    const uint32_t style = getStyle();
    // The mark needs 13, the same number formattedWidth adds: margins 1 + 1, ascent 7 and descent
    // 2 make 11, which is raised to 13.
    if ((style == BS_CHECKBOX || style == BS_RADIO) && height <= 12) height = 13;
    return height;
}

CXImage *CXButton::findIconImage() {
    // The icon now shown comes before the plain one, so the formatted size follows the picture on
    // display.
    const uint32_t id = shownIcon ? shownIcon : icon;
    if (id == 0) return nullptr;
    CXStack *stack = getStack();
    CXObject *image = stack ? stack->findObjectById(CT_IMAGE, id) : nullptr;
    // The cast gives null for a missing image as well as for an object of another type; callers
    // must test for it.
    return dynamic_cast<CXImage *>(image);
}
