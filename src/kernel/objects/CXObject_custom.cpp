// Custom properties of objects: reading and writing them through getProp and
// setProp handlers, the custom property sets, a property named by a text,
// and the properties array of an object type.
#include "CXObject.h"

#include "CXArgNode.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXKeywords.h"
#include "CXPropertyTable.h"
#include "CXScriptHandler.h"
#include "CXStack.h"
#include "CXTextConv.h"
#include "CXVarCell.h"

#include <string>
#include <vector>

namespace {

// The lengths are compared first, so a name that merely begins another one does not match, and the
// text comparison stays within both spans.
bool sameName(CXTextSpan a, CXTextSpan b) {
    return a.length == b.length && textEqualNoCase(a.text, b.text, a.length);
}

// The lines of a text without the empty ones.
std::vector<std::string> nonEmptyLines(CXTextSpan text) {
    // The loop also runs for i equal to the length, which closes a last line without a newline;
    // the length test comes first, so no character is read there. For "a\n\nb" it adds "a" at i =
    // 1, nothing at i = 2 because start is 2 as well, and "b" at i = 4.
    std::vector<std::string> lines;
    uint32_t start = 0;
    for (uint32_t i = 0; i <= text.length; ++i) {
        if (i < text.length && text.text[i] != '\n') continue;
        if (i > start) lines.emplace_back(text.text + start, i - start);
        start = i + 1;
    }
    return lines;
}

// An element's value into a context (texts borrowed).
void loadValue(const CXValue &from, CXEvalContext &into) {
    // Any kind other than a number or a text with a number goes in as text. The element must stay
    // alive and unchanged while the context is in use.
    if (from.kind == VK_NUMBER) into.setNumber(from.number);
    else if (from.kind == VK_BOTH) into.setTextAndNumber(from.text, from.number);
    else into.setText(from.text);
}

// The keyword-table entry of a built-in object property of that name.
const CXKeywordEntry *builtInProperty(CXTextSpan name) {
    // The lookup is done with a lower-case copy, so the name matches in any case. Table entries
    // that are no property, or whose code lies below P_NAME, count as not built in, and the
    // callers then treat the name as a custom property.
    std::string lower(name.length, '\0');
    textCopyLower(lower.data(), name);
    const CXKeywordEntry *entry = keywordFind(KT_FACTOR, lower);
    return entry && entry->type == KW_PROPERTY && entry->code >= P_NAME ? entry : nullptr;
}

// A handler left early by an exit counts as one that ran to its end: in both cases
// getCustomProperty takes the value from resultVariable.
bool handledWithValue(ExecStatus status) { return status == ES_NORMAL || status == ES_EXIT_HANDLER; }

}  // namespace

// --- Sets

CXVarCell *CXObject::findPropertySet(CXTextSpan setName) const {
    // The head of the chain is the current set, so the search starts there; null means that there
    // is no set of that name.
    for (CXVarCell *set = customPropertySets; set; set = set->next)
        if (sameName(set->getName(), setName)) return set;
    return nullptr;
}

// Finds the set or creates it, without changing which set is current: a new one is linked in
// second place. With the chain A, B a new set C gives A, C, B.
CXVarCell *CXObject::makePropertySet(CXTextSpan setName) {
    if (CXVarCell *found = findPropertySet(setName)) return found;
    if (setName.empty()) return defaultPropertySet();
    // The lines below link behind the head, so the chain must have one first.
    if (!customPropertySets) defaultPropertySet();
    CXVarCell *set = new CXVarCell(setName, true);
    set->next = customPropertySets->next;
    customPropertySets->next = set;
    return set;
}

// --- getProp and setProp

