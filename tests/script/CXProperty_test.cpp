// Property references: the code tables, parsing of the property clause and
// its errors, the context's conversion settings read and set through
// properties, and the date and time forms.
#include "CXProperty.h"

#include "CXCodes.h"
#include "CXDateTime.h"
#include "CXErrorLog.h"
#include "CXEvalContext.h"
#include "CXGlobals.h"
#include "CXOsProcess.h"
#include "CXScriptPoint.h"
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Runs property references from source text to result: parse builds a CXProperty, which is then
// evaluated into a CXEvalContext or set from one, and the context's text or number is compared. A
// context holds both the current value and the conversion settings, so a write takes its value
// from the very context whose setting it changes. Several tests then read back through a second
// context filled by copySettings. Syntax errors land in the parse log and runtime errors in exec;
// tests that compare several errors clear the log in between, since it accumulates.
std::string textOf(CXEvalContext &c) {
    c.ensureText();
    return std::string(c.text.view());
}

// The first error code of a log, 0 when it is empty.
int firstCode(const CXErrorLog &log) { return std::atoi(logText(log).c_str()); }

// The helpers build on each other: read and write both go through parsed with the "the" form and
// expect the parse to succeed, so a failure there is reported with the property's text. Tests of
// failing parses call parsed directly with expected 0.
class Property : public ScriptTest {
protected:

    // Parses text (what follows "the", or the bare word) with no handler.
    std::unique_ptr<CXProperty> parsed(const char *text, bool theForm, int expected = 1) {
        CXScriptPoint point(nullptr, nullptr, text);
        auto property = std::make_unique<CXProperty>();
        // An EXPECT, because gtest's ASSERT macros need a function returning void. A wrong result
        // is therefore reported, but the property still goes back to the caller, which carries on
        // with it.
        EXPECT_EQ(property->parse(point, theForm), expected) << text;
        return property;
    }

    // Reads the property into c; "!" when reading fails.
    std::string read(const char *text, CXEvalContext &c) {
        auto property = parsed(text, true);
        if (!property->eval(c)) return "!";
        return textOf(c);
    }

    // Sets the property in c to value; the result of set.
    int write(const char *text, const char *value, CXEvalContext &c) {
        auto property = parsed(text, true);
        // set has no value argument: it takes the new value from the context, so whatever value c
        // held before is overwritten here.
        c.copyText(value, uint32_t(std::strlen(value)));
        return property->set(c);
    }

};

TEST_F(Property, CodeTablesCoverTheGlobalRangeOnce) {
    // The counter is 16 bits wide, so the loop can end only while MAX_PROPERTY_CODE is below
    // 65535.
    for (uint16_t code = 1; code <= MAX_PROPERTY_CODE; ++code) {
        EXPECT_FALSE(propertyIsGlobalOnly(code) && propertyIsDual(code)) << code;
        if (code >= P_CASESENSITIVE && code <= P_LIBRARIES) {
            EXPECT_TRUE(propertyIsGlobalOnly(code) || propertyIsDual(code)) << code;
        }
    }
    EXPECT_FALSE(propertyHasGlobalMeaning(P_ADDRESS));
    // P_LIBRARIES is the last code the loop above requires in one of the two tables, yet it must
    // report no global meaning. Being listed and having a global meaning are thus separate
    // questions.
    EXPECT_FALSE(propertyHasGlobalMeaning(P_LIBRARIES));
    EXPECT_FALSE(propertyHasGlobalMeaning(P_NAME));
    EXPECT_FALSE(propertyHasGlobalMeaning(P_LONG));
    EXPECT_TRUE(propertyHasGlobalMeaning(P_NUMBERFORMAT));
    EXPECT_TRUE(propertyHasGlobalMeaning(P_HILITECOLOR));
}

