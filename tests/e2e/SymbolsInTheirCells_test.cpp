// A sheet of small labels whose QR Code, at the module size the template
// asks for, is wider than its label: printed as a user prints it (Ctrl+P,
// the template picked in the report list, "Tisk", OK), each label is cut
// out of the job rendered at the printer's 600 dpi and read alone by zbar
// and zxing-cpp. Every label reads as its own record's link, and no ink
// lies outside the labels' cells.

#include "ReportListSession.h"
#include "../Decoders.h"
#include "../tools/RenderedOutputs.h"
#include "zdPreviewPages.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QToolButton>

using namespace e2etest;

namespace {

constexpr int kSheetLabels = 26;
constexpr int kSheetColumns = 8;
constexpr long double kSheetCellWidth = 92, kSheetCellHeight = 100; // report pixels
constexpr long double kSheetMarginMm = 5;
constexpr int kSheetPageDpi = 300;
constexpr int kSheetLabelDpi = 600;

// 28 characters: at 4 pixels a module the symbol is 100 pixels wide.
QString sheetLinkOf(int n)
{
    return QStringLiteral("https://sorvamet.cz/p/%1").arg(n, 6, 10, QChar(u'0'));
}

QString sheetTemplate()
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Malé štítky QR\">\n"
               "<Datasets><item DataSet=\"zdDBDataset1\" DataSetName=\"zdDBDataset1\"/></Datasets>\n"
               "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
               "LeftMargin=\"%1\" RightMargin=\"%1\" TopMargin=\"%1\" BottomMargin=\"%1\">\n"
               "<TzdMasterData Name=\"MasterData1\" Left=\"0\" Top=\"0\" Width=\"%2\" Height=\"%3\" Columns=\"%4\" "
               "ColumnWidth=\"%2\" DataSetName=\"zdDBDataset1\" RowCount=\"0\">\n"
               "<TzdBarcode2DView Name=\"Kod\" Left=\"4\" Top=\"4\" Width=\"84\" Height=\"84\" BarType=\"bcCodeQR\" "
               "BarProperties.PixelSize=\"4\" Expression=\"&lt;zdDBDataset1.&#34;kod&#34;&gt;\" ShowText=\"False\"/>\n"
               "</TzdMasterData>\n</TzdReportPage>\n</TzdReport>\n")
        .arg(double(kSheetMarginMm))
        .arg(double(kSheetCellWidth))
        .arg(double(kSheetCellHeight))
        .arg(kSheetColumns);
}

QByteArray sheetPacket()
{
    QString rows;
    for (int n = 1; n <= kSheetLabels; ++n)
        rows += QStringLiteral("<ROW id=\"%1\" kod=\"%2\"/>").arg(n).arg(sheetLinkOf(n));
    return dataPacket(rows, kSheetLabels);
}

long double sheetDots(long double reportPixels, int dpi) { return reportPixels * dpi / 96; }

// Label n (0-based) on the sheet, in dots at dpi.
QRectF sheetCellOf(int n, int dpi)
{
    const long double margin = kSheetMarginMm * dpi / 25.4L;
    return QRectF(double(margin + sheetDots((n % kSheetColumns) * kSheetCellWidth, dpi)),
                  double(margin + sheetDots((n / kSheetColumns) * kSheetCellHeight, dpi)), double(sheetDots(kSheetCellWidth, dpi)),
                  double(sheetDots(kSheetCellHeight, dpi)));
}

class SymbolsInTheirCells : public ReportListSession {
protected:
    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeTemplate(QStringLiteral("male.zd3"), sheetTemplate());
        openPacket("odkazy.xml", sheetPacket());
        if (HasFatalFailure())
            return;
        ASSERT_EQ(table().RecordCount(), kSheetLabels);
    }

    // Label n of the job alone at 600 dpi, on white with room around it.
    QString renderLabel(const QString& pdf, int n)
    {
        return renderCellAlone(pdf, sheetCellOf(n, kSheetLabelDpi).toAlignedRect(), kSheetLabelDpi, n);
    }
};

// Inked pixels outside every label's cell, as "x,y" of the first few.
QStringList sheetInkOutsideTheCells(const QImage& page)
{
    QList<QRectF> cells;
    for (int n = 0; n < kSheetLabels; ++n)
        cells << sheetCellOf(n, kSheetPageDpi);
    return inkOutside(page, cells);
}

} // namespace

