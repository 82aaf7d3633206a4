// A record taller than the room a page leaves between its header and its
// footer, previewed from the report list ("Náhled"). The page is 210 × 100
// mm with 10 mm margins (302 pixels of printable height), a page header of
// 20 pixels with a child of 20 and a page footer of 20; the data band is
// 270 pixels high, may not split, and holds nine lines of 30 pixels. It
// cannot fit on any page, so it is split where it stands: no page is left
// without a record, and no line of it lies over the page footer or past the
// printable height, in the pages the preview holds and in what it draws.

#include "Dialogs_fixture.h"
#include "Sestavy_f.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdPreview.h"
#include "zdPreviewPages.h"
#include "Canvas.h"
#include "../EventWait.h"

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QToolButton>


namespace tall_record {
namespace {

using namespace dialogtest;

constexpr int kRecords = 3;
constexpr int kLines = 9;
constexpr double kMargin = 10 * 3.77953;
constexpr double kFooterTop = 302.3624 - 20; // below the printable area's top
constexpr double kPrintable = 302.3624;
constexpr double kLinesLeft = 200;

QString tallRecordTemplate(int bandHeight)
{
    QString lines;
    for (int i = 0; i < kLines; ++i)
        lines += QStringLiteral("<TzdMemoView Name=\"Line%1\" Left=\"%2\" Top=\"%3\" Width=\"200\" Height=\"30\" "
                                "Text=\"[zdDBDataset1.&#34;kod&#34;] řádek %1\"/>\n")
                     .arg(i + 1)
                     .arg(kLinesLeft)
                     .arg(i * 30);
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Vysoký záznam\">\n"
               "<Datasets>\n<item DataSet=\"zdDBDataset1\" DataSetName=\"zdDBDataset1\"/>\n</Datasets>\n"
               "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"100\" PaperSize=\"256\" LeftMargin=\"10\" "
               "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
               "<TzdPageHeader Name=\"PageHeader1\" Left=\"0\" Top=\"0\" Width=\"718.11\" Height=\"20\" Child=\"Child1\">\n"
               "<TzdMemoView Name=\"Head\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" Text=\"Záhlaví\"/>\n"
               "</TzdPageHeader>\n"
               "<TzdChild Name=\"Child1\" Left=\"0\" Top=\"30\" Width=\"718.11\" Height=\"20\">\n"
               "<TzdMemoView Name=\"Sub\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" Text=\"Podzáhlaví\"/>\n"
               "</TzdChild>\n"
               "<TzdMasterData Name=\"MasterData1\" Left=\"0\" Top=\"60\" Width=\"718.11\" Height=\"%1\" "
               "DataSetName=\"zdDBDataset1\" RowCount=\"0\">\n%2"
               "</TzdMasterData>\n"
               "<TzdPageFooter Name=\"PageFooter1\" Left=\"0\" Top=\"400\" Width=\"718.11\" Height=\"20\">\n"
               "<TzdMemoView Name=\"Foot\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" Text=\"Zápatí\"/>\n"
               "</TzdPageFooter>\n"
               "</TzdReportPage>\n</TzdReport>\n")
        .arg(bandHeight)
        .arg(lines);
}

class TallRecord : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        QDir().mkpath(dir.filePath(QStringLiteral("Ses")));
        newFile();
        for (int i = 1; i <= kRecords; ++i)
            addRecord(QStringLiteral("K%1").arg(i));
    }

    void writeTemplate(int bandHeight)
    {
        QFile file(dir.filePath(QStringLiteral("Ses/vysoky.zd3")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(tallRecordTemplate(bandHeight).toUtf8());
    }

    // "Náhled" in the report list; check runs on the preview's pages once
    // they are all there.
    void previewed(const std::function<void(TzdPreview&, TzdPreviewPages&)>& check)
    {
        TSestavyZazaDuzudi list(window->ClientDataSet1, window->AdresarProgramu);
        bool checked = false;
        onModal([&](QDialog& d) {
            // The preparation runs in the preview's own loop; the user waits
            // for the PDF button, enabled once the pages are all there.
            auto* pdf = d.findChild<QToolButton*>(QStringLiteral("PdfB"));
            EXPECT_NE(pdf, nullptr);
            EXPECT_TRUE(test::eventsUntil([&] { return pdf && pdf->isEnabled() && !list.zdReport1->EngineRunning(); }));
            auto* preview = d.findChild<TzdPreview*>(QStringLiteral("Preview"));
            auto* pages = dynamic_cast<TzdPreviewPages*>(list.zdReport1->ActivePreviewPages());
            EXPECT_TRUE(preview && pages);
            if (preview && pages) {
                EXPECT_EQ(preview->PreviewPages(), pages);
                check(*preview, *pages);
                checked = true;
            }
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(list.Tl_Nahled, Qt::LeftButton);
        EXPECT_TRUE(checked);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    }
};

// Every page holds a part of a record; no line is lower than the page
// footer's top; every line of every record is there once.
void expectRecordsInsideThePages(TzdPreviewPages& pages)
{
    ASSERT_GE(pages.GetPageCount(), 2);
    QStringList printed;
    for (int p = 0; p < pages.GetPageCount(); ++p) {
        SCOPED_TRACE(p + 1);
        TzdReportPage* page = pages.GetPage(p);
        ASSERT_NE(page, nullptr);
        bool record = false;
        for (TzdComponent* obj : page->AllObjects()) {
            auto* band = dynamic_cast<TzdBand*>(obj);
            if (band && band->Name() == u"MasterData1") {
                record = true;
                EXPECT_LE(double(band->Top() + band->Height()), kFooterTop + 0.01) << double(band->Top());
            }
            auto* memo = dynamic_cast<TzdCustomMemoView*>(obj);
            if (memo && memo->Name().startsWith(u"Line")) {
                printed << memo->Text().trimmed();
                const double bottom = double(memo->GetAbsTop() + memo->Height());
                EXPECT_LE(bottom, kFooterTop + 0.01) << memo->Text().trimmed().toStdString();
                EXPECT_LE(bottom, kPrintable) << memo->Text().trimmed().toStdString();
            }
        }
        EXPECT_TRUE(record) << "a page without a record";
    }
    QStringList expected;
    for (int r = 1; r <= kRecords; ++r)
        for (int l = 1; l <= kLines; ++l)
            expected << QString::fromUtf8("K%1 řádek %2").arg(r).arg(l);
    EXPECT_EQ(printed, expected);
}

// What the preview draws of each page: no ink of the lines below the page
// footer's top (the footer's own text stands left of them).
void expectNoInkUnderTheFooter(TzdPreview& preview, TzdPreviewPages& pages)
{
    for (int p = 0; p < pages.GetPageCount(); ++p) {
        const QSize size = pages.GetPageSize(p);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        plat::TCanvas canvas(&image);
        ASSERT_TRUE(pages.DrawPage(p, &canvas, 1, 1, 0, 0));
        int ink = 0;
        for (int y = int(std::ceil(kMargin + kFooterTop)); y < image.height(); ++y)
            for (int x = int(kMargin + kLinesLeft); x < int(kMargin + kLinesLeft + 200); ++x)
                ink += qGray(image.pixel(x, y)) < 128;
        EXPECT_EQ(ink, 0) << "page " << p + 1 << " has ink of the lines under its footer's top";
    }
    EXPECT_EQ(preview.PageCount(), pages.GetPageCount());
}


TEST_F(TallRecord, ThatFitsNoPageIsSplitWhereItStands)
{
    writeTemplate(270);
    previewed([](TzdPreview& preview, TzdPreviewPages& pages) {
        expectRecordsInsideThePages(pages);
        expectNoInkUnderTheFooter(preview, pages);
    });
}

// Taller than the printable height less the footer, it was split already.
TEST_F(TallRecord, TallerThanThePageIsSplitToo)
{
    writeTemplate(290);
    previewed([](TzdPreview& preview, TzdPreviewPages& pages) {
        expectRecordsInsideThePages(pages);
        expectNoInkUnderTheFooter(preview, pages);
    });
}

} // namespace
} // namespace tall_record
