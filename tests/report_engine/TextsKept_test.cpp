// A template keeps its texts (a memo's, the report's name, its script) and
// a prepared report the texts of its pages, whatever their letters: saved,
// and read by a report that starts afresh, each comes back as it was.

#include "EngineFixture.h"

#include <QTemporaryDir>

using namespace enginetest;

namespace {

// Letters beyond Latin-1, the last a character outside the Basic Multilingual Plane, held in
// QString as a surrogate pair.
const QString kTexts[] = {
    QStringLiteral(u"Čára účtu"),
    QStringLiteral(u"Код товара"),
    QStringLiteral(u"数量 ✓"),
    QStringLiteral(u"Klíč \U0001D11E"),
};

// Returns "(no memo)" when the name is missing or is not a memo, so a failed check prints that
// text instead of dereferencing null.
QString memoText(TzdReport& Report, const QString& Name)
{
    auto* memo = dynamic_cast<TzdMemoView*>(Report.FindObject(Name));
    return memo ? memo->Text() : QStringLiteral("(no memo)");
}

} // namespace

TEST(TextsKept, TemplatesAndPreparedReportsKeepEveryText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each text gets a fresh fixture. The same file names are overwritten each round.
    for (const QString& text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        Fixture f;
        auto* band = f.band<TzdReportTitle>(QStringLiteral("Title"), 0, 100);
        f.memo(band, QStringLiteral("Text1"), 0, 0, 300, 40, text);
        f.report.ReportOptions()->Name = text;
        // The text sits in a script comment between CRLF line ends, which must come back
        // unchanged.
        const QString script = QStringLiteral("begin\r\n  // ") + text + QStringLiteral("\r\nend.\r\n");
        f.report.ScriptText()->SetText(script);
        const QString zd3 = dir.filePath(QStringLiteral("texts.zd3"));
        f.report.SaveToFile(zd3);

        // A second fixture stands for a report that starts afresh and knows only the file.
        Fixture loaded;
        ASSERT_TRUE(loaded.report.LoadFromFile(zd3));
        // A memo's text comes back with a CRLF appended.
        EXPECT_EQ(memoText(loaded.report, QStringLiteral("Text1")), text + QStringLiteral("\r\n"));
        EXPECT_EQ(loaded.report.ReportOptions()->Name, text);
        EXPECT_EQ(loaded.report.ScriptText()->Text(), script);

        ASSERT_TRUE(loaded.prepare()) << loaded.report.ErrorList().join(u'\n').toStdString();
        const QString zp3 = dir.filePath(QStringLiteral("texts.zp3"));
        loaded.store()->SaveToFile(zp3);
        Fixture again;
        ASSERT_TRUE(again.store()->LoadFromFile(zp3, true));
        ASSERT_EQ(again.store()->GetPageCount(), 1);
        TzdReportPage* page = again.store()->GetPage(0);
        ASSERT_NE(page, nullptr);
        auto* memo = dynamic_cast<TzdMemoView*>(page->FindObject(QStringLiteral("Text1")));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Text(), text + QStringLiteral("\r\n"));
    }
}
