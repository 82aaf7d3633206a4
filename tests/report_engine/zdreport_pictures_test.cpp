// zdreport prepare over a template with one picture of each kind the image
// reader must reduce or refuse, held in the template (as the designer saves
// it) or named by FileLink. A valid picture is drawn (its ink is the middle
// third of its box on the page written with --png); a damaged one held in
// the template is named and the rest of the report prepares; a damaged
// linked file stops the preparation with its message.

#include "../TestPictures.h"
#include "RenderedOutputs.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

// A namespace of its own: the test files share units in the build.
namespace preparedpictures {

using namespace testpictures;

constexpr int kMargin = 38; // 10 mm at 96 dpi, rounded
constexpr int kLeft = 20, kTop = 10, kSide = 240;
constexpr int kTolerance = 3;

struct PictureCase {
    const char* name;
    QByteArray (*make)();
    int width, height; // of a valid picture
    bool damaged;
};

const QByteArray& largePng()
{
    static const QByteArray png = squarePng(16000, 16000);
    return png;
}

// The valid pictures just over the limit of 67 million pixels (their
// decoding under the sanitizers takes its time; the report list's tests
// have pictures of 12000 x 9000 and 16000 x 16000), in three suites, so
// that each keeps a timeout of its own of a few minutes: the JPEGs, the
// PNG, and the damaged PNGs.
const PictureCase kJpegCases[] = {
    {"Jpeg", [] { return squareJpeg(10000, 6800); }, 10000, 6800, false},
    {"ProgressiveJpeg", [] { return squareJpeg(8200, 8200, true); }, 8200, 8200, false},
};
const PictureCase kPngCases[] = {
    {"InterlacedPng", [] { return squarePng(8200, 8200, true); }, 8200, 8200, false},
};
const PictureCase kDamagedCases[] = {
    {"Truncated", [] { return truncatedPng(largePng()); }, 0, 0, true},
    {"BadChecksum", [] { return badChecksumPng(largePng()); }, 0, 0, true},
    {"ClaimsMore", [] { return claimingPng(squarePng(16000, 1000), 16000, 16000); }, 0, 0, true},
};

void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each case's file, made once for the suite: the large ones take seconds.
const QByteArray& fileOf(const PictureCase& c)
{
    static std::map<std::string, QByteArray> made;
    auto it = made.find(c.name);
    if (it == made.end())
        it = made.emplace(c.name, c.make()).first;
    return it->second;
}

struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

ToolRun prepare(const QStringList& Args)
{
    QProcess p;
    p.start(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"), QStringList{QStringLiteral("prepare")} + Args);
    p.waitForFinished(-1);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A square box for the picture (a JPEG of 4:3 fills its width), and below
// it a text that shows the rest of the report prepared.
QByteArray templateText(const char* Name, const QByteArray& Source)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Obrazek\">\n"
           "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
           "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
           "<TzdReportTitle Name=\"ReportTitle1\" Left=\"0\" Top=\"0\" Width=\"718.11\" Height=\"300\">\n"
           "<TzdPictureView Name=\"" + QByteArray(Name) + "\" Left=\"" + QByteArray::number(kLeft) + "\" Top=\"" +
           QByteArray::number(kTop) + "\" Width=\"" + QByteArray::number(kSide) + "\" Height=\"" +
           QByteArray::number(kSide) + "\" " + Source + "/>\n"
           "<TzdMemoView Name=\"Konec\" Left=\"0\" Top=\"270\" Width=\"300\" Height=\"24\" Font.Name=\"Arial\" "
           "Font.Height=\"-16\" Text=\"Konec sestavy\"/>\n"
           "</TzdReportTitle>\n</TzdReportPage>\n</TzdReport>\n";
}

// Where the picture's ink belongs on the page: the middle third of the
// place it is drawn at, at the top left of its box and in proportion.
QRect expectedInk(const PictureCase& c)
{
    const int width = c.width >= c.height ? kSide : kSide * c.width / c.height;
    const int height = c.height >= c.width ? kSide : kSide * c.height / c.width;
    const Third across = middleThird(quint32(width)), down = middleThird(quint32(height));
    return QRect(kMargin + kLeft + int(across.from), kMargin + kTop + int(down.from), int(across.to - across.from),
                 int(down.to - down.from));
}

class PreparedPicture : public ::testing::TestWithParam<std::tuple<PictureCase, bool>> {};

TEST_P(PreparedPicture, IsDrawnOrNamed)
{
    const auto& [c, linked] = GetParam();
    QTemporaryDir dir;
    const QByteArray& file = fileOf(c);
    QByteArray source;
    if (linked) {
        const QString name = dir.filePath(QStringLiteral("picture.bin"));
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(file), file.size());
        source = "FileLink=\"" + name.toUtf8() + '"';
    } else {
        source = "Picture.PropData=\"" + picturePropData(file) + '"';
    }
    const QString templ = dir.filePath(QStringLiteral("picture.zd3"));
    {
        QFile f(templ);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(templateText(c.name, source));
    }
    const QString pngs = dir.filePath(QStringLiteral("pages"));
    const ToolRun run = prepare({templ, QStringLiteral("--png"), pngs, QStringLiteral("--dpi"), QStringLiteral("96"),
                                 QStringLiteral("--dump"), QStringLiteral("-")});
    if (c.damaged && linked) {
        EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("PNG image is not valid"))) << run.err.toStdString();
        return;
    }
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\"Konec sestavy\""))) << run.out.toStdString();
    const QImage page = QImage(pngs + QStringLiteral("/page001.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    const QRect box(kMargin + kLeft, kMargin + kTop, kSide, kSide);
    const QRect ink = outputs::inkBox(page, box.adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance));
    if (c.damaged) {
        EXPECT_TRUE(run.err.contains(QLatin1String(c.name) + QStringLiteral(".Picture: PNG image is not valid")))
            << run.err.toStdString();
        EXPECT_TRUE(ink.isNull());
        return;
    }
    EXPECT_FALSE(run.err.contains(QStringLiteral("zdreport:"))) << run.err.toStdString();
    EXPECT_TRUE(outputs::closeBoxes(ink, expectedInk(c), kTolerance))
        << "ink at " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<PictureCase, bool>>& info)
{
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "FileLink" : "Held");
}

