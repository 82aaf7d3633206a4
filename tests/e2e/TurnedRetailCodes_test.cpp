// EAN and UPC codes print digits beside their bars, in room their object
// keeps for them; turned 90, 180 or 270 degrees the room turns with the
// code. A sheet of them at every rotation, previewed from the report list
// ("Náhled"), exported with the preview's PDF button and printed with its
// "Tisk": on every output no ink lies outside an object's own rectangle,
// and every code reads.

#include "ReportListSession.h"
#include "../Decoders.h"
#include "zdBarcodeView.h"


namespace turned_retail {

using namespace e2etest;

namespace {

struct RetailCode {
    const char* barType;
    const char* text;
    const char* zbar;  // what zbar reads (UPC as the EAN-13 it stands for)
    const char* zxing; // what ZXing reads
};

const RetailCode kCodes[] = {
    {"bcCodeEAN13", "400638133393", "4006381333931", "4006381333931"},
    {"bcCodeUPC_A", "03600029145", "0036000291452", "036000291452"},
    {"bcCodeUPC_E0", "425261", "0042100005264", "04252614"},
    {"bcCodeEAN8", "5512345", "55123457", "55123457"},
};
constexpr int kRotations[] = {0, 90, 180, 270};
constexpr long double kZoom = 1.5;
constexpr int kDpi = 300;
// Each code in a square of its own, far from the others.
constexpr int kPitch = 190;
constexpr int kBarLength = 80; // report pixels across the bars

struct Placed {
    QString name;
    QRectF bounds; // report pixels on the page
    QString read;  // "zbar: ...|zxing: ..."
};

// The codes as the template places them, each sized as the program sizes
// it (the object takes its length from the code).
QList<Placed> placedCodes()
{
    QList<Placed> placed;
    for (size_t c = 0; c < std::size(kCodes); ++c) {
        for (size_t r = 0; r < std::size(kRotations); ++r) {
            const int rotation = kRotations[r];
            const bool turned = rotation == 90 || rotation == 270;
            TzdBarCodeView code(nullptr);
            const auto type = std::find_if(TzdBarcodeTypeNames.begin(), TzdBarcodeTypeNames.end(),
                                           [&](const char* name) { return qstrcmp(name, kCodes[c].barType) == 0; });
            code.BarType = TzdBarcodeType(type - TzdBarcodeTypeNames.begin());
            code.CalcCheckSum = true;
            code.Zoom = kZoom;
            code.Rotation = rotation;
            code.SetLeft(40.0L + r * kPitch);
            code.SetTop(40.0L + c * kPitch);
            code.SetWidth(turned ? kBarLength : 100);
            code.SetHeight(turned ? 100 : kBarLength);
            code.SetText(QLatin1String(kCodes[c].text));
            code.GetRealBounds();
            placed << Placed{QStringLiteral("Kod%1_%2").arg(c + 1).arg(rotation),
                             QRectF(double(code.Left()), double(code.Top()), double(code.Width()), double(code.Height())),
                             QStringLiteral("zbar: %1|zxing: %2")
                                 .arg(QLatin1String(kCodes[c].zbar), QLatin1String(kCodes[c].zxing))};
        }
    }
    return placed;
}

QString sheetTemplate()
{
    QString codes;
    int k = 0;
    for (const Placed& p : placedCodes()) {
        const RetailCode& c = kCodes[k / int(std::size(kRotations))];
        const int rotation = kRotations[k % int(std::size(kRotations))];
        ++k;
        codes += QStringLiteral("<TzdBarCodeView Name=\"%1\" Left=\"%2\" Top=\"%3\" Width=\"%4\" Height=\"%5\" "
                                "BarType=\"%6\" Text=\"%7\" CalcCheckSum=\"True\" Zoom=\"%8\" Rotation=\"%9\"/>\n")
                     .arg(p.name)
                     .arg(p.bounds.left())
                     .arg(p.bounds.top())
                     .arg(p.bounds.width())
                     .arg(p.bounds.height())
                     .arg(QLatin1String(c.barType), QLatin1String(c.text))
                     .arg(double(kZoom))
                     .arg(rotation);
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Otočené kódy\">\n"
                          "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
                          "LeftMargin=\"0\" RightMargin=\"0\" TopMargin=\"0\" BottomMargin=\"0\">\n"
                          "<TzdReportTitle Name=\"Titul\" Left=\"0\" Top=\"0\" Width=\"790\" Height=\"1100\">\n%1"
                          "</TzdReportTitle>\n</TzdReportPage>\n</TzdReport>\n")
        .arg(codes);
}

QRectF inDots(const QRectF& r)
{
    const qreal k = kDpi / 96.0;
    return QRectF(r.left() * k, r.top() * k, r.width() * k, r.height() * k);
}

class TurnedRetailCodes : public ReportListSession {
protected:
    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        writeTemplate(QStringLiteral("otocene.zd3"), sheetTemplate());
        openPacket("kody.xml", dataPacket(QStringLiteral("<ROW id=\"1\" kod=\"1\"/>"), 1));
    }

