// The whole path from the shell: a label template with texts, barcodes and
// a picture is prepared over a data packet, exported by zdreport --pdf, and
// read back by qpdf, pdftotext and barcode decoders on poppler's rendering.

#include "EngineFixture.h"

#include "Graphics.h"
#include "zdBarcodeView.h"
#include "zdClass_picture.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using namespace enginetest;

namespace {

struct ToolResult {
    int exitCode = -1;
    QByteArray out, err;
};

ToolResult run(const QString& Program, const QStringList& Args)
{
    QProcess p;
    p.start(Program, Args);
    ToolResult r;
    if (!p.waitForFinished(-1))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ToolResult zdreportPdf(const QStringList& Args)
{
    return run(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"), QStringList{QStringLiteral("--pdf")} + Args);
}

bool haveTools()
{
    for (const char* tool : {"/usr/bin/qpdf", "/usr/bin/pdftotext", "/usr/bin/pdftoppm", "/usr/bin/zbarimg"})
        if (!QFile::exists(QString::fromLatin1(tool)))
            return false;
    return true;
}

QByteArray packet(int Count)
{
    QByteArray rows;
    for (int i = 1; i <= Count; ++i)
        rows += "<ROW id=\"" + QByteArray::number(i) + "\" kod=\"ZD-" + QByteArray::number(i * 7) + "\"/>";
    return "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
           "<FIELD attrname=\"id\" fieldtype=\"i4\"/><FIELD attrname=\"kod\" fieldtype=\"string\" WIDTH=\"50\"/>"
           "</FIELDS><PARAMS/></METADATA><ROWDATA>"
           + rows + "</ROWDATA></DATAPACKET>";
}

// Labels of 120 pixels, three to a page: a text, a Code 128 and a picture.
void writeLabelTemplate(const QString& File)
{
    Fixture f;
    auto* band = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 120);
    band->SetDataSetName(QStringLiteral("zdDBDataset1"));
    f.memo(band, QStringLiteral("Text"), 10, 5, 300, 24, QStringLiteral("Štítek [zdDBDataset1.\"kod\"]"));
    auto* code = new TzdBarCodeView(band);
    code->SetParent(band);
    code->SetName(QStringLiteral("Code"));
    code->BarType = bcCode128;
    code->SetBounds(10, 35, 200, 70);
    code->SetDataSetName(QStringLiteral("zdDBDataset1"));
    code->SetDataField(QStringLiteral("kod"));
    auto* picture = new TzdPictureView(band);
    picture->SetParent(band);
    picture->SetName(QStringLiteral("Logo"));
    picture->SetBounds(300, 40, 60, 60);
    QImage logo(30, 30, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    auto png = std::make_unique<plat::TPngImage>();
    png->EncodeFrom(logo);
    picture->Picture()->SetGraphic(std::move(png));
    f.namesRecordTable();
    f.report.SaveToFile(File);
}

} // namespace

TEST(ZdreportPdf, ALabelReportExportsAndItsBarcodesDecode)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf, poppler-utils and zbar-tools are needed";
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("labels.zd3"));
    const QString data = dir.filePath(QStringLiteral("data.xml"));
    writeLabelTemplate(templ);
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(packet(7));
    file.close();

