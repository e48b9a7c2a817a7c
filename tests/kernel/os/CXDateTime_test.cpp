// Date and time conversion: calendar arithmetic, the typed-date readers, the
// output forms and local time in a zone with summer time.
#include "CXDateTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace {

// Every test names its zone so that nothing depends on the machine's.
void useZone(const char *zoneFile, const char *posixRule) {
    // The named zone is used if its file is installed, otherwise the POSIX rule, so the tests also
    // run on a machine without a zone database. Only the result of stat counts, not what it fills
    // in.
    const std::string path = std::string("/usr/share/zoneinfo/") + zoneFile;
    struct stat st;
    // The last argument makes setenv replace a TZ that is already set.
    setenv("TZ", stat(path.c_str(), &st) == 0 ? zoneFile : posixRule, 1);
    // The C library may keep the previous zone until tzset reads TZ again.
    tzset();
}
void useUtc() { useZone("UTC", "UTC0"); }
// POSIX offsets count westwards, so EST5 is UTC-5. Summer time runs from the second Sunday of
// March to the first Sunday of November.
void useNewYork() { useZone("America/New_York", "EST5EDT,M3.2.0,M11.1.0"); }
// The minus sign means east of Greenwich, so this is UTC+10. Summer time begins on the first
// Sunday of October and ends on the first Sunday of April at 3:00, so it spans the new year.
void useSydney() { useZone("Australia/Sydney", "AEST-10AEDT,M10.1.0,M4.1.0/3"); }

