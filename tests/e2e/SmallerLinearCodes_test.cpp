// A sheet of every linear symbology at the four rotations, each code a
// little too long for its cell and so drawn smaller inside it: previewed
// from the report list ("Náhled"), exported with the preview's PDF button
// and printed with its "Tisk". Every cell of every output (the pages as
// the preview draws them, the printed job, the PDF rasterised by poppler's
// two renderers at two resolutions) is cut out and read alone by zbar and
// ZXing, and no ink lies outside the cells.

#include "ReportListSession.h"
#include "../Decoders.h"
#include "zdBarcodeView.h"

#include <QImage>
#include <QImageReader>

#include <functional>

namespace linear_sheet {

using namespace e2etest;

namespace {

struct LinearCode {
    const char* name;
    const char* barType;
    const char* text;
    bool checksum;
    const char* zbar;  // what zbar reads; nullptr: zbar reads no such code
    const char* zxing; // likewise ZXing
};

// No Debian reader reads industrial and matrix 2 of 5, MSI, PostNet or the
// add-ons alone: of those only the ink is checked.
const LinearCode kCodes[] = {
    {"Interleaved2of5", "bcCode_2_5_interleaved", "12345678", false, "12345678", "12345678"},
    {"Industrial2of5", "bcCode_2_5_industrial", "1234", false, nullptr, nullptr},
    {"Matrix2of5", "bcCode_2_5_matrix", "1234", false, nullptr, nullptr},
    {"Code39", "bcCode39", "SVM-42", false, "SVM-42", "SVM-42"},
    {"Code39Extended", "bcCode39Extended", "Svm42", false, "S+V+M42", "S+V+M42"},
    {"Code128", "bcCode128", "SVM-0042", false, "SVM-0042", "SVM-0042"},
    {"Code128A", "bcCode128A", "SVM-0042", false, "SVM-0042", "SVM-0042"},
    {"Code128B", "bcCode128B", "Svm-0042", false, "Svm-0042", "Svm-0042"},
    {"Code128C", "bcCode128C", "12345678", false, "12345678", "12345678"},
    {"Code93", "bcCode93", "SVM-42", false, "SVM-42", "SVM-42"},
    {"Code93Extended", "bcCode93Extended", "Svm-42", false, "Svm-42", "Svm-42"},
    {"Msi", "bcCodeMSI", "12345", false, nullptr, nullptr},
    {"PostNet", "bcCodePostNet", "12345", false, nullptr, nullptr},
    {"Codabar", "bcCodeCodabar", "401$+", false, "A401$+B", "401$+"},
    {"Ean8", "bcCodeEAN8", "5512345", true, "55123457", "55123457"},
    {"Ean13", "bcCodeEAN13", "400638133393", true, "4006381333931", "4006381333931"},
    {"UpcA", "bcCodeUPC_A", "03600029145", true, "036000291452", "036000291452"},
    {"UpcE0", "bcCodeUPC_E0", "425261", true, "04252614", "04252614"},
    {"UpcE1", "bcCodeUPC_E1", "123456", true, nullptr, "11234562"},
    {"UpcSupp2", "bcCodeUPC_Supp2", "12", false, nullptr, nullptr},
    {"UpcSupp5", "bcCodeUPC_Supp5", "52495", false, nullptr, nullptr},
    {"Ean128", "bcCodeEAN128", "ABC123", false, "ABC123", "ABC123"},
    {"Ean128A", "bcCodeEAN128A", "AB12", false, "AB12", "AB12"},
    {"Ean128B", "bcCodeEAN128B", "ab12", false, "ab12", "ab12"},
    {"Ean128C", "bcCodeEAN128C", "(01)12345678901231", false, "0112345678901231", "0112345678901231"},
    {"Gs1", "bcGS1Code128", "(10)LOT7X", false, "10LOT7X", "10LOT7X"},
};
constexpr int kCodeCount = int(std::size(kCodes));

// A row of the sheet is a band of one symbology: a code turned 180°
// anchored at the band's left edge, one turned 90° and one 270° that take
// their room down the row, and an upright one at the band's right edge.
// Each has kRoom report pixels along its bars, a little less than it
// would take.
constexpr long double kMarginMm = 5;
constexpr long double kBandWidth = 200 * 96 / 25.4L; // the page between its margins
constexpr long double kMargin = kMarginMm * 96 / 25.4L;
constexpr long double kRoom = 100, kGap = 4;
// EAN and UPC turned print a digit beyond the end of their room, and the
// image of their bounds takes that room too: an upright code's cell reaches
// into the page's margin beside it, a code turned 180° has room beyond its
// right end, and one turned 90° or 270° stands this far below its row's top.
constexpr long double kTurnedDigits = 12;
constexpr long double kTurnedTop = 12;
constexpr long double kBelowLastRow = 24;
constexpr long double kRowHeight = kRoom + kTurnedTop;
constexpr long double kTurnedCell = 64; // a turned code's cell across the row
constexpr int kRowsAPage = 9;
constexpr int kPages = (kCodeCount + kRowsAPage - 1) / kRowsAPage;
constexpr long double kTooLong = 1.06; // the code's own length over its room
constexpr int kRotations[] = {180, 90, 270, 0};

// The cell of the code at rotation (one of kRotations) in its row, in
// report pixels from the band's left.
QRectF rowCellOf(int rotation)
{
    switch (rotation) {
    case 180: return QRectF(-double(kMargin), 0, double(kMargin + kRoom + kTurnedDigits), double(kRowHeight));
    case 90: return QRectF(double(kRoom + kTurnedDigits), 0, double(kTurnedCell), double(kRowHeight));
    case 270: return QRectF(double(kRoom + kTurnedDigits + kTurnedCell), 0, double(kTurnedCell), double(kRowHeight));
    default: return QRectF(double(kBandWidth - kRoom - kGap), 0, double(kRoom + kGap + kMargin), double(kRowHeight));
    }
}

// The cell on its page (from 0) in dots at dpi; the PDF export places the
// whole page 0.05 point a millimetre of margin right and down (Shifted).
QRectF cellOf(int code, int rotation, int dpi, bool shifted)
{
    const long double k = dpi / 96.0L;
    const long double margin = k * kMargin + (shifted ? kMarginMm * 0.05L * dpi / 72 : 0);
    const QRectF r = rowCellOf(rotation);
    const long double top = (code % kRowsAPage) * kRowHeight;
    // A turned UPC-E prints its check digit past the end of its room: below
    // the last row of a page is the room for it.
    const bool last = code % kRowsAPage == kRowsAPage - 1 || code == kCodeCount - 1;
    return QRectF(double(margin + r.left() * k), double(margin + (top + r.top()) * k), double(r.width() * k),
                  double((r.height() + (last ? kBelowLastRow : 0)) * k));
}

int pageOf(int code)
{
    return code / kRowsAPage;
}

QList<QRectF> cellsOfPage(int page, int dpi, bool shifted)
{
    QList<QRectF> cells;
    for (int code = 0; code < kCodeCount; ++code)
        if (pageOf(code) == page)
            for (const int rotation : kRotations)
                cells << cellOf(code, rotation, dpi, shifted);
    return cells;
}

// The code's own length at zoom 1 along its bars, as the program measures
// it where nothing limits it, in report pixels.
long double naturalLength(const LinearCode& c)
{
    TzdBarCodeView code(nullptr);
    const auto type = std::find_if(TzdBarcodeTypeNames.begin(), TzdBarcodeTypeNames.end(),
                                   [&](const char* name) { return qstrcmp(name, c.barType) == 0; });
    EXPECT_NE(type, TzdBarcodeTypeNames.end()) << c.barType;
    code.BarType = TzdBarcodeType(type - TzdBarcodeTypeNames.begin());
    code.CalcCheckSum = c.checksum;
    code.SetText(QLatin1String(c.text));
    code.GetRealBounds();
    return code.Width();
}

// A template of one A4 page with the sheet's margins holding bands.
QString sheetOf(const QString& name, const QString& bands)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"%1\">\n"
               "<Datasets><item DataSet=\"zdDBDataset1\" DataSetName=\"zdDBDataset1\"/></Datasets>\n"
               "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
               "LeftMargin=\"%2\" RightMargin=\"%2\" TopMargin=\"%2\" BottomMargin=\"%2\">\n%3"
               "</TzdReportPage>\n</TzdReport>\n")
        .arg(name)
        .arg(double(kMarginMm))
        .arg(bands);
}