TEST_F(SymbolsInTheirCells, AQrCodeWiderThanItsLabelPrintsSmallerInsideItAndReads)
{
    const printtest::CapturedJob job = printFromTheList(QStringLiteral("male.zd3"), printDialogOk());
    const QStringList pages = renderPdf(job.dataFile, QStringLiteral("page"), kSheetPageDpi);
    ASSERT_EQ(pages.size(), 1);
    const QImage page = QImage(pages[0]).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(sheetInkOutsideTheCells(page), QStringList());

    QStringList labels;
    for (int n = 0; n < kSheetLabels; ++n)
        labels << renderLabel(job.dataFile, n);
    const std::vector<zdtest::ReadSymbols> zxing = zdtest::zxingRead(labels);
    for (int n = 0; n < kSheetLabels; ++n) {
        SCOPED_TRACE(QStringLiteral("label %1").arg(n + 1).toStdString());
        QStringList read;
        const zdtest::ToolResult z =
            zdtest::runTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), labels[n]});
        for (const QString& line : QString::fromUtf8(z.out).split(u'\n', Qt::SkipEmptyParts))
            read << QStringLiteral("zbar: ") + line;
        for (const zdtest::ReadSymbol& symbol : zxing[size_t(n)])
            read << QStringLiteral("zxing: ") + symbol.text;
        EXPECT_EQ(read.join(u'|').toStdString(),
                  (QStringLiteral("zbar: ") + sheetLinkOf(n + 1) + QStringLiteral("|zxing: ") + sheetLinkOf(n + 1)).toStdString());
    }
}

// Sheets of 3 x 7 labels whose 2D symbol stands so near the label's edge
// that it is drawn smaller, each module less than a pixel of the report:
// previewed from the report list ("Náhled"), exported with the preview's
// PDF button and printed with its "Tisk". On each output (the page as the
// preview draws it, the PDF rendered by pdftoppm and by pdftocairo, and
// the printed job, all at 300 dpi) no ink lies outside the labels' cells,
// and every label is cut out and read alone. In the PDF each symbol's
// image, its white too, lies inside its label.

