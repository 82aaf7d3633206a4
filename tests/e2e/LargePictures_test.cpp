// Pictures of more pixels than the image reader holds, and damaged ones,
// in a template of the report list, held in it (as the designer saves a
// picture) or named by FileLink: "Náhled" shows them in the preview, whose
// PDF button exports them and whose print button prints them to the test
// queue. Each valid picture is drawn at its place on all three (its ink is
// the middle third of its box); a damaged one is named, and the rest of the
// report prints.

#include "ReportListSession.h"
#include "EveryOutput.h"
#include "TestPictures.h"
#include "zdPreviewForm.h"
#include "zdPreviewPages.h"

// A namespace of its own: the test files share units in the build.
namespace largepictures {

using namespace e2etest;
using namespace testpictures;

constexpr long double kMargin = 10 * zd01cm; // the page's margins, in pixels at 96 dpi
constexpr int kTolerance = 3;

struct Placed {
    const char* name;
    int left, top, width, height;
    QByteArray file;
};

// The valid pictures, in suites of their own: each JPEG, and the PNGs.
enum class Kind { Jpeg, ProgressiveJpeg, Pngs };

// The pictures of a suite, made once: the large ones take seconds. The
// large ones are just over the reader's limit of 67 million pixels: each is
// decoded several times on the way to the outputs, which takes minutes
// under the sanitizers (the pictures' own tests read 12000 x 9000 and
// 16000 x 16000).
std::vector<Placed> validPictures(Kind kind)
{
    if (kind == Kind::Jpeg) {
        static const std::vector<Placed> jpeg{{"Jpeg", 0, 0, 240, 180, squareJpeg(9600, 7200)}};
        return jpeg;
    }
    if (kind == Kind::ProgressiveJpeg) {
        static const std::vector<Placed> progressive{
            {"ProgressiveJpeg", 260, 0, 180, 180, squareJpeg(8200, 8200, true)}};
        return progressive;
    }
    static const std::vector<Placed> pngs{
        {"InterlacedPng", 460, 0, 180, 180, squarePng(8200, 8200, true)},
        // Strips one pixel high, stretched to their boxes.
        {"WidePng", 0, 220, 600, 12, squarePng(65501, 1)},
        {"WiderPng", 0, 260, 600, 12, squarePng(1000000, 1)},
    };
    return pngs;
}

std::vector<Placed> damagedPictures()
{
    static const QByteArray large = squarePng(16000, 16000);
    static const std::vector<Placed> pictures{
        {"Truncated", 0, 0, 180, 180, truncatedPng(large)},
        {"BadChecksum", 200, 0, 180, 180, badChecksumPng(large)},
        {"ClaimsMore", 400, 0, 180, 180, claimingPng(squarePng(16000, 1000), 16000, 16000)},
    };
    return pictures;
}

QString fileName(const Placed& p)
{
    return QLatin1String(p.name) + (p.file.startsWith("\xFF\xD8") ? QStringLiteral(".jpg") : QStringLiteral(".png"));
}

// A template of one page whose title holds the pictures and, below them, a
// text that shows the rest of the report printed.
QString templateText(const std::vector<Placed>& pictures, const QString& linkFolder)
{
    QString objects;
    for (const Placed& p : pictures) {
        objects += QStringLiteral("<TzdPictureView Name=\"%1\" Left=\"%2\" Top=\"%3\" Width=\"%4\" Height=\"%5\"")
                       .arg(QLatin1String(p.name))
                       .arg(p.left)
                       .arg(p.top)
                       .arg(p.width)
                       .arg(p.height);
        if (p.height < 20)
            objects += QStringLiteral(" KeepAspectRatio=\"False\"");
        if (linkFolder.isEmpty())
            objects += QStringLiteral(" Picture.PropData=\"%1\"").arg(QString::fromLatin1(picturePropData(p.file)));
        else
            objects += QStringLiteral(" FileLink=\"%1/%2\"").arg(linkFolder, fileName(p));
        objects += QStringLiteral("/>\n");
    }
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<TzdReport ScriptLanguage=\"PascalScript\" ReportOptions.Name=\"Obrázky\">\n"
               "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
               "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\">\n"
               "<TzdReportTitle Name=\"ReportTitle1\" Left=\"0\" Top=\"0\" Width=\"718.11\" Height=\"340\">\n")
        + objects
        + QStringLiteral("<TzdMemoView Name=\"Konec\" Left=\"0\" Top=\"300\" Width=\"300\" Height=\"24\" "
                         "Font.Name=\"Arial\" Font.Height=\"-16\" Text=\"Konec sestavy\"/>\n"
                         "</TzdReportTitle>\n</TzdReportPage>\n</TzdReport>\n");
}