ExecStatus CXObject::sendPropertyMessage(uint16_t kind, CXTextSpan propertyName, CXTextSpan key,
                                         CXEvalContext *value) {
    // A handler that reads or sets a custom property of its own object gets here with
    // OS_IN_PROP_HANDLER set. ES_NOT_HANDLED then sends the caller to the stored value instead of
    // running the handler again without end.
    if ((state & OS_IN_PROP_HANDLER) || lockMessages || !owner) return ES_NOT_HANDLED;
    const CXVarCell *current = customPropertySets;
    // With a named set current and no key, the message takes the set's name and the property
    // becomes the first parameter: property "size" in set "geo" sends "geo" with "size". Otherwise
    // the message is the property's name and the first parameter is the key, which may be empty.
    const bool bySet = current && !current->getName().empty() && key.empty();
    // The message text is a copy, since the handler may delete or replace the set that owns the
    // name.
    const std::string message(bySet ? current->getName().view() : propertyName.view());
    CXArgNode first(bySet ? propertyName : key);
    CXArgNode second;
    // The second parameter exists just for setProp; getProp passes null here.
    if (value) {
        second.setValue(*value);
        first.setNext(&second);
    }
    CXStack *savedDefault = defaultStack;
    CXObject *savedTarget = messageTarget;
    defaultStack = getStack();
    messageTarget = this;
    state |= OS_IN_PROP_HANDLER;
    const ExecStatus status = handleMessage(kind, CXTextSpan(message), &first, true, visitsBackgrounds());
    // The bit can be cleared without saving its old state, because the check at the top returned
    // if it was already set.
    state &= ~OS_IN_PROP_HANDLER;
    // The node second is destroyed before first, so first must let go of it here.
    first.setNext(nullptr);
    defaultStack = savedDefault;
    messageTarget = savedTarget;
    return status;
}

// --- Custom properties

int CXObject::getCustomProperty(CXEvalContext &context, CXTextSpan key) {
    // The context arrives with the property's name and leaves with its value, so the name is
    // copied out before a handler or the result overwrites it.
    context.ensureText();
    const std::string propertyName(context.text.view());
    const std::string keyText(key.view());
    const ExecStatus status =
        sendPropertyMessage(HK_GETPROP, CXTextSpan(propertyName), CXTextSpan(keyText), nullptr);
    if (handledWithValue(status)) {
        if (resultVariable) resultVariable->eval(context, false);
        // The value is copied at once, because later messages change or clear resultVariable.
        context.copyToBuffer();
        return 1;
    }
    // ES_PASS and ES_NOT_HANDLED go on to the stored value. Of the other statuses just ES_ERROR is
    // a failure; the rest end the read with the context as it is.
    if (status != ES_PASS && status != ES_NOT_HANDLED) return status == ES_ERROR ? 0 : 1;
    // With a key the property's name selects a set and the key an element in it; without one the
    // name is an element of the current set. Reading creates no set: a missing one gives an empty
    // value.
    CXVarCell *set = keyText.empty() ? customPropertySets : findPropertySet(CXTextSpan(propertyName));
    if (!set) {
        context.clear();
        return 1;
    }
    // The element's name goes into the context because eval takes it from there and leaves the
    // element's value in its place.
    context.setText(CXTextSpan(keyText.empty() ? propertyName : keyText));
    if (!context.copyToBuffer()) return 0;
    set->eval(context, true);
    context.copyToBuffer();
    return 1;
}

// Offers the value to a setProp handler first and stores it just when that handler passes the
// message or there is none, so a handler that keeps the message prevents the write.
int CXObject::setCustomProperty(CXEvalContext &context, CXTextSpan propertyName, CXTextSpan key) {
    // Copies: a setProp handler may free what the spans point into.
    const std::string nameText(propertyName.view());
    const std::string keyText(key.view());
    const ExecStatus status = sendPropertyMessage(HK_SETPROP, CXTextSpan(nameText), CXTextSpan(keyText), &context);
    if (status == ES_ERROR) return 0;
    if (status != ES_PASS && status != ES_NOT_HANDLED) return 1;
    if (!customPropertySets) defaultPropertySet();
    // Unlike a read, a write with a key creates the set that the property's name selects.
    CXVarCell *set = keyText.empty() ? customPropertySets : makePropertySet(CXTextSpan(nameText));
    return set->set(context, CXTextSpan(keyText.empty() ? nameText : keyText), true, false, false);
}

// A built-in property named by the text goes to that property; any other
// name is a custom property.
int CXObject::getPropertyByName(uint32_t cardId, CXEvalContext &context, CXTextSpan key) {
    context.ensureText();
    // A built-in property ignores the key, and the context that held its name receives the value.
    if (const CXKeywordEntry *entry = builtInProperty(context.text))
        return getProperty(cardId, PropertyCode(entry->code), context, CXTextSpan(), false);
    return getCustomProperty(context, key);
}

int CXObject::setPropertyByName(uint32_t cardId, CXEvalContext &context, CXTextSpan propertyName, CXTextSpan key) {
    if (const CXKeywordEntry *entry = builtInProperty(propertyName))
        return setProperty(cardId, PropertyCode(entry->code), context, CXTextSpan(), CXTextSpan());
    return setCustomProperty(context, propertyName, key);
}

