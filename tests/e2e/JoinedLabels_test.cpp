// Labels of 60 x 40 mm, one record to a page, printed from the report list
// with "Spojit malé stránky" chosen in the print dialog: the pages fill the
// cells that lie on the A4 sheet, every label's far corner is printed on
// the sheet, and the labels that do not fit go on the next sheet.

#include "ReportListSession.h"

#include <QComboBox>
#include <QRegularExpression>

using namespace e2etest;

namespace {

constexpr int kJoinedRecords = 25;

// A page of one label: its code at the top left, "R" and its code at the
// bottom right corner.
QString joinedLabelTemplate()
{
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Malé štítky\">\n"
        "<Datasets>\n<item DataSet=\"zdDBDataset1\" DataSetName=\"zdDBDataset1\"/>\n</Datasets>\n"
        "<TzdReportPage Name=\"Page1\" PaperWidth=\"60\" PaperHeight=\"40\" PaperSize=\"256\" LeftMargin=\"0\" "
        "RightMargin=\"0\" TopMargin=\"0\" BottomMargin=\"0\">\n"
        "<TzdMasterData Name=\"MasterData1\" Left=\"0\" Top=\"0\" Width=\"226.77\" Height=\"150\" StartNewPage=\"True\" "
        "DataSetName=\"zdDBDataset1\" RowCount=\"0\">\n"
        "<TzdMemoView Name=\"Kod\" Left=\"8\" Top=\"8\" Width=\"100\" Height=\"18\" Font.Name=\"Arial\" "
        "Font.Height=\"-12\" Text=\"[zdDBDataset1.&#34;kod&#34;]\"/>\n"
        "<TzdMemoView Name=\"Roh\" Left=\"146\" Top=\"128\" Width=\"78\" Height=\"18\" HAlign=\"haRight\" "
        "Font.Name=\"Arial\" Font.Height=\"-12\" Text=\"R[zdDBDataset1.&#34;kod&#34;]\"/>\n"
        "</TzdMasterData>\n</TzdReportPage>\n</TzdReport>\n");
}

class JoinedLabels : public ReportListSession {
protected:
    QStringList readers() const override { return {QStringLiteral("pdftotext"), QStringLiteral("pdfinfo")}; }

    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeTemplate(QStringLiteral("Male.zd3"), joinedLabelTemplate());
        if (HasFatalFailure())
            return;
        newFile("male.xml");
        for (int i = 1; i <= kJoinedRecords; ++i)
            addRecord(QStringLiteral("L%1").arg(i, 2, 10, QChar(u'0')));
        ASSERT_EQ(table().RecordCount(), kJoinedRecords);
    }

    // In the print dialog, the third mode chosen with the keyboard as a user
    // does, the sheet it proposes kept, OK.
    Step joinOnTheProposedSheet()
    {
        return [this](QDialog& d) {
            expectAboveTheList(d);
            auto* modes = d.findChild<QComboBox*>(QStringLiteral("PrintModeCB"));
            EXPECT_NE(modes, nullptr);
            if (modes) {
                modes->setFocus();
                QTest::keyClick(modes, Qt::Key_Down);
                QTest::keyClick(modes, Qt::Key_Down);
                EXPECT_EQ(modes->currentText(), QStringLiteral("Spojit malé stránky"));
            }
            auto* sheet = d.findChild<QComboBox*>(QStringLiteral("PagPageSizeCB"));
            EXPECT_TRUE(sheet && sheet->currentText() == u"A4") << (sheet ? sheet->currentText().toStdString() : "");
            return clickOk()(d);
        };
    }
};

TEST_F(JoinedLabels, FillTheCellsOnTheSheetOnly)
{
    const printtest::CapturedJob job = printFromTheList(QStringLiteral("Male.zd3"), joinOnTheProposedSheet());
    // Each word with its sheet and box, by poppler.
    const zdtest::ToolResult text =
        zdtest::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), job.dataFile, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">(R?L\\d+)</word>"));
    int sheet = 0;
    double width = 0, height = 0;
    QStringList corners, codes;
    for (const QString& line : QString::fromUtf8(text.out).split(u'\n')) {
        if (const QRegularExpressionMatch p = pageRe.match(line); p.hasMatch()) {
            ++sheet;
            width = p.captured(1).toDouble();
            height = p.captured(2).toDouble();
            // Portrait A4: three labels across, seven down.
            EXPECT_EQ(QStringLiteral("%1x%2").arg(qRound(width)).arg(qRound(height)), QStringLiteral("595x842"));
            continue;
        }
        const QRegularExpressionMatch w = wordRe.match(line);
        if (!w.hasMatch())
            continue;
        EXPECT_TRUE(w.captured(1).toDouble() >= 0 && w.captured(2).toDouble() >= 0 &&
                    w.captured(3).toDouble() <= width && w.captured(4).toDouble() <= height)
            << "off the sheet: " << line.toStdString();
        (w.captured(5).startsWith(u'R') ? corners : codes) << QStringLiteral("%1:%2").arg(sheet).arg(w.captured(5));
    }
    QStringList expectedCorners, expectedCodes;
    for (int i = 0; i < kJoinedRecords; ++i) {
        const QString code = QStringLiteral("L%1").arg(i + 1, 2, 10, QChar(u'0'));
        expectedCodes << QStringLiteral("%1:%2").arg(i / 21 + 1).arg(code);
        expectedCorners << QStringLiteral("%1:R%2").arg(i / 21 + 1).arg(code);
    }
    codes.sort();
    corners.sort();
    EXPECT_EQ(codes.join(u' ').toStdString(), expectedCodes.join(u' ').toStdString());
    EXPECT_EQ(corners.join(u' ').toStdString(), expectedCorners.join(u' ').toStdString());
}

} // namespace
