// zdreport prepare over a template with one picture of each kind the image
// reader must reduce or refuse, held in the template (as the designer saves
// it) or named by FileLink. A valid picture is drawn (its ink is the middle
// third of its box on the page written with --png); a damaged one held in
// the template is named and the rest of the report prepares; a damaged
// linked file stops the preparation with its message.

#include "../TestPictures.h"
#include "RenderedOutputs.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
