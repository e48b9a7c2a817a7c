// Date and time: conversion between seconds since 1970-01-01 00:00 UTC, the
// seven dateItems numbers and the long, short and abbreviated date and time
// texts that scripts read and write.
//
// Seconds are 64-bit throughout.  A date whose seconds or year the C library
// cannot represent makes the conversion fail; nothing wraps.  Local time
// (the zone offset and summer time of any date) comes from the C library's
// zone rules for that very date, so call tzset() after changing TZ.
#pragma once

#include "CXTypes.h"

#include <cstdint>
#include <ctime>
#include <string>

// 12-hour times with "AM" and "PM" (the twelveHourTime property).
extern bool twelveHourTime;

// Form codes, the keyword codes of the convert command's form words.
enum DateForm : int {
    DF_NONE = 0,
    DF_LONG = 1,
    DF_SHORT = 2,
    DF_ABBREVIATED = 3,
    DF_ENGLISH = 4,
    DF_SECONDS = 5,
    DF_DATE_ITEMS = 6,
    DF_TIME = 7,   // + long, short or abbreviated
    DF_DATE = 11,  // + long, short or abbreviated
};

// Two-digit years below this are in the 2000s (the context's default).
constexpr uint16_t DATE_DEFAULT_CENTURY_CUTOFF = 35;

// Reads the value (a number of seconds, a date or time text, or dateItems)
// and replaces out with it in the target form, followed by one space and the
// second form when that is not DF_NONE.  Targets: DF_SECONDS, DF_DATE_ITEMS,
// DF_TIME + 1..3, DF_DATE + 1..3; a second form must be a time or date form.
// False, with out unspecified, when the value cannot be read, names an
// impossible date, lies outside the representable range, or a form is not
// accepted.
bool dateConvert(CXTextSpan value, int form, int secondForm, uint16_t centuryCutoff,
                 std::string &out);

// Steps of dateConvert: the value as seconds, and seconds in a form.
bool dateTextToSeconds(CXTextSpan value, uint16_t centuryCutoff, int64_t &seconds);
bool dateSecondsToForm(int64_t seconds, int form, int secondForm, std::string &out);

// The current date or time in form 1 to 4 (4 reads as long), replacing out
// (the date and time functions).  False only when the clock cannot be read.
bool dateCurrent(int form, std::string &out);
bool timeCurrent(int form, std::string &out);

// Append the local date or time of the seconds in form 1 to 4 to out.  False
// when the C library cannot break the seconds down.
bool dateFormat(int64_t seconds, int form, std::string &out);
bool timeFormat(int64_t seconds, int form, std::string &out);

// The local broken-down time of the seconds; false when out of range.
bool timeLocal(int64_t seconds, struct tm &out);

// The fields taken as UTC, in seconds.  False unless the month is 0-11, the
// day fits the month, the hour is 0-23 and the minute 0-59.
bool dateFieldsToSeconds(const struct tm &fields, int64_t &seconds);

// The fields taken as local wall-clock time, in seconds: the zone's offset
// and summer time of that date apply.  A time skipped by a summer-time
// change reads as the instant the same distance after the change; a time
// that occurs twice reads as the first.
bool dateLocalFieldsToSeconds(const struct tm &fields, int64_t &seconds);

// Sets tm_yday from the year, month and day (0 when the month is not 0-11);
// returns whether the year is a leap year.
bool dateDayOfYear(struct tm &fields);

// Whether local clocks show summer time at that hour of that day of the year
// (year counted from 1900, day 0-based).
bool dateIsSummerTime(int year, int dayOfYear, int hour);

// Gregorian leap year; the year is counted from 1900.
bool dateIsLeapYear(int year);

// Name tables, indexed by weekday (0 = Sunday) and month (0 = January).
extern const char *const dateWeekdayNames[7];
extern const char *const dateWeekdayAbbrevs[7];
extern const char *const dateMonthNames[12];
extern const char *const dateMonthAbbrevs[12];

// The text readers.  Each takes a cursor and the count of bytes remaining,
// both advanced past what it read, and the fields to fill; false when the
// text at the cursor is not of its kind.
//
// dateMatchName: blanks and commas, then the first of the names that the
// text begins with, in any case; index is its position in the table.
bool dateMatchName(const char *&cursor, uint32_t &remaining, const char *const *names,
                   int count, int &index);
// [weekday] month day[,] [year]
bool dateParseLong(const char *&cursor, uint32_t &remaining, struct tm &fields,
                   uint16_t centuryCutoff);
// month/day[/year], also with '-' between the numbers; the hour becomes 2
// unless setHour is false.
bool dateParseShort(const char *&cursor, uint32_t &remaining, struct tm &fields,
                    uint16_t centuryCutoff, bool setHour = true);
// hour:minute[:second] [am|pm]
bool timeParse(const char *&cursor, uint32_t &remaining, struct tm &fields);
// year,month,day,hour,minute,second,weekday with overflowing fields carried.
bool dateParseItems(const char *&cursor, uint32_t &remaining, struct tm &fields);