INSTANTIATE_TEST_SUITE_P(JpegKinds, PreparedPicture,
                         ::testing::Combine(::testing::ValuesIn(kJpegCases), ::testing::Bool()), caseName);
INSTANTIATE_TEST_SUITE_P(PngKinds, PreparedPicture,
                         ::testing::Combine(::testing::ValuesIn(kPngCases), ::testing::Bool()), caseName);
INSTANTIATE_TEST_SUITE_P(DamagedKinds, PreparedPicture,
                         ::testing::Combine(::testing::ValuesIn(kDamagedCases), ::testing::Bool()), caseName);

} // namespace preparedpictures

namespace preparedbitmaps {

using namespace preparedpictures;

// Six labels, each with a BMP of its own named by FileLink: 64 x 48 in
// blocks of 16 of red, green, blue and white, written with a palette, with
// a palette compressed by runs, top-down in 24 bits and in 32 bits. The
// prepared report saved and read again draws every label as prepared, and
// its PDF holds each picture's pixels.
constexpr int kW = 64, kH = 48;

QRgb blockColour(int x, int y)
{
    static const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    return colours[(x / 16 + y / 16) % 4];
}

QByteArray le32(quint32 v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF) + char((v >> 16) & 0xFF) + char(v >> 24);
}

QByteArray bmp(quint16 bits, quint32 compression, const QByteArray& pixels, const QByteArray& palette, qint32 height)
{
    const quint32 offset = 14 + 40 + palette.size();
    QByteArray info = le32(40) + le32(kW) + le32(quint32(height)) + char(1) + char(0) + char(bits) + char(0) +
                      le32(compression) + le32(pixels.size()) + le32(2835) + le32(2835) +
                      le32(palette.size() / 4) + le32(0);
    return "BM" + le32(offset + pixels.size()) + le32(0) + le32(offset) + info + palette + pixels;
}