    QList<QImage> shown; // the page as the preview draws it
};

} // namespace

TEST_F(TurnedRetailCodes, EveryCodeStaysInsideItsObjectAtEveryRotationAndReads)
{
    const QString job = previewExportAndPrint(QStringLiteral("otocene.zd3"), path("otocene.pdf"), kDpi, shown);
    ASSERT_FALSE(job.isEmpty());
    ASSERT_EQ(shown.size(), 1);
    const QList<Placed> placed = placedCodes();
    QList<QRectF> cells;
    for (const Placed& p : placed)
        cells << inDots(p.bounds);

    // poppler inks a dot past an edge that falls on a whole dot: a
    // rasterised PDF has a dot more room around each object.
    QList<QRectF> rasterisedCells;
    for (const QRectF& cell : wholePixels(cells))
        rasterisedCells << cell.adjusted(-1, -1, 1, 1);
    struct Output {
        const char* name;
        QImage page;
        QList<QRectF> cells;
    };
    const QStringList pdfPages = renderPdf(path("otocene.pdf"), QStringLiteral("pdf"), kDpi);
    const QStringList jobPages = renderPdf(job, QStringLiteral("job"), kDpi);
    ASSERT_EQ(pdfPages.size(), 1);
    ASSERT_EQ(jobPages.size(), 1);
    const Output outputs[] = {
        {"preview", shown[0], wholePixels(cells)},
        {"pdf", QImage(pdfPages[0]).convertToFormat(QImage::Format_Grayscale8), rasterisedCells},
        {"job", QImage(jobPages[0]).convertToFormat(QImage::Format_Grayscale8), rasterisedCells},
    };
    for (const Output& output : outputs) {
        SCOPED_TRACE(output.name);
        ASSERT_FALSE(output.page.isNull());
        EXPECT_EQ(inkOutside(output.page, output.cells), QStringList());
        QStringList cut;
        for (qsizetype n = 0; n < placed.size(); ++n)
            cut << saveCellAlone(output.page.copy(cells[n].toAlignedRect()),
                                 dir.filePath(QLatin1String(output.name) + u'-' + placed[n].name));
        // zxing-cpp without its downscaled pass, which stops on an assertion
        // over some large pictures of one linear code.
        const std::vector<zdtest::ReadSymbols> zxing = zdtest::zxingRead(cut, {QStringLiteral("-noscale")});
        const std::vector<zdtest::ReadSymbols> zbar = zdtest::zbarRead(cut);
        for (qsizetype n = 0; n < placed.size(); ++n) {
            SCOPED_TRACE(placed[n].name.toStdString());
            QStringList read;
            for (const zdtest::ReadSymbol& symbol : zbar[size_t(n)])
                read << QStringLiteral("zbar: ") + symbol.text;
            for (const zdtest::ReadSymbol& symbol : zxing[size_t(n)])
                read << QStringLiteral("zxing: ") + symbol.text;
            EXPECT_EQ(read.join(u'|'), placed[n].read);
        }
    }
}

} // namespace turned_retail
