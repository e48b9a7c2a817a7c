// Date and time conversion: the readers of typed dates and times, the
// calendar arithmetic (64-bit, proleptic Gregorian) and the output forms.
#include "CXDateTime.h"

#include "CXOsProcess.h"
#include "CXTextConv.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// Chooses between 12-hour times with AM or PM and 24-hour times in timeFormat. Reading does not
// depend on it, since timeParse takes both kinds.
bool twelveHourTime = true;

// Indexed by tm_wday, so Sunday must stay first. dateParseLong reads these names and dateFormat
// writes them, so a changed spelling changes both directions.
const char *const dateWeekdayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                         "Thursday", "Friday", "Saturday"};
const char *const dateWeekdayAbbrevs[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
// Indexed by tm_mon, 0 for January. The abbreviations below must keep the same order, because a
// match in either table gives the month number.
const char *const dateMonthNames[12] = {"January", "February", "March",     "April",
                                        "May",     "June",     "July",      "August",
                                        "September", "October", "November", "December"};
const char *const dateMonthAbbrevs[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

constexpr int64_t SECONDS_PER_DAY = 86400;
constexpr uint8_t MONTH_LENGTHS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The cast matters: isspace is undefined for a negative char, which any byte above 127 is where
// char is signed.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool fitsInt(int64_t v) { return v >= INT_MIN && v <= INT_MAX; }

bool leapFullYear(int64_t y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

// The month counts from 0 and is not checked, so callers must rule out values outside 0-11 before
// the table is indexed.
int monthLength(int64_t fullYear, int month) {
    return month == 1 && leapFullYear(fullYear) ? 29 : MONTH_LENGTHS[month];
}

// Days from 1970-01-01 to the date (month 1-12, day 1-31), valid for every
// year an int64 can hold a day count of.
int64_t daysFromCivil(int64_t y, int month, int day) {
    // Years are counted from March here, which puts the leap day at the end of the year. January
    // and February therefore belong to the year before.
    y -= month <= 2;
    // An era is 400 years, or 146097 days. Division truncates toward zero, so 399 is taken off
    // negative years to round down and keep yoe within 0-399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the year from 1 March. With months counted from March as 0, (153 * m + 2) / 5 gives
    // the days before each month: 0, 31, 61, 92 and so on.
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The last term moves the zero point to 1970-01-01. That date has y 1969, era 4, yoe 369, doy
    // 306 and doe 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

// The inverse: year, month 1-12 and day 1-31 of a day count.
void civilFromDays(int64_t z, int64_t &y, int &month, int &day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out of the day count before dividing by 365. For day 0, doe is 135080
    // and (135080 - 92 + 3 - 0) / 365 gives year 369 of the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the following calendar year, undoing the shift in
    // daysFromCivil: 369 + 1600 + 1 is 1970.
    y = yoe + era * 400 + (month <= 2);
}

// Division rounding down, for a nonzero divisor. floorDiv(-1, 12) is -1 where plain division gives
// 0, so the remainder computed from it is not negative for a positive divisor.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// A required integer ending at the delimiter (TEXT_NO_DELIMITER for none),
// read by the engine's integer scanner: no octal, only zeros after a point.
bool readInteger(const char *&p, uint32_t &n, int delimiter, int32_t &value,
                 bool *endedAtDelimiter = nullptr) {
    return textScanInteger(p, n, delimiter, value, endedAtDelimiter) == INTEGER_OK;
}

// True when the whole text (white space around it allowed) is a finite
// number: such a value is seconds, not a date.
bool textIsNumber(CXTextSpan text, double &value) {
    double number = 0;
    if (!textToDouble(text, number) || !std::isfinite(number)) return false;
    value = number;
    return true;
}

// Tested before a value is narrowed to time_t, whose width depends on the platform.
bool fitsTime(int64_t seconds) {
    return seconds >= int64_t(std::numeric_limits<time_t>::min()) &&
           seconds <= int64_t(std::numeric_limits<time_t>::max());
}

// The zone's offset east of UTC, in seconds, at the instant.
bool zoneOffsetAt(int64_t seconds, int64_t &offset) {
    struct tm local;
    if (!timeLocal(seconds, local)) return false;
    offset = local.tm_gmtoff;
    return true;
}

// The instant at which local clocks show the wall time (given as if it were
// UTC).  The zone's offset at that reading gives a first guess; when the
// guess lies under another offset (near a summer-time change) that offset is
// tried, and a wall time that neither reproduces lies in a skipped hour and
// keeps the first guess.
bool resolveLocal(int64_t wall, int64_t &seconds) {
    int64_t first = 0;
    if (!zoneOffsetAt(wall, first)) return false;
    // With clocks going from UTC-5 to UTC-4 at 02:00, a wall time of 03:30 that day first gives
    // 08:30 UTC. The offset there is -4, so 07:30 UTC is tried and confirmed. The skipped 02:30
    // gives 07:30 UTC, and the other try, 06:30 UTC, lies under -5 again, so the first guess
    // stays.
    int64_t guess = wall - first;
    int64_t second = 0;
    if (!zoneOffsetAt(guess, second)) return false;
    if (second != first) {
        int64_t third = 0;
        if (!zoneOffsetAt(wall - second, third)) return false;
        if (third == second) guess = wall - second;
    }
    seconds = guess;
    return true;
}

// Fields in a 32-bit struct tm from 64-bit values; false when the year does
// not fit.
bool setCivil(struct tm &fields, int64_t fullYear, int month, int day) {
    if (!fitsInt(fullYear - 1900)) return false;
    fields.tm_year = int(fullYear - 1900);
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    dateDayOfYear(fields);
    return true;
}

// An optional year at the cursor: years 0-99 go through the century window,
// others are full years.  False only when a year was read that a struct tm
// cannot hold.
bool readYear(const char *&p, uint32_t &n, struct tm &fields, uint16_t centuryCutoff) {
    // The scan runs on copies, so when no year is there the cursor stays put and tm_year keeps the
    // caller's value.
    const char *q = p;
    uint32_t m = n;
    int32_t v = 0;
    const IntegerScan scan = textScanInteger(q, m, ',', v);
    if (scan == INTEGER_RANGE) return false;
    if (scan == INTEGER_NONE) return true;
    int64_t year = v;
    if (year >= 0 && year < 100) {
        // The result counts from 1900. With a cutoff of 35, year 20 becomes 120 (2020) and year 80
        // stays 80 (1980).
        if (year < centuryCutoff) year += 100;
    } else {
        year -= 1900;
    }
    if (!fitsInt(year)) return false;
    fields.tm_year = int(year);
    p = q, n = m;
    return true;
}

// False when nothing is left, which lets dateMatchName stop before it compares any text.
bool skipBlanksAndCommas(const char *&p, uint32_t &n) {
    while (n && (isSpace(*p) || *p == ',')) ++p, --n;
    return n != 0;
}

// Full names must be tried first. Names match as prefixes, so "Mon" would otherwise match the
// start of "Monday" and leave "day" behind. A failed match leaves the cursor alone, so the second
// table starts at the same place.
bool matchEither(const char *&p, uint32_t &n, const char *const *longNames,
                 const char *const *abbrevs, int count, int &index) {
    return dateMatchName(p, n, longNames, count, index) ||
           dateMatchName(p, n, abbrevs, count, index);
}

// What dateTextToSeconds finds at its cursor; each kind but the last two has its own parser.
enum PartKind { PART_LONG, PART_SHORT, PART_TIME, PART_ITEMS, PART_NUMBER, PART_NONE };

// Decides what the text at the cursor begins with by a trial integer scan
// with '/' as the delimiter; number receives the integer of PART_NUMBER.
PartKind classifyPart(const char *p, uint32_t n, int32_t &number) {
    // Reads a character without testing n, so the caller must pass nonempty text. The cursor is
    // passed by value, and the chosen parser scans the same text again from its start.
    if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != '+' && *p != '-')
        return PART_LONG;
    bool atSlash = false;
    const bool ok = readInteger(p, n, '/', number, &atSlash);
    if (ok && atSlash) return PART_SHORT;
    if (n == 0) return ok ? PART_NUMBER : PART_NONE;
    // The character at which the scan stopped decides: "3-4-95" is a short date, "12:30" a time
    // and "1995,3,4" the start of date items.
    switch (*p) {
    case '-': return PART_SHORT;
    case ':': return PART_TIME;
    case ',': return PART_ITEMS;
    default: return PART_NONE;
    }
}

// The clock in whole seconds.
int64_t nowSeconds() { return int64_t(std::floor(osTimeNow())); }

// Local broken-down time of now with the clock time cleared.
bool today(struct tm &fields) {
    if (!timeLocal(nowSeconds(), fields)) return false;
    fields.tm_hour = fields.tm_min = fields.tm_sec = 0;
    return true;
}

// Takes the result of snprintf, so an error (negative) appends nothing. That result is the full
// length even when the text was cut, so the buffer must be large enough for the longest form or
// the append reads past its end.
void appendFormatted(std::string &out, const char *buffer, int length) {
    if (length > 0) out.append(buffer, size_t(length));
}

} // namespace

// Fails when the instant does not fit time_t or the library cannot express it as local time, for
// example when the year overflows tm_year.
bool timeLocal(int64_t seconds, struct tm &out) {
    if (!fitsTime(seconds)) return false;
    const time_t t = time_t(seconds);
    return localtime_r(&t, &out) != nullptr;
}

bool dateIsLeapYear(int year) { return leapFullYear(int64_t(year) + 1900); }

// Sets tm_yday, counted from 0, from the year, month and day, and returns whether the year is a
// leap year. For 1 March 2024 it is 31 + 29 + 0 = 60. A month outside 0-11 gives 0, which also
// keeps monthLength from reading outside its table.
bool dateDayOfYear(struct tm &fields) {
    const int64_t fullYear = int64_t(fields.tm_year) + 1900;
    const bool leap = leapFullYear(fullYear);
    if (fields.tm_mon < 0 || fields.tm_mon > 11) {
        fields.tm_yday = 0;
        return leap;
    }
    // The day may be out of range here (the fields are checked later), so
    // the sum is taken wide and an impossible result stored as 0.
    int64_t yday = int64_t(fields.tm_mday) - 1;
    for (int m = 0; m < fields.tm_mon; ++m) yday += monthLength(fullYear, m);
    fields.tm_yday = fitsInt(yday) ? int(yday) : 0;
    return leap;
}

// Treats the fields as UTC and rejects days the month does not have, such as 30 February. The
// parsers leave these checks to this step. tm_sec is simply added, so 12:00:75 counts as 12:01:15.
// tm_yday, tm_wday and tm_isdst are not used.
bool dateFieldsToSeconds(const struct tm &fields, int64_t &seconds) {
    const int64_t fullYear = int64_t(fields.tm_year) + 1900;
    if (fields.tm_mon < 0 || fields.tm_mon > 11) return false;
    if (fields.tm_mday < 1 || fields.tm_mday > monthLength(fullYear, fields.tm_mon)) return false;
    if (fields.tm_hour < 0 || fields.tm_hour > 23) return false;
    if (fields.tm_min < 0 || fields.tm_min > 59) return false;
    const int64_t days = daysFromCivil(fullYear, fields.tm_mon + 1, fields.tm_mday);
    seconds = days * SECONDS_PER_DAY + int64_t(fields.tm_hour) * 3600 +
              int64_t(fields.tm_min) * 60 + fields.tm_sec;
    return true;
}

// First computes the wall time as if it were UTC, then lets resolveLocal find the instant with
// that local reading.
bool dateLocalFieldsToSeconds(const struct tm &fields, int64_t &seconds) {
    int64_t wall = 0;
    return dateFieldsToSeconds(fields, wall) && resolveLocal(wall, seconds);
}

// The year counts from 1900 and the day from 0, as in struct tm. The answer is also false when the
// time cannot be converted or the system does not know whether summer time applies.
bool dateIsSummerTime(int year, int dayOfYear, int hour) {
    const int64_t days = daysFromCivil(int64_t(year) + 1900, 1, 1) + dayOfYear;
    int64_t seconds = 0;
    struct tm local;
    return resolveLocal(days * SECONDS_PER_DAY + int64_t(hour) * 3600, seconds) &&
           timeLocal(seconds, local) && local.tm_isdst > 0;
}

// Matches a name at the cursor after blanks and commas, ignoring case, and returns its table
// index. The cursor moves just past the name, and on failure neither cursor nor index changes.
bool dateMatchName(const char *&cursor, uint32_t &remaining, const char *const *names,
                   int count, int &index) {
    const char *p = cursor;
    uint32_t n = remaining;
    if (!skipBlanksAndCommas(p, n)) return false;
    for (int i = 0; i < count; ++i) {
        const size_t len = std::strlen(names[i]);
        if (len <= n && textEqualNoCase(p, names[i], uint32_t(len))) {
            cursor = p + len;
            remaining = n - uint32_t(len);
            index = i;
            return true;
        }
    }
    return false;
}

// Reads an optional weekday, a month name, a day and an optional year, as in "Tuesday, March 5,
// 1996". It works on copies, so a failure leaves cursor and fields untouched.
bool dateParseLong(const char *&cursor, uint32_t &remaining, struct tm &fields,
                   uint16_t centuryCutoff) {
    const char *p = cursor;
    uint32_t n = remaining;
    struct tm f = fields;
    int index = 0;
    // The weekday is only skipped: its index is overwritten by the month's and never compared with
    // the date.
    matchEither(p, n, dateWeekdayNames, dateWeekdayAbbrevs, 7, index);
    if (!matchEither(p, n, dateMonthNames, dateMonthAbbrevs, 12, index)) return false;
    f.tm_mon = index;
    int32_t day = 0;
    if (!readInteger(p, n, ',', day)) return false;
    f.tm_mday = day;
    if (!readYear(p, n, f, centuryCutoff)) return false;
    dateDayOfYear(f);
    fields = f;
    cursor = p, remaining = n;
    return true;
}

bool dateParseShort(const char *&cursor, uint32_t &remaining, struct tm &fields,
                    uint16_t centuryCutoff, bool setHour) {
    const char *p = cursor;
    uint32_t n = remaining;
    int32_t month = 0;
    bool atDelimiter = false;
    char separator = '/';
    if (!readInteger(p, n, separator, month, &atDelimiter) || !atDelimiter) {
        // The slash attempt may have moved the cursor, so the dash attempt starts again from the
        // beginning.
        p = cursor, n = remaining;
        separator = '-';
        if (!readInteger(p, n, separator, month, &atDelimiter) || !atDelimiter) return false;
    }
    int32_t day = 0;
    if (!readInteger(p, n, separator, day)) return false;
    // Keeps month - 1 below from overflowing. Other months outside 1-12 pass here and fail later
    // in dateFieldsToSeconds.
    if (month == INT32_MIN) return false;
    struct tm f = fields;
    f.tm_mon = month - 1;
    f.tm_mday = day;
    if (!readYear(p, n, f, centuryCutoff)) return false;
    dateDayOfYear(f);
    // A short date sets the hour to 2 unless a time was read before it. A time that follows
    // replaces the hour.
    if (setHour) f.tm_hour = 2;
    fields = f;
    cursor = p, remaining = n;
    return true;
}

// Reads hour and minute, optional seconds, and an optional am or pm. Without seconds tm_sec
// becomes 0. The ranges of hour and minute are checked later, in dateFieldsToSeconds.
bool timeParse(const char *&cursor, uint32_t &remaining, struct tm &fields) {
    const char *p = cursor;
    uint32_t n = remaining;
    int32_t hour = 0, minute = 0, second = 0;
    bool atColon = false;
    if (!readInteger(p, n, ':', hour, &atColon) || !atColon) return false;
    if (!readInteger(p, n, ':', minute, &atColon)) return false;
    if (atColon) {
        // The seconds are tried on copies. If no integer follows the second colon, the cursor
        // stays where the minute scan ended and the seconds are 0.
        const char *q = p;
        uint32_t m = n;
        if (readInteger(q, m, ' ', second)) p = q, n = m;
    }
    if (n > 1) {
        const bool pm = textEqualNoCase(p, "pm", 2);
        if (pm || textEqualNoCase(p, "am", 2)) {
            // Guards the addition of 12 against overflow. Below, 3 pm becomes 15, 12 pm stays 12
            // and 12 am becomes 0.
            if (pm && hour > INT32_MAX - 12) return false;
            if (pm && hour != 12) hour += 12;
            if (!pm && hour == 12) hour = 0;
            p += 2, n -= 2;
        }
    }
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    cursor = p, remaining = n;
    return true;
}

// Reads year, month, day, hour, minute, second and weekday, separated by commas. The weekday must
// be an integer, but its value is not used. Values out of range are carried rather than refused.
bool dateParseItems(const char *&cursor, uint32_t &remaining, struct tm &fields) {
    const char *p = cursor;
    uint32_t n = remaining;
    int32_t item[7];
    for (int i = 0; i < 7; ++i) {
        bool atComma = false;
        if (!readInteger(p, n, ',', item[i], &atComma)) return false;
        // The first six items must each end at a comma; the seventh may also end with the text.
        if (i < 6 && !atComma) return false;
    }
    // Months carry into years, then the day count absorbs every overflow of
    // the clock fields and of the day itself.
    const int64_t monthIndex = int64_t(item[1]) - 1;
    // Month 14 of 1995 has index 13, giving February 1996. Month 0 has index -1, giving December
    // of the year before, which needs the division that rounds down.
    const int64_t fullYear = int64_t(item[0]) + floorDiv(monthIndex, 12);
    const int month = int(monthIndex - floorDiv(monthIndex, 12) * 12);
    const int64_t total = (daysFromCivil(fullYear, month + 1, 1) + int64_t(item[2]) - 1) *
                              SECONDS_PER_DAY +
                          int64_t(item[3]) * 3600 + int64_t(item[4]) * 60 + item[5];
    // Rounding down keeps the clock within 0-86399 before 1970 too: a total of -1 is day -1 at
    // 23:59:59. Day 30 of February 1995 comes out as 2 March.
    const int64_t days = floorDiv(total, SECONDS_PER_DAY);
    const int64_t clock = total - days * SECONDS_PER_DAY;
    int64_t year = 0;
    int m = 0, d = 0;
    civilFromDays(days, year, m, d);
    struct tm f = fields;
    if (!setCivil(f, year, m, d)) return false;
    f.tm_hour = int(clock / 3600);
    f.tm_min = int(clock / 60 % 60);
    f.tm_sec = int(clock % 60);
    fields = f;
    cursor = p, remaining = n;
    return true;
}

// Converts typed text to an instant. A number is taken as seconds; other text is read part by part
// into one set of fields, each part overwriting what it names, and the result is resolved as local
// time at the end.
bool dateTextToSeconds(CXTextSpan value, uint16_t centuryCutoff, int64_t &seconds) {
    double number = 0;
    if (textIsNumber(value, number)) {
        // Fractions are rounded to whole seconds, 2.5 to 3. The limit below comes before the cast
        // because converting a double outside the int64 range is undefined.
        const double rounded = std::trunc(number + 0.5);
        if (!(std::fabs(rounded) < 9.0e18)) return false;
        seconds = int64_t(rounded);
        return true;
    }
    struct tm fields;
    // Parts the text leaves out come from today at midnight, so "14:30" alone means today at that
    // time.
    if (!today(fields)) return false;
    const char *p = value.text;
    uint32_t n = value.length;
    bool first = true;
    bool timeRead = false;
    bool more = true;
    while (more) {
        while (n && isSpace(*p)) ++p, --n;
        if (n == 0) {
            if (first) return false;  // nothing but blanks is no date
            break;
        }
        const struct tm saved = fields;
        const char *start = p;
        int32_t number32 = 0;
        bool ok = false;
        switch (classifyPart(p, n, number32)) {
        case PART_LONG: ok = dateParseLong(p, n, fields, centuryCutoff); break;
        case PART_SHORT: ok = dateParseShort(p, n, fields, centuryCutoff, !timeRead); break;
        case PART_TIME:
            ok = timeParse(p, n, fields);
            timeRead = timeRead || ok;
            break;
        case PART_ITEMS:
            // Date items set both date and clock, so they replace earlier parts and end the
            // reading. Text after them is not looked at, and a malformed list fails the conversion
            // even after a good part.
            if (!dateParseItems(p, n, fields)) return false;
            ok = true;
            more = false;
            break;
        case PART_NUMBER:
            // A bare integer counts as seconds only as the first part. Later it leaves ok false,
            // which ends the loop and keeps what was read before.
            if (first) {
                seconds = number32;
                return true;
            }
            break;
        case PART_NONE: break;
        }
        // Text that cannot be read fails the conversion only at the start; after a good part it is
        // ignored. The test for a cursor that did not move keeps the loop from running forever.
        if (!ok || p == start) {
            if (first) return false;
            fields = saved;
            break;
        }
        first = false;
    }
    return dateLocalFieldsToSeconds(fields, seconds);
}

// Appends to out without clearing it, which lets dateSecondsToForm put a second form after the
// first. DF_ENGLISH gives the same text as DF_LONG.
bool dateFormat(int64_t seconds, int form, std::string &out) {
    struct tm t;
    if (!timeLocal(seconds, t)) return false;
    const long long year = (long long)t.tm_year + 1900;
    char buffer[96];
    int length = 0;
    if (form == DF_LONG || form == DF_ENGLISH || form == DF_ABBREVIATED) {
        const bool abbrev = form == DF_ABBREVIATED;
        length = std::snprintf(buffer, sizeof buffer, "%s, %s %d, %lld",
                               (abbrev ? dateWeekdayAbbrevs : dateWeekdayNames)[t.tm_wday],
                               (abbrev ? dateMonthAbbrevs : dateMonthNames)[t.tm_mon],
                               t.tm_mday, year);
    } else {
        // The double remainder keeps the two digits from being negative: 2005 gives 05, and year
        // -5 gives 95.
        length = std::snprintf(buffer, sizeof buffer, "%d/%d/%02d", t.tm_mon + 1, t.tm_mday,
                               int((year % 100 + 100) % 100));
    }
    appendFormatted(out, buffer, length);
    return true;
}

// Appends like dateFormat. Seconds are shown only in the long and English forms.
bool timeFormat(int64_t seconds, int form, std::string &out) {
    struct tm t;
    if (!timeLocal(seconds, t)) return false;
    const bool withSeconds = form == DF_LONG || form == DF_ENGLISH;
    char buffer[48];
    int length = 0;
    if (twelveHourTime) {
        int hour = t.tm_hour;
        const char *half = hour >= 12 ? "PM" : "AM";
        // Midnight and noon both show as 12, told apart by AM and PM, and 13 becomes 1 PM.
        if (hour == 0) hour = 12;
        else if (hour > 12) hour -= 12;
        length = withSeconds ? std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d %s", hour,
                                             t.tm_min, t.tm_sec, half)
                             : std::snprintf(buffer, sizeof buffer, "%d:%02d %s", hour,
                                             t.tm_min, half);
    } else {
        length = withSeconds ? std::snprintf(buffer, sizeof buffer, "%d:%02d:%02d", t.tm_hour,
                                             t.tm_min, t.tm_sec)
                             : std::snprintf(buffer, sizeof buffer, "%d:%02d", t.tm_hour,
                                             t.tm_min);
    }
    appendFormatted(out, buffer, length);
    return true;
}

namespace {

// Appends the seconds in a time or date form (DF_TIME or DF_DATE plus 1-3).
bool appendClockForm(int64_t seconds, int form, std::string &out) {
    // Both bounds are exclusive, so the bare base values and the English forms are refused here.
    if (form > DF_TIME && form < DF_TIME + DF_ENGLISH) return timeFormat(seconds, form - DF_TIME, out);
    if (form > DF_DATE && form < DF_DATE + DF_ENGLISH) return dateFormat(seconds, form - DF_DATE, out);
    return false;
}

} // namespace

// Replaces out with the first form and, unless secondForm is DF_NONE, a space and the second form.
// A failing second form returns false with the first form still in out.
bool dateSecondsToForm(int64_t seconds, int form, int secondForm, std::string &out) {
    out.clear();
    struct tm t;
    // Runs before the form is looked at, so even plain seconds fail when the instant has no local
    // time.
    if (!timeLocal(seconds, t)) return false;
    char buffer[96];
    if (form == DF_SECONDS) {
        appendFormatted(out, buffer,
                        std::snprintf(buffer, sizeof buffer, "%lld", (long long)seconds));
    } else if (form == DF_DATE_ITEMS) {
        // Writes the item order dateParseItems reads. The month and weekday are shifted to start
        // at 1, with 1 for Sunday.
        appendFormatted(out, buffer,
                        std::snprintf(buffer, sizeof buffer, "%lld,%d,%d,%d,%d,%d,%d",
                                      (long long)t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                                      t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday + 1));
    } else if (!appendClockForm(seconds, form, out)) {
        return false;
    }
    if (secondForm == DF_NONE) return true;
    out.push_back(' ');
    return appendClockForm(seconds, secondForm, out);
}

// If the text cannot be read, out keeps its old contents, because only dateSecondsToForm clears
// it.
bool dateConvert(CXTextSpan value, int form, int secondForm, uint16_t centuryCutoff,
                 std::string &out) {
    int64_t seconds = 0;
    return dateTextToSeconds(value, centuryCutoff, seconds) &&
           dateSecondsToForm(seconds, form, secondForm, out);
}

bool dateCurrent(int form, std::string &out) {
    out.clear();
    return dateFormat(nowSeconds(), form == DF_ENGLISH ? DF_LONG : form, out);
}

// Reads the clock on its own, as dateCurrent does, so a date and a time fetched by separate calls
// can fall on either side of midnight.
bool timeCurrent(int form, std::string &out) {
    out.clear();
    return timeFormat(nowSeconds(), form == DF_ENGLISH ? DF_LONG : form, out);
}