namespace {

constexpr int kSmallLabels = 6; // the sheet's first two rows: its three columns
constexpr int kSmallColumns = 3;
constexpr long double kSmallMarginMm = 5;
constexpr long double kSmallWidth = 200 / 3.0L * 96 / 25.4L; // report pixels
constexpr long double kSmallHeight = 41 * 96 / 25.4L;
constexpr int kSmallDpi = 300;

struct SmallerCase {
    const char* name;
    const char* barType;
    const char* settings; // the symbol's own (BarProperties), as the template stores them
    int rotation;
    long double left, top; // in the label (report pixels)
    // Modules under a report pixel: the PDF has the preview's symbol at
    // 300 dpi (whole report pixels, it has the preview's at scale 1).
    bool previewSized = true;
};

void PrintTo(const SmallerCase& c, std::ostream* os)
{
    *os << c.name;
}

// The left of a symbol that may take that many report pixels across its label.
constexpr long double smallLeftFor(long double room)
{
    return kSmallWidth - room;
}

// The symbols of a 28-character link: QR Code 25 modules square, Data
// Matrix 22, PDF417 103 columns of modules by 14 rows. Each stands so
// near the label's edge that a module takes 0.8 to 1.1 report pixels.
const SmallerCase kSmallerQr[] = {
    {"Size2Upright", "bcCodeQR", "BarProperties.PixelSize=\"2\"", 0, smallLeftFor(20), 8},
    {"Size6Turned90", "bcCodeQR", "BarProperties.PixelSize=\"6\"", 90, smallLeftFor(20), 8},
};
const SmallerCase kSmallerDataMatrix[] = {
    {"Size3Turned180", "bcCodeDataMatrix", "BarProperties.PixelSize=\"3\"", 180, smallLeftFor(18), 8},
    // 1.1 pixels a module: one pixel of the PDF's image at the report's scale.
    {"Size4Turned270", "bcCodeDataMatrix", "BarProperties.PixelSize=\"4\"", 270, smallLeftFor(24), 8, false},
};
const SmallerCase kSmallerPdf417[] = {
    {"Width1Upright", "bcCodePDF417", "BarProperties.PixelWidth=\"1\" BarProperties.PixelHeight=\"4\"", 0,
     smallLeftFor(80), 8},
    // Turned, the symbol's length lies down the label: 95 pixels of it.
    {"Width3Turned90", "bcCodePDF417", "BarProperties.PixelWidth=\"3\" BarProperties.PixelHeight=\"9\"", 90, 8, 60},
    {"Width6Turned180", "bcCodePDF417", "BarProperties.PixelWidth=\"6\" BarProperties.PixelHeight=\"18\"", 180,
     smallLeftFor(82), 8},
    {"Width2Turned270", "bcCodePDF417", "BarProperties.PixelWidth=\"2\" BarProperties.PixelHeight=\"8\"", 270, 8, 60},
};

QString smallerTemplate(const SmallerCase& c)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Štítky 3 x 7\">\n"
               "<Datasets><item DataSet=\"zdDBDataset1\" DataSetName=\"zdDBDataset1\"/></Datasets>\n"
               "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
               "LeftMargin=\"%1\" RightMargin=\"%1\" TopMargin=\"%1\" BottomMargin=\"%1\">\n"
               "<TzdMasterData Name=\"MasterData1\" Left=\"0\" Top=\"0\" Width=\"%2\" Height=\"%3\" Columns=\"%4\" "
               "ColumnWidth=\"%2\" DataSetName=\"zdDBDataset1\" RowCount=\"0\">\n"
               "<TzdBarcode2DView Name=\"Kod\" Left=\"%5\" Top=\"%6\" Width=\"10\" Height=\"10\" BarType=\"%7\" %8 "
               "Rotation=\"%9\" Expression=\"&lt;zdDBDataset1.&#34;kod&#34;&gt;\" ShowText=\"False\"/>\n"
               "</TzdMasterData>\n</TzdReportPage>\n</TzdReport>\n")
        .arg(double(kSmallMarginMm))
        .arg(double(kSmallWidth), 0, 'f', 4)
        .arg(double(kSmallHeight), 0, 'f', 4)
        .arg(kSmallColumns)
        .arg(double(c.left), 0, 'f', 4)
        .arg(double(c.top), 0, 'f', 4)
        .arg(QLatin1String(c.barType), QLatin1String(c.settings))
        .arg(c.rotation);
}

QByteArray smallerPacket()
{
    QString rows;
    for (int n = 1; n <= kSmallLabels; ++n)
        rows += QStringLiteral("<ROW id=\"%1\" kod=\"%2\"/>").arg(n).arg(sheetLinkOf(n));
    return dataPacket(rows, kSmallLabels);
}

// Label n (0-based) in dots at kSmallDpi. The PDF export places the whole
// page a little right and down, 0.05 point a millimetre of margin: so are
// its labels there (Shifted).
QRectF smallCellOf(int n, bool Shifted = false)
{
    const long double margin = kSmallMarginMm * kSmallDpi / 25.4L;
    const long double shift = Shifted ? kSmallMarginMm * 0.05L * kSmallDpi / 72 : 0;
    return QRectF(double(margin + shift + sheetDots((n % kSmallColumns) * kSmallWidth, kSmallDpi)),
                  double(margin + shift + sheetDots((n / kSmallColumns) * kSmallHeight, kSmallDpi)),
                  double(sheetDots(kSmallWidth, kSmallDpi)), double(sheetDots(kSmallHeight, kSmallDpi)));
}

// The top left of the page, to a little right of and below the labels, in dots.
QSize smallPageTop()
{
    const QRectF last = smallCellOf(kSmallLabels - 1);
    return QSize(int(std::ceil(last.right())) + 30, int(std::ceil(last.bottom())) + 30);
}

