// Date values, their pictures and their parsing under the English and Czech presets.

#include "DateUtils.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "RtlTestUtil.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace plat;


namespace {



// 2024-03-05 (a Tuesday) 14:07:09.045
TDateTime sample()
{
    // The date part is a whole day number and the time a fraction of a day, so the sum is one
    // value; its 45 ms are what the z and zzz pictures later show as 45 and 045.
    return EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
}

// The defaulted equality lets a whole date be checked with one EXPECT_EQ and printed as one value
// when it fails.
struct Ymd {
    int y, m, d;
    bool operator==(const Ymd&) const = default;
};

// DecodeDate's three out-parameters are gathered into one value; out-of-range input makes it raise
// EConvertError, as the DecodeDate tests show.
Ymd decode(TDateTime t)
{
    Ymd r{};
    DecodeDate(t, r.y, r.m, r.d);
    return r;
}

} // namespace

// ---------------------------------------------------------------- encode and decode

TEST(EncodeDate, KnownDayNumbers)
{
    // Day 0 is 1899-12-30, and negative serials run back before it. For example, 1900-01-01 is 2,
    // February starts at 33, and with no 29 February in 1900, 1900-03-01 is 33 + 28 = 61.
    struct Case { int y, m, d; double serial; };
    const std::vector<Case> cases = {
        {1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 1, 1, 2}, {1900, 3, 1, 61}, // 1900 is no leap year
        {2000, 1, 1, 36526}, {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
        {1899, 12, 29, -1}, {1752, 9, 14, -53797}, // values checked with Python's datetime
    };
    // Each case is checked both ways: the parts must encode to the serial, and the serial must
    // decode back to the same parts.
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(decode(c.serial), (Ymd{c.y, c.m, c.d})) << c.serial;
    }
}

TEST(EncodeDate, InvalidPartsRaise)
{
    struct Case { int y, m, d; };
    const std::vector<Case> bad = {{2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1},
                                   {2024, 1, 0}, {0, 1, 1}, {10000, 1, 1}, {-5, 1, 1}, {2024, 1, 32}};
    for (const Case& c : bad) {
        // The output is preset to 123, so the next check shows that a failed TryEncodeDate leaves
        // its output untouched.
        TDateTime d = 123;
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, d)) << c.y << '-' << c.m << '-' << c.d;
        EXPECT_EQ(d, 123);
        EXPECT_EQ(errorOf([&] { EncodeDate(c.y, c.m, c.d); }), u"Invalid argument to date encode");
    }
    // 2000 is divisible by 400, so it is a leap year, unlike 1900 in the list above.
    EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
}

TEST(EncodeDate, EveryDayRoundTrips)
{
    // Every day of four centuries around the epoch, through both directions.
    const TDateTime first = EncodeDate(1800, 1, 1);
    const TDateTime last = EncodeDate(2200, 12, 31);
    QDate expected(1800, 1, 1);
    // The serial and the QDate both advance by one day per step, so any drift between the two
    // calendars shows on the first day it happens.
    for (TDateTime t = first; t <= last; t += 1, expected = expected.addDays(1)) {
        const Ymd got = decode(t);
        ASSERT_EQ(got, (Ymd{expected.year(), expected.month(), expected.day()})) << t;
        ASSERT_EQ(EncodeDate(got.y, got.m, got.d), t);
        // QDate counts Monday as 1 through Sunday as 7; % 7 + 1 turns Sunday into 1 and Saturday
        // into 7, the numbering DayOfWeek uses.
        ASSERT_EQ(DayOfWeek(t), expected.dayOfWeek() % 7 + 1) << t;
    }
}

TEST(EncodeTime, RangeAndValue)
{
    // A time is the fraction of the 24-hour day that has passed, so 12:00 is exactly 0.5 and 6:00
    // is 0.25.
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    EXPECT_EQ(EncodeTime(6, 0, 0, 0), 0.25);
    EXPECT_EQ(EncodeTime(0, 0, 0, 0), 0);
    // In each case exactly one part is one past its range or negative, and each must raise the
    // same message.
    for (auto [h, m, s, ms] : std::vector<std::array<int, 4>>{{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0},
                                                              {0, 0, 0, 1000}, {-1, 0, 0, 0}}) {
        // Copies: clang 14 cannot capture structured bindings.
        EXPECT_EQ(errorOf([h = h, m = m, s = s, ms = ms] { EncodeTime(h, m, s, ms); }),
                  u"Invalid argument to time encode")
            << h << m << s << ms;
    }
}

