// The date functions at the ends of the calendar, 1.1.0001 and 31.12.9999,
// and one day beyond each, in the four languages: inside, the date; beyond,
// the conversion error, never a day of week 0 or a date "0.0.0000".

#include "zs_sysfuncs_runner.h"

#include <gtest/gtest.h>

namespace calendar_ends {

struct Language {
    const char* name;
    // The program around the statements: its declarations of y, m, d and
    // its start; its end.
    const char* head;
    const char* tail;
};

constexpr Language kLanguages[] = {
    {"PascalScript", "var y, m, d: Word;\nbegin\n", "end.\n"},
    {"C++Script", "int y, m, d;\n{\n", "}\n"},
    {"BasicScript", "Dim y, m, d As Integer\n", ""},
    {"JScript", "var y, m, d;\n", ""},
};

// A statement run before the printed expression (may be empty), the
// expression, and what Print shows of it, or the error's class and message.
// Texts are in double quotes and equality is "=="; Pascal and Basic get
// their own.
struct DateCase {
    const char* statement;
    const char* expression;
    const char* expected;
};

const char kDecode[] = "EConvertError: Invalid argument to date decode";
const char kEncode[] = "EConvertError: Invalid argument to date encode";

#define FIRST "EncodeDate(1, 1, 1)"
#define LAST "EncodeDate(9999, 12, 31)"
#define BEFORE "(EncodeDate(1, 1, 1) - 1)"
#define AFTER "(EncodeDate(9999, 12, 31) + 1)"
#define YMD "IntToStr(y) + \"-\" + IntToStr(m) + \"-\" + IntToStr(d)"

const DateCase kCases[] = {
    {"", FIRST, "1/1/0001"},
    {"", LAST, "12/31/9999"},
    {"", "EncodeDate(0, 12, 31)", kEncode},
    {"", "EncodeDate(10000, 1, 1)", kEncode},
    {"", "DayOfWeek(" FIRST ")", "2"},
    {"", "DayOfWeek(" LAST ")", "6"},
    {"", "DayOfWeek(" BEFORE ")", kDecode},
    {"", "DayOfWeek(" AFTER ")", kDecode},
    {"", "DateToStr(" FIRST ")", "1/1/0001"},
    {"", "DateToStr(" LAST ")", "12/31/9999"},
    {"", "DateToStr(" BEFORE ")", kDecode},
    {"", "DateToStr(" AFTER ")", kDecode},
    {"", "DateTimeToStr(" FIRST ")", "1/1/0001"},
    {"", "DateTimeToStr(" LAST " + 0.5)", "12/31/9999 12:00:00 PM"},
    {"", "DateTimeToStr(" BEFORE ")", kDecode},
    {"", "DateTimeToStr(" AFTER ")", kDecode},
    {"", "FormatDateTime(\"yyyy-mm-dd dddd\", " FIRST ")", "0001-01-01 Monday"},
    {"", "FormatDateTime(\"yyyy-mm-dd dddd\", " LAST ")", "9999-12-31 Friday"},
    {"", "FormatDateTime(\"d.m.yyyy\", " BEFORE ")", kDecode},
    {"", "FormatDateTime(\"d.m.yyyy\", " AFTER ")", kDecode},
    // The time of a day beyond the calendar is still a time.
    {"", "FormatDateTime(\"hh:nn\", " AFTER " + 0.5)", "12:00"},
    {"DecodeDate(" FIRST ", y, m, d)", YMD, "1-1-1"},
    {"DecodeDate(" LAST ", y, m, d)", YMD, "9999-12-31"},
    {"DecodeDate(" BEFORE ", y, m, d)", YMD, kDecode},
    {"DecodeDate(" AFTER ", y, m, d)", YMD, kDecode},
    {"", "StrToDate(\"1/1/0001\") == " FIRST, "True"},
    {"", "StrToDate(\"12/31/9999\") == " LAST, "True"},
    {"", "StrToDate(\"12/31/0000\")", "EConvertError: '12/31/0000' is not a valid date"},
    {"", "StrToDate(\"1/1/10000\")", "EConvertError: '1/1/10000' is not a valid date"},
    // Arithmetic keeps the days; what it shows is a conversion.
    {"", LAST " - 1 == EncodeDate(9999, 12, 30)", "True"},
    {"", FIRST " + 1 == EncodeDate(1, 1, 2)", "True"},
    {"", AFTER " - " LAST, "1"},
    {"", "DateToStr(" AFTER " - 1)", "12/31/9999"},
    {"", AFTER, kDecode},
    {"", BEFORE, kDecode},
};

#undef FIRST
#undef LAST
#undef BEFORE
#undef AFTER
#undef YMD

QString inLanguage(const Language& l, QString text)
{
    const bool pascal = QLatin1String(l.name) == u"PascalScript";
    if (pascal)
        text.replace(u'"', u'\'');
    if (pascal || QLatin1String(l.name) == u"BasicScript")
        text.replace(QStringLiteral(" == "), QStringLiteral(" = "));
    return text;
}

// Each case in a try block of its own that prints the value or the error.
QString program(const Language& l)
{
    const bool basic = QLatin1String(l.name) == u"BasicScript";
    const bool pascal = QLatin1String(l.name) == u"PascalScript";
    const QString end = basic ? QString() : QStringLiteral(";");
    QString text = QString::fromLatin1(l.head);
    for (const DateCase& c : kCases) {
        QString body;
        if (*c.statement)
            body += QString::fromLatin1(c.statement) + end + u'\n';
        body += QStringLiteral("Print(%1)").arg(QString::fromLatin1(c.expression)) + end + u'\n';
        const QString caught = QStringLiteral("Print(ExceptionClassName + \": \" + ExceptionMessage)") + end + u'\n';
        if (pascal)
            text += QStringLiteral("try\n") + body + QStringLiteral("except\n") + caught + QStringLiteral("end;\n");
        else if (basic)
            text += QStringLiteral("Try\n") + body + QStringLiteral("Catch\n") + caught + QStringLiteral("End Try\n");
        else
            text += QStringLiteral("try {\n") + body + QStringLiteral("} except {\n") + caught + QStringLiteral("}\n");
    }
    text += QString::fromLatin1(l.tail);
    return inLanguage(l, text);
}

} // namespace calendar_ends

TEST(DateFunctions, AtTheEndsOfTheCalendarAndBeyondInEveryLanguage)
{
    namespace ce = calendar_ends;
    zstest::ScopedFormatSettings english(plat::TFormatSettings::english());
    for (const ce::Language& l : ce::kLanguages) {
        SCOPED_TRACE(l.name);
        const QStringList printed = zstest::runProgram(QLatin1String(l.name), ce::program(l)).split(u'\n');
        ASSERT_GE(printed.size(), qsizetype(std::size(ce::kCases))) << printed.join(u'\n').toStdString();
        for (size_t i = 0; i < std::size(ce::kCases); ++i)
            EXPECT_EQ(printed[qsizetype(i)], ce::inLanguage(l, QString::fromLatin1(ce::kCases[i].expected)))
                << ce::kCases[i].statement << ' ' << ce::kCases[i].expression;
    }
}