class SmallerSymbols : public ReportListSession, public ::testing::WithParamInterface<SmallerCase> {
protected:
    QStringList readers() const override
    {
        return ReportListSession::readers() << QStringLiteral("dmtxread") << QStringLiteral("pdfimages")
                                            << QStringLiteral("pdfinfo") << QStringLiteral("pdftocairo")
                                            << QStringLiteral("qpdf");
    }

    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeTemplate(QStringLiteral("mensi.zd3"), smallerTemplate(GetParam()));
        openPacket("odkazy.xml", smallerPacket());
        if (HasFatalFailure())
            return;
        ASSERT_EQ(table().RecordCount(), kSmallLabels);
    }

    // In the preview, once the pages are there: the top of the page as the
    // preview draws it, then the PDF button, and "Tisk" with OK.
    Step drawExportAndPrint()
    {
        return [this](QDialog& d) -> int {
            QToolButton* pdfButton = waitForPreparedPreview(d);
            auto* pages = dynamic_cast<TzdPreviewPages*>(shownList->zdReport1->ActivePreviewPages());
            EXPECT_NE(pages, nullptr);
            if (!pages)
                return int(QDialog::Rejected);
            EXPECT_EQ(pages->GetPageCount(), 1);
            QImage image(smallPageTop(), QImage::Format_RGB32);
            image.fill(Qt::white);
            plat::TCanvas canvas(&image);
            EXPECT_TRUE(pages->DrawPage(0, &canvas, kSmallDpi / 96.0L, kSmallDpi / 96.0L, 0, 0));
            shown = image.convertToFormat(QImage::Format_Grayscale8);
            exportPdf(pdfButton, pdf());
            onModal(clickOk());
            QTest::mouseClick(child<QToolButton>(d, "PrintB"), Qt::LeftButton);
            return int(QDialog::Rejected);
        };
    }

    // The top of a PDF's page, rendered in grey by poppler (pdftoppm, or
    // pdftocairo: the other rasteriser, which spreads an image's pixels
    // over the page's by their area).
    QImage renderedTop(const QString& file, const QString& output, const QString& tool = QStringLiteral("pdftoppm"))
    {
        const QSize size = smallPageTop();
        const QString base = dir.filePath(output);
        const zdtest::ToolResult r = zdtest::runTool(
            tool,
            {QStringLiteral("-r"), QString::number(kSmallDpi), QStringLiteral("-gray"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), QStringLiteral("-W"), QString::number(size.width()), QStringLiteral("-H"),
             QString::number(size.height()), file, base});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
    }

    // The labels of an output's picture, each alone, as "<output>NN.png".
    QStringList labelsOf(const QImage& picture, const QString& output, bool shifted)
    {
        QStringList files;
        for (int n = 0; n < kSmallLabels; ++n)
            files << saveCellAlone(picture.copy(smallCellOf(n, shifted).toAlignedRect()),
                                   dir.filePath(output + QStringLiteral("%1").arg(n + 1, 2, 10, QChar(u'0'))));
        return files;
    }

    // What the readers made of one label alone, "reader: text" each; the
    // readers that must read it first. ZXing passes over some Data Matrix
    // symbols of two or three dots a module that dmtxread reads.
    QStringList readLabel(const QString& file, const zdtest::ReadSymbols& zxing, QStringList& required) const
    {
        QStringList read;
        const QByteArray type = GetParam().barType;
        required = {QStringLiteral("zxing")};
        for (const zdtest::ReadSymbol& symbol : zxing)
            read << QStringLiteral("zxing: ") + symbol.text;
        zdtest::ToolResult other;
        if (type == "bcCodeQR") {
            required << QStringLiteral("zbar");
            other = zdtest::runTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), file});
        } else if (type == "bcCodeDataMatrix") {
            required = {QStringLiteral("dmtx")};
            other = zdtest::runTool(QStringLiteral("dmtxread"),
                                    {QStringLiteral("-n"), QStringLiteral("-N"), QStringLiteral("1"), QStringLiteral("-m"),
                                     QStringLiteral("3000"), file});
        }
        for (const QString& line : QString::fromUtf8(other.out).split(u'\n', Qt::SkipEmptyParts))
            read << (type == "bcCodeQR" ? QStringLiteral("zbar: ") : QStringLiteral("dmtx: ")) + line;
        return read;
    }

    // "Náhled" in the report list, then in the preview the page drawn, the
    // PDF exported and the report printed: the printed job's file.
    QString previewExportAndPrint()
    {
        onModal(pickAndPress(QStringLiteral("mensi.zd3"), "Tl_Nahled"));
        onModal(drawExportAndPrint());
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
        EXPECT_EQ(jobs.size(), 1);
        EXPECT_TRUE(QFileInfo::exists(pdf()));
        EXPECT_FALSE(shown.isNull());
        return jobs.size() == 1 && QFileInfo::exists(pdf()) && !shown.isNull() ? jobs[0].dataFile : QString();
    }

    QString pdf() const { return path("stitky.pdf"); }
    QImage shown; // the top of the page as the preview draws it
};

} // namespace

