// A page range that names no page of the report, typed where the user
// types one: "Stránky:" in the print dialog of "Tisk", in the dot-matrix
// dialog of a dot-matrix report and in the PDF export dialog of the
// preview's PDF button. Nothing is printed, no job reaches the queue and no
// file is written; an export says why. A later job with a page that exists
// shows that nothing came before it.

#include "ReportListSession.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>


namespace no_pages {
namespace {

using namespace e2etest;

constexpr int kRecords = 5;

// Ranges that select no page of five: backwards, page 0, beyond the end,
// commas alone, and junk that still reads as a number ("x7" is page 7 in
// hexadecimal), the smallest integer. Where the field takes it, a piece that
// is no number at all.
const char* const kNoPages[] = {"3-1", "0", "99", ",", "x7", "-2147483648"};
const char kNoNumber[] = "1,y";
const QString kNoNumberText = QStringLiteral("'y' is not a valid integer value");

const QString kNoPageText = QString::fromUtf8("Žádná stránka k exportu");
const QString kNoPrintText = QString::fromUtf8("Žádná stránka k tisku: rozsah stránek nevybírá žádnou stránku reportu");

// One record to a page: its code at the top left.
QString fivePages(bool dotMatrix)
{
    const QString report = QStringLiteral("<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Pět stran\"%1>\n")
                               .arg(dotMatrix ? QStringLiteral(" DotMatrixReport=\"1\"") : QString());
    const QString page = dotMatrix ? QStringLiteral("TzdDMPPage") : QStringLiteral("TzdReportPage");
    const QString memo = dotMatrix ? QStringLiteral("TzdDMPMemoView") : QStringLiteral("TzdMemoView");
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n") + report +
           QStringLiteral(
               "<Datasets>\n<item DataSet=\"zdDBDataset1\" DataSetName=\"zdDBDataset1\"/>\n</Datasets>\n"
               "<%1 Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
               "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
               "<TzdMasterData Name=\"MasterData1\" Left=\"0\" Top=\"0\" Width=\"700\" Height=\"34\" StartNewPage=\"True\" "
               "DataSetName=\"zdDBDataset1\" RowCount=\"0\">\n"
               "<%2 Name=\"Kod\" Left=\"0\" Top=\"0\" Width=\"96\" Height=\"17\" Text=\"[zdDBDataset1.&#34;kod&#34;]\"/>\n"
               "</TzdMasterData>\n</%1>\n</TzdReport>\n")
               .arg(page, memo);
}

class RangeOfNoPages : public ReportListSession {
protected:
    QStringList readers() const override { return {QStringLiteral("pdftotext"), QStringLiteral("pdfinfo")}; }

    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeTemplate(QStringLiteral("Pet.zd3"), fivePages(false));
        writeTemplate(QStringLiteral("Jehlicka.zd3"), fivePages(true));
        if (HasFatalFailure())
            return;
        newFile("pet.xml");
        for (int i = 1; i <= kRecords; ++i)
            addRecord(QStringLiteral("K%1").arg(i));
    }

    // The print dialog: the range typed into "Stránky:", the copies and
    // collation chosen, OK.
    Step printPages(const QString& range, int copies = 1, bool collate = true, bool fromList = true)
    {
        return [this, range, copies, collate, fromList](QDialog& d) {
            if (fromList)
                expectAboveTheList(d);
            auto* numbers = child<QLineEdit>(d, "PageNumbersE");
            if (!numbers)
                return int(QDialog::Rejected);
            typeInto(d, *numbers, range);
            EXPECT_TRUE(child<QRadioButton>(d, "PageNumbersRB")->isChecked());
            child<QSpinBox>(d, "UpDown1")->setValue(copies);
            child<QCheckBox>(d, "CollateCB")->setChecked(collate);
            return clickOk()(d);
        };
    }

    // The user clicks into a field of the shown dialog, once it is the
    // active window, and types over what it held.
    static void typeInto(QDialog& d, QLineEdit& field, const QString& text)
    {
        EXPECT_TRUE(test::eventsUntil([&] { return d.isActiveWindow(); })) << d.objectName().toStdString();
        QTest::mouseClick(&field, Qt::LeftButton);
        EXPECT_TRUE(test::eventsUntil([&] { return field.hasFocus(); })) << field.objectName().toStdString();
        field.selectAll();
        QTest::keyClicks(&field, text);
        EXPECT_EQ(field.text(), text);
    }