// A code's zoom and the room it has along its bars, in report pixels.
struct Sizing {
    long double zoom, room;
};

// Each code a little too long for its room.
Sizing aLittleTooLong(const LinearCode& c)
{
    return {kTooLong * kRoom / naturalLength(c), kRoom};
}

QString sheetTemplate(const std::function<Sizing(const LinearCode&)>& sizing = aLittleTooLong)
{
    QString bands;
    for (int i = 0; i < kCodeCount; ++i) {
        const LinearCode& c = kCodes[i];
        const Sizing size = sizing(c);
        QString codes;
        for (const int rotation : kRotations) {
            const bool turned = rotation == 90 || rotation == 270;
            // A turned code's room is down its row to the row's bottom; an
            // upright one's across to the band's edge its anchor keeps.
            const double left = rotation == 180 ? 0 : turned ? rowCellOf(rotation).left() + double(kGap)
                                                             : double(kBandWidth - size.room);
            const double top = turned ? double(kRowHeight - size.room) : double(kGap);
            codes += QStringLiteral("<TzdBarCodeView Name=\"Kod%1_%2\" Left=\"%3\" Top=\"%4\" Width=\"%5\" "
                                    "Height=\"%6\" BarType=\"%7\" Text=\"%8\" CalcCheckSum=\"%9\" Zoom=\"%10\" "
                                    "Rotation=\"%11\" HAlign=\"%12\"/>\n")
                         .arg(i + 1)
                         .arg(rotation)
                         .arg(left, 0, 'f', 4)
                         .arg(top, 0, 'f', 4)
                         .arg(turned ? 50.0 : double(size.room), 0, 'f', 4)
                         .arg(turned ? double(size.room) : 50.0, 0, 'f', 4)
                         .arg(QLatin1String(c.barType), QLatin1String(c.text))
                         .arg(c.checksum ? QStringLiteral("True") : QStringLiteral("False"))
                         .arg(double(size.zoom), 0, 'f', 6)
                         .arg(rotation)
                         .arg(rotation == 180 ? QStringLiteral("haRight") : QStringLiteral("haLeft"));
        }
        bands += QStringLiteral("<TzdMasterData Name=\"Radek%1\" Left=\"0\" Top=\"%2\" Width=\"%3\" Height=\"%4\" "
                                "RowCount=\"1\">\n%5</TzdMasterData>\n")
                     .arg(i + 1)
                     .arg(double(i * kRowHeight), 0, 'f', 4)
                     .arg(double(kBandWidth), 0, 'f', 4)
                     .arg(double(kRowHeight), 0, 'f', 4)
                     .arg(codes);
    }
    return sheetOf(QStringLiteral("Čárové kódy"), bands);
}

// The outputs one suite reads: the PDF rasterised by one program, or the
// preview and the printed job.
struct Rasteriser {
    const char* name;
    const char* program; // pdftoppm or pdftocairo; nullptr: the preview and the job
};

void PrintTo(const Rasteriser& r, std::ostream* os)
{
    *os << r.name;
}

constexpr int kPreviewDpi = 300;
constexpr int kPdfDpis[] = {300, 600};

// One output's pages: each cell saved alone, no ink outside the cells.
struct Output {
    QString name;
    QList<QImage> pages;
    int dpi;
    bool pdf; // the exported PDF, placed a little right and down
};