// Where a picture lies on a page drawn at 96 dpi, and where its ink belongs:
// the middle third of its box, the whole height of a strip.
QRect boxOf(const Placed& p)
{
    return QRect(int(std::lround(double(kMargin))) + p.left, int(std::lround(double(kMargin))) + p.top, p.width,
                 p.height);
}

QRect inkOf(const Placed& p)
{
    const QRect box = boxOf(p);
    const Third across = middleThird(quint32(p.width));
    const Third down = p.height < 20 ? Third{0, quint32(p.height)} : middleThird(quint32(p.height));
    return QRect(box.left() + int(across.from), box.top() + int(down.from), int(across.to - across.from),
                 int(down.to - down.from));
}

void expectDrawn(const QImage& page, const std::vector<Placed>& pictures, const char* output)
{
    ASSERT_FALSE(page.isNull()) << output;
    for (const Placed& p : pictures) {
        const QRect ink = outputs::inkBox(page, boxOf(p).adjusted(-kTolerance, -kTolerance, kTolerance, kTolerance));
        EXPECT_TRUE(outputs::closeBoxes(ink, inkOf(p), kTolerance))
            << output << ": " << p.name << " has its ink at " << ink.x() << "," << ink.y() << " " << ink.width()
            << "x" << ink.height() << ", not at " << inkOf(p).x() << "," << inkOf(p).y() << " "
            << inkOf(p).width() << "x" << inkOf(p).height();
    }
}

class LargePictures : public ReportListSession {
protected:
    QStringList readers() const override { return {QStringLiteral("pdfimages")}; }

    void SetUp() override
    {
        ReportListSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        newFile();
        addRecord(QStringLiteral("A1"));
    }

    // The pictures held in the template, or written beside it and named by
    // FileLink.
    void writePictureTemplate(const std::vector<Placed>& pictures, bool linked)
    {
        const QString folder = linked ? dir.filePath(QStringLiteral("obrazky")) : QString();
        if (linked) {
            ASSERT_TRUE(QDir().mkpath(folder));
            for (const Placed& p : pictures) {
                QFile f(folder + u'/' + fileName(p));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                ASSERT_EQ(f.write(p.file), p.file.size());
            }
        }
        writeTemplate(QStringLiteral("obrazky.zd3"), templateText(pictures, folder));
    }

    // In the preview: the page as it shows at zoom 1, then its PDF, then
    // the print button.
    Step showExportAndPrint(QImage* shown)
    {
        return [this, shown](QDialog& d) -> int {
            QToolButton* pdfButton = waitForPreparedPreview(d);
            auto* form = d.findChild<TzdPreviewForm*>();
            EXPECT_NE(form, nullptr);
            if (!form)
                return int(QDialog::Rejected);
            form->Preview()->SetZoom(1);
            *shown = printtest::EveryOutput::Shown(*form);
            exportPdf(pdfButton, pdf());
            onModal(clickOk());
            QTest::mouseClick(child<QToolButton>(d, "PrintB"), Qt::LeftButton);
            return int(QDialog::Rejected);
        };
    }

    QString pdf() const { return path("obrazky.pdf"); }
};

// Which pictures, held in the template or named by FileLink.
struct Source {
    Kind kind;
    bool linked;
};