TEST_P(SmallerSymbols, EveryLabelReadsAloneOnEveryOutput)
{
    const QString job = previewExportAndPrint();
    ASSERT_FALSE(job.isEmpty());
    const std::pair<QString, QImage> outputs[] = {
        {QStringLiteral("preview"), shown},
        {QStringLiteral("pdf"), renderedTop(pdf(), QStringLiteral("pdf"))},
        {QStringLiteral("cairo"), renderedTop(pdf(), QStringLiteral("cairo"), QStringLiteral("pdftocairo"))},
        {QStringLiteral("job"), renderedTop(job, QStringLiteral("job"))}};
    QStringList labels;
    for (const auto& [output, picture] : outputs) {
        SCOPED_TRACE(output.toStdString());
        ASSERT_EQ(picture.size(), smallPageTop());
        const bool shifted = output == u"pdf" || output == u"cairo";
        QList<QRectF> cells;
        for (int n = 0; n < kSmallLabels; ++n)
            cells << smallCellOf(n, shifted);
        // A symbol of the PDF may take its room to the edge of its label,
        // where poppler puts its image on whole pixels of its own (half a
        // pixel away at the most) and inks the pixel its edge crosses.
        QList<QRectF> inkCells = cells;
        if (shifted)
            for (QRectF& cell : inkCells)
                cell = QRectF(cell.toAlignedRect()).adjusted(-1, -1, 1, 1);
        EXPECT_EQ(inkOutside(picture, inkCells), QStringList());
        labels << labelsOf(picture, output, shifted);
    }
    // Modules under a report pixel take the dots of 300 dpi in the PDF,
    // as the preview drawn at 300 dpi has them: the symbol has its size
    // and place there (the page a dot right and down).
    if (GetParam().previewSized)
        for (int n = 0; n < kSmallLabels; ++n) {
            SCOPED_TRACE(n + 1);
            const QRect inPreview = smallCellOf(n).toAlignedRect(), inPdf = smallCellOf(n, true).toAlignedRect();
            const QRect preview = outputs::inkBox(shown.convertToFormat(QImage::Format_RGB32), inPreview);
            const QRect exported = outputs::inkBox(outputs[1].second.convertToFormat(QImage::Format_RGB32), inPdf);
            const QRect previewInCell = preview.translated(-inPreview.topLeft());
            EXPECT_TRUE(outputs::closeBoxes(previewInCell, exported.translated(-inPdf.topLeft()), 1))
                << "preview " << outputs::describe(preview) << ", PDF " << outputs::describe(exported);
        }
    // In the file itself each image lies inside its label, its white too:
    // a margin past the label would cover what a touching label has there.
    const QList<PlacedImage> images = pdfImages(pdf(), dir.filePath(QStringLiteral("pdfimages")), kSmallDpi);
    ASSERT_EQ(images.size(), kSmallLabels);
    for (int n = 0; n < kSmallLabels; ++n)
        EXPECT_EQ(placedOutside(images[n], images[n].place, {smallCellOf(n, true)}), "") << "label " << n + 1;
    const std::vector<zdtest::ReadSymbols> zxing = zdtest::zxingRead(labels);
    for (int k = 0; k < labels.size(); ++k) {
        const int n = k % kSmallLabels;
        SCOPED_TRACE((outputs[k / kSmallLabels].first + QStringLiteral(", label %1").arg(n + 1)).toStdString());
        QStringList required;
        const QStringList read = readLabel(labels[k], zxing[size_t(k)], required);
        for (const QString& reader : required)
            EXPECT_TRUE(read.contains(reader + QStringLiteral(": ") + sheetLinkOf(n + 1))) << read.join(u'|').toStdString();
        for (const QString& r : read)
            EXPECT_EQ(r.section(QStringLiteral(": "), 1).toStdString(), sheetLinkOf(n + 1).toStdString());
    }
}

