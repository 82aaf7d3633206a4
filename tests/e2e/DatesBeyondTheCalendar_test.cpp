// A template's script that steps one day past the calendar, previewed from
// the report list ("Náhled"): the date functions raise the conversion error
// the user is shown, as encoding a date past the calendar does, instead of
// a day of week 0 or a date "0.0.0000" on the page.

#include "Dialogs_fixture.h"
#include "Sestavy_f.h"
#include "zdClass_memo.h"
#include "zdClass_report.h"
#include "zdPreviewPages.h"
#include "../EventWait.h"

#include <QPushButton>
#include <QTest>


namespace calendar_dates {
namespace {

using namespace dialogtest;

// A title band whose handler puts what the script computed into Out.
QByteArray dateTemplate(const QString& computed)
{
    const QString script = QStringLiteral("procedure TitleBefore(Sender: TObject);\r\nvar y, m, d: Word;\r\nbegin\r\n"
                                          "  %1\r\nend;\r\n\r\nbegin\r\nend.")
                               .arg(computed);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<TzdReport ReportOptions.Name=\"Datum\" ScriptLanguage=\"PascalScript\" ScriptText.Text=\"%1\">\n"
                          "  <TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
                          "LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
                          "    <TzdReportTitle Name=\"ReportTitle1\" Height=\"40\" Left=\"0\" Top=\"18.89765\" Width=\"0\" "
                          "OnBeforePrint=\"TitleBefore\">\n"
                          "      <TzdMemoView Name=\"Out\" Left=\"0\" Top=\"0\" Width=\"400\" Height=\"20\" Text=\"-\"/>\n"
                          "    </TzdReportTitle>\n"
                          "  </TzdReportPage>\n"
                          "</TzdReport>\n")
        .arg(script.toHtmlEscaped().replace(QStringLiteral("\r"), QStringLiteral("&#13;")).replace(QStringLiteral("\n"), QStringLiteral("&#10;")))
        .toUtf8();
}

class DatesBeyondTheCalendar : public DialogTest {
protected:
    struct Shown {
        QStringList messages;
        QString out; // the text of Out on the prepared page, when there is one
    };

    // The template previewed from the report list; what the user was told
    // and what the page shows.
    Shown preview(const QString& computed, bool told = true)
    {
        if (told)
            ok();
        QDir().mkpath(dir.filePath(QStringLiteral("Ses")));
        QFile file(dir.filePath(QStringLiteral("Ses/datum.zd3")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(dateTemplate(computed));
        file.close();
        const qsizetype before = messages().size();
        Shown shown;
        TSestavyZazaDuzudi list(window->ClientDataSet1, window->AdresarProgramu);
        // The preview opens when the preparation gets that far.
        onModal([&](QDialog&) {
            // The preparation starts from the window's own loop.
            EXPECT_TRUE(test::eventsUntil(
                [&] { return !list.zdReport1->PrepareTimerEnabled() && !list.zdReport1->Preparing(); }));
            TzdCustomPreviewPages* pages = list.zdReport1->ActivePreviewPages();
            for (int p = 0; pages && p < pages->GetPageCount(); ++p)
                for (TzdComponent* obj : pages->GetPage(p)->AllObjects())
                    if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj); memo && memo->Name() == u"Out")
                        shown.out = memo->Text().trimmed();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(list.Tl_Nahled, Qt::LeftButton);
        steps.clear();
        shown.messages = messages().mid(before);
        return shown;
    }
};


TEST_F(DatesBeyondTheCalendar, RaiseTheConversionErrorInThePreview)
{
    newFile();
    addRecord(QStringLiteral("K1"));
    // What the user is told of a date past the calendar that is encoded.
    const Shown encoded = preview(QStringLiteral("Out.Text := DateToStr(EncodeDate(10000, 1, 1));"));
    ASSERT_EQ(encoded.messages.size(), 1) << encoded.out.toStdString();
    ASSERT_TRUE(encoded.messages[0].contains(QStringLiteral("Invalid argument to date encode")))
        << encoded.messages[0].toStdString();
    QString told = encoded.messages[0];
    told.replace(QStringLiteral("date encode"), QStringLiteral("date decode"));

    const char* const computed[] = {
        "Out.Text := IntToStr(DayOfWeek(EncodeDate(9999, 12, 31) + 1));",
        "Out.Text := DateToStr(EncodeDate(9999, 12, 31) + 1);",
        "Out.Text := FormatDateTime('d.m.yyyy', EncodeDate(9999, 12, 31) + 1);",
        "Out.Text := DateTimeToStr(EncodeDate(9999, 12, 31) + 1);",
        "DecodeDate(EncodeDate(9999, 12, 31) + 1, y, m, d); Out.Text := IntToStr(d) + '.' + IntToStr(m) + '.' + IntToStr(y);",
        "Out.Text := IntToStr(DayOfWeek(EncodeDate(1, 1, 1) - 1));",
        "DecodeDate(EncodeDate(1, 1, 1) - 1, y, m, d); Out.Text := IntToStr(d) + '.' + IntToStr(m) + '.' + IntToStr(y);",
    };
    for (const char* c : computed) {
        SCOPED_TRACE(c);
        const Shown shown = preview(QString::fromLatin1(c));
        EXPECT_EQ(shown.messages, QStringList{told}) << "the page showed: " << shown.out.toStdString();
        EXPECT_NE(shown.out, QStringLiteral("0"));
        EXPECT_FALSE(shown.out.startsWith(QStringLiteral("0.0."))) << shown.out.toStdString();
    }
    // The last day of the calendar itself is a Friday.
    const Shown last = preview(QStringLiteral("Out.Text := IntToStr(DayOfWeek(EncodeDate(9999, 12, 31)));"), false);
    EXPECT_TRUE(last.messages.isEmpty()) << last.messages.join(u'\n').toStdString();
    EXPECT_EQ(last.out, QStringLiteral("6"));
}

} // namespace
} // namespace calendar_dates