class SmallerLinearCodes : public ReportListSession, public ::testing::WithParamInterface<Rasteriser> {
protected:
    QStringList readers() const override
    {
        return GetParam().program ? ReportListSession::readers() << QLatin1String(GetParam().program)
                                  : ReportListSession::readers();
    }

    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A page at 600 dpi takes more than Qt reads by default.
        QImageReader::setAllocationLimit(1024);
        writeTemplate(QStringLiteral("kody.zd3"), sheetTemplate());
        openPacket("kody.xml", dataPacket(QStringLiteral("<ROW id=\"1\" kod=\"1\"/>"), 1));
    }

    // The pages of a PDF rasterised in grey by program at dpi.
    QList<QImage> rasterised(const QString& program, const QString& file, int dpi, const QString& output)
    {
        const QString base = dir.filePath(output);
        const zdtest::ToolResult r = zdtest::runTool(
            program, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"), file, base});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QList<QImage> pages;
        for (const QString& name : QDir(dir.path()).entryList({output + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
            pages << QImage(dir.filePath(name)).convertToFormat(QImage::Format_Grayscale8);
        return pages;
    }

    QString pdf() const { return path("kody.pdf"); }

    // The outputs this suite reads: the preview and the printed job, or
    // the PDF rasterised by the suite's program at each of kPdfDpis.
    QList<Output> outputsOf(const QString& job, const QString& pdf);

    // The template's PDF as the development tool writes it, straight from
    // the template and from its prepared pages saved and opened again,
    // rasterised by the suite's program.
    QList<Output> shellOutputs(const QString& templateFile);

    // Each picture (a cell cut out alone) read by zbar and ZXing as its
    // code reads; what names it in a failure beside.
    static void expectCellsRead(const QStringList& files, const QList<const LinearCode*>& codes, const QStringList& names);

    QList<QImage> shown; // the pages as the preview draws them
};


QList<Output> SmallerLinearCodes::outputsOf(const QString& job, const QString& pdf)
{
    QList<Output> outputs;
    if (!GetParam().program) {
        outputs << Output{QStringLiteral("preview"), shown, kPreviewDpi, false};
        outputs << Output{QStringLiteral("job"), rasterised(QStringLiteral("pdftoppm"), job, kPreviewDpi, QStringLiteral("job")),
                          kPreviewDpi, false};
        return outputs;
    }
    for (const int dpi : kPdfDpis) {
        const QString name = QStringLiteral("%1-%2dpi").arg(QLatin1String(GetParam().program)).arg(dpi);
        outputs << Output{name, rasterised(QLatin1String(GetParam().program), pdf, dpi, name), dpi, true};
    }
    return outputs;
}

QList<Output> SmallerLinearCodes::shellOutputs(const QString& templateFile)
{
    const QString zdreport = QStringLiteral(SORVAMET_BIN_DIR "/zdreport");
    const QString zp3 = path("shell.zp3"), straight = path("shell.pdf"), reopened = path("shell-zp3.pdf");
    const QList<QStringList> runs = {{QStringLiteral("--pdf"), straight, templateFile},
                                     {QStringLiteral("prepare"), templateFile, QStringLiteral("--zp3"), zp3},
                                     {QStringLiteral("--pdf"), reopened, zp3}};
    for (const QStringList& args : runs) {
        const zdtest::ToolResult r = zdtest::runTool(zdreport, args);
        EXPECT_EQ(r.exitCode, 0) << args.join(u' ').toStdString() << ": " << r.err.toStdString();
    }
    // At the resolution where the user's code was cut short.
    constexpr int kDpi = 600;
    QList<Output> outputs;
    for (const auto& [road, file] : {std::pair{QStringLiteral("zdreport"), straight}, std::pair{QStringLiteral("zp3"), reopened}}) {
        const QString name = QStringLiteral("%1-%2-%3dpi").arg(road, QLatin1String(GetParam().program)).arg(kDpi);
        outputs << Output{name, rasterised(QLatin1String(GetParam().program), file, kDpi, name), kDpi, true};
    }
    return outputs;
}

void SmallerLinearCodes::expectCellsRead(const QStringList& files, const QList<const LinearCode*>& codes,
                                         const QStringList& names)
{
    // Downscaled, ZXing stops on an assertion over some pictures of linear codes.
    const std::vector<zdtest::ReadSymbols> zxing = zdtest::zxingRead(files, {QStringLiteral("-noscale")});
    const std::vector<zdtest::ReadSymbols> zbar =
        zdtest::zbarRead(files, {QStringLiteral("-Supca.enable"), QStringLiteral("-Supce.enable")});
    for (qsizetype k = 0; k < files.size(); ++k) {
        const LinearCode& c = *codes[k];
        if (!c.zbar && !c.zxing)
            continue;
        QStringList read, expected;
        for (const zdtest::ReadSymbol& symbol : zbar[size_t(k)])
            read << QStringLiteral("zbar: ") + symbol.text;
        for (const zdtest::ReadSymbol& symbol : zxing[size_t(k)])
            read << QStringLiteral("zxing: ") + symbol.text;
        if (c.zbar)
            expected << QStringLiteral("zbar: ") + QLatin1String(c.zbar);
        if (c.zxing)
            expected << QStringLiteral("zxing: ") + QLatin1String(c.zxing);
        EXPECT_EQ(read, expected) << names[k].toStdString();
    }
}

} // namespace

TEST_P(SmallerLinearCodes, EveryCellReadsAloneOnEveryOutput)
{
    const QString job = previewExportAndPrint(QStringLiteral("kody.zd3"), pdf(), kPreviewDpi, shown);
    ASSERT_FALSE(job.isEmpty());
    EXPECT_EQ(shown.size(), kPages);
    const QList<Output> outputs = outputsOf(job, pdf());
    QList<const LinearCode*> codes;
    QStringList files, names;
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.name.toStdString());
        ASSERT_EQ(output.pages.size(), kPages);
        for (int page = 0; page < kPages; ++page) {
            // A code of the PDF may take its room to the edge of its cell,
            // where a rasteriser inks the pixel its image covers in part.
            const QList<QRectF> pageCells = cellsOfPage(page, output.dpi, output.pdf);
            EXPECT_EQ(inkOutside(output.pages[page], output.pdf ? wholePixels(pageCells) : pageCells), QStringList())
                << "page " << page + 1;
        }
        for (int code = 0; code < kCodeCount; ++code)
            for (const int rotation : kRotations) {
                const QRectF area = cellOf(code, rotation, output.dpi, output.pdf);
                const QRect cell = output.pdf ? pixelsInside(area) : area.toAlignedRect();
                const QString name = QStringLiteral("%1-%2-%3").arg(output.name, QLatin1String(kCodes[code].name)).arg(rotation);
                files << saveCellAlone(output.pages[pageOf(code)].copy(cell), dir.filePath(name));
                codes << &kCodes[code];
                names << name;
            }
    }
    expectCellsRead(files, codes, names);
}

