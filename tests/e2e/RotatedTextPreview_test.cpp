// Rotated texts with characters Arial lacks, as a user sees them: "Tisk" in
// the main window (which wants a printer: the private CUPS scheduler's), a
// template picked in the report list, "Náhled", the page in the preview at
// zoom 1, and the preview's PDF button. Each text's ink on the screen has
// the box it has in the PDF (rasterised by poppler at 96 dpi).

#include "CupsSandbox.h"
#include "Dialogs_fixture.h"
#include "Sestavy_f.h"
#include "zdClass_report.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdReportWindows.h"
#include "zdToolRunner.h"
#include "../EventWait.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

using namespace dialogtest;

namespace {

// A memo as the template places it, with its rotation in degrees; inkBox reads the same left, top,
// width and height as pixel coordinates on the screen page and on the 96 dpi rendering.
struct Placed {
    const char* name;
    int rotation;
    int left, top, width, height;
};

// A wide box at 45 degrees (where the preview once drew nothing) and at 315
// (where the PDF did), and a square one at 135 (where the PDF showed a
// piece of the text); the texts take their snowman and Chinese characters
// from other fonts.
constexpr Placed kTexts[] = {{"Sikmo45", 45, 20, 20, 170, 60},
                             {"Sikmo315", 315, 220, 20, 170, 60},
                             {"Sikmo135", 135, 20, 120, 120, 120}};
// templateText inserts this text without escaping, so it must hold no XML special characters.
const QString kText = QStringLiteral("Rot \u2603 \u4E2D\u6587");

QString templateText()
{
    // Each chained arg fills the lowest %n left, so the calls must run in the order %1 to %7; for
    // Sikmo45 this gives Left="20" Top="20" Width="170" Height="60" Rotation="45".
    QString memos;
    for (const Placed& p : kTexts)
        memos += QStringLiteral("<TzdMemoView Name=\"%1\" Left=\"%2\" Top=\"%3\" Width=\"%4\" Height=\"%5\" "
                                "Rotation=\"%6\" Font.Name=\"Arial\" Font.Height=\"-16\" Text=\"%7\"/>\n")
                     .arg(QString::fromLatin1(p.name))
                     .arg(p.left)
                     .arg(p.top)
                     .arg(p.width)
                     .arg(p.height)
                     .arg(p.rotation)
                     .arg(kText);
    // With zero margins and the title band at 0,0, memo coordinates are page coordinates, which is
    // what inkBox relies on when it looks at the same spots in both images.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<TzdReport ReportOptions.Name=\"Otočené texty\">\n"
                          "<TzdReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" "
                          "LeftMargin=\"0\" RightMargin=\"0\" TopMargin=\"0\" BottomMargin=\"0\">\n"
                          "<TzdReportTitle Name=\"Titulek\" Left=\"0\" Top=\"0\" Width=\"790\" Height=\"300\">\n")
           + memos + QStringLiteral("</TzdReportTitle>\n</TzdReportPage>\n</TzdReport>\n");
}

// The darkest channel decides: grey (150,150,150) is not ink, while (100,200,200) is, so white
// paper and light anti-aliased edges are left out.
bool isInk(QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}) < 128; }

