// The properties a stack answers itself: its flags and window settings, the
// size limits, password and passkey, family and card lists, decorations and
// style.  Every other property is the object's.
#include "CXStack.h"

#include "CXCard.h"
#include "CXCardHistory.h"
#include "CXDispatch.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXGroup.h"
#include "CXLockState.h"
#include "CXObjptr.h"
#include "CXPropertyTable.h"
#include "CXStartup.h"
#include "CXTextConv.h"
#include "CXUIDC.h"

#include <string>

// Answers reads and writes of a stack's properties from one table, whose rows pair a property code
// with a getter and a setter and, where one function serves several rows, a bit to work on.
// CXStack::getProperty and CXStack::setProperty pass each request to that table, with a fallback
// to CXObject for what the rows leave open. Getters put their answer into the call's context, and
// setters take the new value from it; a result of 1 means success. A nonzero mode marks an open
// stack, and several setters then refresh its hints, its geometry or the window itself, while on a
// closed stack they mainly store the value.
struct CXStackProps {
    using Call = CXPropertyCall;

    // The bit comes from the table row, so one getter and one setter serve all the plain flag
    // properties, such as cantAbort and destroyWindow.
    static int getFlag(CXStack &s, Call &c) { return putPropertyBoolean(c.context, s.getFlag(c.flag)); }
    static int setFlag(CXStack &s, Call &c) {
        bool value = false;
        // A value that is not a boolean ends the call before the flag is touched.
        if (!readPropertyBoolean(c.context, value, 318)) return 0;
        s.setFlag(value, c.flag);
        return 1;
    }
    // Works like getFlag, but on the state bits, which the stack keeps apart from its flags;
    // editMenus is read this way.
    static int getState(CXStack &s, Call &c) { return putPropertyBoolean(c.context, s.getStateBit(c.flag)); }
    static int setState(CXStack &s, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, 318)) return 0;
        s.setState(value, c.flag);
        return 1;
    }
    // Has the shape of both a getter and a setter, so a refused row names it twice. Without such a
    // row the request would fall through to CXObject and be answered there.
    static int refuse(CXStack &, Call &) { return propertyFailed(328); }
    static int getTrue(CXStack &, Call &c) { return putPropertyBoolean(c.context, true); }
    // For properties that a stack answers with a constant 0: pixmapId, layer and scroll.
    static int getZero(CXStack &, Call &c) {
        c.context.setInteger(0);
        return 1;
    }
    // Accepts a write without reading the value. Paired with getTrue, it makes a property that
    // still reads true after false was written to it.
    static int ignore(CXStack &, Call &) { return 1; }
    // The externals that external programs registered with the stack: no
    // program can register one yet, so the lists are empty.
    static int getRegisteredExternals(CXStack &, Call &c) { return putPropertyText(c.context, ""); }

    // --- Names, ids, numbers and the family

    static int setName(CXStack &s, Call &c) {
        // The name is changed in a copy and handed over in a context of its own, so the caller's
        // context keeps the text as it was given. "a,b" is stored as "a_b", and an empty text
        // becomes "Untitled".
        c.context.ensureText();
        std::string text(c.context.text.view());
        for (char &ch : text)
            if (ch == ',') ch = '_';
        if (text.empty()) text = "Untitled";
        CXEvalContext value;
        value.setText(CXTextSpan(text));
        return s.setNameFromContext(value);
    }
    // The counter only goes up, and must leave room for one more id.
    static int setId(CXStack &s, Call &c) {
        uint32_t value = 0;
        c.context.ensureText();
        // The stack's own id is the lowest value accepted: with id 1001, 1001 passes and 1000
        // fails. The largest 32-bit value fails as well, since adding one to it would wrap round
        // to 0.
        if (!textToUint32(c.context.text, value) || value < s.id || value == UINT32_MAX)
            return propertyFailed(513, c.context.text);
        s.setIdCounter(value);
        return 1;
    }
    static int getNumber(CXStack &s, Call &c) {
        // A main stack answers 0. A substack answers its place in the main stack's ring, counted
        // from 1, so the third substack gives 3.
        CXStack *main = s.getMainStack();
        uint32_t number = 0;
        if (main != &s) {
            for (CXStack *sub : ringOf(main->getSubstacks())) {
                ++number;
                if (sub == &s) break;
            }
        }
        c.context.setInteger(int32_t(number));
        return 1;
    }
    static int getOwner(CXStack &s, Call &c) {
        std::string text;
        // A main stack answers with an empty text even though it has an owner: setMainStack gives
        // it the dispatcher's first stack as one. Only a substack names its owner.
        if (s.getMainStack() != &s && s.getOwner()) s.getOwner()->getNameProperty(P_NAME, text);
        return putPropertyText(c.context, text);
    }
    static int getMainStack(CXStack &s, Call &c) { return putPropertyText(c.context, s.getMainStack()->getName()); }
    // Its own name makes the stack a main stack; another name must be a
    // main stack's, which takes it as its last substack.  Sends
    // "mainStackChanged", which runs scripts.
    static int setMainStack(CXStack &s, Call &c) {
        c.context.ensureText();
        const std::string name(c.context.text.view());
        const CXTextSpan text(name);
        // The lengths are compared first, so the comparison without regard to case runs over two
        // texts of equal length. "HELP" therefore counts as the own name of a stack called "Help",
        // while "Help2" is looked up as another stack.
        const bool own = name.size() == s.getName().size() && textEqualNoCase(name.data(), s.getName().data(), text.length);
        CXStack *target = nullptr;
        if (!own) {
            target = dispatcher ? dispatcher->findStackByName(text) : nullptr;
            if (!target) return propertyFailed(521, text);
            if (!dispatcher->isMainStack(target)) return propertyFailed(522, text);
        }
        CXStack *first = dispatcher ? dispatcher->getStacks() : nullptr;
        // Refused are a stack without an owner, the dispatcher's first stack, and a stack with
        // substacks of its own, which would otherwise end up two levels deep. This is the last of
        // the refusals, and they all come before the stack leaves its list, so a refused call
        // changes nothing.
        if (!s.getOwner() || &s == first || s.getSubstacks()) return propertyFailed(516);
        // The stack itself found by number or as the main stack it is.
        if (target == &s) target = nullptr;
        // A main stack is in the dispatcher's list and a substack in its main stack's, so it must
        // leave the one before it joins the other. A main stack given its own name is taken out
        // and added again, and the message is sent all the same.
        if (dispatcher->isMainStack(&s)) dispatcher->removeStack(&s);
        else s.getMainStack()->removeSubstack(&s);
        if (target) {
            target->addSubstack(&s);
        } else {
            // A new main stack is owned by the dispatcher's first stack, which line of ownership
            // replaces the one to its former main stack.
            s.setOwner(first);
            dispatcher->addStack(&s);
        }
        s.sendMessage("mainStackChanged");
        return 1;
    }
    static int getRecentCards(CXStack &s, Call &c) {
        // The context is cleared first, so that without a history the answer is empty rather than
        // whatever the context held. One getter serves two rows: recentCards lists ids, backList
        // lists names.
        c.context.clear();
        if (recentCards) {
            if (c.code == P_RECENTCARDS) recentCards->listIds(&s, c.context);
            else recentCards->listNames(&s, c.context);
        }
        return 1;
    }
    static int getSubstacks(CXStack &s, Call &c) {
        std::string names;
        // A newline follows each name, the last one too, so two substacks give "A\nB\n". The card
        // and background lists put newlines only between names.
        for (CXStack *sub : ringOf(s.getSubstacks())) names += sub->getName() + "\n";
        return putPropertyText(c.context, names);
    }
    static int setSubstacks(CXStack &s, Call &c) {
        // Only a main stack can hold substacks, so the list of a substack cannot be set. Taking
        // the names apart and moving the stacks is left to CXStack::setSubstacks, whose failure is
        // passed on as 0.
        if (s.getMainStack() != &s) return propertyFailed(522);
        c.context.ensureText();
        return s.setSubstacks(c.context.text) ? 1 : 0;
    }
    static int getCardNames(CXStack &s, Call &c) {
        std::string names;
        // The names follow the order of the card ring, so a name's line in the answer matches the
        // card's place in the stack.
        for (CXCard *card : ringOf(s.getCards())) {
            std::string one;
            card->getNameProperty(P_SHORT_NAME, one);
            if (!names.empty()) names += '\n';
            names += one;
        }
        return putPropertyText(c.context, names);
    }
    static int getBackgroundNames(CXStack &s, Call &c) {
        std::string names;
        for (CXObject *group : s.backgroundGroups()) {
            std::string one;
            group->getNameProperty(P_SHORT_NAME, one);
            if (!names.empty()) names += '\n';
            names += one;
        }
        return putPropertyText(c.context, names);
    }

    // --- Texts the stack keeps

    static int getStackFiles(CXStack &s, Call &c) { return putPropertyText(c.context, s.getStackFilesText()); }
    static int setStackFiles(CXStack &s, Call &c) {
        c.context.ensureText();
        s.setStackFiles(c.context.text);
        return 1;
    }
    static int getFileName(CXStack &s, Call &c) {
        // Only a request for the effective value looks further than the stack: a substack without
        // a file name then gives its main stack's. A main stack is its own main stack, so its
        // empty name stays empty.
        CXStack *owner = c.effective && s.getFileName().empty() ? s.getMainStack() : &s;
        return putPropertyText(c.context, owner->getFileName());
    }
    static int setFileName(CXStack &s, Call &c) {
        c.context.ensureText();
        // Changes the recorded name only; no file is read, written or moved here.
        s.fileName.assign(c.context.text.view());
        return 1;
    }
    static int getExternals(CXStack &s, Call &c) { return putPropertyText(c.context, s.getExternalsText()); }
    static int setExternals(CXStack &s, Call &c) {
        c.context.ensureText();
        s.setExternalsText(std::string(c.context.text.view()));
        return 1;
    }
    static int getMenubar(CXStack &s, Call &c) { return putPropertyText(c.context, s.getMenubar()); }
    static int setMenubar(CXStack &s, Call &c) {
        c.context.ensureText();
        s.setMenubar(std::string(c.context.text.view()));
        return 1;
    }
    static int getLabel(CXStack &s, Call &c) { return putPropertyText(c.context, s.getLabel()); }
    static int setLabel(CXStack &s, Call &c) {
        c.context.ensureText();
        s.setLabel(std::string(c.context.text.view()));
        // The title is brought up to date at once, as an open window would otherwise go on showing
        // the old label.
        s.updateTitle();
        return 1;
    }
    static int getCharset(CXStack &s, Call &c) {
        c.context.setText(CXTextSpan(s.getStateBit(SS_MAC_CHARSET) ? "Macintosh" : "ISO"));
        return 1;
    }
    static int getSize(CXStack &, Call &c) {
        // Both answers are constants, 10000 for size and 0 for freeSize; nothing is measured.
        c.context.setInteger(c.code == P_SIZE ? 10000 : 0);
        return 1;
    }
    static int getMode(CXStack &s, Call &c) {
        // The mode is 0 while the stack is closed, and a script cannot set it through this table,
        // since the row has no setter.
        c.context.setInteger(s.getMode());
        return 1;
    }

    // --- Screen locking and editing states

    static int getLockScreen(CXStack &, Call &c) { return putPropertyBoolean(c.context, lockScreenCount != 0); }
    // Runs scripts when the last lock goes (the redraw).
    static int setLockScreen(CXStack &, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, 318)) return 0;
        // The lock is shared and does not belong to the stack asked, which is why that parameter
        // has no name. Reading gives true for as long as the count is not 0.
        changeScreenLock(value);
        return 1;
    }
    static int getEditBackground(CXStack &s, Call &c) { return putPropertyBoolean(c.context, s.isEditingBackground()); }
    // True edits the current card's first background, else the stack's
    // first one; in a stack without backgrounds it does nothing.
    static int setEditBackground(CXStack &s, Call &c) {
        bool value = false;
        c.context.ensureText();
        if (s.getMode() == 0 || !textToBoolean(c.context.text, value)) return 0;
        // Editing ends first even when the value is true. A stack already editing one background
        // then starts afresh with the one that the current card gives, instead of keeping the old
        // one.
        s.stopEditingBackground();
        if (!value) return 1;
        if (CXGroup *group = firstBackground(s)) return s.startEditingBackground(group) ? 1 : 0;
        return 1;
    }
    // Walks the current card's objects in ring order and takes the first group, passing over
    // references that yield no object. When there is no card, or the card has no group, the
    // stack's own list decides; the result is null only when that is empty too. The casts rest on
    // the type check here and on backgroundGroups holding groups.
    static CXGroup *firstBackground(CXStack &s) {
        if (CXCard *card = s.findCard(CT_THIS, CXTextSpan()))
            for (CXObjptr *reference : ringOf(card->getObjects())) {
                CXObject *control = reference->getObject();
                if (control && control->getType() == CT_GROUP) return static_cast<CXGroup *>(control);
            }
        const std::vector<CXObject *> groups = s.backgroundGroups();
        return groups.empty() ? nullptr : static_cast<CXGroup *>(groups.front());
    }
    static int setCantModify(CXStack &s, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, 318)) return 0;
        // An unchanged value succeeds before the password is looked at, so writing the same value
        // again works on a locked stack and leaves its mode and background editing alone.
        if (value == s.getFlag(SF_CANT_MODIFY)) return 1;
        if (s.getMode() != 0 && s.hasPassword() && !s.isUnlocked()) return propertyFailed(520);
        s.setFlag(value, SF_CANT_MODIFY);
        // Keeps an open stack in line with modeFor, which gives 2 instead of 1 to a toplevel stack
        // that cannot be modified. Setting true moves mode 1 to 2 and setting false moves it back;
        // a palette in mode 4 or a modal stack in mode 5 keeps its mode.
        if (s.getMode() == 1 || s.getMode() == 2) s.setMode(value ? 2 : 1);
        s.stopEditingBackground();
        return 1;
    }
    static int setHcStack(CXStack &s, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, 318)) return 0;
        s.setFlag(value, SF_HC_ADDRESSING);
        return 1;
    }

    // --- Window settings

    static uint16_t &limit(CXStack &s, PropertyCode code) {
        // Returns a reference, so that getLimit and setLimit share one choice of field. Any code
        // other than the first three means the maximum height, so it must be called only with the
        // four limit codes.
        switch (code) {
        case P_MINWIDTH: return s.minWidth;
        case P_MINHEIGHT: return s.minHeight;
        case P_MAXWIDTH: return s.maxWidth;
        default: return s.maxHeight;
        }
    }
    static int getLimit(CXStack &s, Call &c) {
        c.context.setInteger(limit(s, c.code));
        return 1;
    }
    // A minimum raised above its maximum raises the maximum; a maximum
    // lowered below its minimum lowers the minimum.
    static int setLimit(CXStack &s, Call &c) {
        int32_t value = 0;
        // The range check keeps the value within 16 bits, so the conversions below lose nothing.
        if (!readPropertyInteger(c.context, 0, UINT16_MAX, 519, value)) return 0;
        limit(s, c.code) = uint16_t(value);
        const bool width = c.code == P_MINWIDTH || c.code == P_MAXWIDTH;
        uint16_t &low = width ? s.minWidth : s.minHeight;
        uint16_t &high = width ? s.maxWidth : s.maxHeight;
        // Keeps the minimum at or below the maximum by moving the limit that was not asked for.
        // With widths from 100 to 500, a minWidth of 600 makes both 600, and a maxWidth of 80
        // makes both 80.
        if (low > high) (c.code == P_MINWIDTH || c.code == P_MINHEIGHT ? high : low) = uint16_t(value);
        // A closed stack only stores the limits; openInMode sets the hints when it opens.
        if (s.getMode() != 0) {
            s.setWindowHints();
            s.updateWindowGeometry();
        }
        return 1;
    }
    // A window's decorations are fixed when it is made: an open stack
    // makes its window afresh, a closed one forgets the one it kept.
    static void decorationsChanged(CXStack &s, uint32_t oldFlags, uint16_t oldBits) {
        // Compares only the decoration flag and bits, so that a write which changes neither does
        // not cost a new window. Callers must therefore save the old flags and bits before they
        // change them.
        if ((s.flags & SF_HAS_DECORATIONS) == (oldFlags & SF_HAS_DECORATIONS) && s.decorations == oldBits) return;
        if (s.getMode() != 0) s.recreateWindow();
        else if (s.getWindow() != 0) s.destroyOwnWindow();
    }
    static int setResizable(CXStack &s, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, 318)) return 0;
        // The flags from before the write show whether anything changed; an open window is made
        // again only if it did.
        const uint32_t old = s.flags;
        s.setFlag(value, SF_RESIZABLE);
        if (s.getMode() != 0 && old != s.flags) s.recreateWindow();
        return 1;
    }
    static int setStartUpIconic(CXStack &s, Call &c) {
        // The flag must be stored first, because the hints are set from the stack as it then is.
        // They are enough here, and the window is kept.
        if (!setFlag(s, c)) return 0;
        if (s.getMode() != 0) s.setWindowHints();
        return 1;
    }
    static int getWindowId(CXStack &s, Call &c) {
        // Gives 0 when the stack has no window or there is no display to turn the window into an
        // id.
        c.context.setInteger(int32_t(s.window != 0 && screen ? screen->drawableToId(s.window) : 0));
        return 1;
    }
    static int getDecorationBit(CXStack &s, Call &c) {
        // The bits count only while the stack has decorations of its own. With the default ones
        // each of these properties reads false.
        return putPropertyBoolean(c.context, s.getFlag(SF_HAS_DECORATIONS) && (s.decorations & c.flag));
    }
    static int setDecorationBit(CXStack &s, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, 318)) return 0;
        // The state from before the write is saved so that decorationsChanged can tell whether the
        // window must be made again.
        const uint32_t oldFlags = s.flags;
        const uint16_t oldBits = s.decorations;
        // Writing a single bit ends the default decorations, and the title comes with it, as it
        // does for the words in decorationWords. From the default, zoomBox true gives 1 + 8 = 9,
        // and zoomBox false after that leaves 1.
        s.setFlag(true, SF_HAS_DECORATIONS);
        s.decorations |= DECORATION_TITLE;
        if (c.flag != DECORATION_TITLE) s.decorations = value ? (s.decorations | c.flag) : (s.decorations & ~c.flag);
        decorationsChanged(s, oldFlags, oldBits);
        return 1;
    }
    static int getDecorations(CXStack &s, Call &c) {
        if (!s.getFlag(SF_HAS_DECORATIONS)) return putPropertyText(c.context, "default");
        std::string words;
        for (const Decoration &d : decorationWords) {
            // Tests the bit that belongs to the word alone. Testing all the bits a word sets would
            // make a stack with only a title list every word, since they share the title bit. Bits
            // 17 read as "title,close", in the order of the table and not in the order they were
            // written.
            if (!(s.decorations & d.own)) continue;
            if (!words.empty()) words += ',';
            words += d.word;
        }
        return putPropertyText(c.context, words);
    }
    static int setDecorations(CXStack &s, Call &c) {
        c.context.ensureText();
        const CXTextSpan text = c.context.text;
        const uint32_t oldFlags = s.flags;
        const uint16_t oldBits = s.decorations;
        // "default" is matched against the whole text, so it cannot be one item of a list. It
        // clears the bits along with the flag.
        if (textIsWord(text, "default")) {
            s.decorations = 0;
            s.setFlag(false, SF_HAS_DECORATIONS);
            decorationsChanged(s, oldFlags, oldBits);
            return 1;
        }
        uint16_t bits = 0;
        uint32_t start = 0;
        // Runs one step past the last character, so that the end of the text closes the last item
        // as a comma would; the length is tested first, so that step reads no character. In
        // "title, close" the comma at 5 ends "title", and the end at 12 closes the item that
        // starts at 7, after the blank.
        for (uint32_t i = 0; i <= text.length; ++i) {
            if (i < text.length && text.text[i] != ',') continue;
            uint32_t from = start;
            while (from < i && (text.text[from] == ' ' || text.text[from] == '\t')) ++from;
            const CXTextSpan item(text.text + from, i - from);
            start = i + 1;
            const Decoration *found = nullptr;
            for (const Decoration &d : decorationWords)
                if (textIsWord(item, d.word)) found = &d;
            // An unknown word fails the whole list. The bits are gathered in a local until every
            // item is known, so the stack keeps its old decorations.
            if (!found) return propertyFailed(512, text);
            // Words add up, and the shared title bit does no harm: "menu,close" gives 3 | 17 = 19,
            // which reads back as "title,menu,close".
            bits |= found->bit;
        }
        s.decorations = bits;
        s.setFlag(true, SF_HAS_DECORATIONS);
        decorationsChanged(s, oldFlags, oldBits);
        return 1;
    }
    static int getIconic(CXStack &s, Call &c) { return putPropertyBoolean(c.context, s.getStateBit(SS_ICONIC)); }
    static int setIconic(CXStack &s, Call &c) {
        bool value = false;
        if (!readPropertyBoolean(c.context, value, 318)) return 0;
        s.setIconic(value);
        return 1;
    }
    static int getIcon(CXStack &s, Call &c) {
        c.context.setInteger(int32_t(s.icon));
        return 1;
    }
    // Takes effect only while the stack is open.
    static int setIcon(CXStack &s, Call &c) {
        uint32_t value = 0;
        c.context.ensureText();
        // The number is checked before the mode, so a malformed value fails on a closed stack as
        // well.
        if (!textToUint32(c.context.text, value)) return propertyFailed(517, c.context.text);
        if (s.getMode() != 0) s.icon = value;
        return 1;
    }
    static int getStyle(CXStack &s, Call &c) {
        static const char *const names[] = {"toplevel", "modeless", "palette", "modal"};
        const uint32_t style = s.getFlags() & SF_STYLE_MASK;
        // The style bits are the index into the names; the test keeps a value above 3 from reading
        // past the array.
        return putPropertyText(c.context, style < 4 ? names[style] : names[0]);
    }
    static int setStyle(CXStack &s, Call &c) {
        c.context.ensureText();
        const CXTextSpan t = c.context.text;
        uint32_t style = 0;
        // Several words share a style, so what is read back may differ from what was written:
        // "dialog" reads as "modal" and "shadow" as "palette". A word not listed leaves style 0,
        // toplevel, and is no error.
        if (textIsWord(t, "modal") || textIsWord(t, "dialog") || textIsWord(t, "movable")) style = 3;
        else if (textIsWord(t, "modeless")) style = 1;
        else if (textIsWord(t, "palette") || textIsWord(t, "shadow") || textIsWord(t, "roundrect")) style = 2;
        const uint32_t oldFlags = s.flags;
        s.flags = (s.flags & ~SF_STYLE_MASK) | style;
        // An open stack shows in the mode of its new style.
        if (s.getMode() != 0 && oldFlags != s.flags) {
            // The mode must be set before the window is made again, because a window is made for a
            // mode. Asked for 1, modeFor gives style + 2 for the other styles, so a palette gets 4
            // and a modal stack 5; a toplevel stack gets 1, or 2 when it cannot be modified.
            s.setMode(s.modeFor(1));
            s.recreateWindow();
        }
        return 1;
    }

    // --- Password

    static int getPassword(CXStack &s, Call &c) { return putPropertyText(c.context, s.getPasswordDigest()); }
    static int setPassword(CXStack &s, Call &c) {
        c.context.ensureText();
        // A password can be replaced only after the stack has been unlocked, for instance by
        // setting the passkey. A stack without a password takes a new one directly.
        if (s.hasPassword() && !s.isUnlocked()) return propertyFailed(520);
        return s.setPassword(c.context.text) ? 1 : propertyFailed(520);
    }
    static int getPasskey(CXStack &s, Call &c) {
        // There are three answers: empty without a password, the digest when unlocked, and a fixed
        // text when locked, which differs from the empty answer of a stack that has no password.
        if (!s.hasPassword()) return putPropertyText(c.context, "");
        return putPropertyText(c.context, s.isUnlocked() ? s.getPasswordDigest() : std::string("aaaaaaaa"));
    }
    static int setPasskey(CXStack &s, Call &c) {
        c.context.ensureText();
        // A wrong passkey fails even on an unlocked stack, which stays so.
        const bool wasUnlocked = s.isUnlocked();
        // The bit is cleared before the attempt so that the result depends on the passkey given
        // and not on an earlier unlocking. After a failure the saved state is put back.
        s.setState(false, SS_UNLOCKED);
        if (s.unlock(c.context.text)) return 1;
        s.setState(wasUnlocked, SS_UNLOCKED);
        return propertyFailed(514, c.context.text);
    }

    struct Decoration {
        const char *word;
        uint16_t bit;  // what the word sets
        uint16_t own;  // the bit that names the word when reading
    };
    static constexpr uint16_t DECORATION_TITLE = 1;
    static const Decoration decorationWords[5];
};

