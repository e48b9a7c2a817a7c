// Shared by the files of the global properties: the entry of the property
// table, and the readers and setters that most entries are made of (a flag,
// a count or a text kept in a global, read back as it was set).
#pragma once

#include "CXCodes.h"
#include "CXEvalContext.h"
#include "CXTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

// One global property.  get leaves the value in the context (effective is
// the word "effective" before the property); set takes the context's value
// and answers 1, or 0 after logging its execution error at line, column.
struct GlobalProperty {
    uint16_t code;
    int (*get)(CXEvalContext &context, bool effective);
    int (*set)(CXEvalContext &context, uint16_t line, uint16_t column);
};

// The tables of the topics, each in its own file.  Every code appears in
// one table only; the lookup index checks that when it is built.
struct GlobalPropertyTable {
    const GlobalProperty *entries;
    size_t count;
};
GlobalPropertyTable contextGlobalProperties();
GlobalPropertyTable engineGlobalProperties();
GlobalPropertyTable displayGlobalProperties();
GlobalPropertyTable paintGlobalProperties();
GlobalPropertyTable printGlobalProperties();

template <size_t N>
GlobalPropertyTable tableOf(const GlobalProperty (&entries)[N]) {
    return GlobalPropertyTable{entries, N};
}

// Execution error of a boolean that is neither "true" nor "false".
constexpr uint16_t EE_GLOBAL_NOT_BOOLEAN = 419;

class CXStack;

// The stack whose images a script's numbers (cursor, brush) refer to first:
// that of the running object, else the default stack.
CXStack *scriptStack(const CXEvalContext &context);

// --- Answers

// The shared "true" or "false" text.
int answerBoolean(CXEvalContext &context, bool value);
// An integer as text and number.
int answerInteger(CXEvalContext &context, int64_t value);
// A copy of the text.
int answerText(CXEvalContext &context, CXTextSpan text);
inline int answerText(CXEvalContext &context, const std::string &text) {
    return answerText(context, CXTextSpan(text.data(), uint32_t(text.size())));
}
// A fixed text that lives for the whole run.
int answerConstant(CXEvalContext &context, const char *text);

// --- Reading the value to set

// "true" or "false" into value; 419 with the text otherwise.
bool valueBoolean(CXEvalContext &context, bool &value, uint16_t line, uint16_t column);
// A number rounded half away from zero into 0..65535 (the nearest end for
// numbers beyond); error code (after 569) when it is no number.
bool valueCount16(CXEvalContext &context, uint16_t &value, uint16_t code, uint16_t line,
                  uint16_t column);
// The same into 0..4294967295.
bool valueCount32(CXEvalContext &context, uint32_t &value, uint16_t code, uint16_t line,
                  uint16_t column);
// The value's text (a number made text); empty for an array.
CXTextSpan valueText(CXEvalContext &context);

// --- Table entries over a global

template <auto *Flag>
int getFlag(CXEvalContext &context, bool) {
    return answerBoolean(context, *Flag);
}

template <auto *Flag>
int setFlag(CXEvalContext &context, uint16_t line, uint16_t column) {
    bool value;
    if (!valueBoolean(context, value, line, column)) return 0;
    *Flag = value;
    return 1;
}

template <auto *Count>
int getCount(CXEvalContext &context, bool) {
    return answerInteger(context, int64_t(*Count));
}

// A 16-bit setting kept in a global of any integer width; Least is the
// smallest value kept (what a divisor or a rate needs), smaller ones take it.
template <auto *Count, uint16_t Error, uint16_t Least = 0>
int setCount16(CXEvalContext &context, uint16_t line, uint16_t column) {
    uint16_t value;
    if (!valueCount16(context, value, Error, line, column)) return 0;
    *Count = std::max(value, Least);
    return 1;
}

template <auto *Count, uint16_t Error>
int setCount32(CXEvalContext &context, uint16_t line, uint16_t column) {
    uint32_t value;
    if (!valueCount32(context, value, Error, line, column)) return 0;
    *Count = value;
    return 1;
}

template <std::string *Text>
int getString(CXEvalContext &context, bool) {
    return answerText(context, *Text);
}

template <std::string *Text>
int setString(CXEvalContext &context, uint16_t, uint16_t) {
    const CXTextSpan text = valueText(context);
    Text->assign(text.text ? text.text : "", text.length);
    return 1;
}

// Readers of properties whose setting is ignored.
int getEmpty(CXEvalContext &context, bool effective);
int getTrue(CXEvalContext &context, bool effective);
int getFalse(CXEvalContext &context, bool effective);
int setIgnored(CXEvalContext &context, uint16_t line, uint16_t column);