// Scans the memo's box widened by 4 pixels on every side and clipped to the image, uniting a 1×1
// rectangle per ink pixel; for Sikmo45 that is x 16..193, y 16..83. A null result means no ink was
// found.
QRect inkBox(const QImage& page, const Placed& p)
{
    const QRect area = QRect(p.left - 4, p.top - 4, p.width + 8, p.height + 8).intersected(page.rect());
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (isInk(page.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Inclusive corners as "left,top - right,bottom", or "no ink" for a null rectangle, for the
// failure messages.
std::string describe(const QRect& r)
{
    return r.isNull() ? std::string("no ink")
                      : std::to_string(r.left()) + "," + std::to_string(r.top()) + " - " + std::to_string(r.right()) +
                            "," + std::to_string(r.bottom());
}

class RotatedTextPreview : public DialogTest {
protected:
    // Without pdftoppm or the CUPS sandbox the test fails when CI is "true" and is skipped
    // otherwise; FAIL returns from SetUp, so the skip is not reached after a failure.
    void SetUp() override
    {
        if (!zdtest::toolAvailable(QStringLiteral("pdftoppm"))) {
            if (qgetenv("CI") == "true")
                FAIL() << "pdftoppm is missing (poppler-utils)";
            GTEST_SKIP() << "pdftoppm is missing (poppler-utils)";
        }
        QString error;
        if (!printtest::StartSandbox(error)) {
            if (qgetenv("CI") == "true")
                FAIL() << "The end-to-end tests need cupsd (cups-daemon): " << error.toStdString();
            GTEST_SKIP() << "No private CUPS scheduler: " << error.toStdString();
        }
        DialogTest::SetUp();
        // Every modal dialog is made application-modal, then passed to runStep.
        plat::SetModalRunner([this](QDialog& d) {
            d.setWindowModality(Qt::ApplicationModal);
            return runStep(d);
        });
        QDir().mkpath(dir.filePath(QStringLiteral("Ses")));
        QFile file(dir.filePath(QStringLiteral("Ses/Otocene.zd3")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(templateText().toUtf8());
        file.close();
        newFile("data.xml");
    }

    // Set by the report-list handler and read by the preview handler, so the list must come first.
    TSestavyZazaDuzudi* list = nullptr;
    QImage screenPage;
};

} // namespace

TEST_F(RotatedTextPreview, ThePreviewShowsTheTextsWhereThePdfHasThem)
{
    const QString pdf = path("otocene.pdf");
    // The report list: the template's node, then "Náhled".
    onModal([this](QDialog& d) {
        list = dynamic_cast<TSestavyZazaDuzudi*>(&d);
        EXPECT_NE(list, nullptr);
        if (!list)
            return int(QDialog::Rejected);
        // The template's node is the first child of the first top-level item.
        QTreeWidgetItem* node = list->SeznamSestav->topLevelItem(0)->child(0);
        QTest::mouseClick(list->SeznamSestav->viewport(), Qt::LeftButton, {},
                          list->SeznamSestav->visualItemRect(node).center());
        EXPECT_EQ(list->La_Nazev->text(), QStringLiteral("Otočené texty"));
        // The preview that Náhled opens is answered by the next queued handler, and Konec then
        // closes the list.
        QTest::mouseClick(list->Tl_Nahled, Qt::LeftButton);
        QTest::mouseClick(list->Tl_Konec, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    // The preview: once the page is there, its top at zoom 1, then the PDF button.
    onModal([this, pdf](QDialog& d) {
        TzdPreviewForm* form = zd::PreviewReportWindows::FormOf(list->zdReport1->PreviewWindow);
        TzdPreview* preview = form ? form->Preview() : nullptr;
        auto* button = d.findChild<QToolButton*>(QStringLiteral("PdfB"));
        EXPECT_TRUE(preview && button);
        if (!preview || !button)
            return int(QDialog::Rejected);
        // An enabled PDF button with the engine stopped means the page is prepared.
        EXPECT_TRUE(test::eventsUntil([&] { return button->isEnabled() && !list->zdReport1->EngineRunning(); }));
        d.resize(1000, 800);
        preview->SetZoom(1);
        preview->SetPageNo(1);
        TzdPreviewWorkspace* area = preview->Workspace();
        area->SetHorzPosition(0);
        area->SetVertPosition(0);
        // Lets the new size, zoom and scroll positions repaint before the viewport is grabbed.
        QCoreApplication::processEvents();
        // Cropping the grab to the page's bounds puts page pixel 0,0 at image 0,0, as in the PDF
        // rendering.
        const plat::TRect r = area->PageBounds(0);
        screenPage = area->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(
            r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
        // Queued before the PDF button is pressed, so it answers the export settings dialog with
        // OkB.
        onModal([](QDialog& settings) {
            auto* ok = settings.findChild<QPushButton*>(QStringLiteral("OkB"));
            EXPECT_NE(ok, nullptr) << settings.objectName().toStdString();
            if (ok)
                QTest::mouseClick(ok, Qt::LeftButton);
            return settings.result();
        });
        // The file dialog that follows gets this path.
        ui.AnswerFile({pdf});
        QTest::mouseClick(button, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    window->findChild<QAction*>(QStringLiteral("Akce_Sestavy"))->trigger();
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
    ASSERT_FALSE(screenPage.isNull());
    ASSERT_TRUE(QFileInfo::exists(pdf));

    const QString prefix = path("otocene");
    // At 96 dpi an A4 width of 210 mm is about 794 pixels, the width of the page at zoom 1, hence
    // the check that the widths agree within 2 pixels.
    const zdtest::ToolResult r = zdtest::runTool(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, prefix});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage paper = QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_NEAR(paper.width(), screenPage.width(), 2);
    for (const Placed& p : kTexts) {
        SCOPED_TRACE(p.name);
        const QRect ours = inkBox(screenPage, p), theirs = inkBox(paper, p);
        EXPECT_FALSE(ours.isNull()) << "nothing in the preview";
        EXPECT_FALSE(theirs.isNull()) << "nothing in the PDF";
        // Each of the four edges of the preview's box must lie within 3 pixels of the PDF's.
        for (int edge : {ours.left() - theirs.left(), ours.top() - theirs.top(), ours.right() - theirs.right(),
                         ours.bottom() - theirs.bottom()})
            EXPECT_LE(std::abs(edge), 3) << "preview " << describe(ours) << ", PDF " << describe(theirs);
    }
}