// The order here is the order in which getDecorations lists the words. Each word but the title
// sets the title bit as well, which is why setting and naming bits are kept apart.
const CXStackProps::Decoration CXStackProps::decorationWords[5] = {
    {"title", 1, 1}, {"menu", 1 + 2, 2}, {"minimize", 1 + 4, 4}, {"maximize", 1 + 8, 8}, {"close", 1 + 16, 16},
};

namespace {

using S = CXStackProps;
using Row = CXPropertyRow<CXStack>;

// The stack's rows; a row without getter or setter leaves that direction
// to the object.
const Row stackRows[] = {
    {"editbackground", P_EDITBACKGROUND, PT_BOOLEAN, "false", S::getEditBackground, S::setEditBackground},
    {"stackfiles", P_STACKFILES, PT_LINES, "", S::getStackFiles, S::setStackFiles},
    {"lockscreen", P_LOCKSCREEN, PT_BOOLEAN, nullptr, S::getLockScreen, S::setLockScreen},
    {"editmenus", P_EDITMENUS, PT_BOOLEAN, "false", S::getState, S::setState, SS_EDIT_MENUS},
    {"name", P_NAME, PT_TEXT, nullptr, nullptr, S::setName},
    {"id", P_ID, PT_INTEGER, "1001", nullptr, S::setId},
    {"number", P_NUMBER, PT_INTEGER, "0", S::getNumber, nullptr},
    {"showborder", P_SHOWBORDER, PT_REFUSED, nullptr, S::refuse, S::refuse},
    {"lockloc", P_LOCKLOCATION, PT_REFUSED, nullptr, S::refuse, S::refuse},
    {"disabled", P_DISABLED, PT_REFUSED, nullptr, S::refuse, S::refuse},
    {"enabled", P_ENABLED, PT_REFUSED, nullptr, S::refuse, S::refuse},
    {"opaque", P_OPAQUE, PT_REFUSED, nullptr, S::refuse, S::refuse},
    {"shadow", P_SHADOW, PT_REFUSED, nullptr, S::refuse, S::refuse},
    {"threed", P_THREED, PT_REFUSED, nullptr, S::refuse, S::refuse},
    {"borderwidth", P_BORDERWIDTH, PT_REFUSED, nullptr, S::refuse, S::refuse},
    {"tooltip", P_TOOLTIP, PT_REFUSED, nullptr, S::refuse, S::refuse},
    {"filename", P_FILENAME, PT_TEXT, "", S::getFileName, S::setFileName},
    {"savecompressed", P_SAVECOMPRESSED, PT_BOOLEAN, "false", S::getFlag, S::setFlag, SF_SAVE_COMPRESSED},
    {"cantabort", P_CANTABORT, PT_BOOLEAN, "false", S::getFlag, S::setFlag, SF_CANT_ABORT},
    {"(no keyword)", PropertyCode(218), PT_BOOLEAN, "true", S::getTrue, S::ignore},
    {"cantdelete", P_CANTDELETE, PT_BOOLEAN, "false", S::getFlag, S::setFlag, SF_CANT_DELETE},
    {"cantmodify", P_CANTMODIFY, PT_BOOLEAN, "false", S::getFlag, S::setCantModify, SF_CANT_MODIFY},
    {"closebox", P_CLOSEBOX, PT_BOOLEAN, "false", S::getDecorationBit, S::setDecorationBit, 16},
    {"draggable", P_DRAGGABLE, PT_BOOLEAN, "false", S::getDecorationBit, S::setDecorationBit, 1},
    {"resizable", P_RESIZABLE, PT_BOOLEAN, "true", S::getFlag, S::setResizable, SF_RESIZABLE},
    {"zoombox", P_ZOOMBOX, PT_BOOLEAN, "false", S::getDecorationBit, S::setDecorationBit, 8},
    {"minwidth", P_MINWIDTH, PT_INTEGER, "32", S::getLimit, S::setLimit},
    {"minheight", P_MINHEIGHT, PT_INTEGER, "32", S::getLimit, S::setLimit},
    {"maxwidth", P_MAXWIDTH, PT_INTEGER, "65535", S::getLimit, S::setLimit},
    {"maxheight", P_MAXHEIGHT, PT_INTEGER, "65535", S::getLimit, S::setLimit},
    {"iconic", P_ICONIC, PT_BOOLEAN, "false", S::getIconic, S::setIconic, SS_ICONIC},
    {"startupiconic", P_STARTUPICONIC, PT_BOOLEAN, "false", S::getFlag, S::setStartUpIconic, SF_START_UP_ICONIC},
    {"icon", P_ICON, PT_INTEGER, "0", S::getIcon, S::setIcon},
    {"recentcards", P_RECENTCARDS, PT_LINES, "", S::getRecentCards, nullptr},
    {"backlist", P_RECENTNAMES, PT_LINES, "", S::getRecentCards, nullptr},
    {"mainstack", P_MAINSTACK, PT_TEXT, nullptr, S::getMainStack, S::setMainStack},
    {"substacks", P_SUBSTACKS, PT_LINES, "", S::getSubstacks, S::setSubstacks},
    {"backgroundnames", P_BACKGROUNDNAMES, PT_LINES, "", S::getBackgroundNames, nullptr},
    {"cardnames", P_CARDNAMES, PT_LINES, nullptr, S::getCardNames, nullptr},
    {"externals", P_EXTERNALS, PT_TEXT, "", S::getExternals, S::setExternals},
    {"externalpackages", P_EXTERNALPACKAGES, PT_LINES, "", S::getRegisteredExternals, nullptr},
    {"externalcommands", P_EXTERNALCOMMANDS, PT_LINES, "", S::getRegisteredExternals, nullptr},
    {"externalfunctions", P_EXTERNALFUNCTIONS, PT_LINES, "", S::getRegisteredExternals, nullptr},
    {"destroystack", P_DESTROYSTACK, PT_BOOLEAN, "false", S::getFlag, S::setFlag, SF_DESTROY_STACK},
    {"destroywindow", P_DESTROYWINDOW, PT_BOOLEAN, "false", S::getFlag, S::setFlag, SF_DESTROY_WINDOW},
    {"alwaysbuffer", P_ALWAYSBUFFER, PT_BOOLEAN, "false", S::getFlag, S::setFlag, SF_ALWAYS_BUFFER},
    {"password", P_PASSWORD, PT_TEXT, "", S::getPassword, S::setPassword},
    {"passkey", P_PASSKEY, PT_TEXT, "", S::getPasskey, S::setPasskey},
    {"mode", P_MODE, PT_INTEGER, "0", S::getMode, nullptr},
    {"windowmanagerplace", P_WINDOWMANAGERPLACE, PT_BOOLEAN, "false", S::getFlag, S::setFlag, SF_WM_PLACE},
    {"pixmapid", P_PIXMAPID, PT_INTEGER, "0", S::getZero, nullptr},
    {"windowid", P_WINDOWID, PT_INTEGER, "0", S::getWindowId, nullptr},
    {"hcaddressing", P_HCADDRESSING, PT_BOOLEAN, "false", S::getFlag, S::setFlag, SF_HC_ADDRESSING},
    {"hcstack", P_HCSTACK, PT_BOOLEAN, "false", S::getFlag, S::setHcStack, SF_HC_STACK},
    {"dynamicpaths", P_DYNAMICPATHS, PT_BOOLEAN, "false", S::getFlag, S::setFlag, SF_DYNAMIC_PATHS},
    {"decorations", P_DECORATIONS, PT_TEXT, "default", S::getDecorations, S::setDecorations},
    {"size", P_SIZE, PT_INTEGER, "10000", S::getSize, nullptr},
    {"freesize", P_FREESIZE, PT_INTEGER, "0", S::getSize, nullptr},
    {"owner", P_OWNER, PT_TEXT, nullptr, S::getOwner, nullptr},
    {"menubar", P_MENUBAR, PT_TEXT, "", S::getMenubar, S::setMenubar},
    {"charset", P_CHARSET, PT_TEXT, "ISO", S::getCharset, nullptr},
    {"formatforprinting", P_FORMATFORPRINTING, PT_BOOLEAN, "false", S::getFlag, S::setFlag, SF_FORMAT_FOR_PRINTING},
    {"layer", P_LAYER, PT_INTEGER, "0", S::getZero, nullptr},
    {"style", P_STYLE, PT_TEXT, "toplevel", S::getStyle, S::setStyle},
    {"label", P_LABEL, PT_TEXT, "", S::getLabel, S::setLabel},
    {"scroll", P_VSCROLL, PT_INTEGER, "0", S::getZero, nullptr},
};

// Must stand after the rows it is built from, since objects at this level are set up in the order
// in which they are defined.
const CXPropertyTable<CXStack> stackTable(stackRows);

}  // namespace

// The table has internal linkage, so this function is the way for other code to reach it. It hands
// out a reference to the one table that all stacks share.
const CXPropertyTable<CXStack> &stackPropertyTable() { return stackTable; }

int CXStack::getProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
                         bool effective) {
    // The fallback names CXObject explicitly, since a plain call to getProperty would come back
    // here and never end. It captures by reference, which holds because it is needed only during
    // this call. Reading the name takes this path, as its row has a setter but no getter.
    return stackTable.get(*this, cardId, code, context, index, effective,
                          [&] { return CXObject::getProperty(cardId, code, context, index, effective); });
}

int CXStack::setProperty(uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
                         CXTextSpan index) {
    // A row without a setter does not refuse the write by itself: setting number or mode goes on
    // to CXObject with the same arguments, and the answer is whatever that gives.
    return stackTable.set(*this, cardId, code, context, name, index,
                          [&] { return CXObject::setProperty(cardId, code, context, name, index); });
}