std::string smallerCaseName(const ::testing::TestParamInfo<SmallerCase>& info)
{
    return info.param.name;
}

// A suite a symbology: CTest runs them side by side.
INSTANTIATE_TEST_SUITE_P(Qr, SmallerSymbols, ::testing::ValuesIn(kSmallerQr), smallerCaseName);
INSTANTIATE_TEST_SUITE_P(DataMatrix, SmallerSymbols, ::testing::ValuesIn(kSmallerDataMatrix), smallerCaseName);
INSTANTIATE_TEST_SUITE_P(Pdf417, SmallerSymbols, ::testing::ValuesIn(kSmallerPdf417), smallerCaseName);

namespace {

// A symbol whose modules would be narrower than a dot of the printer shows
// that it does not fit, in red lines wrapped in its box.
const SmallerCase kTooSmall[] = {
    // 579 columns of modules and 8 rows of 30 pixels in 80 pixels across:
    // 0.14 pixels a module, under a dot at 600 dpi.
    {"Pdf417", "bcCodePDF417",
     "BarProperties.Columns=\"30\" BarProperties.Rows=\"8\" BarProperties.PixelWidth=\"1\" "
     "BarProperties.PixelHeight=\"30\"",
     0, smallLeftFor(80), 8},
};

using SymbolTooSmall = SmallerSymbols;

// The text of a PDF file as pdftotext reads it, its lines trimmed.
QStringList pdfText(const QString& file)
{
    const zdtest::ToolResult r = zdtest::runTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    QStringList lines;
    for (const QString& line : QString::fromUtf8(r.out).split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

} // namespace

// The message's lines in the PDF are text, broken as on the printout, and
// stand where the printout has them; no reader finds a symbol anywhere.
TEST_P(SymbolTooSmall, TheMessageWrapsInThePdfAsOnThePrintout)
{
    const QString job = previewExportAndPrint();
    ASSERT_FALSE(job.isEmpty());
    const QStringList message{QStringLiteral("Kód je příliš"), QStringLiteral("dlouhý a"), QStringLiteral("nevejde se.")};
    QStringList everyLabel;
    for (int n = 0; n < kSmallLabels; ++n)
        everyLabel << message;
    EXPECT_EQ(pdfText(job), everyLabel);
    EXPECT_EQ(pdfText(pdf()), everyLabel);

    const QImage printed = renderedTop(job, QStringLiteral("job"));
    const QImage exported = renderedTop(pdf(), QStringLiteral("pdf"));
    const std::pair<QString, const QImage*> outputs[] = {
        {QStringLiteral("preview"), &shown}, {QStringLiteral("pdf"), &exported}, {QStringLiteral("job"), &printed}};
    QStringList labels;
    for (const auto& [output, picture] : outputs)
        labels << labelsOf(*picture, output, output == u"pdf");
    for (int n = 0; n < kSmallLabels; ++n) {
        SCOPED_TRACE(n + 1);
        // Where the PDF has the page, a little right and down.
        const QRect onPaper = smallCellOf(n).toAlignedRect(), inPdf = smallCellOf(n, true).toAlignedRect();
        const QRect paperInk = outputs::inkBox(printed.convertToFormat(QImage::Format_RGB32), onPaper);
        const QRect pdfInk = outputs::inkBox(exported.convertToFormat(QImage::Format_RGB32), inPdf);
        ASSERT_FALSE(paperInk.isNull());
        EXPECT_TRUE(outputs::closeBoxes(paperInk.translated(-onPaper.topLeft()), pdfInk.translated(-inPdf.topLeft()), 2))
            << "printout " << outputs::describe(paperInk) << ", PDF " << outputs::describe(pdfInk);
        EXPECT_LT(outputs::inkDistance(printed, paperInk, exported, pdfInk), 0.3);
    }
    const std::vector<zdtest::ReadSymbols> zxing = zdtest::zxingRead(labels);
    for (int k = 0; k < labels.size(); ++k) {
        SCOPED_TRACE(labels[k].toStdString());
        QStringList required;
        EXPECT_EQ(readLabel(labels[k], zxing[size_t(k)], required), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(Message, SymbolTooSmall, ::testing::ValuesIn(kTooSmall), smallerCaseName);
