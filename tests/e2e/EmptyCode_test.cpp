// A record whose code is empty prints no code: through the report list's
// "Náhled", the prepared pages saved to a .zp3 file and opened again in the
// preview, then drawn as the preview draws them, exported to PDF and
// printed. No decoder may find a symbol for the empty records, while the
// record with a code decodes; each object shows its empty-data result (the
// encoder's message, or nothing).

#include "ReportListSession.h"
#include "Canvas.h"
#include "zdBarcode2DView.h"
#include "zdBarcodeView.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdPreviewPages.h"

#include <QAction>
#include <QImage>

using namespace e2etest;

namespace {

struct EmptyCodeCase {
    const char* name;
    // The object of the template, bound to the code of the record.
    const char* element;
    // The code of the one record that has one.
    const char* code;
    // What the object shows for an empty code: the encoder's message in
    // red, or (empty) nothing at all.
    const char* emptyResult;
};

const char* const kByExpression = "Expression=\"&lt;zdDBDataset1.&#34;kod&#34;&gt;\"";
const char* const kByField = "DataSetName=\"zdDBDataset1\" DataField=\"kod\"";

const EmptyCodeCase kCases[] = {
    {"Code128",
     "<TzdBarCodeView Name=\"Kod\" Left=\"20\" Top=\"10\" Width=\"218\" Height=\"70\" BarType=\"bcCode128\" %1/>",
     "ABC-123", "Invalid Barcode"},
    {"EAN13",
     "<TzdBarCodeView Name=\"Kod\" Left=\"20\" Top=\"10\" Width=\"218\" Height=\"70\" BarType=\"bcCodeEAN13\" %2/>",
     "4006381333931", ""},
    {"QR", "<TzdBarcode2DView Name=\"Kod\" Left=\"20\" Top=\"10\" Width=\"116\" Height=\"116\" BarType=\"bcCodeQR\" "
           "ShowText=\"False\" QuietZone=\"16\" %1/>",
     "QR-42", ""},
    {"DataMatrix", "<TzdBarcode2DView Name=\"Kod\" Left=\"20\" Top=\"10\" Width=\"116\" Height=\"116\" "
                   "BarType=\"bcCodeDataMatrix\" ShowText=\"False\" QuietZone=\"16\" %2/>",
     "DM-42", ""},
    {"PDF417", "<TzdBarcode2DView Name=\"Kod\" Left=\"20\" Top=\"10\" Width=\"116\" Height=\"116\" ShowText=\"False\" "
               "QuietZone=\"16\" %1/>",
     "P-42", "Text cannot be null."},
    {"Memo", "<TzdMemoView Name=\"Kod\" Left=\"20\" Top=\"10\" Width=\"300\" Height=\"20\" Font.Name=\"Arial\" "
             "Font.Height=\"-16\" %2/>",
     "M-42", ""},
};

QString templateText(const EmptyCodeCase& c)
{
    const QString element = QString::fromLatin1(c.element)
                                .replace(QStringLiteral("%1"), QString::fromLatin1(kByExpression))
                                .replace(QStringLiteral("%2"), QString::fromLatin1(kByField));
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Prázdné kódy\">\n"
               "<Datasets>\n<item DataSet=\"zdDBDataset1\" DataSetName=\"zdDBDataset1\"/>\n</Datasets>\n"
               "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
               "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
               "<TzdMasterData Name=\"MasterData1\" Left=\"0\" Top=\"20\" Width=\"718.11\" Height=\"170\" "
               "DataSetName=\"zdDBDataset1\" RowCount=\"0\">\n")
        + element
        + QStringLiteral("\n</TzdMasterData>\n</TzdReportPage>\n</TzdReport>\n");
}

// Three records: an empty code, no code at all (Null), and a code.
QByteArray emptyCodePacket(const QString& code)
{
    return dataPacket(QStringLiteral("<ROW id=\"1\" kod=\"\" pole1=\"prázdný\"/>"
                                                        "<ROW id=\"2\" pole1=\"žádný\"/>"
                                                        "<ROW id=\"3\" kod=\"%1\" pole1=\"plný\"/>")
                                             .arg(code.toHtmlEscaped()),
                                         3);
}