namespace {

// The codes one step too long for their label that a user named: GS1-128
// "(10)LOT7X" where "(10)LOT7" fits, EAN-8 at zoom 3.697, Codabar
// "40156$+401" where "40156$+40" fits. Each has the room of a label of a
// 3 x 7 sheet (200/3 mm wide) from 8 pixels in, at the four rotations.
struct NamedCode {
    LinearCode code;
    const char* fits; // the text whose code just fits; nullptr: zoom is given
    long double zoom;
};

const NamedCode kNamed[] = {
    {{"Gs1", "bcGS1Code128", "(10)LOT7X", false, "10LOT7X", "10LOT7X"}, "(10)LOT7", 0},
    {{"Ean8", "bcCodeEAN8", "5512345", true, "55123457", "55123457"}, nullptr, 3.697L},
    {{"Codabar", "bcCodeCodabar", "40156$+401", false, "A40156$+401B", "40156$+401"}, "40156$+40", 0},
};
constexpr long double kNamedRoom = 200 / 3.0L * 96 / 25.4L - 8;
constexpr long double kNamedRowHeight = 150, kNamedAcross = 130; // an upright row; the bars' length
constexpr long double kNamedTurnedPitch = 122, kNamedTurnedWidth = 110;

long double namedZoom(const NamedCode& n)
{
    if (!n.fits)
        return n.zoom;
    LinearCode fitting = n.code;
    fitting.text = n.fits;
    return kNamedRoom / naturalLength(fitting);
}

// Upright rows first (turned 180° anchored at the band's left, upright at
// its right edge), then one band of the turned codes down to its bottom.
// The cells (report pixels from the page's printable top left), in the
// order of the codes and kRotations.
QString namedTemplate(QList<std::pair<QRectF, const LinearCode*>>& cells)
{
    QString bands;
    const auto code = [](const NamedCode& n, int rotation, long double left, long double top, long double w,
                         long double h) {
        return QStringLiteral("<TzdBarCodeView Name=\"%1_%2\" Left=\"%3\" Top=\"%4\" Width=\"%5\" Height=\"%6\" "
                              "BarType=\"%7\" Text=\"%8\" CalcCheckSum=\"%9\" Zoom=\"%10\" Rotation=\"%11\" "
                              "HAlign=\"%12\"/>\n")
            .arg(QLatin1String(n.code.name))
            .arg(rotation)
            .arg(double(left), 0, 'f', 4)
            .arg(double(top), 0, 'f', 4)
            .arg(double(w), 0, 'f', 4)
            .arg(double(h), 0, 'f', 4)
            .arg(QLatin1String(n.code.barType), QString::fromLatin1(n.code.text).toHtmlEscaped())
            .arg(n.code.checksum ? QStringLiteral("True") : QStringLiteral("False"))
            .arg(double(namedZoom(n)), 0, 'f', 6)
            .arg(rotation)
            .arg(rotation == 180 ? QStringLiteral("haRight") : QStringLiteral("haLeft"));
    };
    const auto band = [](const QString& name, long double top, long double height, const QString& codes) {
        return QStringLiteral("<TzdMasterData Name=\"%1\" Left=\"0\" Top=\"%2\" Width=\"%3\" Height=\"%4\" "
                              "RowCount=\"1\">\n%5</TzdMasterData>\n")
            .arg(name)
            .arg(double(top), 0, 'f', 4)
            .arg(double(kBandWidth), 0, 'f', 4)
            .arg(double(height), 0, 'f', 4)
            .arg(codes);
    };
    long double top = 0;
    QMap<std::pair<int, int>, QRectF> placed;
    for (int i = 0; i < int(std::size(kNamed)); ++i) {
        const NamedCode& n = kNamed[i];
        bands += band(QStringLiteral("Radek%1").arg(i + 1), top, kNamedRowHeight,
                      code(n, 180, 0, kGap, kNamedRoom, kNamedAcross) +
                          code(n, 0, kBandWidth - kNamedRoom, kGap, kNamedRoom, kNamedAcross));
        placed[{i, 180}] = QRectF(0, double(top), double(kNamedRoom), double(kNamedRowHeight));
        placed[{i, 0}] = QRectF(double(kBandWidth - kNamedRoom), double(top), double(kNamedRoom), double(kNamedRowHeight));
        top += kNamedRowHeight;
    }
    QString turned;
    int column = 0;
    for (int i = 0; i < int(std::size(kNamed)); ++i)
        for (const int rotation : {90, 270}) {
            const long double left = kGap + column++ * kNamedTurnedPitch;
            turned += code(kNamed[i], rotation, left, kGap, kNamedTurnedWidth, kNamedRoom);
            placed[{i, rotation}] = QRectF(double(left - kGap), double(top), double(kNamedTurnedPitch),
                                           double(kGap + kNamedRoom + kBelowLastRow));
        }
    bands += band(QStringLiteral("Otocene"), top, kGap + kNamedRoom, turned);
    for (int i = 0; i < int(std::size(kNamed)); ++i)
        for (const int rotation : kRotations)
            cells << std::pair{placed[{i, rotation}], &kNamed[i].code};
    return sheetOf(QStringLiteral("Pojmenované kódy"), bands);
}

// A cell of the page in dots at dpi (the PDF's page shifted, as cellOf says).
QRectF namedCellOf(const QRectF& cell, int dpi, bool shifted)
{
    const long double k = dpi / 96.0L;
    const long double margin = k * kMargin + (shifted ? kMarginMm * 0.05L * dpi / 72 : 0);
    return QRectF(double(margin + cell.left() * k), double(margin + cell.top() * k), double(cell.width() * k),
                  double(cell.height() * k));
}

} // namespace