void PrintTo(const Source& s, std::ostream* os)
{
    *os << (s.kind == Kind::Jpeg ? "Jpeg" : s.kind == Kind::ProgressiveJpeg ? "ProgressiveJpeg" : "Pngs")
        << (s.linked ? " by FileLink" : " held in the template");
}

class ValidPictures : public LargePictures, public ::testing::WithParamInterface<Source> {};

TEST_P(ValidPictures, AreDrawnInThePreviewThePdfAndThePrintout)
{
    const std::vector<Placed> pictures = validPictures(GetParam().kind);
    writePictureTemplate(pictures, GetParam().linked);
    QImage shown;
    onModal(pickAndPress(QStringLiteral("obrazky.zd3"), "Tl_Nahled"));
    onModal(showExportAndPrint(&shown));
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();

    const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    ASSERT_TRUE(QFileInfo::exists(pdf()));
    expectDrawn(shown, pictures, "preview");
    expectDrawn(outputs::rasterised(pdf(), 96), pictures, "PDF");
    expectDrawn(outputs::rasterised(jobs[0].dataFile, 96), pictures, "printout");
    // One image of each picture in the file.
    const zdtest::ToolResult list = zdtest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf()});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(list.out).split(u'\n', Qt::SkipEmptyParts).size(), 2 + int(pictures.size()))
        << list.out.toStdString();
}

std::string sourceName(const ::testing::TestParamInfo<Source>& info)
{
    return info.param.linked ? "FileLink" : "HeldInTheTemplate";
}

// A suite each, so that each keeps a timeout of its own of a few minutes.
INSTANTIATE_TEST_SUITE_P(Jpeg, ValidPictures,
                         ::testing::Values(Source{Kind::Jpeg, false}, Source{Kind::Jpeg, true}), sourceName);
INSTANTIATE_TEST_SUITE_P(ProgressiveJpeg, ValidPictures,
                         ::testing::Values(Source{Kind::ProgressiveJpeg, false}, Source{Kind::ProgressiveJpeg, true}),
                         sourceName);
INSTANTIATE_TEST_SUITE_P(Pngs, ValidPictures,
                         ::testing::Values(Source{Kind::Pngs, false}, Source{Kind::Pngs, true}), sourceName);

// Held in the template, each damaged picture is named when the template
// loads, and the rest of the report shows.
TEST_F(LargePictures, DamagedPicturesHeldInTheTemplateAreNamedAndTheRestPrints)
{
    const std::vector<Placed> pictures = damagedPictures();
    writePictureTemplate(pictures, false);
    ok(4);
    int pages = 0;
    QStringList texts;
    onModal(pickAndPress(QStringLiteral("obrazky.zd3"), "Tl_Nahled"));
    onModal([&](QDialog& d) -> int {
        waitForPreparedPreview(d);
        auto* store = dynamic_cast<TzdPreviewPages*>(shownList->zdReport1->ActivePreviewPages());
        EXPECT_NE(store, nullptr);
        if (!store)
            return int(QDialog::Rejected);
        pages = store->GetPageCount();
        if (pages > 0)
            for (TzdComponent* c : store->GetPage(0)->AllObjects())
                if (auto* memo = dynamic_cast<TzdMemoView*>(c))
                    texts << memo->Text().trimmed();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    const QString said = messages().join(u'\n');
    ASSERT_FALSE(said.isEmpty());
    for (const Placed& p : pictures)
        EXPECT_TRUE(said.contains(QLatin1String(p.name) + QStringLiteral(".Picture: PNG image is not valid")))
            << p.name << " is not named in: " << said.toStdString();
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Konec sestavy")});
}

// Named by FileLink, a damaged file stops the print with its message: no
// print dialog opens (none is expected) and nothing is printed.
TEST_F(LargePictures, ADamagedLinkedPictureStopsThePrintWithItsMessage)
{
    writePictureTemplate({damagedPictures()[1]}, true);
    ok();
    onModal(pickAndPress(QStringLiteral("obrazky.zd3"), "Tl_Tisk"));
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("PNG image is not valid"))) << messages()[0].toStdString();
}

} // namespace largepictures