QByteArray kindOf(int Label)
{
    QByteArray palette;
    for (int i = 0; i < 4; ++i) {
        const QRgb c = blockColour(16 * i, 0);
        palette += QByteArray(1, char(qBlue(c))) + char(qGreen(c)) + char(qRed(c)) + char(0);
    }
    QByteArray pixels;
    switch (Label % 4) {
    case 0: // a palette of 8 bits, bottom-up
        for (int y = kH - 1; y >= 0; --y)
            for (int x = 0; x < kW; ++x)
                pixels += char((x / 16 + y / 16) % 4);
        return bmp(8, 0, pixels, palette, kH);
    case 1: // the same compressed by runs
        for (int y = kH - 1; y >= 0; --y) {
            for (int x = 0; x < kW; x += 16)
                pixels += QByteArray(1, char(16)) + char((x / 16 + y / 16) % 4);
            pixels += QByteArray(2, '\0');
        }
        pixels += QByteArray(1, '\0') + char(1);
        return bmp(8, 1, pixels, palette, kH);
    case 2: // 24 bits from the top row down
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const QRgb c = blockColour(x, y);
                pixels += QByteArray(1, char(qBlue(c))) + char(qGreen(c)) + char(qRed(c));
            }
        return bmp(24, 0, pixels, {}, -kH);
    default: // 32 bits
        for (int y = kH - 1; y >= 0; --y)
            for (int x = 0; x < kW; ++x) {
                const QRgb c = blockColour(x, y);
                pixels += QByteArray(1, char(qBlue(c))) + char(qGreen(c)) + char(qRed(c)) + char(0);
            }
        return bmp(32, 0, pixels, {}, kH);
    }
}

// Every label's picture at the middle of each block, stretched to twice its
// size at the top left of its band of 100 pixels.
int wrongBlocks(const QImage& Page)
{
    int wrong = 0;
    for (int label = 0; label < 6; ++label)
        for (int y = 8; y < kH; y += 16)
            for (int x = 8; x < kW; x += 16) {
                const QRgb shown = Page.pixel(kMargin + 10 + 2 * x, kMargin + 10 + 100 * label + 2 * y);
                const QRgb want = blockColour(x, y);
                if (std::abs(qRed(shown) - qRed(want)) > 24 || std::abs(qGreen(shown) - qGreen(want)) > 24
                    || std::abs(qBlue(shown) - qBlue(want)) > 24)
                    ++wrong;
            }
    return wrong;
}

TEST(PreparedBitmaps, BitmapsOfTheirOwnShowAsPreparedWhenTheSavedReportIsReadAgain)
{
    QTemporaryDir dir;
    for (int label = 1; label <= 6; ++label) {
        QFile f(dir.filePath(QStringLiteral("l%1.bmp").arg(label)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kindOf(label));
    }
    const QString templ = dir.filePath(QStringLiteral("labels.zd3"));
    {
        QFile f(templ);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Obrazky\">\n"
                "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
                "LeftMargin=\"10\" RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
                "<TzdMasterData Name=\"MasterData1\" Left=\"0\" Top=\"0\" Width=\"718.11\" Height=\"100\" "
                "RowCount=\"6\">\n<TzdPictureView Name=\"Obrazek\" Left=\"10\" Top=\"10\" Width=\"128\" "
                "Height=\"96\" Stretched=\"True\" FileLink=\"" +
                dir.path().toUtf8() +
                "/l[Line].bmp\"/>\n</TzdMasterData>\n</TzdReportPage>\n</TzdReport>\n");
    }
    const QString zp3 = dir.filePath(QStringLiteral("labels.zp3"));
    const ToolRun run = prepare({templ, QStringLiteral("--zp3"), zp3, QStringLiteral("--png"),
                                 dir.filePath(QStringLiteral("prepared")), QStringLiteral("--dpi"),
                                 QStringLiteral("96")});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QImage prepared =
        QImage(dir.filePath(QStringLiteral("prepared/page001.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(prepared.isNull());
    EXPECT_EQ(wrongBlocks(prepared), 0);

    QProcess render;
    render.start(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"),
                 {QStringLiteral("render"), zp3, QStringLiteral("--png"), dir.filePath(QStringLiteral("read")),
                  QStringLiteral("--dpi"), QStringLiteral("96")});
    ASSERT_TRUE(render.waitForFinished(-1));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage read =
        QImage(dir.filePath(QStringLiteral("read/page-0001.png"))).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(read, prepared);

    // The PDF of the saved report, drawn by poppler.
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    QProcess exporter;
    exporter.start(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"), {QStringLiteral("--pdf"), pdf, zp3});
    ASSERT_TRUE(exporter.waitForFinished(-1));
    ASSERT_EQ(exporter.exitCode(), 0) << exporter.readAllStandardError().toStdString();
    QProcess poppler;
    poppler.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("pdf"))});
    ASSERT_TRUE(poppler.waitForFinished(-1));
    ASSERT_EQ(poppler.exitCode(), 0);
    const QImage drawn = QImage(dir.filePath(QStringLiteral("pdf.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(wrongBlocks(drawn), 0);
}

} // namespace preparedbitmaps