// The codes a user named, each one step too long for its label and so
// drawn smaller, read alone from every output (the PDF also as zdreport
// writes it, from the template and from a saved prepared report), and no
// ink lies outside their cells.
TEST_P(SmallerLinearCodes, TheNamedCodesReadOnEveryOutput)
{
    QList<std::pair<QRectF, const LinearCode*>> cells;
    writeTemplate(QStringLiteral("jmenovane.zd3"), namedTemplate(cells));
    const QString pdf = path("jmenovane.pdf");
    const QString job = previewExportAndPrint(QStringLiteral("jmenovane.zd3"), pdf, kPreviewDpi, shown);
    ASSERT_FALSE(job.isEmpty());
    QList<Output> outputs = outputsOf(job, pdf);
    if (GetParam().program)
        outputs += shellOutputs(dir.filePath(QStringLiteral("Ses/jmenovane.zd3")));
    QList<const LinearCode*> codes;
    QStringList files, names;
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.name.toStdString());
        ASSERT_EQ(output.pages.size(), 1);
        QList<QRectF> inDots;
        for (const auto& [cell, code] : cells)
            inDots << namedCellOf(cell, output.dpi, output.pdf);
        // The job is printed at the queue's 600 dpi: its edges, like the
        // PDF's, may fall inside a pixel of the rendering.
        const bool onWholePixels = output.pdf || output.name == u"job";
        EXPECT_EQ(inkOutside(output.pages[0], onWholePixels ? wholePixels(inDots) : inDots), QStringList());
        for (qsizetype k = 0; k < cells.size(); ++k) {
            const QRect cell = output.pdf ? pixelsInside(inDots[k]) : inDots[k].toAlignedRect();
            const QString name = QStringLiteral("%1-%2-%3").arg(output.name, QLatin1String(cells[k].second->name)).arg(kRotations[k % 4]);
            files << saveCellAlone(output.pages[0].copy(cell), dir.filePath(name));
            codes << cells[k].second;
            names << name;
        }
    }
    expectCellsRead(files, codes, names);
}

namespace {

// At zoom 0.7 in a room 70% too short each module of a code would take
// 0.21 report pixels: 1.3 dots of the test queue's 600 dpi.
constexpr long double kTooSmallZoom = 0.7, kTooSmallRoom = 0.3;

Sizing farTooLong(const LinearCode& c)
{
    return {kTooSmallZoom, kTooSmallRoom * kTooSmallZoom * naturalLength(c)};
}

// The red of the message "Kód je příliš dlouhý a nevejde se.".
int redPixels(const QImage& image)
{
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110;
        }
    return red;
}

class TooSmallLinearCodes : public ReportListSession {
protected:
    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QImageReader::setAllocationLimit(1024);
        shownInColour = true;
        writeTemplate(QStringLiteral("kody.zd3"), sheetTemplate(farTooLong));
        openPacket("kody.xml", dataPacket(QStringLiteral("<ROW id=\"1\" kod=\"1\"/>"), 1));
    }

    // The pages of a PDF rasterised in colour by program at dpi.
    QList<QImage> inColour(const QString& program, const QString& file, int dpi, const QString& output)
    {
        const zdtest::ToolResult r = zdtest::runTool(
            program, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), file, dir.filePath(output)});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QList<QImage> pages;
        for (const QString& name : QDir(dir.path()).entryList({output + QStringLiteral("-*.png")}, QDir::Files, QDir::Name))
            pages << QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB32);
        return pages;
    }

    QList<QImage> shown;
};

} // namespace

// A code drawn so much smaller that a module would take under two dots of
// the printer shows that it does not fit, on the preview, the printout and
// the PDF alike: every cell holds the red message and no reader finds a
// code in it.
TEST_F(TooSmallLinearCodes, EveryCellSaysTheCodeDoesNotFitOnEveryOutput)
{
    const QString pdf = path("kody.pdf");
    const QString job = previewExportAndPrint(QStringLiteral("kody.zd3"), pdf, kPreviewDpi, shown);
    ASSERT_FALSE(job.isEmpty());
    const Output outputs[] = {
        {QStringLiteral("preview"), shown, kPreviewDpi, false},
        {QStringLiteral("job"), inColour(QStringLiteral("pdftoppm"), job, kPreviewDpi, QStringLiteral("job")), kPreviewDpi,
         false},
        {QStringLiteral("pdftoppm-600dpi"), inColour(QStringLiteral("pdftoppm"), pdf, 600, QStringLiteral("splash")), 600, true},
        {QStringLiteral("pdftocairo-300dpi"), inColour(QStringLiteral("pdftocairo"), pdf, 300, QStringLiteral("cairo")), 300,
         true},
    };
    QStringList files, names;
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.name.toStdString());
        ASSERT_EQ(output.pages.size(), kPages);
        for (int code = 0; code < kCodeCount; ++code)
            for (const int rotation : kRotations) {
                const QRectF area = cellOf(code, rotation, output.dpi, output.pdf);
                const QImage cell = output.pages[pageOf(code)].copy(output.pdf ? pixelsInside(area) : area.toAlignedRect());
                const QString name = QStringLiteral("%1-%2-%3").arg(output.name, QLatin1String(kCodes[code].name)).arg(rotation);
                EXPECT_GT(redPixels(cell), 20) << name.toStdString();
                files << saveCellAlone(cell.convertToFormat(QImage::Format_Grayscale8), dir.filePath(name));
                names << name;
            }
    }
    const std::vector<zdtest::ReadSymbols> zxing = zdtest::zxingRead(files, {QStringLiteral("-noscale")});
    const std::vector<zdtest::ReadSymbols> zbar =
        zdtest::zbarRead(files, {QStringLiteral("-Supca.enable"), QStringLiteral("-Supce.enable")});
    for (qsizetype k = 0; k < files.size(); ++k) {
        QStringList read;
        for (const zdtest::ReadSymbol& symbol : zbar[size_t(k)])
            read << QStringLiteral("zbar: ") + symbol.text;
        for (const zdtest::ReadSymbol& symbol : zxing[size_t(k)])
            read << QStringLiteral("zxing: ") + symbol.text;
        EXPECT_EQ(read, QStringList()) << names[k].toStdString();
    }
}