// Each row sets a property and compares the normalized form that reads back, which need not be the
// text given: "49.5" is stored as 50, and "00." comes back as "00".
TEST_F(Property, ContextSettingsReadAndSet) {
    struct Case {
        const char *property;
        const char *value;
        const char *readBack;
    } cases[] = {
        {"caseSensitive", "TRUE", "true"},
        {"casesensitive", "false", "false"},
        {"wholeMatches", "True", "true"},
        {"convertOctals", "true", "true"},
        {"centuryCutoff", "50", "50"},
        {"centuryCutoff", "49.5", "50"},       // rounds half away from zero
        {"centuryCutoff", "-3", "0"},          // never wraps below 0
        {"centuryCutoff", "100000", "65535"},  // nor above 16 bits
        {"itemDelimiter", ";", ";"},
        {"itemDel", "|x", "|"},                // the first byte only
        {"numberFormat", "0.00", "0.00"},
        {"numberFormat", "000", "000"},
        {"numberFormat", "0.00##", "0.00##"},
        {"numberformat", "00.", "00"},
    };
    for (const Case &c : cases) {
        CXEvalContext context;
        EXPECT_EQ(write(c.property, c.value, context), 1) << c.property << " " << c.value;
        // Reading through another context makes each row also prove that copySettings carries the
        // setting over.
        CXEvalContext reader;
        reader.copySettings(context);
        EXPECT_EQ(read(c.property, reader), c.readBack) << c.property << " " << c.value;
    }
    // exec is not cleared between rows, so this one check covers them all: clamping "100000" to
    // 65535, for instance, must happen without an error.
    EXPECT_EQ(logText(exec), "");
}

TEST_F(Property, DefaultsOfAFreshContext) {
    struct Case {
        const char *property;
        const char *value;
    } cases[] = {
        {"caseSensitive", "false"}, {"wholeMatches", "false"}, {"convertOctals", "false"},
        {"centuryCutoff", "35"},    {"itemDelimiter", ","},    {"numberFormat", "0.######"},
    };
    for (const Case &c : cases) {
        CXEvalContext context;
        EXPECT_EQ(read(c.property, context), c.value) << c.property;
    }
}

// Setting a property has to affect later conversions in the same context, not just the value that
// reads back. With "0.00" a third becomes "0.33", and with convertOctals on, "010" becomes 8
// instead of 10.
TEST_F(Property, SettingsChangeHowTheContextConverts) {
    CXEvalContext c;
    ASSERT_EQ(write("numberFormat", "0.00", c), 1);
    c.setNumber(1.0 / 3.0);
    EXPECT_EQ(textOf(c), "0.33");

    ASSERT_EQ(write("convertOctals", "true", c), 1);
    c.copyText("010", 3);
    ASSERT_TRUE(c.textToNumber());
    EXPECT_EQ(c.number, 8.0);
}

TEST_F(Property, LongNumberFormatsFormatEveryDigit) {
    // The formatter sizes its buffer from the pattern, however long.
    for (uint32_t decimals : {20u, 400u, 5000u}) {
        std::string pattern = "0." + std::string(decimals, '0');
        CXEvalContext c;
        ASSERT_EQ(write("numberFormat", pattern.c_str(), c), 1);
        CXEvalContext reader;
        reader.copySettings(c);
        EXPECT_EQ(read("numberFormat", reader), pattern);
        // 0.5 is exact in binary, so every decimal after the 5 must be zero even at 5000 places; a
        // value such as 0.1 would show its rounding error there.
        c.setNumber(0.5);
        const std::string text = textOf(c);
        // The 2 counts the leading "0" and the point: 20 decimals give 22 characters.
        ASSERT_EQ(text.size(), decimals + 2) << decimals;
        EXPECT_EQ(text.substr(0, 3), "0.5");
        EXPECT_EQ(text.find_first_not_of('0', 3), std::string::npos);
    }
    // A width pattern: zeros before the point pad the number.
    std::string wide(300, '0');
    CXEvalContext c;
    ASSERT_EQ(write("numberFormat", wide.c_str(), c), 1);
    c.setNumber(42);
    const std::string text = textOf(c);
    EXPECT_EQ(text.size(), 300u);
    // 42 fills the last two of the 300 positions, indexes 298 and 299.
    EXPECT_EQ(text.substr(298), "42");
}