TEST(DecodeTime, EveryMillisecondPatternRoundTrips)
{
    // 499 and 500 milliseconds sit on either side of half a second, which catches rounding that is
    // off by one.
    for (int h : {0, 1, 11, 12, 13, 23})
        for (int m : {0, 1, 30, 59})
            for (int s : {0, 1, 59})
                for (int ms : {0, 1, 499, 500, 999}) {
                    int hh, mm, ss, mss;
                    // Adding a day number puts the fraction on a large integer part, so the round
                    // trip must survive the lost floating-point precision.
                    DecodeTime(EncodeDate(2024, 1, 1) + EncodeTime(h, m, s, ms), hh, mm, ss, mss);
                    ASSERT_EQ((std::array{hh, mm, ss, mss}), (std::array{h, m, s, ms}));
                }
}

TEST(DecodeTime, NegativeValuesCountTheDayByItsIntegerPart)
{
    // -1.25: the day is -1 (1899-12-29), the time the fraction 0.25 (06:00).
    EXPECT_EQ(decode(-1.25), (Ymd{1899, 12, 29}));
    // The day comes from the integer part, and the time from the fraction's distance into that
    // day.
    int h, m, s, ms;
    DecodeTime(-1.25, h, m, s, ms);
    EXPECT_EQ(h, 6);
    EXPECT_EQ(m, 0);
    // -0.5 lies within day 0 at noon
    EXPECT_EQ(decode(-0.5), (Ymd{1899, 12, 30}));
    // -0.5 has integer part 0, so it falls in day 0, and the fraction 0.5 gives noon.
    DecodeTime(-0.5, h, m, s, ms);
    EXPECT_EQ(h, 12);
}

TEST(DecodeTime, TimeRoundingToAWholeDayMovesToTheNextDay)
{
    // The value is 1e-11 of a day short of midnight, far under half a millisecond (about 5.8e-9 of
    // a day). The time rounds up to a whole day, and the date must move on with it.
    const TDateTime almostMidnight = EncodeDate(2024, 2, 28) + 0.99999999999;
    int h, m, s, ms;
    DecodeTime(almostMidnight, h, m, s, ms);
    EXPECT_EQ((std::array{h, m, s, ms}), (std::array{0, 0, 0, 0}));
    EXPECT_EQ(decode(almostMidnight), (Ymd{2024, 2, 29}));
    EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz"_qs, almostMidnight, kEn), u"2024-02-29 00:00:00.000");
    // below half a millisecond the time rounds down
    DecodeTime(EncodeTime(10, 0, 0, 0) + 0.4 / kMSecsPerDay, h, m, s, ms);
    EXPECT_EQ(ms, 0);
    DecodeTime(EncodeTime(10, 0, 0, 0) + 0.6 / kMSecsPerDay, h, m, s, ms);
    EXPECT_EQ(ms, 1);
}

// A value the calendar cannot hold has no date: reading one raises the
// conversion error, as encoding one does.
TEST(DecodeDate, OutOfRangeRaises)
{
    // These two serials bound the calendar: -693593 for 0001-01-01 and 2958465 for 9999-12-31.
    const double first = EncodeDate(1, 1, 1), last = EncodeDate(9999, 12, 31);
    // Before 1899 the fraction is the time of the day the integer part
    // names: first - 0.5 is noon of the first day, first - 1.5 noon before it.
    for (double bad : {first - 1, first - 1.5, last + 1, last + 1.5, -700000.0, 3e6, std::nan(""), HUGE_VAL}) {
        EXPECT_THROW(decode(bad), EConvertError) << bad;
        EXPECT_THROW(DayOfWeek(bad), EConvertError) << bad;
        EXPECT_THROW(DateToStr(bad), EConvertError) << bad;
        EXPECT_THROW(DateTimeToStr(bad), EConvertError) << bad;
        EXPECT_THROW(FormatDateTime(u"yyyy"_qs, bad), EConvertError) << bad;
    }
    // first - 0.5 still has integer part first, and last + 0.5 still has integer part last, so
    // both decode to a valid date.
    EXPECT_EQ(decode(first - 0.5), (Ymd{1, 1, 1}));
    EXPECT_EQ(decode(last + 0.5), (Ymd{9999, 12, 31}));
    // A time of day needs no date; a value that is no number has none.
    int h = 0, m = 0, s = 0, ms = 0;
    // last + 1.25 has no date, but its fraction 0.25 still decodes to 06:00.
    DecodeTime(last + 1.25, h, m, s, ms);
    EXPECT_EQ(h, 6);
    // The Czech long time picture writes the hour without a leading zero.
    EXPECT_EQ(TimeToStr(last + 1.25, TFormatSettings::czech()), u"6:00:00");
    EXPECT_THROW(DecodeTime(std::nan(""), h, m, s, ms), EConvertError);
}