namespace {

// A code that cannot be encoded shows the encoder's message in red where
// its box stands, at every rotation, running past the box where the box is
// too small for it, and the PDF writes it there too. Each row a symbology,
// at the four rotations, each object in a cell of its own: the named cases
// first (GS1-128 "LOT7" without an application identifier, which refuses
// the sample as well; a QR Code of 5,000 characters; GS1-128 of 415
// characters), the first two also in boxes of no width and no height, then
// a text that every other symbology refuses.
struct Failure {
    const char* name;
    const char* element; // the object's class and type
    QString text;
    bool noBox = false; // placed with no width and no height
};

QList<Failure> failures()
{
    const QString notNumeric = QStringLiteral("ABC");
    const QString notInTheSet = QStringLiteral("Ω42");
    QList<Failure> all = {
        {"Gs1Lot7", "TzdBarCodeView BarType=\"bcGS1Code128\"", QStringLiteral("LOT7")},
        {"Qr5000", "TzdBarcode2DView BarType=\"bcCodeQR\"", QString(5000, u'x')},
        {"Gs1Of415", "TzdBarCodeView BarType=\"bcGS1Code128\"", QStringLiteral("(10)") + QString(411, u'A')},
        {"Gs1Lot7NoBox", "TzdBarCodeView BarType=\"bcGS1Code128\"", QStringLiteral("LOT7"), true},
        {"Qr5000NoBox", "TzdBarcode2DView BarType=\"bcCodeQR\"", QString(5000, u'x'), true},
        {"DataMatrix5000", "TzdBarcode2DView BarType=\"bcCodeDataMatrix\"", QString(5000, u'x')},
        {"Pdf417_5000", "TzdBarcode2DView BarType=\"bcCodePDF417\"", QString(5000, u'x')},
    };
    for (const char* type : {"bcCode_2_5_interleaved", "bcCode_2_5_industrial", "bcCode_2_5_matrix", "bcCodeMSI",
                             "bcCodePostNet", "bcCodeEAN8", "bcCodeEAN13", "bcCodeUPC_A", "bcCodeUPC_E0",
                             "bcCodeUPC_E1", "bcCodeUPC_Supp2", "bcCodeUPC_Supp5", "bcCode128C", "bcCodeEAN128C"})
        all << Failure{type, nullptr, notNumeric};
    for (const char* type : {"bcCode39", "bcCode39Extended", "bcCode128", "bcCode128A", "bcCode128B", "bcCode93",
                             "bcCode93Extended", "bcCodeCodabar", "bcCodeEAN128", "bcCodeEAN128A", "bcCodeEAN128B"})
        all << Failure{type, nullptr, notInTheSet};
    return all;
}

// The fixture's colours and printer, another template.
class CodeFailures : public TooSmallLinearCodes {};

constexpr long double kFailureCell = 189, kFailureRow = 165;
constexpr int kFailureRowsAPage = 6;

QRectF failureCellOf(int row, int column, int dpi, bool shifted)
{
    const long double k = dpi / 96.0L;
    const long double margin = k * kMargin + (shifted ? kMarginMm * 0.05L * dpi / 72 : 0);
    return QRectF(double(margin + column * kFailureCell * k), double(margin + (row % kFailureRowsAPage) * kFailureRow * k),
                  double(kFailureCell * k), double(kFailureRow * k));
}

QString failureTemplate(const QList<Failure>& all)
{
    QString bands;
    for (int i = 0; i < all.size(); ++i) {
        const Failure& f = all[i];
        const QString element = f.element ? QLatin1String(f.element)
                                          : QStringLiteral("TzdBarCodeView BarType=\"%1\"").arg(QLatin1String(f.name));
        QString objects;
        for (int column = 0; column < 4; ++column) {
            const int rotation = column * 90;
            const bool turned = rotation == 90 || rotation == 270;
            objects += QStringLiteral("<%1 Name=\"Kod%2_%3\" Left=\"%4\" Top=\"8\" Width=\"%5\" Height=\"%6\" "
                                      "Rotation=\"%3\" Text=\"%7\"/>\n")
                           .arg(element)
                           .arg(i + 1)
                           .arg(rotation)
                           .arg(double(column * kFailureCell + 8), 0, 'f', 2)
                           .arg(f.noBox ? 0 : turned ? 50 : 100)
                           .arg(f.noBox ? 0 : turned ? 100 : 50)
                           .arg(f.text.toHtmlEscaped());
        }
        // Each page a few rows: a band that starts a page where the rows before filled it.
        bands += QStringLiteral("<TzdMasterData Name=\"Radek%1\" Left=\"0\" Top=\"%2\" Width=\"%3\" Height=\"%4\" "
                                "RowCount=\"1\"%5>\n%6</TzdMasterData>\n")
                     .arg(i + 1)
                     .arg(double(i * kFailureRow), 0, 'f', 2)
                     .arg(double(kBandWidth), 0, 'f', 2)
                     .arg(double(kFailureRow), 0, 'f', 2)
                     .arg(i > 0 && i % kFailureRowsAPage == 0 ? QStringLiteral(" StartNewPage=\"True\"") : QString())
                     .arg(objects);
    }
    return sheetOf(QStringLiteral("Chybné kódy"), bands);
}

// The red pixels of an image, and the rectangle they take.
struct Red {
    int count = 0;
    QRect box;
};

Red redOf(const QImage& image)
{
    Red r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > 160 && qGreen(p) < 110 && qBlue(p) < 110) {
                ++r.count;
                r.box |= QRect(x, y, 1, 1);
            }
        }
    return r;
}

} // namespace