    for (const QStringList& options :
         {QStringList{}, QStringList{QStringLiteral("--pdf-option"), QStringLiteral("PrintOptimized=true"),
                                     QStringLiteral("--pdf-option"), QStringLiteral("UserPassword=heslo")}}) {
        SCOPED_TRACE(options.join(u' ').toStdString());
        const bool encrypted = !options.isEmpty();
        const QString pdf = dir.filePath(encrypted ? QStringLiteral("enc.pdf") : QStringLiteral("labels.pdf"));
        const ToolResult r = zdreportPdf(QStringList{pdf} + options +
                                  QStringList{QStringLiteral("--data"), data, QStringLiteral("--clock"),
                                              QStringLiteral("2024-05-06T07:08:09"), templ});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_TRUE(r.out.startsWith("pages: 3\n")) << r.out.toStdString();
        const QStringList password = encrypted ? QStringList{QStringLiteral("--password=heslo")} : QStringList{};
        const ToolResult check = run(QStringLiteral("/usr/bin/qpdf"), password + QStringList{QStringLiteral("--check"), pdf});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        EXPECT_FALSE(check.out.contains("WARNING") || check.err.contains("WARNING")) << check.err.toStdString();

        const QStringList upw = encrypted ? QStringList{QStringLiteral("-upw"), QStringLiteral("heslo")} : QStringList{};
        const QString text = QString::fromUtf8(
            run(QStringLiteral("/usr/bin/pdftotext"),
                upw + QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
                .out);
        for (int i = 1; i <= 7; ++i)
            EXPECT_TRUE(text.contains(QStringLiteral("Štítek ZD-%1").arg(i * 7))) << text.toStdString();

        const QString base = dir.filePath(QStringLiteral("page"));
        ASSERT_EQ(run(QStringLiteral("/usr/bin/pdftoppm"),
                      upw + QStringList{QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, base})
                      .exitCode,
                  0);
        QStringList zbar, zxing;
        for (int page = 1; page <= 3; ++page) {
            const QString png = base + QStringLiteral("-%1.png").arg(page);
            for (const QByteArray& line :
                 run(QStringLiteral("/usr/bin/zbarimg"), {QStringLiteral("-q"), png}).out.split('\n'))
                if (!line.isEmpty())
                    zbar << QString::fromUtf8(line);
            if (QFile::exists(QStringLiteral("/usr/bin/ZXingReader"))) {
                const QString out = QString::fromUtf8(
                    run(QStringLiteral("/usr/bin/ZXingReader"), {QStringLiteral("-format"), QStringLiteral("Code128"), png}).out);
                static const QRegularExpression textLine(QStringLiteral("Text:\\s+\"([^\"]*)\""));
                for (auto it = textLine.globalMatch(out); it.hasNext();)
                    zxing << it.next().captured(1);
            }
        }
        QStringList expected;
        for (int i = 1; i <= 7; ++i)
            expected << QStringLiteral("CODE-128:ZD-%1").arg(i * 7);
        zbar.sort();
        expected.sort();
        EXPECT_EQ(zbar, expected);
        if (QFile::exists(QStringLiteral("/usr/bin/ZXingReader"))) {
            zxing.sort();
            for (QString& e : expected)
                e.remove(QStringLiteral("CODE-128:"));
            EXPECT_EQ(zxing, expected);
        }
    }
}

TEST(ZdreportPdf, AnUnknownOptionFailsWithAMessage)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("labels.zd3"));
    writeLabelTemplate(templ);
    const ToolResult r = zdreportPdf({dir.filePath(QStringLiteral("x.pdf")), QStringLiteral("--pdf-option"),
                               QStringLiteral("Colour=red"), templ});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Colour")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
}

TEST(ZdreportPdf, ABadPageLinkIsLeftOutAndSaidOnce)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("link.zd3"));
    {
        Fixture f;
        f.namesRecordTable();
        auto* band = f.band<TzdMasterData>(QStringLiteral("MasterData1"), 0, 40);
        band->SetDataSetName(QStringLiteral("zdDBDataset1"));
        f.memo(band, QStringLiteral("Odkaz"), 10, 5, 300, 24, QStringLiteral("[zdDBDataset1.\"kod\"]"))
            ->SetURL(QStringLiteral("@abc"));
        f.report.SaveToFile(templ);
    }
    const QString data = dir.filePath(QStringLiteral("data.xml"));
    QFile file(data);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(packet(5));
    file.close();
    const QString pdf = dir.filePath(QStringLiteral("link.pdf"));
    const ToolResult r = zdreportPdf({pdf, QStringLiteral("--data"), data, templ});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(pdf));
    // Five labels, one message.
    EXPECT_EQ(r.err.count("Odkaz: odkaz na stránku \"abc\" neudává číslo stránky; odkaz byl vynechán"), 1)
        << r.err.toStdString();
}