// A rejected value must make set return 0, log exactly the listed lines and leave the settings
// alone. The whole log is compared, so an additional line fails the row too. An empty value leaves
// out the last field, giving "419,1,1", while a bad centuryCutoff logs two lines.
TEST_F(Property, BadValuesFailWithTheirErrors) {
    struct Case {
        const char *property;
        const char *value;
        const char *log;
    } cases[] = {
        {"caseSensitive", "maybe", "419,1,1,maybe"},
        {"wholeMatches", "1", "419,1,1,1"},
        {"convertOctals", "", "419,1,1"},
        {"centuryCutoff", "abc", "569,1,1,abc\n424,1,1,abc"},
    };
    for (const Case &c : cases) {
        exec.clear();
        CXEvalContext context;
        const bool before = context.caseSensitive;
        EXPECT_EQ(write(c.property, c.value, context), 0) << c.property;
        EXPECT_EQ(logText(exec), c.log) << c.property;
        EXPECT_EQ(context.caseSensitive, before);
        EXPECT_EQ(context.centuryCutoff, 35);
    }
}

// Every code that is read without an object has a reader, and reading it
// headless (no display, no stacks) logs nothing.
TEST_F(Property, EveryGlobalCodeReadsHeadless) {
    for (uint16_t code = P_CASESENSITIVE; code <= MAX_PROPERTY_CODE; ++code) {
        if (!propertyIsGlobalOnly(code) && !propertyIsDual(code)) continue;
        CXEvalContext context;
        EXPECT_EQ(getGlobalProperty(code, context, false, 1, 1), 1) << code;
        // A result of 1 is not enough: a reader that succeeds without leaving a value of some kind
        // in the context fails here.
        EXPECT_NE(context.kind, VK_NONE) << code;
    }
    EXPECT_EQ(logText(exec), "");
}

// Both references parse without trouble; it is set that refuses them.
TEST_F(Property, CodesWithoutGlobalMeaningCannotBeSet) {
    CXEvalContext c;
    EXPECT_EQ(write("address", "x", c), 0);
    EXPECT_EQ(logText(exec), "415,1,1,x");
    // Without this the first 415 would still head the log, and the firstCode check below would
    // pass on it whatever the second write logged.
    exec.clear();
    EXPECT_EQ(write("long date", "x", c), 0);
    EXPECT_EQ(firstCode(exec), 415);
}

TEST_F(Property, ItemDelimiterOfEmptyIsTheNulByte) {
    CXEvalContext c;
    ASSERT_EQ(write("itemDelimiter", "", c), 1);
    EXPECT_EQ(c.itemDelimiter, '\0');
    CXEvalContext reader;
    reader.copySettings(c);
    // The length is given explicitly because a string built from the literal "\0" would be empty,
    // whereas the delimiter must read back as one byte.
    EXPECT_EQ(read("itemDelimiter", reader), std::string(1, '\0'));
}

// The code depends on how far the clause got. After "long", for example, the end of the text gives
// 131, an unknown word 130, the property width 273 and the function abs 129.
TEST_F(Property, ParseErrors) {
    struct Case {
        const char *text;
        bool theForm;
        int code;  // 0: fails without an error
    } cases[] = {
        {"", true, 276},
        {"+", true, 277},
        {"cards", true, 277},          // a plural word that is not "marked"
        {"long", true, 131},
        {"long \"x\"", true, 130},
        {"long foo", true, 130},
        {"short width", true, 273},
        {"long abs", true, 129},
        {"number of lines", true, 274},
        {"number of words x", true, 279},
        {"width", true, 275},          // an object property needs its object
        {"tool(", true, 113},
        {"customKeys[1", true, 272},
        {"foo", false, 0},             // no property: the parser falls back
        {"foo of", false, 0},
    };
    for (const Case &c : cases) {
        parse.clear();
        parsed(c.text, c.theForm, 0);
        // firstCode yields 0 for an empty log, so the rows with code 0 demand that the parse fail
        // silently.
        EXPECT_EQ(firstCode(parse), c.code) << c.text;
    }
}