// --- customKeys and customProperties

int CXObject::getCustomKeys(CXEvalContext &context, CXTextSpan setName) {
    // An empty set name means the current set, here and in the three methods that follow. The
    // context is cleared before the keys are written, so a missing set reads as empty.
    CXVarCell *set = setName.empty() ? customPropertySets : findPropertySet(setName);
    context.clear();
    if (set) set->getKeys(context);
    return 1;
}

int CXObject::setCustomKeys(CXEvalContext &context, CXTextSpan setName) {
    context.ensureText();
    // An empty list removes the elements but keeps the set, and creates no set where there was
    // none.
    if (context.text.empty()) {
        CXVarCell *set = setName.empty() ? customPropertySets : findPropertySet(setName);
        if (set) set->clear();
        return 1;
    }
    CXVarCell *set = setName.empty() ? (customPropertySets ? customPropertySets : defaultPropertySet())
                                     : makePropertySet(setName);
    // The new contents are built aside, so the old values can still be read while keys are dropped
    // or added. A set with a = 1 and b = 2 given the keys "b" and "c" ends with b = 2 and an empty
    // c.
    CXVarCell fresh(CXTextSpan(), false);
    fresh.initArray(8);
    for (const std::string &key : nonEmptyLines(context.text)) {
        CXArrayEntry *from = set->isArray() ? set->findElement(CXTextSpan(key), false, false) : nullptr;
        CXEvalContext value;
        if (from) loadValue(from->value, value);
        else value.clear();
        fresh.set(value, CXTextSpan(key), true, false, false);
    }
    // The old array is replaced after the loop because the loaded values borrow their text from
    // its elements.
    set->takeArray(fresh);
    return 1;
}

int CXObject::getCustomArray(CXEvalContext &context, CXTextSpan setName) {
    CXVarCell *set = setName.empty() ? customPropertySets : findPropertySet(setName);
    if (!set || !set->isArray()) {
        context.clear();
        return 1;
    }
    // The script gets a copy, so changing the array it received does not change the set; the copy
    // is handed over to the context.
    CXVarCell *copy = new CXVarCell(CXTextSpan(), false);
    copy->copyArray(*set);
    context.setArray(copy, true);
    return 1;
}

int CXObject::setCustomArray(CXEvalContext &context, CXTextSpan setName) {
    CXVarCell *array = context.kind == VK_ARRAY ? context.getArray() : nullptr;
    // A value that is not an array empties the set, again without creating one.
    if (!array || !array->isArray()) {
        CXVarCell *set = setName.empty() ? customPropertySets : findPropertySet(setName);
        if (set) set->clear();
        return 1;
    }
    CXVarCell *set = setName.empty() ? (customPropertySets ? customPropertySets : defaultPropertySet())
                                     : makePropertySet(setName);
    // The array may be the set itself, which must not be copied onto itself.
    if (set != array) set->copyArray(*array);
    return 1;
}

// --- customPropertySet and customPropertySets

int CXObject::getCurrentSetName(CXEvalContext &context) {
    // The default set has an empty name, so the result is the same whether it is current or the
    // object has no sets.
    const CXTextSpan current = customPropertySets ? customPropertySets->getName() : CXTextSpan();
    return context.copyText(current.text, current.length) ? 1 : 0;
}

int CXObject::setCurrentSet(CXEvalContext &context) {
    context.ensureText();
    const std::string wanted(context.text.view());
    // The default set is created before another can move to the front, so it stays in the chain
    // behind the chosen one.
    if (!customPropertySets) defaultPropertySet();
    if (sameName(customPropertySets->getName(), CXTextSpan(wanted))) return 1;
    // link points at the pointer that leads to the set, so taking the set out is a single write
    // wherever it stands. Choosing B in the chain default, A, B gives B, default, A; an unknown
    // name gets a new set at the front.
    CXVarCell **link = &customPropertySets;
    while (*link && !sameName((*link)->getName(), CXTextSpan(wanted))) link = &(*link)->next;
    CXVarCell *set = *link;
    if (set) *link = set->next;
    else set = new CXVarCell(CXTextSpan(wanted), true);
    set->next = customPropertySets;
    customPropertySets = set;
    return 1;
}

int CXObject::getSetNames(CXEvalContext &context) {
    std::string names;
    // The names come in chain order, the current set first; the default set has no name to list
    // and is skipped.
    for (const CXVarCell *set = customPropertySets; set; set = set->next) {
        if (set->getName().empty()) continue;
        if (!names.empty()) names += '\n';
        names.append(set->getName().view());
    }
    return context.copyText(names.data(), uint32_t(names.size())) ? 1 : 0;
}