TEST(ZdreportPdf, APasswordNoPdfCanHoldFailsWithTheReason)
{
    QTemporaryDir dir;
    const QString templ = dir.filePath(QStringLiteral("labels.zd3"));
    writeLabelTemplate(templ);
    const QString pdf = dir.filePath(QStringLiteral("x.pdf"));
    const ToolResult r = zdreportPdf({pdf, QStringLiteral("--pdf-option"), QStringLiteral("UserPassword=heslo\u4E2D"), templ});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Heslo uživatele obsahuje znak")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

namespace {

// A packet of the shipped templates' fields: codes as Kod() makes them.
QString writeShippedPacket(const QTemporaryDir& Dir, int Count, const std::function<QByteArray(int)>& Kod)
{
    QByteArray rows;
    for (int i = 1; i <= Count; ++i)
        rows += "<ROW id=\"" + QByteArray::number(i) + "\" kod=\"" + Kod(i) + "\" pole1=\"Pole " +
                QByteArray::number(i) + "\" pole2=\"\u0160ar\u017ee " + QByteArray::number(i % 50) + "\"/>";
    QFile data(Dir.filePath(QStringLiteral("data.xml")));
    EXPECT_TRUE(data.open(QIODevice::WriteOnly));
    data.write("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
               "<FIELD attrname=\"id\" fieldtype=\"i4\"/><FIELD attrname=\"kod\" fieldtype=\"string\" WIDTH=\"50\"/>"
               "<FIELD attrname=\"pole1\" fieldtype=\"string\" WIDTH=\"50\"/>"
               "<FIELD attrname=\"pole2\" fieldtype=\"string\" WIDTH=\"50\"/></FIELDS><PARAMS/></METADATA><ROWDATA>" +
               rows + "</ROWDATA></DATAPACKET>");
    return data.fileName();
}

// The shipped template exported by zdreport over the packet into Pdf; the
// tool's output, after checking that it ran and made Pages pages.
QByteArray exportShipped(const QString& Template, const QString& Data, const QString& Pdf, int Pages)
{
    const ToolResult r = zdreportPdf({Pdf, QStringLiteral("--data"), Data,
                                      QStringLiteral(SORVAMET_SOURCE_DIR "/resources/Ses/") + Template});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QByteArray("pages: ") + QByteArray::number(Pages) + '\n')) << r.out.toStdString();
    return r.out;
}

// Every label of a shipped sheet (10 mm margins, three columns of 239.37
// pixels, Rows rows of CellHeight), cut out of poppler's 200 dpi rendering
// as a scanner sees it, and read by zbar; the codes sorted.
QStringList decodeSheet(const QString& Pdf, const QTemporaryDir& Dir, int Pages, int Rows, double CellHeight, int Dpi)
{
    const QString base = Dir.filePath(QStringLiteral("page"));
    EXPECT_EQ(run(QStringLiteral("/usr/bin/pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi),
                                                        QStringLiteral("-gray"), QStringLiteral("-png"), Pdf, base})
                  .exitCode,
              0);
    const double k = Dpi / 96.0, margin = 10 * 96 / 25.4, cellW = 239.37;
    QStringList cells;
    for (int page = 1; page <= Pages; ++page) {
        const QImage sheet(base + QStringLiteral("-%1.png").arg(page));
        EXPECT_FALSE(sheet.isNull());
        for (int row = 0; row < Rows; ++row)
            for (int column = 0; column < 3; ++column) {
                const QString cell = Dir.filePath(QStringLiteral("cell-%1-%2-%3.png").arg(page).arg(row).arg(column));
                sheet.copy(QRect(int((margin + column * cellW) * k), int((margin + row * CellHeight) * k), int(cellW * k),
                                 int(CellHeight * k)))
                    .save(cell);
                cells << cell;
            }
    }
    QStringList decoded;
    for (const QByteArray& line :
         run(QStringLiteral("/usr/bin/zbarimg"), QStringList{QStringLiteral("-q"), QStringLiteral("--raw")} + cells)
             .out.split('\n'))
        if (!line.isEmpty())
            decoded << QString::fromUtf8(line);
    decoded.sort();
    return decoded;
}

} // namespace

