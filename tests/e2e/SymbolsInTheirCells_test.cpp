// A sheet of small labels whose QR Code, at the module size the template
// asks for, is wider than its label: printed as a user prints it (Ctrl+P,
// the template picked in the report list, "Tisk", OK), each label is cut
// out of the job rendered at the printer's 600 dpi and read alone by zbar
// and zxing-cpp. Every label reads as its own record's link, and no ink
// lies outside the labels' cells.

#include "ReportListSession.h"
#include "../Decoders.h"

#include <QImage>
#include <QPainter>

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
        QFile data(path("odkazy.xml"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(sheetPacket());
        data.close();
        openDataFile(path("odkazy.xml"));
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