// Every symbol a reader found in the pictures, empty ones included, as
// "reader: text". dmtxread, which reads Data Matrix only and slowly, is
// asked when Data Matrix symbols are printed.
QStringList symbolsIn(const QStringList& pages, bool dataMatrix)
{
    QStringList found;
    const zdtest::ToolResult z = zdtest::runTool(QStringLiteral("zbarimg"), QStringList{QStringLiteral("-q")} + pages);
    for (const QString& line : QString::fromUtf8(z.out).split(u'\n', Qt::SkipEmptyParts))
        found << QStringLiteral("zbar: ") + line.section(u':', 1);
    const zdtest::ToolResult x =
        zdtest::runTool(QStringLiteral("ZXingReader"), QStringList{QStringLiteral("-1")} + pages);
    for (const QString& line : QString::fromUtf8(x.out).split(u'\n', Qt::SkipEmptyParts)) {
        const qsizetype open = line.indexOf(u'"');
        if (open >= 0 && line.endsWith(u'"'))
            found << QStringLiteral("zxing: ") + line.mid(open + 1, line.size() - open - 2);
    }
    if (!dataMatrix)
        return found;
    // One line per symbol: its corners, then what it holds.
    const zdtest::ToolResult d = zdtest::runTool(
        QStringLiteral("dmtxread"), QStringList{QStringLiteral("-R"), QStringLiteral("-n"), QStringLiteral("-m"),
                                                QStringLiteral("5000")} + pages);
    for (const QString& line : QString::fromUtf8(d.out).split(u'\n', Qt::SkipEmptyParts))
        found << QStringLiteral("dmtx: ") + line.section(u':', -1).trimmed();
    return found;
}

// The pixel rectangle of a view on a page drawn at Scale, inside its frame.
QRect pixelRect(TzdComponent* view, TzdReportPage* page, long double scale)
{
    const long double left = (view->GetAbsLeft() + page->LeftMargin * zd01cm) * scale;
    const long double top = (view->GetAbsTop() + page->TopMargin * zd01cm) * scale;
    return QRect(int(left) + 2, int(top) + 2, int(view->Width() * scale) - 4, int(view->Height() * scale) - 4);
}

int pixelsIn(const QImage& image, const QRect& rect, bool (*kind)(QRgb))
{
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += kind(image.pixel(x, y)) ? 1 : 0;
    return n;
}

bool dark(QRgb p) { return qGray(p) < 128; }
bool red(QRgb p) { return qRed(p) > 180 && qGreen(p) < 100 && qBlue(p) < 100; }

// The object of an empty record on a rebuilt page: its text, and the
// message it shows after drawing.
struct ShownObject {
    TzdComponent* view = nullptr;
    QString text;
    QString message;
};

std::vector<ShownObject> objectsOf(TzdComponent* page)
{
    std::vector<ShownObject> out;
    for (TzdComponent* c : page->AllObjects()) {
        if (auto* linear = dynamic_cast<TzdBarCodeView*>(c))
            out.push_back({c, linear->Text(), linear->ErrorText()});
        else if (auto* symbol = dynamic_cast<TzdBarcode2DView*>(c))
            out.push_back({c, symbol->Text(), symbol->ErrorText()});
        else if (auto* memo = dynamic_cast<TzdMemoView*>(c))
            out.push_back({c, memo->Text().trimmed(), QString()});
    }
    return out;
}