    // Ctrl+P in the main window, once it is active again.
    void pressPrint()
    {
        window->activateWindow();
        EXPECT_TRUE(test::eventsUntil([&] { return window->isActiveWindow(); }));
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    }

    // "Tisk" of the template from the report list with the dialog step.
    void printFromList(const QString& file, Step dialog)
    {
        onModal(pickAndPress(file, "Tl_Tisk"));
        onModal(std::move(dialog));
        pressPrint();
        EXPECT_TRUE(steps.empty()) << "a window did not open";
    }

    // The dot-matrix dialog: the range typed, to a file or not, OK.
    Step dotMatrixPages(const QString& range, bool toFile)
    {
        return [range, toFile](QDialog& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("zdDMPExportDialog"));
            child<QCheckBox>(d, "SaveToFileCB")->setChecked(toFile);
            auto* numbers = child<QLineEdit>(d, "RangeE");
            if (!numbers)
                return int(QDialog::Rejected);
            typeInto(d, *numbers, range);
            EXPECT_TRUE(child<QRadioButton>(d, "PageNumbersRB")->isChecked());
            if (auto* ok = child<QPushButton>(d, "OK"))
                QTest::mouseClick(ok, Qt::LeftButton);
            return d.result();
        };
    }

    // The one job the queue holds: the page asked for last, alone. A job
    // sent for a range of no pages would stand before it.
    void expectOnlyTheLaterJob(bool raw)
    {
        const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
        ASSERT_EQ(jobs.size(), 1);
        QString text;
        if (raw) {
            text = QString::fromLatin1(jobs[0].data);
        } else {
            const zdtest::ToolResult r = zdtest::runTool(QStringLiteral("pdftotext"), {jobs[0].dataFile, QStringLiteral("-")});
            text = QString::fromUtf8(r.out);
        }
        EXPECT_TRUE(text.contains(QStringLiteral("K2"))) << text.toStdString();
        for (const char* other : {"K1", "K3", "K4", "K5"})
            EXPECT_FALSE(text.contains(QString::fromLatin1(other))) << other << " in the later job: " << text.toStdString();
    }

    // The messages since the last call.
    QStringList newMessages()
    {
        const QStringList all = messages();
        const QStringList fresh = all.mid(m_seen);
        m_seen = int(all.size());
        return fresh;
    }

    int m_seen = 0;
};


TEST_F(RangeOfNoPages, PrintedFromTheListPrintsNothing)
{
    ok();
    printFromList(QStringLiteral("Pet.zd3"), printPages(QStringLiteral("3-1")));
    EXPECT_EQ(newMessages(), QStringList{kNoPrintText});
    printFromList(QStringLiteral("Pet.zd3"), printPages(QStringLiteral("2")));
    EXPECT_TRUE(newMessages().isEmpty());
    expectOnlyTheLaterJob(false);
}

TEST_F(RangeOfNoPages, EveryRangeOfNoPagesWithAnyCopiesPrintsNothing)
{
    struct Copies {
        int count;
        bool collate;
    };
    for (const char* range : kNoPages)
        for (const Copies copies : {Copies{1, true}, Copies{3, true}, Copies{3, false}}) {
            SCOPED_TRACE(std::string(range) + " × " + std::to_string(copies.count) + (copies.collate ? " collated" : ""));
            ok();
            printFromList(QStringLiteral("Pet.zd3"), printPages(QString::fromLatin1(range), copies.count, copies.collate));
            EXPECT_EQ(newMessages(), QStringList{kNoPrintText});
        }
    // A piece that is no number is said, and nothing printed.
    ok();
    printFromList(QStringLiteral("Pet.zd3"), printPages(QString::fromLatin1(kNoNumber)));
    const QStringList said = newMessages();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(kNoNumberText)) << said[0].toStdString();
    printFromList(QStringLiteral("Pet.zd3"), printPages(QStringLiteral("2")));
    expectOnlyTheLaterJob(false);
}