TEST(Calendar, LeapYearsAndMonthLengths)
{
    // A leap year is divisible by 4, except century years not divisible by 400: 2000 is a leap
    // year and 1900 is not.
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2023, 12), 31);
    EXPECT_EQ(DaysInMonth(2023, 4), 30);
    // Month numbers outside 1..12 raise rather than return a length.
    EXPECT_THROW(DaysInMonth(2023, 13), EConvertError);
    EXPECT_THROW(DaysInMonth(2023, 0), EConvertError);
    // DayOfWeek counts Sunday as 1 through Saturday as 7.
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 7)), 1); // a Sunday
    EXPECT_EQ(DayOfWeek(0), 7);                       // 1899-12-30 was a Saturday
}

TEST(Clock, NowIsTodayPlusTime)
{
    // Date() must be whole days with no fraction; Now() must not fall before it.
    const TDateTime today = Date();
    const TDateTime now = Now();
    EXPECT_EQ(today, std::floor(today));
    EXPECT_GE(now, today);
    EXPECT_LT(now, today + 1.0001); // midnight may pass between the two calls
    // Time() is only the fraction of the day, so it lies in [0, 1).
    EXPECT_GE(Time(), 0);
    EXPECT_LT(Time(), 1);
    EXPECT_EQ(decode(today).y, QDate::currentDate().year());
}

// ---------------------------------------------------------------- pictures

TEST(FormatDateTime, PictureTable)
{
    // Each picture is formatted against sample() under both presets, so one row shows where the
    // English and Czech settings differ.
    struct Case { const char* picture; const char* en; const char* cs; };
    const std::vector<Case> cases = {
        {"yyyy-mm-dd", "2024-03-05", "2024-03-05"},
        {"d/m/yy", "5/3/24", "5.3.24"},
        {"dd.mm.yyyy hh:nn:ss", "05.03.2024 14:07:09", "05.03.2024 14:07:09"},
        {"hh:mm", "14:07", "14:07"},                           // m after h is minutes
        {"h:m:s", "14:7:9", "14:7:9"},
        {"hh dd mm", "14 05 03", "14 05 03"},                  // ... but not after another token
        {"h \"h\" mm", "14 h 07", "14 h 07"},                 // quoted text does not break the rule
        {"ddd dddd", "Tue Tuesday", "út úterý"},
        {"mmm mmmm", "Mar March", "bře březen"},
        {"MMMM", "March", "březen"},
        {"ddddd", "3/5/2024", "5.3.2024"},
        {"dddddd", "Tuesday, March 5, 2024", "5. březen 2024"},
        {"c", "3/5/2024 2:07:09 PM", "5.3.2024 14:07:09"},
        {"", "3/5/2024 2:07:09 PM", "5.3.2024 14:07:09"},
        {"t", "2:07 PM", "14:07"},
        {"tt", "2:07:09 PM", "14:07:09"},
        {"h am/pm", "2 pm", "2 pm"},
        {"h AM/PM", "2 PM", "2 PM"},
        {"h a/p", "2 p", "2 p"},
        {"h ampm", "2 PM", "2 odp."},
        {"z zzz", "45 045", "45 045"},
        {"y yy yyy yyyy", "24 24 2024 2024", "24 24 2024 2024"},
        {"e ee", "2024 2024", "2024 2024"},
        {"g", "A.D.", "n. l."},
        {"'yyyy' yyyy", "yyyy 2024", "yyyy 2024"},
        {"\"d\" d", "d 5", "d 5"},
        {"hh:nn 'Uhr' ampm", "02:07 Uhr PM", "02:07 Uhr odp."},
        {"x? k!", "x? k!", "x? k!"},                          // other characters stand for themselves
    };
    for (const Case& c : cases) {
        const QString picture = QString::fromUtf8(c.picture);
        // The picture is converted from UTF-8 because the Czech expected strings hold non-ASCII
        // letters.
        EXPECT_EQ(FormatDateTime(picture, sample(), kEn), QString::fromUtf8(c.en)) << c.picture;
        EXPECT_EQ(FormatDateTime(picture, sample(), kCs), QString::fromUtf8(c.cs)) << c.picture;
    }
}