// Every symbology's failure at every rotation, in boxes of no width and no
// height too: the preview shows the red message in each cell, and the
// printout and the PDF show it where the preview does, as much of it; the
// PDF holds the messages as text.
TEST_F(CodeFailures, EveryFailureShowsWhereThePreviewShowsIt)
{
    const QList<Failure> all = failures();
    writeTemplate(QStringLiteral("chyby.zd3"), failureTemplate(all));
    const QString pdf = path("chyby.pdf");
    const QString job = previewExportAndPrint(QStringLiteral("chyby.zd3"), pdf, kPreviewDpi, shown);
    ASSERT_FALSE(job.isEmpty());
    const int pages = int((all.size() + kFailureRowsAPage - 1) / kFailureRowsAPage);
    ASSERT_EQ(shown.size(), pages);
    const Output outputs[] = {
        {QStringLiteral("job"), inColour(QStringLiteral("pdftoppm"), job, kPreviewDpi, QStringLiteral("job")), kPreviewDpi,
         false},
        {QStringLiteral("pdftoppm"), inColour(QStringLiteral("pdftoppm"), pdf, kPreviewDpi, QStringLiteral("splash")),
         kPreviewDpi, true},
        {QStringLiteral("pdftocairo"), inColour(QStringLiteral("pdftocairo"), pdf, kPreviewDpi, QStringLiteral("cairo")),
         kPreviewDpi, true},
    };
    for (int row = 0; row < all.size(); ++row)
        for (int column = 0; column < 4; ++column) {
            const QString name = QStringLiteral("%1 at %2").arg(QLatin1String(all[row].name)).arg(column * 90);
            const int page = row / kFailureRowsAPage;
            const Red preview = redOf(shown[page].copy(failureCellOf(row, column, kPreviewDpi, false).toAlignedRect()));
            EXPECT_GT(preview.count, 20) << name.toStdString() << " on the preview";
            for (const Output& output : outputs) {
                ASSERT_EQ(output.pages.size(), pages) << output.name.toStdString();
                const Red red = redOf(output.pages[page].copy(
                    failureCellOf(row, column, output.dpi, output.pdf).toAlignedRect()));
                const std::string where = name.toStdString() + " in the " + output.name.toStdString();
                if (preview.count == 0) {
                    EXPECT_EQ(red.count, 0) << where;
                    continue;
                }
                EXPECT_GT(red.count, preview.count / 3) << where << ": " << red.count << " of " << preview.count;
                EXPECT_NEAR(red.box.left(), preview.box.left(), 6) << where;
                EXPECT_NEAR(red.box.top(), preview.box.top(), 6) << where;
                EXPECT_NEAR(red.box.right(), preview.box.right(), 16) << where;
                EXPECT_NEAR(red.box.bottom(), preview.box.bottom(), 16) << where;
            }
        }
    const zdtest::ToolResult text = zdtest::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    const QString words = QString::fromUtf8(text.out).simplified();
    EXPECT_TRUE(words.contains(QStringLiteral("Invalid Barcode"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("The text"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("Barcode must be numeric"))) << words.toStdString();
}

namespace {

// Sheets of touching labels whose codes come from the data fields, too
// long for their labels and so drawn smaller: each keeps its quiet zones
// inside its label, and a whole row (or a column of turned codes) reads
// every code in it, on every output. Six records: "kod" a Code 128 text too
// long for any of the labels, "pole1" a short one that fits at its own size,
// "pole2" seven digits of EAN-8.
constexpr int kTouchingRecords = 6;

QString ean8(int n)
{
    QString digits = QString::number(5512345 + 1111111 * n).left(7);
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += (digits[i].unicode() - u'0') * (i % 2 == 0 ? 3 : 1);
    return digits + QChar(u'0' + (10 - sum % 10) % 10);
}

QString longText(int n)
{
    return QStringLiteral("SVM42-%1%2").arg(QChar(u'A' + n)).arg(n + 1, 2, 10, QChar(u'0'));
}

QString shortText(int n)
{
    return QStringLiteral("%1%2").arg(QChar(u'A' + n)).arg(n + 1);
}

QByteArray touchingPacket()
{
    QString rows;
    for (int n = 0; n < kTouchingRecords; ++n)
        rows += QStringLiteral("<ROW id=\"%1\" kod=\"%2\" pole1=\"%3\" pole2=\"%4\"/>")
                    .arg(n + 1)
                    .arg(longText(n), shortText(n), ean8(n).left(7));
    return dataPacket(rows, kTouchingRecords);
}

// A band of labels in three columns, one label a record, with its code.
struct LabelBand {
    const char* name;
    long double column, height; // report pixels
    const char* code;           // the code's attributes
    bool turned;
    bool newPage;
    const char* field;
};

// The user's two cases first (a Code 128 from the data field, centred at 40
// with width 120 and zoom 2, in columns of 200 pixels; EAN-8 at zoom 3.697
// in the shipped sheet's columns of 239.37 pixels), with the row of short
// codes that fit at their own size; then left-anchored turned 180°,
// right-anchored to the column's edge, and turned 90° and 270° from the
// top of labels stacked in rows, their room to the label's bottom.
const LabelBand kLabelBands[] = {
    {"Stred", 200, 80, "BarType=\"bcCode128\" HAlign=\"haCenter\" Left=\"40\" Top=\"6\" Width=\"120\" Height=\"60\" Zoom=\"2\"",
     false, false, "kod"},
    {"Kratke", 200, 80, "BarType=\"bcCode128\" HAlign=\"haCenter\" Left=\"40\" Top=\"6\" Width=\"120\" Height=\"60\" Zoom=\"2\"",
     false, false, "pole1"},
    {"Ean8", 239.37L, 90,
     "BarType=\"bcCodeEAN8\" CalcCheckSum=\"True\" Left=\"10\" Top=\"8\" Width=\"218\" Height=\"70\" Zoom=\"3.697\"", false,
     false, "pole2"},
    {"Vlevo180", 200, 80, "BarType=\"bcCode128\" Rotation=\"180\" Left=\"0\" Top=\"6\" Width=\"200\" Height=\"60\" Zoom=\"2\"",
     false, false, "kod"},
    {"Vpravo", 200, 80,
     "BarType=\"bcCode128\" HAlign=\"haRight\" Left=\"0\" Top=\"6\" Width=\"200\" Height=\"60\" Zoom=\"2\"", false, false,
     "kod"},
    {"Otocene90", 200, 140, "BarType=\"bcCode128\" Rotation=\"90\" Left=\"60\" Top=\"0\" Width=\"60\" Height=\"140\" Zoom=\"1.3\"",
     true, true, "kod"},
    {"Otocene270", 200, 140,
     "BarType=\"bcCode128\" Rotation=\"270\" Left=\"60\" Top=\"0\" Width=\"60\" Height=\"140\" Zoom=\"1.3\"", true, false,
     "kod"},
};

// The turned codes' bands on a page of their own.
QString touchingTemplate()
{
    QString pages, bands;
    long double top = 0;
    const auto page = [&](int n) {
        return QStringLiteral("<TzdReportPage Name=\"Page%1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
                              "LeftMargin=\"%2\" RightMargin=\"%2\" TopMargin=\"%2\" BottomMargin=\"%2\">\n%3"
                              "</TzdReportPage>\n")
            .arg(n)
            .arg(double(kMarginMm))
            .arg(bands);
    };
    for (const LabelBand& b : kLabelBands) {
        if (b.newPage) {
            pages += page(1);
            bands.clear();
            top = 0;
        }
        bands += QStringLiteral("<TzdMasterData Name=\"%1\" Left=\"0\" Top=\"%2\" Width=\"%3\" Height=\"%4\" Columns=\"3\" "
                                "ColumnWidth=\"%3\" DataSetName=\"zdDBDataset1\" RowCount=\"0\">\n"
                                "<TzdBarCodeView Name=\"Kod%1\" %5 DataSetName=\"zdDBDataset1\" DataField=\"%6\"/>\n"
                                "</TzdMasterData>\n")
                     .arg(QLatin1String(b.name))
                     .arg(double(top), 0, 'f', 2)
                     .arg(double(b.column), 0, 'f', 2)
                     .arg(double(b.height), 0, 'f', 2)
                     .arg(QLatin1String(b.code), QLatin1String(b.field));
        top += b.height;
    }
    pages += page(2);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Štítky vedle sebe\">\n"
                          "<Datasets><item DataSet=\"zdDBDataset1\" DataSetName=\"zdDBDataset1\"/></Datasets>\n%1"
                          "</TzdReport>\n")
        .arg(pages);
}

// What a strip of a band holds, read whole: its page, its place in dots at
// dpi (the PDF's page shifted, as cellOf says), the codes in it.
struct Strip {
    QString name;
    int page;
    QRectF place;
    QStringList codes;
};

QList<Strip> touchingStrips(int dpi, bool shifted)
{
    const long double k = dpi / 96.0L;
    const long double margin = k * kMargin + (shifted ? kMarginMm * 0.05L * dpi / 72 : 0);
    QList<Strip> strips;
    int page = 0;
    long double top = 0;
    for (const LabelBand& b : kLabelBands) {
        if (b.newPage) {
            ++page;
            top = 0;
        }
        const QString field = QLatin1String(b.field);
        const auto codeOf = [&](int n) {
            return field == u"pole1" ? shortText(n) : field == u"pole2" ? ean8(n) : longText(n);
        };
        constexpr int kColumns = 3, kRows = kTouchingRecords / kColumns;
        if (!b.turned) {
            for (int row = 0; row < kRows; ++row) {
                QStringList codes;
                for (int column = 0; column < kColumns; ++column)
                    codes << codeOf(row * kColumns + column);
                strips << Strip{QStringLiteral("%1-row%2").arg(QLatin1String(b.name)).arg(row + 1), page,
                                QRectF(double(margin), double(margin + (top + row * b.height) * k),
                                       double(kColumns * b.column * k), double(b.height * k)),
                                codes};
            }
        } else {
            for (int column = 0; column < kColumns; ++column) {
                QStringList codes;
                for (int row = 0; row < kRows; ++row)
                    codes << codeOf(row * kColumns + column);
                strips << Strip{QStringLiteral("%1-column%2").arg(QLatin1String(b.name)).arg(column + 1), page,
                                QRectF(double(margin + column * b.column * k), double(margin + top * k),
                                       double(b.column * k), double(kRows * b.height * k)),
                                codes};
            }
        }
        top += kRows * b.height;
    }
    return strips;
}

class TouchingLabels : public SmallerLinearCodes {
protected:
    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QImageReader::setAllocationLimit(1024);
        writeTemplate(QStringLiteral("stitky.zd3"), touchingTemplate());
        openPacket("stitky.xml", touchingPacket());
    }
};

} // namespace