// The sets named by the lines, in their order and each once (a repeated
// line would chain one set twice), after the default set when there was
// one; every other set is deleted.
int CXObject::setSetNames(CXEvalContext &context) {
    context.ensureText();
    const std::vector<std::string> lines = nonEmptyLines(context.text);
    std::vector<CXVarCell *> kept;
    CXVarCell *defaultSet = nullptr;
    // The chain is taken apart first: next is read before the link is cut, and the default set is
    // kept out of the list of sets that may be deleted.
    for (CXVarCell *set = customPropertySets; set;) {
        CXVarCell *next = set->next;
        set->next = nullptr;
        if (set->getName().empty()) defaultSet = set;
        else kept.push_back(set);
        set = next;
    }
    customPropertySets = nullptr;
    CXVarCell **tail = &customPropertySets;
    // Being first, the default set becomes the current one, whichever set was current before.
    // Without it the set of the first line is current.
    if (defaultSet) {
        *tail = defaultSet;
        tail = &defaultSet->next;
    }
    std::vector<std::string> seen;
    for (const std::string &line : lines) {
        bool repeated = false;
        for (const std::string &s : seen) repeated = repeated || sameName(CXTextSpan(s), CXTextSpan(line));
        if (repeated) continue;
        seen.push_back(line);
        CXVarCell *set = nullptr;
        // The slot is taken by reference and set to null once its set is back in the chain, so the
        // deletion at the end leaves that set alone. With sets A and B, the lines "b" and "C" keep
        // B, create C and delete A.
        for (CXVarCell *&k : kept) {
            if (k && sameName(k->getName(), CXTextSpan(line))) {
                set = k;
                k = nullptr;
                break;
            }
        }
        if (!set) set = new CXVarCell(CXTextSpan(line), true);
        *tail = set;
        tail = &set->next;
    }
    for (CXVarCell *k : kept) delete k;
    return 1;
}

// --- The properties array

int CXObject::getPropertiesArray(CXEvalContext &context) {
    size_t count = 0;
    // A type without a list leaves the context as it was and still succeeds.
    const CXArrayProperty *list = propertiesArrayOf(getType(), count);
    if (!list) return 1;
    CXVarCell *array = new CXVarCell(CXTextSpan(), false);
    array->initArray(64);
    // Errors are suppressed during the loop, since a property that cannot be read is an expected
    // case here; the count goes back down before returning.
    ++errorSuppressCount;
    for (size_t i = count; i-- > 0;) {
        CXEvalContext value;
        // A property that cannot be read is stored empty, never with the
        // value of the one read before.
        if (!getProperty(0, list[i].code, value, CXTextSpan(), false)) value.clear();
        // An element holds a text, so a property that is itself an array is stored as empty.
        if (value.kind == VK_ARRAY) value.clear();
        value.ensureText();
        array->set(value, CXTextSpan(list[i].key), true, false, false);
    }
    --errorSuppressCount;
    context.setArray(array, true);
    return 1;
}

int CXObject::setPropertiesFromArray(CXEvalContext &context) {
    CXVarCell *array = context.kind == VK_ARRAY ? context.getArray() : nullptr;
    size_t count = 0;
    const CXArrayProperty *list = propertiesArrayOf(getType(), count);
    if (!array || !array->isArray() || !list) return 1;
    // A copy: setting a property may run handlers that change the array.
    CXVarCell source(*array);
    ++errorSuppressCount;
    for (size_t i = 0; i < count; ++i) {
        // Keys that are not settable are skipped silently, so an array read from one object can be
        // applied to another as a whole.
        if (!list[i].settable) continue;
        CXArrayEntry *entry = source.findElement(CXTextSpan(list[i].key), false, false);
        // A key missing from the array leaves that property unchanged.
        if (!entry) continue;
        CXEvalContext value;
        value.object = this;
        loadValue(entry->value, value);
        // The arrays read the name as P_SHORT_NAME, which has no setter in the object table, so
        // the write goes through P_NAME.
        const PropertyCode code = list[i].code == P_SHORT_NAME ? P_NAME : list[i].code;
        // The result is not looked at: a property that refuses its value does not keep the later
        // ones from being set.
        setProperty(0, code, value, CXTextSpan(), CXTextSpan());
    }
    --errorSuppressCount;
    return 1;
}