TEST(FormatDateTime, TwelveHourClockEdges)
{
    const TDateTime d = EncodeDate(2024, 3, 5);
    // On a 12-hour clock, hour 0 is shown as 12 am and hour 12 as 12 pm.
    EXPECT_EQ(FormatDateTime(u"h:nn am/pm"_qs, d + EncodeTime(0, 30, 0, 0), kEn), u"12:30 am");
    EXPECT_EQ(FormatDateTime(u"h:nn am/pm"_qs, d + EncodeTime(12, 5, 0, 0), kEn), u"12:05 pm");
    // AMPM in capitals takes the preset's morning marker, which is dop. for Czech.
    EXPECT_EQ(FormatDateTime(u"hh AMPM"_qs, d + EncodeTime(11, 0, 0, 0), kCs), u"11 dop.");
    // the am/pm picture only counts up to the next hour
    EXPECT_EQ(FormatDateTime(u"hh hh ampm"_qs, d + EncodeTime(15, 0, 0, 0), kEn), u"15 03 PM");
}

TEST(FormatDateTime, MidnightHasNoTimeInC)
{
    // Exactly midnight prints the date alone; one second past midnight adds the time.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 12, 24), kCs), u"24.12.2024");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 12, 24) + EncodeTime(0, 0, 1, 0), kCs), u"24.12.2024 0:00:01");
    EXPECT_EQ(DateToStr(sample(), kEn), u"3/5/2024");
    EXPECT_EQ(TimeToStr(sample(), kCs), u"14:07:09");
    EXPECT_EQ(TimeToStr(sample(), kEn), u"2:07:09 PM");
}

TEST(FormatDateTime, SelfReferringSettingsStop)
{
    // The short date format names c, and the long time format names tt, so expanding them would go
    // on without end. The expected result of two blanks shows that the expansion stops and only
    // the literal spaces remain.
    TFormatSettings fs = kEn;
    fs.ShortDateFormat = u"ddddd c"_qs; // names itself
    fs.LongTimeFormat = u"tt"_qs;
    EXPECT_EQ(FormatDateTime(u"ddddd"_qs, sample(), fs), u"  ");
}

// ---------------------------------------------------------------- parsing

TEST(StrToDate, LenientByShortDateOrder)
{
    // The order of day, month and year comes from each preset's short date format, so the same
    // digits read differently under kCs and kEn.
    struct Case { const char* text; const TFormatSettings* fs; int y, m, d; };
    const std::vector<Case> cases = {
        {"5.3.2024", &kCs, 2024, 3, 5},
        {"05.03.2024", &kCs, 2024, 3, 5},
        {" 5. 3. 2024", &kCs, 2024, 3, 5},
        {"5.3.2024.", &kCs, 2024, 3, 5},
        {"29.2.2024", &kCs, 2024, 2, 29},
        {"3/5/2024", &kEn, 2024, 3, 5},
        {"12/31/1899", &kEn, 1899, 12, 31},
        {"1.1.0024", &kCs, 24, 1, 1},                        // four written digits: no century window
    };
    for (const Case& c : cases) {
        const TDateTime t = StrToDate(QString::fromLatin1(c.text), *c.fs);
        EXPECT_EQ(decode(t), (Ymd{c.y, c.m, c.d})) << c.text;
    }
    // The date order is read from yyyy-MM-dd, and the separator is changed to match the text.
    TFormatSettings iso = kEn;
    iso.ShortDateFormat = u"yyyy-MM-dd"_qs;
    iso.DateSeparator = u'-';
    EXPECT_EQ(decode(StrToDate(u"2024-03-05"_qs, iso)), (Ymd{2024, 3, 5}));
}

