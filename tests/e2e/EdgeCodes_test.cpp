// The shipped label templates over the codes a data file holds at its
// edges: empty, 20 and 50 characters (the field's width), Czech letters,
// EAN numbers with a wrong and a right check digit, 11 to 14 digits. Each
// is printed as a user prints it (Ctrl+P, the template picked in the report
// list, "Tisk", OK), the job rendered at the printer's 600 dpi, and every
// label cut out and read alone by zbar and zxing-cpp: a label reads as its
// record's code or as nothing, never as another code, and the codes that
// fit their symbology read. No ink lies outside the labels' cells.

#include "ReportListSession.h"
#include "../Decoders.h"

#include <QImage>
#include <QPainter>

#include <cmath>

using namespace e2etest;

namespace {

// The records' codes, in the order of the data file.
const char* const kEdgeCodes[] = {
    "",
    "ABC-123",
    "SKLAD-A/REGAL-07/P12",                               // 20 characters
    "https://sorvamet.cz/zbozi/detail?kod=8594001234561", // 50, the field's width
    "Žluťoučký kůň-ŠČŘ",
    "8594001234560", // a wrong check digit
    "8594001234561", // the right one
    "12345678901",
    "859400123456",
    "12345678901234",
    // 50 letters of two bytes each in UTF-8: the largest QR symbol of the field.
    "ŽŠČŘĎŤŇÉÍÚŮÝÁžščřďťňéíúůýáŽŠČŘĎŤŇÉÍÚŮÝÁžščřďťňéíúů",
};

QStringList edgeCodes()
{
    QStringList out;
    for (const char* c : kEdgeCodes)
        out << QString::fromUtf8(c);
    return out;
}

// A data file of the program with these codes.
QByteArray edgePacket()
{
    QString rows;
    int id = 0;
    for (const QString& code : edgeCodes())
        rows += QStringLiteral("<ROW id=\"%1\" kod=\"%2\" pole1=\"Zboží %1\" pole2=\"Šarže\"/>")
                    .arg(++id)
                    .arg(code.toHtmlEscaped());
    return dataPacket(rows, id);
}

QChar edgeEanCheck(QStringView twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve[i].digitValue() * (i % 2 ? 3 : 1);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

bool allDigits(const QString& code, qsizetype count)
{
    if (code.size() != count)
        return false;
    for (QChar c : code)
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    return true;
}

// A shipped template: its label cells and what its label of a code reads.
struct EdgeSheet {
    const char* file;
    long double bandHeight; // report pixels
    // The objects of a label keep this far from its left and top edges:
    // ink there belongs to no object of the label.
    long double inkLeft, inkTop;
};

const EdgeSheet kEdgeSheets[] = {
    {"Code128.zd3", 140, 10, 8},
    {"EAN13.zd3", 120, 10, 8},
    {"QR.zd3", 170, 10, 14}, // the symbol's quiet zone is white
};

void PrintTo(const EdgeSheet& s, std::ostream* os)
{
    *os << s.file;
}

// What a reader must read from a code's label; empty when nothing may.
QString edgeReadAs(const QString& file, const QString& code)
{
    if (code.isEmpty())
        return {};
    if (file == u"Code128.zd3") {
        for (QChar c : code)
            if (c.unicode() < 32 || c.unicode() > 126)
                return {}; // outside the code's characters: the encoder's message
        return code;
    }
    if (file == u"EAN13.zd3") {
        // Up to twelve digits are padded with zeros and get their check digit.
        if (code.size() <= 12 && allDigits(code, code.size())) {
            const QString twelve = code.rightJustified(12, u'0');
            return twelve + edgeEanCheck(twelve);
        }
        if (allDigits(code, 13) && code[12] == edgeEanCheck(QStringView(code).left(12)))
            return code;
        return {};
    }
    return code;
}

// The page is looked over for stray ink at 300 dpi; each label is read at
// the printer's 600 dpi, where the smallest modules are whole dots.
constexpr int kPageDpi = 300;
constexpr int kLabelDpi = 600;
constexpr long double kEdgeMarginMm = 10; // the templates' page margins
constexpr long double kEdgeColumnWidth = 239.37L;
constexpr int kEdgeColumns = 3;

long double edgeDots(long double reportPixels, int dpi) { return reportPixels * dpi / 96; }

// The rectangle of label n (0-based) on the sheet, in dots at dpi.
QRectF edgeCellOf(const EdgeSheet& s, int n, int dpi)
{
    const long double margin = kEdgeMarginMm * dpi / 25.4L;
    return QRectF(double(margin + edgeDots((n % kEdgeColumns) * kEdgeColumnWidth, dpi)),
                  double(margin + edgeDots((n / kEdgeColumns) * s.bandHeight, dpi)),
                  double(edgeDots(kEdgeColumnWidth, dpi)), double(edgeDots(s.bandHeight, dpi)));
}

class EdgeCodes : public ReportListSession, public ::testing::WithParamInterface<EdgeSheet> {
protected:
    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QString file = QString::fromLatin1(GetParam().file);
        ASSERT_TRUE(QFile::copy(templateFolder() + u'/' + file, dir.filePath(QStringLiteral("Ses/") + file)));
        QFile data(path("okraje.xml"));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(edgePacket());
        data.close();
        openDataFile(path("okraje.xml"));
        ASSERT_EQ(table().RecordCount(), int(std::size(kEdgeCodes)));
    }

    // Label n of the printed job alone, rendered by poppler at 600 dpi, on
    // white with room around it for the readers' quiet zones.
    QString renderLabel(const QString& pdf, int n)
    {
        return renderCellAlone(pdf, edgeCellOf(GetParam(), n, kLabelDpi).toAlignedRect(), kLabelDpi, n);
    }

    // Inked pixels of the page outside the labels' cells (less the strips at
    // their left and top edges, where only a neighbour's ink can be), as
    // "x,y" of the first few. Thin bars are grey at this resolution: any
    // grey counts.
    QStringList inkOutsideTheCells(const QImage& page)
    {
        const EdgeSheet& s = GetParam();
        QList<QRectF> inside;
        for (int n = 0; n < int(std::size(kEdgeCodes)); ++n)
            inside << edgeCellOf(s, n, kPageDpi)
                          .adjusted(double(edgeDots(s.inkLeft, kPageDpi)) - 1, double(edgeDots(s.inkTop, kPageDpi)) - 1, 0, 0);
        return inkOutside(page, inside);
    }
};

TEST_P(EdgeCodes, EveryLabelReadsAsItsOwnCodeOrNothingAndStaysInItsCell)
{
    const QString file = QString::fromLatin1(GetParam().file);
    const printtest::CapturedJob job = printFromTheList(file, printDialogOk());
    const QStringList pages = renderPdf(job.dataFile, QStringLiteral("page"), kPageDpi);
    ASSERT_EQ(pages.size(), 1);
    const QImage page = QImage(pages[0]).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(inkOutsideTheCells(page), QStringList());

    QStringList labels;
    for (int n = 0; n < int(std::size(kEdgeCodes)); ++n)
        labels << renderLabel(job.dataFile, n);
    // zxing-cpp without its downscaled pass, which stops on an assertion
    // over some large pictures of one linear code.
    const std::vector<zdtest::ReadSymbols> zxing = zdtest::zxingRead(labels, {QStringLiteral("-noscale")});
    for (int n = 0; n < int(std::size(kEdgeCodes)); ++n) {
        const QString code = edgeCodes()[n];
        SCOPED_TRACE(QStringLiteral("label %1 of \"%2\"").arg(n + 1).arg(code).toStdString());
        QStringList read;
        const zdtest::ToolResult z =
            zdtest::runTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), labels[n]});
        for (const QString& line : QString::fromUtf8(z.out).split(u'\n', Qt::SkipEmptyParts))
            read << QStringLiteral("zbar: ") + line;
        // zxing-cpp gives an EAN-13 that starts with 0 as the UPC-A without it.
        for (const zdtest::ReadSymbol& symbol : zxing[size_t(n)])
            read << QStringLiteral("zxing: ") + (symbol.format == "UPC-A" ? u'0' + symbol.text : symbol.text);
        const QString expected = edgeReadAs(file, code);
        const QStringList wanted = expected.isEmpty()
                                       ? QStringList()
                                       : QStringList{QStringLiteral("zbar: ") + expected, QStringLiteral("zxing: ") + expected};
        EXPECT_EQ(read.join(u'|').toStdString(), wanted.join(u'|').toStdString());
    }
}

std::string edgeSheetName(const ::testing::TestParamInfo<EdgeSheet>& info)
{
    return QString::fromLatin1(info.param.file).section(u'.', 0, 0).toStdString();
}

// One instantiation to a template: each is a test of its own, with its own
// time, and they run side by side.
INSTANTIATE_TEST_SUITE_P(Code128, EdgeCodes, ::testing::Values(kEdgeSheets[0]), edgeSheetName);
INSTANTIATE_TEST_SUITE_P(Ean13, EdgeCodes, ::testing::Values(kEdgeSheets[1]), edgeSheetName);
INSTANTIATE_TEST_SUITE_P(Qr, EdgeCodes, ::testing::Values(kEdgeSheets[2]), edgeSheetName);

} // namespace