TEST_F(RangeOfNoPages, TheDotMatrixDialogWritesNoFile)
{
    const QString prn = dir.filePath(QStringLiteral("jehlicka.prn"));
    ui.AnswerFile({prn});
    ok();
    printFromList(QStringLiteral("Jehlicka.zd3"), dotMatrixPages(QStringLiteral("3-1"), true));
    EXPECT_FALSE(QFile::exists(prn)) << readAll(prn).toStdString();
    const QStringList said = newMessages();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains(kNoPageText)) << said[0].toStdString();
}

TEST_F(RangeOfNoPages, EveryRangeOfNoPagesPrintsNoDotMatrixJobAndWritesNoFile)
{
    QStringList ranges;
    for (const char* range : kNoPages)
        ranges << QString::fromLatin1(range);
    ranges << QString::fromLatin1(kNoNumber);
    for (const QString& range : ranges)
        for (const bool toFile : {true, false}) {
            SCOPED_TRACE(range.toStdString() + (toFile ? " to a file" : " to the printer"));
            const QString prn = dir.filePath(QStringLiteral("vystup%1%2.prn").arg(ranges.indexOf(range)).arg(toFile));
            if (toFile)
                ui.AnswerFile({prn});
            ok();
            printFromList(QStringLiteral("Jehlicka.zd3"), dotMatrixPages(range, toFile));
            EXPECT_FALSE(QFile::exists(prn));
            const QStringList said = newMessages();
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said[0].contains(range == kNoNumber ? kNoNumberText : kNoPageText)) << said[0].toStdString();
        }
    printFromList(QStringLiteral("Jehlicka.zd3"), dotMatrixPages(QStringLiteral("2"), false));
    EXPECT_TRUE(newMessages().isEmpty());
    expectOnlyTheLaterJob(true);
}

TEST_F(RangeOfNoPages, ThePreviewsPrintButtonPrintsNothing)
{
    onModal(pickAndPress(QStringLiteral("Pet.zd3"), "Tl_Nahled"));
    onModal([&](QDialog& d) -> int {
        waitForPreparedPreview(d);
        ok();
        for (const char* range : {"3-1", "2"}) {
            onModal(printPages(QString::fromLatin1(range), 1, true, false));
            QTest::mouseClick(child<QToolButton>(d, "PrintB"), Qt::LeftButton);
        }
        QTest::mouseClick(child<QToolButton>(d, "CancelB"), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    pressPrint();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(messages(), QStringList{kNoPrintText});
    expectOnlyTheLaterJob(false);
}

TEST_F(RangeOfNoPages, ThePreviewsPdfButtonWritesNoFile)
{
    // The field takes digits, commas and dashes only.
    QStringList ranges{QStringLiteral("3-1")};
    for (const char* range : kNoPages)
        if (QString::fromLatin1(range) != ranges.front() && !QString::fromLatin1(range).contains(u'x'))
            ranges << QString::fromLatin1(range);
    ranges << QStringLiteral("5-3,-");
    onModal(pickAndPress(QStringLiteral("Pet.zd3"), "Tl_Nahled"));
    onModal([&](QDialog& d) -> int {
        QToolButton* pdfButton = waitForPreparedPreview(d);
        for (const QString& range : ranges) {
            SCOPED_TRACE(range.toStdString());
            const QString pdf = dir.filePath(QStringLiteral("nic%1.pdf").arg(ranges.indexOf(range)));
            onModal([&](QDialog& settings) {
                auto* numbers = child<QLineEdit>(settings, "PageNumbersE");
                if (numbers) {
                    typeInto(settings, *numbers, range);
                    EXPECT_EQ(numbers->text(), range);
                    EXPECT_TRUE(child<QRadioButton>(settings, "PageNumbersRB")->isChecked());
                }
                return clickOk()(settings);
            });
            ui.AnswerFile({pdf});
            ok();
            QTest::mouseClick(pdfButton, Qt::LeftButton);
            EXPECT_FALSE(QFile::exists(pdf));
            const QStringList said = newMessages();
            EXPECT_EQ(said.size(), 1);
            EXPECT_TRUE(said.value(0).contains(kNoPageText)) << said.join(u'\n').toStdString();
        }
        QTest::mouseClick(child<QToolButton>(d, "CancelB"), Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    pressPrint();
    EXPECT_TRUE(steps.empty());
}

} // namespace
} // namespace no_pages