TEST(StrToDate, TwoDigitYearsAndMissingYear)
{
    // The current year sets the window, so the expected values are computed rather than fixed.
    const int year = QDate::currentDate().year();
    // The window takes a two-digit year within the 100 years from (now - 50).
    auto windowed = [&](int yy) {
        // For example, in 2025 the window starts at 1975. yy = 24 gives 1924, which is before
        // 1975, so the year becomes 2024; yy = 76 gives 1976, which stays.
        const int start = year - 50;
        int y = start / 100 * 100 + yy;
        return y < start ? y + 100 : y;
    };
    for (int yy : {0, 24, 49, 50, 76, 99}) {
        const QString text = QStringLiteral("1.2.%1").arg(yy, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(decode(StrToDate(text, kCs)).y, windowed(yy)) << text.toStdString();
    }
    // With the window at 0, a two-digit year stays in the current century; in 2025, 99 reads as
    // 2099.
    TFormatSettings noWindow = kCs;
    noWindow.TwoDigitYearCenturyWindow = 0;
    EXPECT_EQ(decode(StrToDate(u"1.2.99"_qs, noWindow)).y, year / 100 * 100 + 99);
    // A missing year means the current year, with or without the trailing separator.
    EXPECT_EQ(decode(StrToDate(u"24.12."_qs, kCs)), (Ymd{year, 12, 24}));
    EXPECT_EQ(decode(StrToDate(u"24.12"_qs, kCs)), (Ymd{year, 12, 24}));
    EXPECT_EQ(decode(StrToDate(u"1.1.0"_qs, kCs)).y, windowed(0));
    EXPECT_EQ(decode(StrToDate(u"12/24"_qs, kEn)), (Ymd{year, 12, 24}));
}

TEST(StrToDate, BadTextRaises)
{
    struct Case { const char* text; const TFormatSettings* fs; };
    const std::vector<Case> bad = {{"", &kCs}, {"abc", &kCs}, {"32.1.2024", &kCs}, {"29.2.2023", &kCs},
                                   {"5/3/2024", &kCs}, {"5.3.2024 x", &kCs}, {"5", &kCs}, {"5.", &kCs},
                                   {"5.3.20245", &kCs}, {"5.3.2024 14:00", &kCs}, {"13/1/2024", &kEn},
                                   {"0.1.2024", &kCs}, {"24.12.x", &kCs}, {"24..2024", &kCs}};
    for (const Case& c : bad) {
        // The output is preset to 9, to show that a failed parse leaves it unchanged.
        TDateTime t = 9;
        EXPECT_FALSE(TryStrToDate(QString::fromLatin1(c.text), t, *c.fs)) << c.text;
        EXPECT_EQ(t, 9);
    }
    EXPECT_EQ(errorOf([] { StrToDate(u"abc"_qs, kCs); }), u"'abc' is not a valid date");
}

TEST(StrToTime, ClockFormsAndErrors)
{
    struct Case { const char* text; const TFormatSettings* fs; int h, m, s, ms; };
    // Hours, minutes and seconds are filled from the left, and the digits after the decimal comma
    // are a fraction of a second. So 5 gives 500 ms, and 12345 keeps only its first three digits,
    // 123.
    const std::vector<Case> cases = {
        {"14:07:09", &kCs, 14, 7, 9, 0},
        {"14:07", &kCs, 14, 7, 0, 0},
        {"9", &kCs, 9, 0, 0, 0},
        {" 8 : 05 ", &kCs, 8, 5, 0, 0},
        {"14:07:09,5", &kCs, 14, 7, 9, 500},              // the fraction is a fraction of a second
        {"14:07:09,045", &kCs, 14, 7, 9, 45},
        {"14:07:09,12345", &kCs, 14, 7, 9, 123},
        {"2:07 PM", &kEn, 14, 7, 0, 0},
        {"2:07 pm", &kEn, 14, 7, 0, 0},
        {"12:00 AM", &kEn, 0, 0, 0, 0},
        {"12:30 PM", &kEn, 12, 30, 0, 0},
        {"PM 2:07", &kEn, 14, 7, 0, 0},
        {"2:07 odp.", &kCs, 14, 7, 0, 0},
        {"2:07 PM", &kCs, 14, 7, 0, 0},                    // "AM"/"PM" are always understood
    };
    for (const Case& c : cases) {
        int h, m, s, ms;
        DecodeTime(StrToTime(QString::fromLatin1(c.text), *c.fs), h, m, s, ms);
        EXPECT_EQ((std::array{h, m, s, ms}), (std::array{c.h, c.m, c.s, c.ms})) << c.text;
    }
    // With an AM or PM marker the hour must be 1 to 12, so 13:00 PM and 0:00 AM are refused. A
    // trailing separator with nothing after it is refused too.
    for (const char* bad : {"", "abc", "24:00", "13:00 PM", "0:00 AM", "12:60", "12:", "12:00:", "12:00:00,",
                            "12:00 x"}) {
        TDateTime t = 9;
        EXPECT_FALSE(TryStrToTime(QString::fromLatin1(bad), t, kEn)) << bad;
        EXPECT_EQ(t, 9);
    }
    EXPECT_EQ(errorOf([] { StrToTime(u"abc"_qs, kCs); }), u"'abc' is not a valid time");
}

TEST(StrToDateTime, DateTimeOrTimeAlone)
{
    // Text with only a date gives a whole day number; text with only a time gives the fraction
    // alone, on day 0.
    EXPECT_EQ(StrToDateTime(u"5.3.2024 14:07:09"_qs, kCs), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
    EXPECT_EQ(StrToDateTime(u"5.3.2024"_qs, kCs), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDateTime(u"14:07"_qs, kCs), EncodeTime(14, 7, 0, 0));
    EXPECT_EQ(StrToDateTime(u"3/5/2024 2:07:09 PM"_qs, kEn), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
    // before the epoch the time still counts forward within its day
    const TDateTime before = StrToDateTime(u"29.12.1899 6:00"_qs, kCs);
    EXPECT_EQ(before, -1.25);
    EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn"_qs, before, kCs), u"1899-12-29 06:00");
    EXPECT_EQ(errorOf([] { StrToDateTime(u"5.3.2024 25:00"_qs, kCs); }), u"'5.3.2024 25:00' is not a valid date and time");
    EXPECT_EQ(errorOf([] { StrToDateTime(u"x"_qs, kEn); }), u"'x' is not a valid date and time");
}

TEST(StrToDateTime, RoundTripsDateTimeToStr)
{
    // EXPECT_NEAR absorbs floating-point error in the date + time sums. EncodeDate(1850, 6, 1) -
    // 0.75 keeps its integer part, so it reads back as 1850-06-01 18:00.
    for (const TFormatSettings* fs : {&kCs, &kEn}) {
        for (TDateTime t : {EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0), EncodeDate(1999, 12, 31),
                            EncodeDate(2000, 1, 1) + EncodeTime(0, 0, 1, 0), EncodeDate(1, 1, 1) + 0.5,
                            EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0), EncodeDate(1850, 6, 1) - 0.75}) {
            const QString text = DateTimeToStr(t, *fs);
            EXPECT_NEAR(StrToDateTime(text, *fs), t, 1e-9) << text.toStdString();
        }
    }
}

TEST(DateUtilsSettings, ProcessSettingsAreUsedByDefault)
{
    // FormatSettings() is shared by the whole process; it is saved here and restored at the end,
    // so later tests see the settings they started with.
    const TFormatSettings saved = FormatSettings();
    FormatSettings() = kCs;
    // With no settings argument, formatting and parsing use whatever FormatSettings() holds at the
    // time of the call.
    EXPECT_EQ(DateToStr(sample()), u"5.3.2024");
    EXPECT_EQ(decode(StrToDate(u"5.3.2024"_qs)), (Ymd{2024, 3, 5}));
    FormatSettings() = kEn;
    EXPECT_EQ(DateToStr(sample()), u"3/5/2024");
    FormatSettings() = saved;
}
