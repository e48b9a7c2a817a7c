// The property tables of the object types: one row per property a type
// answers itself, so that getProperty, setProperty, the properties array and
// the tests of defaults all read the same place.
//
// Adding a property to a type is one row in its table and, unless it is a
// flag-word boolean, one getter or setter in the type's _props file.
#pragma once

#include "CXCodes.h"
#include "CXTypes.h"

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>

class CXEvalContext;

// The form of a property's value as a script reads and writes it.
enum PropertyValueType : uint8_t {
    PT_BOOLEAN,  // "true" or "false"
    PT_INTEGER,  // decimal text
    PT_TEXT,
    PT_POINT,    // "x,y"
    PT_RECT,     // "left,top,right,bottom"
    PT_LINES,    // lines joined by line feeds
    PT_ARRAY,
    PT_REFUSED,  // the type has no such property: reading and writing fail
};

// Row options.
constexpr uint8_t PR_INVERTED = 1;  // a flag row whose property is the bit's negation
constexpr uint8_t PR_REDRAW = 2;    // a successful change redraws the object

// One getProperty or setProperty call as a row's getter or setter sees it.
struct CXPropertyCall {
    uint32_t cardId;
    PropertyCode code;
    CXEvalContext &context;
    CXTextSpan name;   // setProperty: the custom property's name
    CXTextSpan index;  // the key of a custom property, the set of customKeys
    bool effective;    // getProperty: inherited values are wanted
    uint32_t flag;     // the row's flag-word bit
    uint8_t options;   // the row's options
};

template <class T> struct CXPropertyRow {
    // The property's keyword (for the forms without one, the words of the
    // form); tests check it against the keyword table.
    const char *name;
    PropertyCode code;
    PropertyValueType type;
    // What a new object of the type answers; null when it depends on more
    // than the object (its owner, the display, the clock).
    const char *defaultText;
    // Null passes the call on to the base class.
    int (*get)(T &object, CXPropertyCall &call);
    int (*set)(T &object, CXPropertyCall &call);
    uint32_t flag = 0;
    uint8_t options = 0;
};

// The highest property code; the tables index codes up to it.
constexpr uint16_t CX_LAST_PROPERTY = 422;
static_assert(P_ALLOWFIELDREDRAW + 4 == CX_LAST_PROPERTY, "property codes end at 422");

// A type's rows with an index by code, built once.  The rows are kept in the
// order written (the order tests and readers of the table see).
template <class T> class CXPropertyTable {
public:
    template <size_t N> explicit CXPropertyTable(const CXPropertyRow<T> (&table)[N]) : rows(table), count(N) {
        for (size_t i = 0; i < N; ++i) {
            const uint16_t code = uint16_t(table[i].code);
            assert(code <= CX_LAST_PROPERTY && byCode[code] == 0 && "one row per property code");
            byCode[code] = uint16_t(i + 1);
        }
    }

    const CXPropertyRow<T> *find(PropertyCode code) const {
        const uint32_t c = uint32_t(code);
        if (c > CX_LAST_PROPERTY || byCode[c] == 0) return nullptr;
        return &rows[byCode[c] - 1];
    }
    const CXPropertyRow<T> *begin() const { return rows; }
    const CXPropertyRow<T> *end() const { return rows + count; }
    size_t size() const { return count; }

    // Runs the row's getter (set false) or setter; false in handled when the
    // table has no row, or the row leaves that direction to the base class.
    int call(T &object, CXPropertyCall &request, bool set, bool &handled) const {
        const CXPropertyRow<T> *row = find(request.code);
        int (*function)(T &, CXPropertyCall &) = row ? (set ? row->set : row->get) : nullptr;
        handled = function != nullptr;
        if (!handled) return 0;
        request.flag = row->flag;
        request.options = row->options;
        return function(object, request);
    }

    // A type's getProperty and setProperty: the row's getter or setter, else
    // what otherwise answers (the base class, or an error).
    template <class Otherwise>
    int get(T &object, uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan index,
            bool effective, Otherwise otherwise) const {
        CXPropertyCall request{cardId, code, context, CXTextSpan(), index, effective, 0, 0};
        bool handled = false;
        const int result = call(object, request, false, handled);
        return handled ? result : otherwise();
    }
    template <class Otherwise>
    int set(T &object, uint32_t cardId, PropertyCode code, CXEvalContext &context, CXTextSpan name,
            CXTextSpan index, Otherwise otherwise) const {
        CXPropertyCall request{cardId, code, context, name, index, false, 0, 0};
        bool handled = false;
        const int result = call(object, request, true, handled);
        return handled ? result : otherwise();
    }

private:
    const CXPropertyRow<T> *rows;
    size_t count;
    std::array<uint16_t, CX_LAST_PROPERTY + 1> byCode{};
};

// One entry of a type's properties array: the key and the property it
// reads.  Keys that are not settable are read into the array but skipped
// when an array sets an object's properties.
struct CXArrayProperty {
    const char *key;
    PropertyCode code;
    bool settable;
};

// Readers and writers the rows of every type share.  The readers record the
// error code with the value's text and answer false on a bad value.
int propertyFailed(uint16_t code, CXTextSpan text = CXTextSpan());  // 0
int putPropertyText(CXEvalContext &context, const std::string &text);
int putPropertyBoolean(CXEvalContext &context, bool value);
bool readPropertyBoolean(CXEvalContext &context, bool &value, uint16_t code);
bool readPropertyInteger(CXEvalContext &context, int32_t low, int32_t high, uint16_t code, int32_t &value);

class CXObject;
class CXStack;
// The tables of the object base and the stack, which tests read for their
// defaults.
const CXPropertyTable<CXObject> &objectPropertyTable();
const CXPropertyTable<CXStack> &stackPropertyTable();
// The keys of a type's properties array in their fixed order; null (count
// 0) for types without one.
const CXArrayProperty *propertiesArrayOf(ChunkType type, size_t &count);