// Takes year and month as people write them and stores them as struct tm counts them: 1999, 12
// becomes tm_year 99, tm_mon 11. Nothing is checked or normalized, so tests can build impossible
// dates on purpose. The weekday and day of the year stay 0 until something computes them.
struct tm fields(long long year, int month, int day, int hour = 0, int minute = 0,
                 int second = 0) {
    struct tm t{};
    t.tm_year = int(year - 1900);
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

// Turns a refused conversion into the text "<fails>", so that one table of expected strings can
// hold successes and failures alike.
std::string convert(const char *text, int form, int secondForm = DF_NONE,
                    uint16_t cutoff = DATE_DEFAULT_CENTURY_CUTOFF) {
    std::string out;
    if (!dateConvert(CXTextSpan(text), form, secondForm, cutoff, out)) return "<fails>";
    return out;
}

// A form is the sum of a kind (date or time) and a style (long, short, abbreviated); items and
// seconds stand alone without a style.
constexpr int ITEMS = DF_DATE_ITEMS;
constexpr int SECONDS = DF_SECONDS;
constexpr int LONG_DATE = DF_DATE + DF_LONG;
constexpr int SHORT_DATE = DF_DATE + DF_SHORT;
constexpr int ABBR_DATE = DF_DATE + DF_ABBREVIATED;
constexpr int LONG_TIME = DF_TIME + DF_LONG;
constexpr int SHORT_TIME = DF_TIME + DF_SHORT;

// Starts each test in UTC with the twelve-hour clock. Both settings outlive a test: TZ belongs to
// the process and twelveHourTime lies outside the fixture, so a test that changes either relies on
// the next SetUp, and TearDown also restores the clock.
class DateTest : public ::testing::Test {
protected:
    void SetUp() override {
        useUtc();
        twelveHourTime = true;
    }
    void TearDown() override { twelveHourTime = true; }
};

// Checks known dates first, among them both edges of the 32-bit range and seconds before 1970,
// which are negative. A sweep then compares the arithmetic with timegm.
TEST_F(DateTest, FieldsToSecondsOverTheWholeCalendar) {
    struct Case {
        long long year;
        int month, day, hour, minute, second;
        int64_t seconds;
    } cases[] = {
        {1970, 1, 1, 0, 0, 0, 0},
        {1969, 12, 31, 23, 59, 59, -1},
        {2000, 2, 29, 0, 0, 0, 951782400},
        {1901, 12, 13, 20, 45, 52, -2147483648LL},  // first 32-bit second
        {2038, 1, 19, 3, 14, 8, 2147483648LL},      // one past the last
        {1900, 3, 1, 0, 0, 0, -2203891200LL},
        {1600, 1, 1, 0, 0, 0, -11676096000LL},
        {1, 1, 1, 0, 0, 0, -62135596800LL},
        {9999, 12, 31, 23, 59, 0, 253402300740LL},
    };
    for (const Case &c : cases) {
        int64_t s = 0;
        // The fatal check comes first because s means nothing if the fields were refused.
        ASSERT_TRUE(dateFieldsToSeconds(fields(c.year, c.month, c.day, c.hour, c.minute, c.second), s))
            << c.year << "-" << c.month << "-" << c.day;
        EXPECT_EQ(s, c.seconds) << c.year << "-" << c.month << "-" << c.day;
    }
    // Every first and last day of every month over 1200 years against the C
    // library's own UTC conversion.
    for (long long year = 1500; year < 2700; ++year) {
        for (int month = 1; month <= 12; ++month) {
            // An odd time of day is used here and midnight for the last day below, so the sweep
            // covers the time fields as well as the date.
            struct tm t = fields(year, month, 1, 13, 7, 5);
            int64_t s = 0;
            ASSERT_TRUE(dateFieldsToSeconds(t, s));
            ASSERT_EQ(s, int64_t(timegm(&t))) << year << "-" << month;
            dateDayOfYear(t);
            // dateIsLeapYear takes the year less 1900, as tm_year holds it, not the calendar year.
            const int lastDay = month == 2 ? (dateIsLeapYear(t.tm_year) ? 29 : 28)
                                           : (month == 4 || month == 6 || month == 9 || month == 11 ? 30 : 31);
            // Built afresh because timegm may rewrite the fields of the struct it is given.
            t = fields(year, month, lastDay);
            ASSERT_TRUE(dateFieldsToSeconds(t, s));
            ASSERT_EQ(s, int64_t(timegm(&t))) << year << "-" << month;
        }
    }
}

// Each entry has one impossible field: a month outside 1 to 12, a day its month lacks, hour 24 or
// -1, or minute 60. The years 1900 and 2100 are there because centuries not divisible by 400 have
// no February 29. This strictness belongs to the field conversion; the same excess in a typed list
// of date items carries over instead, as TextsThatRead shows.
TEST_F(DateTest, ImpossibleFieldsAreRefused) {
    const struct tm bad[] = {
        fields(1999, 13, 1),     fields(1999, 0, 1),     fields(1999, 4, 31),
        fields(1999, 2, 29),     fields(1900, 2, 29),    fields(2100, 2, 29),
        fields(1999, 1, 0),      fields(1999, 1, 1, 24), fields(1999, 1, 1, -1),
        fields(1999, 1, 1, 0, 60),
    };
    for (const struct tm &t : bad) {
        int64_t s = 0;
        EXPECT_FALSE(dateFieldsToSeconds(t, s)) << t.tm_year + 1900 << "-" << t.tm_mon + 1 << "-"
                                                << t.tm_mday << " " << t.tm_hour << ":" << t.tm_min;
    }
}

// dateDayOfYear does two things: it writes tm_yday, counted from 0, and returns whether the year
// is a leap year. December 31 is therefore day 365 in a leap year and 364 otherwise. Year -4 makes
// the remainder tests work on a negative number.
TEST_F(DateTest, LeapYearsAndDayOfYear) {
    struct Case {
        long long year;
        bool leap;
    } cases[] = {{1996, true}, {1999, false}, {1900, false}, {2000, true}, {2100, false},
                 {2300, false}, {2400, true}, {1600, true}, {1700, false}, {-4, true}};
    for (const Case &c : cases) {
        EXPECT_EQ(dateIsLeapYear(int(c.year - 1900)), c.leap) << c.year;
        struct tm t = fields(c.year, 12, 31);
        EXPECT_EQ(dateDayOfYear(t), c.leap) << c.year;
        EXPECT_EQ(t.tm_yday, c.leap ? 365 : 364) << c.year;
    }
    // In a leap year 31 days of January and 29 of February come before March 1, which is day 60
    // when counting from 0.
    struct tm t = fields(2000, 3, 1);
    dateDayOfYear(t);
    EXPECT_EQ(t.tm_yday, 60);
    t = fields(2000, 99, 1);  // never indexes past the month table
    dateDayOfYear(t);
    EXPECT_EQ(t.tm_yday, 0);
}

// The last of the seven items is the weekday with Sunday as 1, so Saturday 12/25/99 ends in 7. It
// is worked out from the date and ignored on input: "1999,2,30,0,0,0,1" becomes March 2, a
// Tuesday, and ends in 3. The cutoff is the first two-digit year placed in the 1900s: with 35,
// "34" is 2034 and "35" is 1935. Years of three or four digits are taken as written, so "1/1/100"
// stays in year 100.
TEST_F(DateTest, TextsThatRead) {
    struct Case {
        const char *text;
        int form;
        uint16_t cutoff;
        const char *expected;
    } cases[] = {
        // Short dates: the hour is 2; two-digit years go through the window.
        {"12/25/99", ITEMS, 35, "1999,12,25,2,0,0,7"},
        {"12/25/20", ITEMS, 35, "2020,12,25,2,0,0,6"},
        {"12/25/34", ITEMS, 35, "2034,12,25,2,0,0,2"},
        {"12/25/35", ITEMS, 35, "1935,12,25,2,0,0,4"},
        {"12/25/40", ITEMS, 50, "2040,12,25,2,0,0,3"},
        {"12/25/1999", ITEMS, 35, "1999,12,25,2,0,0,7"},
        {"12/25/1920", ITEMS, 35, "1920,12,25,2,0,0,7"},
        {"12-25-99", ITEMS, 35, "1999,12,25,2,0,0,7"},
        {"1/1/1600", SECONDS, 35, "-11676088800"},
        {"1/1/100", ITEMS, 35, "100,1,1,2,0,0,6"},
        {"12/31/9999 23:59", SECONDS, 35, "253402300740"},
        // Long dates, names in any case, with and without weekday and commas.
        {"Thursday, December 31, 1998", LONG_DATE, 35, "Thursday, December 31, 1998"},
        {"thu, dec 31 1998", ITEMS, 35, "1998,12,31,0,0,0,5"},
        {"  DECEMBER 31, 98", ITEMS, 35, "1998,12,31,0,0,0,5"},
        // Date and time in either order; the time keeps its hour.
        {"Dec 25, 1999 10:30", ITEMS, 35, "1999,12,25,10,30,0,7"},
        {"Dec 25 1999 10:30:15 pm", ITEMS, 35, "1999,12,25,22,30,15,7"},
        {"12/25/99 12:05 AM", ITEMS, 35, "1999,12,25,0,5,0,7"},
        {"10:30 PM 12/25/99", ITEMS, 35, "1999,12,25,22,30,0,7"},
        // A part that does not read ends the reading; what came before stands.
        {"12/25/99 whenever", ITEMS, 35, "1999,12,25,2,0,0,7"},
        // dateItems: overflowing fields carry, negative ones borrow.
        {"1999,2,30,0,0,0,1", ITEMS, 35, "1999,3,2,0,0,0,3"},
        {"1999,1,1,25,0,0,1", ITEMS, 35, "1999,1,2,1,0,0,7"},
        {"2000,1,1,0,0,-1,1", ITEMS, 35, "1999,12,31,23,59,59,6"},
        {"2000,0,1,0,0,0,1", ITEMS, 35, "1999,12,1,0,0,0,4"},
        {"2000,14,1,0,0,0,1", ITEMS, 35, "2001,2,1,0,0,0,5"},
        {"2000,3,0,0,0,0,1", ITEMS, 35, "2000,2,29,0,0,0,3"},
        {"1900,3,0,0,0,0,1", ITEMS, 35, "1900,2,28,0,0,0,4"},
        {"1999,12,31,23,59,3600,9", ITEMS, 35, "2000,1,1,0,59,0,7"},
        {"1970,1,1000000000,0,0,0,1", SECONDS, 35, "86399999913600"},
        // Numbers are seconds, rounded by adding one half and truncating.
        {"123.6", SECONDS, 35, "124"},
        {"-1.6", SECONDS, 35, "-1"},
        {" 86400 ", ITEMS, 35, "1970,1,2,0,0,0,6"},
        {"0x10", SECONDS, 35, "16"},
        {"2147483648", ITEMS, 35, "2038,1,19,3,14,8,3"},
    };
    // Each row brings its own cutoff, since the same two digits can fall in either century.
    for (const Case &c : cases) EXPECT_EQ(convert(c.text, c.form, DF_NONE, c.cutoff), c.expected) << c.text;

    // A number is seconds however long its text.
    const std::string longNumber = std::string(400, '0') + "1.5";
    // Leading zeros make the text over 400 characters long, so a reader that cut it to a short
    // buffer would lose the digits that count. 1.5 plus one half is 2.
    EXPECT_EQ(convert(longNumber.c_str(), SECONDS), "2");
    EXPECT_EQ(convert(("  " + std::string(390, '0') + "1e2  ").c_str(), SECONDS), "100");
}

// The failures cover empty and blank texts, fields out of range, lists with fewer than seven
// items, incomplete dates and numbers too large or not finite. In the last one 120001 months carry
// 10000 years onto 2147483647, already the largest 32-bit year, so the carry itself must be
// caught.
TEST_F(DateTest, TextsThatFail) {
    const char *texts[] = {
        "",     "   ",       "hello",      "31/12/99",     "4/31/99",          "2/29/99",
        "2/29/1900",         "24:00",      "10:60",        "1999,2,3",         "1999,2,3,4,5,6",
        "Smarch 5, 1999",    "Dec",        "12 25",        "12/25/99999999999", "12/99999999999/99",
        "1e17",              "1e300",      "nan",          "inf",              "2147483647,120001,1,0,0,0,1",
    };
    for (const char *text : texts) EXPECT_EQ(convert(text, SECONDS), "<fails>") << '"' << text << '"';
}

// The second form follows the first after a single space. A style without a kind fails, and so
// does the English style here, although dateFormat accepts it. Seconds may be the first form but
// not the second. The text has no time, so it is read as 2:00, which gives 946087200 and "2:00
// AM".
TEST_F(DateTest, FormsAndSecondForms) {
    struct Case {
        int form, secondForm;
        const char *expected;
    } cases[] = {
        {LONG_DATE, DF_NONE, "Saturday, December 25, 1999"},
        {ABBR_DATE, DF_NONE, "Sat, Dec 25, 1999"},
        {SHORT_DATE, DF_NONE, "12/25/99"},
        {LONG_TIME, DF_NONE, "2:00:00 AM"},
        {SHORT_TIME, DF_NONE, "2:00 AM"},
        {DF_TIME + DF_ABBREVIATED, DF_NONE, "2:00 AM"},
        {LONG_DATE, SHORT_TIME, "Saturday, December 25, 1999 2:00 AM"},
        {SECONDS, LONG_DATE, "946087200 Saturday, December 25, 1999"},
        {DF_DATE + DF_ENGLISH, DF_NONE, "<fails>"},
        {DF_TIME + DF_ENGLISH, DF_NONE, "<fails>"},
        {DF_LONG, DF_NONE, "<fails>"},
        {0, DF_NONE, "<fails>"},
        {SHORT_DATE, SECONDS, "<fails>"},
        {SHORT_DATE, 99, "<fails>"},
    };
    // The form numbers are added to the message because every row converts the same text.
    for (const Case &c : cases)
        EXPECT_EQ(convert("12/25/99", c.form, c.secondForm), c.expected) << c.form << " " << c.secondForm;
}

// Here the form is a style alone, since the function called already decides between date and time.
// Style 0 gives the short form and English the same as long. twelveHourTime changes only the time:
// 13:05 becomes 1:05 PM, and hours 0 and 12 are both written as 12, with AM and PM telling them
// apart.
TEST_F(DateTest, DateAndTimeFormats) {
    const int64_t evening = 915109509;  // Thursday 1998-12-31 13:05:09 UTC
    struct Case {
        int64_t seconds;
        int form;
        bool twelveHour;
        const char *date, *time;
    } cases[] = {
        {evening, DF_LONG, true, "Thursday, December 31, 1998", "1:05:09 PM"},
        {evening, DF_ENGLISH, true, "Thursday, December 31, 1998", "1:05:09 PM"},
        {evening, DF_LONG, false, "Thursday, December 31, 1998", "13:05:09"},
        {evening, DF_SHORT, true, "12/31/98", "1:05 PM"},
        {evening, DF_SHORT, false, "12/31/98", "13:05"},
        {evening, DF_ABBREVIATED, true, "Thu, Dec 31, 1998", "1:05 PM"},
        {evening, 0, true, "12/31/98", "1:05 PM"},
        {1104883200, DF_SHORT, true, "1/5/05", "12:00 AM"},         // 2005-01-05 00:00
        {1104926400, DF_SHORT, true, "1/5/05", "12:00 PM"},         // 12:00
        {1104926340, DF_SHORT, true, "1/5/05", "11:59 AM"},         // 11:59
        {1104926340, DF_SHORT, false, "1/5/05", "11:59"},
        {16725225600LL, DF_LONG, true, "Friday, January 1, 2500", "12:00:00 AM"},
    };
    for (const Case &c : cases) {
        // The formatters read the clock setting from this variable rather than from an argument,
        // so it has to be set before they are called.
        twelveHourTime = c.twelveHour;
        std::string date = "x", time = "y";  // the formats append
        ASSERT_TRUE(dateFormat(c.seconds, c.form, date));
        ASSERT_TRUE(timeFormat(c.seconds, c.form, time));
        EXPECT_EQ(date, std::string("x") + c.date) << c.seconds << " form " << c.form;
        EXPECT_EQ(time, std::string("y") + c.time) << c.seconds << " form " << c.form;
    }
    std::string out;
    // These seconds lie about 292 billion years from 1970, more than the int in tm_year can hold,
    // so both calls must report failure instead of writing a wrong date.
    EXPECT_FALSE(dateFormat(INT64_MAX, DF_LONG, out));
    EXPECT_FALSE(timeFormat(INT64_MIN, DF_LONG, out));
}

// A time typed without a date takes the current day, which the second form makes visible.
// dateCurrent supplies the expected day, as it differs with each run.
TEST_F(DateTest, TimeAloneIsToday) {
    std::string today;
    ASSERT_TRUE(dateCurrent(DF_SHORT, today));
    // With the 24-hour clock the output shows how AM and PM were read: 12:05 AM must come out as
    // 0:05 and 12:05 pm as 12:05.
    twelveHourTime = false;
    struct Case {
        const char *text, *time;
    } cases[] = {{"10:30 PM", "22:30:00"}, {"12:05 AM", "0:05:00"}, {"12:05 pm", "12:05:00"},
                 {"7:08:09", "7:08:09"}};
    for (const Case &c : cases)
        EXPECT_EQ(convert(c.text, LONG_TIME, SHORT_DATE), std::string(c.time) + " " + today) << c.text;
    std::string english, longDate;
    ASSERT_TRUE(dateCurrent(DF_ENGLISH, english));
    ASSERT_TRUE(dateCurrent(DF_LONG, longDate));
    EXPECT_EQ(english, longDate);
    // Today's long date, read back and written short, must give the short date obtained at the
    // start.
    EXPECT_EQ(convert(longDate.c_str(), SHORT_DATE), today);
}

// A name matches if the text begins with it, whatever follows: "Mayday" matches the abbreviation
// May and leaves "day", while "Decem" is too short for the full name December. Spaces and commas
// before the name are skipped, but only a match moves the cursor; on failure even those stay
// unread. Indexes count from 0, so December is 11.
TEST_F(DateTest, MatchName) {
    struct Case {
        const char *text;
        const char *const *names;
        int index;  // -1: no match, and the cursor stays
        const char *rest;
    } cases[] = {
        {"DECEMBER 5", dateMonthNames, 11, " 5"},
        {" ,december", dateMonthNames, 11, ""},
        {"Mayday", dateMonthAbbrevs, 4, "day"},
        {"Septem", dateMonthAbbrevs, 8, "tem"},
        {"Decem", dateMonthNames, -1, "Decem"},
        {"", dateMonthNames, -1, ""},
        {"5 May", dateMonthAbbrevs, -1, "5 May"},
        {"wednesday", dateWeekdayNames, 3, ""},
    };
    for (const Case &c : cases) {
        const char *cursor = c.text;
        uint32_t remaining = uint32_t(std::strlen(c.text));
        int index = -1;
        // The name tables are bare pointers without a length, so the caller has to pass the count:
        // 7 weekdays or 12 months.
        const int count = c.names == dateWeekdayNames ? 7 : 12;
        const bool matched = dateMatchName(cursor, remaining, c.names, count, index);
        EXPECT_EQ(matched ? index : -1, c.index) << c.text;
        // Building the rest from both variables checks that cursor and remaining moved by the same
        // amount.
        EXPECT_EQ(std::string(cursor, remaining), c.rest) << c.text;
    }
}

// Tests that leave UTC. The inherited SetUp still selects UTC first, so each test has to choose
// its zone itself.
class ZoneTest : public DateTest {};

// The offset must be that of the date being read, not of the day the test runs. Noon on January 15
// is 17:00 UTC and noon on July 4 is 16:00 UTC. The last two rows are the clock changes, where a
// local time exists twice or not at all.
TEST_F(ZoneTest, LocalTimeFollowsTheZoneRulesOfThatDate) {
    useNewYork();
    struct Case {
        const char *text;
        int64_t seconds;
    } cases[] = {
        {"1/15/2020 12:00", 1579107600},  // standard time, UTC-5
        {"7/4/2020 12:00", 1593878400},   // summer time, UTC-4
        {"3/15/2020 12:00", 1584288000},  // summer time begun in March
        {"11/1/2020 1:30", 1604208600},   // occurs twice: the first
        {"3/8/2020 2:30", 1583652600},    // skipped: read as 3:30
    };
    for (const Case &c : cases) EXPECT_EQ(convert(c.text, SECONDS), std::to_string(c.seconds)) << c.text;
    // The opposite direction: second 0 is midnight UTC, which in New York is still 19:00 on
    // Wednesday, December 31, 1969.
    EXPECT_EQ(convert("0", ITEMS), "1969,12,31,19,0,0,4");

    // Every text written in short date and long time reads back as itself.
    twelveHourTime = false;
    // Runs from the start of 2019 to the end of 2021 in UTC, in steps of 7:13:17, so that the
    // samples drift through the hours, minutes and seconds and cross every clock change of those
    // years.
    for (int64_t s = 1546300800; s < 1640995200; s += 7 * 3600 + 13 * 60 + 17) {
        std::string text, again;
        ASSERT_TRUE(dateSecondsToForm(s, SHORT_DATE, LONG_TIME, text));
        ASSERT_TRUE(dateConvert(CXTextSpan(text.c_str()), SHORT_DATE, LONG_TIME, 35, again)) << text;
        // Texts are compared rather than seconds, because a time in the hour repeated in November
        // reads back as its first occurrence: the seconds could differ by 3600 while the text is
        // the same.
        ASSERT_EQ(again, text);
    }
}

// Covers both hemispheres: New York has summer time in July and Sydney in January, while UTC never
// has it. The New York dates of March 15 and November 7 lie one week or less after the changes of
// 2020, so a rule by whole months would fail.
TEST_F(ZoneTest, SummerTime) {
    struct Case {
        void (*zone)();
        long long year;
        int month, day, hour;
        bool summer;
    } cases[] = {
        {useUtc, 2020, 7, 4, 12, false},
        {useNewYork, 2020, 7, 4, 12, true},
        {useNewYork, 2020, 1, 15, 12, false},
        {useNewYork, 2020, 3, 15, 12, true},
        {useNewYork, 2020, 11, 7, 12, false},
        {useSydney, 2020, 1, 15, 12, true},
        {useSydney, 2020, 7, 4, 12, false},
    };
    for (const Case &c : cases) {
        // The zone has to be set before the question is asked, since dateIsSummerTime is not given
        // one and answers for the current zone.
        c.zone();
        struct tm t = fields(c.year, c.month, c.day);
        // fields leaves tm_yday at 0, which would mean January 1 for every row; this fills in the
        // day that the next call passes on.
        dateDayOfYear(t);
        EXPECT_EQ(dateIsSummerTime(t.tm_year, t.tm_yday, c.hour), c.summer)
            << getenv("TZ") << " " << c.year << "-" << c.month << "-" << c.day;
    }
}

} // namespace