// The shipped QR label sheet over 72 records (4 pages of 3 x 6 labels),
// prepared and exported as the program does: each label's symbol is built
// once, where its image is painted for the PDF (the preparation and the
// page rebuilt for the PDF only measure it, and no setting the object is
// given builds it again), the file is small, and
// every label, cut out of poppler's 200 dpi rendering as a scanner sees
// it, decodes with zbar.
TEST(ZdreportPdf, ShippedQrLabelsAreBuiltOnceEachAndEveryCodeDecodesAt200Dpi)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf, poppler-utils and zbar-tools are needed";
    constexpr int kLabels = 72;
    constexpr int kPages = kLabels / 18;
    QTemporaryDir dir;
    const QString data =
        writeShippedPacket(dir, kLabels, [](int i) { return "SVM" + QByteArray::number(10000000 + i); });
    const QString pdf = dir.filePath(QStringLiteral("qr.pdf"));
    const QByteArray out = exportShipped(QStringLiteral("QR.zd3"), data, pdf, kPages);
    const QRegularExpressionMatch encodes =
        QRegularExpression(QStringLiteral("qr encodes: (\\d+)")).match(QString::fromUtf8(out));
    ASSERT_TRUE(encodes.hasMatch()) << out.toStdString();
    // One a label, and none for the template's own object.
    EXPECT_EQ(encodes.captured(1).toInt(), kLabels);
    // Lossless 1-bit codes: about 0.5 KB a label beside the fonts, where
    // JPEGs took 6 KB.
    EXPECT_LT(QFileInfo(pdf).size(), 32 * 1024 + 768 * kLabels);

    QStringList expected;
    for (int i = 1; i <= kLabels; ++i)
        expected << QStringLiteral("SVM%1").arg(10000000 + i);
    EXPECT_EQ(decodeSheet(pdf, dir, kPages, 6, 170, 200), expected);
}

// The shipped Code 128 sheet over 63 records (3 pages of 3 x 7 labels),
// with thirteen-digit codes as the shipped data has them: the file stays
// small (each symbol's image, digits and all, is lossless, black and white
// at a bit a pixel), qpdf finds nothing wrong, and every label decodes
// with zbar at 300 dpi.
TEST(ZdreportPdf, ShippedCode128LabelsAreSmallAndEveryCodeDecodes)
{
    if (!haveTools())
        GTEST_SKIP() << "qpdf, poppler-utils and zbar-tools are needed";
    constexpr int kLabels = 63;
    constexpr int kPages = kLabels / 21;
    QTemporaryDir dir;
    const auto kod = [](int i) { return QByteArray("859") + QByteArray::number(qint64(i) * 7919 + 1000000000); };
    const QString data = writeShippedPacket(dir, kLabels, kod);
    const QString pdf = dir.filePath(QStringLiteral("code128.pdf"));
    exportShipped(QStringLiteral("Code128.zd3"), data, pdf, kPages);
    const ToolResult check = run(QStringLiteral("/usr/bin/qpdf"), {QStringLiteral("--check"), pdf});
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    // About 0.6 KB a label beside the fonts, its digits in two tones; with
    // antialiased digits (8 bits a pixel of grey) it took 1.6 KB.
    EXPECT_LT(QFileInfo(pdf).size(), 46 * 1024 + 700 * kLabels);
    // Every symbol as poppler reads it: one bit a pixel of grey.
    const ToolResult list = run(QStringLiteral("/usr/bin/pdfimages"), {QStringLiteral("-list"), pdf});
    int images = 0;
    for (const QByteArray& row : list.out.split('\n').mid(2)) {
        if (row.trimmed().isEmpty())
            continue;
        ++images;
        EXPECT_EQ(row.simplified().split(' ').mid(5, 4).join(' '), QByteArray("gray 1 1 image")) << row.toStdString();
    }
    EXPECT_EQ(images, kLabels);

    QStringList expected;
    for (int i = 1; i <= kLabels; ++i)
        expected << QString::fromLatin1(kod(i));
    expected.sort();
    // At the template's zoom of 0.85 (codes of 20 characters fit their
    // label) a module is 1.8 pixels at 200 dpi, where zbar misses one
    // label in some sixty and ZXing none; at 300 dpi zbar reads them all.
    EXPECT_EQ(decodeSheet(pdf, dir, kPages, 7, 140, 300), expected);
}