TEST_F(Property, GlobalAndDualWordsNeedNoObject) {
    for (const char *text : {"numberFormat", "lockScreen", "effective numberFormat", "tool()",
                             "tool", "hiliteColor"}) {
        parse.clear();
        CXScriptPoint point(nullptr, nullptr, text);
        CXProperty property;
        EXPECT_EQ(property.parse(point, false), 1) << text;
        EXPECT_EQ(property.target, nullptr) << text;
        EXPECT_EQ(logText(parse), "") << text;
    }
    // A dual word ends before a word that is not "of".
    CXScriptPoint point(nullptr, nullptr, "numberFormat to 3");
    CXProperty property;
    ASSERT_EQ(property.parse(point, true), 1);
    EXPECT_EQ(property.code, P_NUMBERFORMAT);
    TokenClass tokenClass;
    // The parse must leave "to" unread, so it is the next token the script point hands out.
    ASSERT_EQ(point.nextToken(tokenClass), PS_NORMAL);
    EXPECT_EQ(point.getToken().view(), "to");
}

TEST_F(Property, DateAndTimeForms) {
    struct Case {
        const char *text;
        int form;
        bool isDate;
    } cases[] = {
        {"long date", 1, true},  {"short date", 2, true},  {"abbrev date", 3, true},
        {"english date", 4, true}, {"long time", 1, false}, {"abbreviated time", 3, false},
    };
    for (const Case &c : cases) {
        std::string expected;
        ASSERT_TRUE(c.isDate ? dateCurrent(c.form, expected) : timeCurrent(c.form, expected));
        CXEvalContext context;
        std::string got = read(c.text, context);
        // The expected text is taken first and the property read afterwards, so a second or a day
        // may change between the two. Both are then taken again, close together, before the
        // comparison counts as a failure.
        if (got != expected) {  // the clock may have ticked over in between
            ASSERT_TRUE(c.isDate ? dateCurrent(c.form, expected) : timeCurrent(c.form, expected));
            got = read(c.text, context);
        }
        EXPECT_EQ(got, expected) << c.text;
    }
}

TEST_F(Property, TimeSinceTheEpochInUnits) {
    struct Case {
        const char *text;
        double perSecond;
        bool fraction;
    } cases[] = {
        {"long seconds", 1, true},   {"short seconds", 1, false}, {"long ticks", 60, true},
        {"short ticks", 60, false},  {"long milliseconds", 1000, true},
        {"abbrev millisecs", 1000, false},
    };
    for (const Case &c : cases) {
        auto property = parsed(c.text, true);
        CXEvalContext context;
        // The clock is read on both sides of eval, in the unit under test, so the value can be
        // checked against a range without knowing the exact moment.
        const double before = osTimeNow() * c.perSecond;
        ASSERT_EQ(property->eval(context), 1) << c.text;
        const double after = osTimeNow() * c.perSecond;
        ASSERT_TRUE(context.hasNumber());
        const double v = context.number;
        // A form without a fraction may lie below the earlier reading: if before is 100.7 ticks, a
        // correct result is 100. The lower bound is therefore rounded down, while the upper bound
        // needs no change because dropping a fraction only lowers the value.
        EXPECT_GE(v, c.fraction ? before : std::floor(before)) << c.text;
        EXPECT_LE(v, after) << c.text;
        if (!c.fraction) {
            EXPECT_EQ(v, std::floor(v)) << c.text;
        }
    }
}

}  // namespace