// Every row of touching labels drawn smaller reads whole, every code of it,
// by zbar and by ZXing, on the preview, the printout and the PDF; the codes
// that fit at their own size read as before.
TEST_P(TouchingLabels, EveryRowReadsWholeOnEveryOutput)
{
    const QString pdf = path("stitky.pdf");
    const QString job = previewExportAndPrint(QStringLiteral("stitky.zd3"), pdf, kPreviewDpi, shown);
    ASSERT_FALSE(job.isEmpty());
    const QList<Output> outputs = outputsOf(job, pdf);
    QStringList files, names;
    QList<QStringList> expected;
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.name.toStdString());
        ASSERT_EQ(output.pages.size(), 2);
        for (const Strip& strip : touchingStrips(output.dpi, output.pdf)) {
            const QString name = output.name + u'-' + strip.name;
            files << saveCellAlone(output.pages[strip.page].copy(strip.place.toAlignedRect()), dir.filePath(name));
            names << name;
            expected << strip.codes;
        }
    }
    const std::vector<zdtest::ReadSymbols> zxing = zdtest::zxingRead(files, {QStringLiteral("-noscale")});
    const std::vector<zdtest::ReadSymbols> zbar = zdtest::zbarRead(files);
    for (qsizetype k = 0; k < files.size(); ++k) {
        QStringList byZbar, byZxing;
        for (const zdtest::ReadSymbol& symbol : zbar[size_t(k)])
            byZbar << symbol.text;
        for (const zdtest::ReadSymbol& symbol : zxing[size_t(k)])
            byZxing << symbol.text;
        byZbar.sort();
        byZxing.sort();
        QStringList wanted = expected[k];
        wanted.sort();
        EXPECT_EQ(byZbar, wanted) << "zbar, " << names[k].toStdString();
        EXPECT_EQ(byZxing, wanted) << "ZXing, " << names[k].toStdString();
    }
}

std::string rasteriserName(const ::testing::TestParamInfo<Rasteriser>& info)
{
    return info.param.name;
}

// A suite a rasteriser of the PDF, and one for the preview and the
// printout: CTest runs them side by side.
INSTANTIATE_TEST_SUITE_P(Poppler, SmallerLinearCodes, ::testing::Values(Rasteriser{"Splash", "pdftoppm"}),
                         rasteriserName);
INSTANTIATE_TEST_SUITE_P(Cairo, SmallerLinearCodes, ::testing::Values(Rasteriser{"Cairo", "pdftocairo"}),
                         rasteriserName);
INSTANTIATE_TEST_SUITE_P(Printout, SmallerLinearCodes, ::testing::Values(Rasteriser{"PreviewAndJob", nullptr}),
                         rasteriserName);
INSTANTIATE_TEST_SUITE_P(Poppler, TouchingLabels, ::testing::Values(Rasteriser{"Splash", "pdftoppm"}), rasteriserName);
INSTANTIATE_TEST_SUITE_P(Cairo, TouchingLabels, ::testing::Values(Rasteriser{"Cairo", "pdftocairo"}), rasteriserName);
INSTANTIATE_TEST_SUITE_P(Printout, TouchingLabels, ::testing::Values(Rasteriser{"PreviewAndJob", nullptr}),
                         rasteriserName);

} // namespace linear_sheet