class EmptyCode : public ReportListSession, public ::testing::WithParamInterface<EmptyCodeCase> {
protected:
    QStringList readers() const override
    {
        return ReportListSession::readers() << QStringLiteral("dmtxread") << QStringLiteral("pdftotext");
    }

    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeTemplate(QStringLiteral("Prazdne.zd3"), templateText(GetParam()));
        if (HasFatalFailure())
            return;
        QFile data(path("kody.xml"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(emptyCodePacket(QString::fromLatin1(GetParam().code)));
        data.close();
        openDataFile(path("kody.xml"));
        ASSERT_EQ(table().RecordCount(), 3);
    }

    // In the preview: the prepared pages saved to a file ("Uložit" and its
    // prepared-report item), opened again ("Otevřít"), drawn as the preview
    // draws them, exported to PDF and printed.
    Step saveOpenDrawExportAndPrint()
    {
        return [this](QDialog& d) -> int {
            QToolButton* pdfButton = waitForPreparedPreview(d);
            auto* save = d.findChild<QAction*>(QStringLiteral("SaveMI"));
            EXPECT_NE(save, nullptr);
            ui.AnswerFile({zp3()});
            if (save)
                save->trigger();
            EXPECT_TRUE(QFileInfo::exists(zp3()));
            auto* pages = dynamic_cast<TzdPreviewPages*>(shownList->zdReport1->ActivePreviewPages());
            EXPECT_NE(pages, nullptr);
            if (!pages)
                return int(QDialog::Rejected);
            ui.AnswerFile({zp3()});
            QTest::mouseClick(child<QToolButton>(d, "OpenB"), Qt::LeftButton);
            EXPECT_EQ(pages->GetPageCount(), 1);
            if (pages->GetPageCount() == 1)
                drawLoadedPage(*pages);
            exportPdf(pdfButton, pdf());
            onModal(clickOk());
            QTest::mouseClick(child<QToolButton>(d, "PrintB"), Qt::LeftButton);
            return int(QDialog::Rejected);
        };
    }

    // The loaded page drawn at 200 dpi, and the objects of its empty
    // records as drawn.
    void drawLoadedPage(TzdPreviewPages& pages)
    {
        constexpr long double kScale = 200.0L / 96;
        QImage image(2000, 2600, QImage::Format_RGB32);
        image.fill(Qt::white);
        plat::TCanvas canvas(&image);
        EXPECT_TRUE(pages.DrawPage(0, &canvas, kScale, kScale, 0, 0));
        ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("shown.png"))));
        auto* page = dynamic_cast<TzdReportPage*>(pages.GetPage(0));
        ASSERT_NE(page, nullptr);
        for (const ShownObject& o : objectsOf(page)) {
            if (!o.text.isEmpty()) {
                EXPECT_EQ(o.text, QString::fromLatin1(GetParam().code));
                continue;
            }
            emptyRects << pixelRect(o.view, page, kScale);
            EXPECT_EQ(o.message.toStdString(), GetParam().emptyResult);
            if (*GetParam().emptyResult) {
                EXPECT_GT(pixelsIn(image, emptyRects.last(), red), 20) << "no message in red";
            }
        }
    }

    // In a picture of the page at 200 dpi, the places of the empty records'
    // objects: ink of a message, or none.
    void expectEmptyResultIn(const QString& picture)
    {
        const QImage image(picture);
        ASSERT_FALSE(image.isNull()) << picture.toStdString();
        for (const QRect& rect : emptyRects) {
            const int ink = pixelsIn(image, rect, dark);
            if (*GetParam().emptyResult) {
                EXPECT_GT(ink, 20) << picture.toStdString() << ": no message";
            } else {
                EXPECT_EQ(ink, 0) << picture.toStdString() << ": ink where nothing belongs";
            }
        }
    }

    QString zp3() const { return path("kody.zp3"); }
    QString pdf() const { return path("kody.pdf"); }
    QList<QRect> emptyRects;
};

TEST_P(EmptyCode, PrintsNoSymbolThroughPreparedPagesPdfAndPrinter)
{
    const EmptyCodeCase& c = GetParam();
    onModal(pickAndPress(QStringLiteral("Prazdne.zd3"), "Tl_Nahled"));
    onModal(saveOpenDrawExportAndPrint());
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    EXPECT_EQ(emptyRects.size(), 2);

    const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    ASSERT_TRUE(QFileInfo::exists(pdf()));
    const QStringList outputs[] = {{dir.filePath(QStringLiteral("shown.png"))},
                                   renderPdf(pdf(), QStringLiteral("exported"), 200),
                                   renderPdf(jobs[0].dataFile, QStringLiteral("printed"), 200)};
    const bool isBarcode = QByteArray(c.name) != "Memo";
    for (const QStringList& output : outputs) {
        ASSERT_EQ(output.size(), 1);
        expectEmptyResultIn(output[0]);
        const QStringList found = symbolsIn(output, QByteArray(c.name) == "DataMatrix");
        for (const QString& symbol : found)
            EXPECT_EQ(symbol.section(QStringLiteral(": "), 1).toStdString(), c.code)
                << output.join(u' ').toStdString() << ": " << symbol.toStdString();
        EXPECT_EQ(!found.isEmpty(), isBarcode)
            << output.join(u' ').toStdString() << ": " << found.join(u", ").toStdString();
    }
    // A text object writes its text into the PDF: only the one code.
    if (!isBarcode) {
        const zdtest::ToolResult text = zdtest::runTool(QStringLiteral("pdftotext"), {pdf(), QStringLiteral("-")});
        EXPECT_EQ(QString::fromUtf8(text.out).simplified(), QString::fromLatin1(c.code));
    }
}

std::string caseName(const ::testing::TestParamInfo<EmptyCodeCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, EmptyCode, ::testing::ValuesIn(kCases), caseName);

// EAN-13 with its check digit computed, as the shipped template has it
// (a test of its own: the kinds above take their time already).
const EmptyCodeCase kCheckedEan13[] = {
    {"EAN13Checked",
     "<TzdBarCodeView Name=\"Kod\" Left=\"20\" Top=\"10\" Width=\"218\" Height=\"70\" BarType=\"bcCodeEAN13\" "
     "CalcCheckSum=\"True\" %1/>",
     "4006381333931", ""},
};
INSTANTIATE_TEST_SUITE_P(CheckDigit, EmptyCode, ::testing::ValuesIn(kCheckedEan13), caseName);

} // namespace
