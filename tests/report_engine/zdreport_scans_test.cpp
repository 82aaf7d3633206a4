// Scanned pages named by FileLink on a stretched picture object of 690 x 690
// pixels, exported by zdreport --pdf: a picture of more pixels than an image
// of the PDF holds is written at the most of its pixels the image holds,
// never coarser than a smaller picture written whole.

#include "../TestPictures.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A namespace of its own: the test files share units in the build.
namespace scannedpages {

constexpr int kBox = 690;
constexpr qint64 kMostImagePixels = 25'000'000;

struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun run(const QString& Program, const QStringList& Args)
{
    QProcess p;
    p.start(Program, Args);
    ToolRun r;
    if (!p.waitForFinished(-1))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

QByteArray templateText(const QString& Scan, bool KeepAspectRatio)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Sken\">\n"
           "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
           "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
           "<TzdReportTitle Name=\"ReportTitle1\" Left=\"0\" Top=\"0\" Width=\"718.11\" Height=\"700\">\n"
           "<TzdPictureView Name=\"Sken\" Left=\"0\" Top=\"0\" Width=\"" + QByteArray::number(kBox) +
           "\" Height=\"" + QByteArray::number(kBox) + "\"" +
           (KeepAspectRatio ? QByteArray() : QByteArray(" KeepAspectRatio=\"False\"")) + " FileLink=\"" +
           Scan.toUtf8() + "\"/>\n</TzdReportTitle>\n</TzdReportPage>\n</TzdReport>\n";
}

// The size of the one image of a PDF, from pdfimages' list.
QSize imageSize(const QString& Pdf)
{
    const ToolRun list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Pdf});
    const QList<QByteArray> lines = list.out.split('\n');
    EXPECT_GE(lines.size(), 3) << list.out.toStdString() << list.err.toStdString();
    if (lines.size() < 3)
        return {};
    const QList<QByteArray> fields = lines[2].simplified().split(' ');
    return QSize(fields.value(3).toInt(), fields.value(4).toInt());
}

struct Scan {
    int width, height;
    bool keepAspectRatio;
};

// Stretched with its proportions kept, then to the whole box: each picture
// is written whole while it fits an image, and beyond that with as many
// pixels across and down as any smaller one of its row.
TEST(ScannedPages, ALargerScanIsNeverWrittenCoarserThanASmallerOne)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/pdfimages")))
        GTEST_SKIP() << "poppler-utils is needed";
    const std::vector<std::vector<Scan>> rows = {
        {{4900, 4900, true}, {5000, 5000, true}, {5100, 5100, true}, {5900, 5800, true}},
        {{8000, 3100, false}, {8200, 3200, false}},
    };
    QTemporaryDir dir;
    for (const std::vector<Scan>& row : rows) {
        QSizeF before;
        for (const Scan& s : row) {
            SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
            const QString scan = dir.filePath(QStringLiteral("sken.png"));
            QFile png(scan);
            ASSERT_TRUE(png.open(QIODevice::WriteOnly));
            png.write(testpictures::squarePng(quint32(s.width), quint32(s.height)));
            png.close();
            const QString templ = dir.filePath(QStringLiteral("sken.zd3"));
            QFile t(templ);
            ASSERT_TRUE(t.open(QIODevice::WriteOnly));
            t.write(templateText(scan, s.keepAspectRatio));
            t.close();
            const QString pdf = dir.filePath(QStringLiteral("sken.pdf"));
            const ToolRun r = run(QStringLiteral(SORVAMET_BIN_DIR "/zdreport"), {QStringLiteral("--pdf"), pdf, templ});
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            const QSize image = imageSize(pdf);
            if (qint64(s.width) * s.height <= kMostImagePixels) {
                EXPECT_EQ(image, QSize(s.width, s.height));
            } else {
                EXPECT_LE(qint64(image.width()) * image.height(), kMostImagePixels);
                // Within a few pixels of all the image holds.
                EXPECT_GT(qint64(image.width()) * image.height(), kMostImagePixels * 99 / 100)
                    << image.width() << " x " << image.height();
                // In the proportions of the picture.
                EXPECT_NEAR(double(image.width()) / image.height(), double(s.width) / s.height, 0.01);
            }
            // Pixels per pixel of the page where it shows, across and down.
            QSizeF shown(kBox, kBox);
            if (s.keepAspectRatio) {
                if (s.width >= s.height)
                    shown.setHeight(double(kBox) * s.height / s.width);
                else
                    shown.setWidth(double(kBox) * s.width / s.height);
            }
            const QSizeF resolution(image.width() / shown.width(), image.height() / shown.height());
            EXPECT_GE(resolution.width(), before.width() * 0.999) << image.width() << " x " << image.height();
            EXPECT_GE(resolution.height(), before.height() * 0.999) << image.width() << " x " << image.height();
            before = resolution;
        }
    }
}

} // namespace scannedpages
