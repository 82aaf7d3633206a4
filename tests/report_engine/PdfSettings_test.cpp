// Every setting of the PDF export writes a valid file. A label holding each
// kind of object the export writes (text with a link, text with tags, a
// hatched text, pictures in colour, in grey, with alpha and with a key
// colour, a linear code and a 2D symbol, shapes, a check box, a line with
// arrows, a gradient, the page's background picture, an outline entry) is
// exported from the preview window's PDF button, with each setting on (the
// others as they come) and off (the others on): qpdf --check finds nothing
// to report, and poppler renders, reads and lists the file without a
// syntax error or warning.

#include "EngineFixture.h"

#include "Modal.h"
#include "ScriptedServices.h"
#include "zdBarcode2DView.h"
#include "zdBarcodeView.h"
#include "zdChBox.h"
#include "zdClass_fill.h"
#include "zdClass_picture.h"
#include "zdClass_shape.h"
#include "zdExportPDF.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "zdToolRunner.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace enginetest;

namespace pdfsettings {
namespace {

// The user password, typed into the dialog's UserPassE field when Encrypted is on, and given again
// to qpdf (--password=) and to poppler (-upw) so that they can open the encrypted file.
constexpr auto kUserPassword = "uzivatel";

using zdtest::ToolResult;
using zdtest::runTool;

// A 60×40 RGB gradient. Red rises by 4 a column (0 to 236), green by 6 a row (0 to 234), and blue
// falls from 255 to 19. Because x < 60 and y < 40, every channel stays within 0..255. It is used
// both as a JPEG picture and as the page's background.
QImage colourPicture()
{
    QImage image(60, 40, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 6, 255 - x * 4));
    return image;
}

// A 50×50 single-channel image whose rows are all alike: brightness is x*5, from 0 at the left to
// 245 at the right. It goes through png(), so the export meets a grey picture.
QImage greyPicture()
{
    QImage image(50, 50, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 5, x * 5, x * 5));
    return image;
}

// Opaque blue on the right, see-through on the left, half see-through between.
QImage alphaPicture()
{
    // ARGB32 keeps the alpha for png() to carry. Columns 0–9 get alpha 0, columns 10–19 get 128,
    // and columns 20–39 get 255.
    QImage image(40, 20, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(0, 0, 255, x < 10 ? 0 : x < 20 ? 128 : 255));
    return image;
}

// A red square on white, the white to be left out by its key colour.
QImage keyedPicture()
{
    // The red square covers columns and rows 8 to 21, a 14×14 block. picture() later gives this
    // image white as its key colour.
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 8; y < 22; ++y)
        for (int x = 8; x < 22; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

// Returns the image as a PNG graphic, typed as the TGraphic base so that picture() and SetGraphic
// take it like a JPEG.
std::unique_ptr<plat::TGraphic> png(const QImage& image)
{
    auto g = std::make_unique<plat::TPngImage>();
    g->EncodeFrom(image);
    return g;
}

// The JPEG counterpart of png(), filled by CompressFrom.
std::unique_ptr<plat::TGraphic> jpeg(const QImage& image)
{
    auto g = std::make_unique<plat::TJPEGImage>();
    g->CompressFrom(image);
    return g;
}

// The label, prepared.
struct Label {
    // Holds the report, its page and its prepared store. The test reads f.report and f.store()
    // from here.
    Fixture f;

    // Fixture::started() is called before the page is touched. All objects go on one title band
    // 340 high, and the report is prepared once they are all in place.
    Label()
    {
        Fixture::started();
        f.page->SetPaperFormat(256, 120, 100);
        f.page->LeftMargin = f.page->TopMargin = 5;
        // The page colour and the background picture give the Background setting something to
        // write.
        f.page->SetColor(plat::TColor(0xE0FFFF));
        plat::TPicture back;
        back.SetGraphic(jpeg(colourPicture()));
        f.page->SetBackPicture(&back);
        // The text of the page's outline entry, which the Outline box exports.
        f.page->OutlineText = QStringLiteral("'Štítek'");
        auto* band = f.band<TzdReportTitle>(QStringLiteral("Title"), 0, 340);

        // A memo with a link and a frame on all four sides.
        TzdMemoView* text = f.memo(band, QStringLiteral("Text"), 10, 10, 200, 24, QStringLiteral("Příliš žluťoučký kůň"));
        text->SetURL(QStringLiteral("https://example.cz/stitek"));
        text->Frame()->Typ = {ftLeft, ftRight, ftTop, ftBottom};
        // With AllowHTMLTags the <b> markup is taken as tags, which the HTMLTags filter setting
        // then exports or not.
        TzdMemoView* tags = f.memo(band, QStringLiteral("Tags"), 10, 40, 200, 24, QStringLiteral("<b>tučně</b> a dál"));
        tags->AllowHTMLTags = true;
        TzdMemoView* hatched = f.memo(band, QStringLiteral("Hatched"), 220, 10, 120, 24, QStringLiteral("šrafy"));
        hatched->SetBrushStyle(plat::bsBDiagonal);

        // Four 70×50 pictures in a row at top 80. Only Alpha and Keyed are transparent, and only
        // Keyed has a key colour (white).
        picture(band, QStringLiteral("Colour"), 10, 80, jpeg(colourPicture()), false, plat::clNone);
        picture(band, QStringLiteral("Grey"), 90, 80, png(greyPicture()), false, plat::clNone);
        picture(band, QStringLiteral("Alpha"), 170, 80, png(alphaPicture()), true, plat::clNone);
        picture(band, QStringLiteral("Keyed"), 250, 80, png(keyedPicture()), true, plat::clWhite);

        // A Code128 linear code and, below, a QR symbol.
        auto* linear = new TzdBarCodeView(band);
        linear->SetParent(band);
        linear->SetName(QStringLiteral("Linear"));
        linear->BarType = bcCode128;
        linear->SetText(QStringLiteral("SORVAMET-42"));
        linear->SetBounds(10, 150, 200, 60);
        auto* symbol = new TzdBarcode2DView(band);
        symbol->SetParent(band);
        symbol->SetName(QStringLiteral("Symbol"));
        symbol->SetBarType(bcCodeQR);
        symbol->SetText(QStringLiteral("https://example.cz/42"));
        symbol->SetBounds(230, 150, 80, 80);

        // A yellow rectangle, an ellipse with no colour, and a rounded rectangle whose fill is
        // switched to a gradient.
        shape(band, QStringLiteral("Rectangle"), skRectangle, 10, 240, plat::clYellow);
        shape(band, QStringLiteral("Ellipse"), skEllipse, 80, 240, plat::clNone);
        TzdShapeView* gradient = shape(band, QStringLiteral("Gradient"), skRoundRectangle, 150, 240, plat::clNone);
        gradient->SetFillType(ftGradient);
        // A 20×20 check box, then a diagonal line with solid arrows at both ends.
        auto* check = new TzdCheckBoxView(band);
        check->SetParent(band);
        check->SetName(QStringLiteral("Check"));
        check->SetBounds(220, 240, 20, 20);
        auto* line = new TzdLineView(band);
        line->SetParent(band);
        line->SetName(QStringLiteral("Arrow"));
        line->SetBounds(260, 250, 100, 40);
        line->Diagonal = true;
        line->ArrowStart = line->ArrowEnd = line->ArrowSolid = true;

        // EXPECT rather than ASSERT, since this runs in a constructor; the report's error list is
        // printed if preparing fails.
        EXPECT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
        f.report.EngineOptions()->NewSilentMode = simMessageBoxes;
        // Not maximized, so the 800×600 size the test gives the form holds.
        f.report.PreviewOptions()->Maximized = false;
    }

    // Places a 70×50 picture. The key colour is stored in every case, but only transparent
    // pictures also lose their fill colour (clNone).
    void picture(TzdBand* band, const QString& name, int left, int top, std::unique_ptr<plat::TGraphic> graphic,
                 bool transparent, plat::TColor key)
    {
        auto* p = new TzdPictureView(band);
        p->SetParent(band);
        p->SetName(name);
        p->SetBounds(left, top, 70, 50);
        p->Picture()->SetGraphic(std::move(graphic));
        p->SetTransparent(transparent);
        p->TransparentColor = key;
        if (transparent)
            p->SetColor(plat::clNone);
    }

    // Places a 60×40 shape and returns it so the caller can change its fill afterwards.
    TzdShapeView* shape(TzdBand* band, const QString& name, TzdShapeKind kind, int left, int top, plat::TColor color)
    {
        auto* s = new TzdShapeView(band);
        s->SetParent(band);
        s->SetName(name);
        s->Shape = kind;
        s->SetBounds(left, top, 60, 40);
        s->SetColor(color);
        return s;
    }
};

// A setting, as the user (or a template holding the filter) sets it.
struct Setting {
    const char* name;
    std::function<void(TzdPDFExport&, bool)> filter; // settings the dialog does not show
    std::function<void(QDialog&, bool)> dialog;      // the dialog's controls
    // Set only for Encrypted. When that setting ends up on, the test passes the user password to
    // the tools.
    bool encrypts = false;
};

// Finds a dialog check box by object name and ticks or unticks it. It asserts that the box exists
// and is enabled, so a box that another setting disabled fails loudly. ASSERT here leaves only
// this helper; the failure is recorded and the caller carries on.
void check(QDialog& d, const char* box, bool on)
{
    auto* b = d.findChild<QCheckBox*>(QString::fromLatin1(box));
    ASSERT_NE(b, nullptr) << box;
    ASSERT_TRUE(b->isEnabled()) << box;
    b->setChecked(on);
}

// The line-edit counterpart of check(), with the same existence and enabled assertions.
void type(QDialog& d, const char* edit, const QString& text)
{
    auto* e = d.findChild<QLineEdit*>(QString::fromLatin1(edit));
    ASSERT_NE(e, nullptr) << edit;
    ASSERT_TRUE(e->isEnabled()) << edit;
    e->setText(text);
}

// Binds check() to one box name. The captured pointer is a string literal, so it outlives the
// lambda.
std::function<void(QDialog&, bool)> box(const char* name)
{
    return [name](QDialog& d, bool on) { check(d, name, on); };
}

// Each entry has either a filter, applied to the exporter before the click, or a dialog step,
// applied when the dialog opens. Dialog steps run in table order. Index 0 must stay Transparency,
// because the smask check near the end reads kSettings[0].
const Setting kSettings[] = {
    {"Transparency", nullptr, box("TransparentCB")},
    {"Compressed", [](TzdPDFExport& e, bool on) { e.Compressed = on; }, nullptr},
    {"PrintOptimized", nullptr, box("PrintOptCB")},
    {"EmbeddedFonts", [](TzdPDFExport& e, bool on) { e.EmbeddedFonts = on; }, nullptr},
    {"Background", nullptr, box("BackgrCB")},
    {"Outline", nullptr, box("OutlineCB")},
    {"HTMLTags", [](TzdPDFExport& e, bool on) { e.HTMLTags = on; }, nullptr},
    {"LowQuality", nullptr,
     [](QDialog& d, bool on) { type(d, "Quality", on ? QStringLiteral("5") : QStringLiteral("95")); }},
    {"Encrypted", nullptr,
     [](QDialog& d, bool on) {
         // On: both passwords are filled and printing and copying are forbidden. Off: the
         // passwords are cleared and both boxes are ticked.
         type(d, "OwnPassE", on ? QStringLiteral("vlastnik") : QString());
         type(d, "UserPassE", on ? QString::fromLatin1(kUserPassword) : QString());
         check(d, "PrintCB", !on);
         check(d, "CopyCB", !on);
     },
     true},
    {"EmbedFontsIfProtected", [](TzdPDFExport& e, bool on) { e.EmbedFontsIfProtected = on; }, nullptr},
    // After the passwords: ticked, it closes their fields.
    {"PdfA", nullptr, box("PDFACB")},
    {"ViewerPreferences", nullptr,
     [](QDialog& d, bool on) {
         // The six viewer-preference boxes are switched together.
         for (const char* name :
              {"HideToolbarCB", "HideMenubarCB", "HideWindowUICB", "FitWindowCB", "CenterWindowCB", "PrintScalingCB"})
             check(d, name, on);
     }},
};

// One setting on among the defaults, or off among all the others on.
struct Case {
    // Index into kSettings.
    int setting;
    bool on;
};

// Lets gtest print a case readably, e.g. {8, false} prints "Encrypted off".
void PrintTo(const Case& c, std::ostream* os)
{
    *os << kSettings[c.setting].name << (c.on ? " on" : " off");
}

// Two cases per setting, on then off: 12 settings give 24 cases.
std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (int k = 0; k < int(std::size(kSettings)); ++k) {
        cases.push_back({k, true});
        cases.push_back({k, false});
    }
    return cases;
}

// What poppler says on its error stream about the file's syntax, a line each.
std::string syntaxComplaints(const QByteArray& err)
{
    // Keeps only the lines mentioning a syntax error or warning, each ending in '\n'. With none it
    // returns "", which the checks compare against.
    std::string lines;
    for (const QByteArray& line : err.split('\n'))
        if (line.contains("Syntax Error") || line.contains("Syntax Warning"))
            lines += line.toStdString() + '\n';
    return lines;
}

class PdfSettings : public ::testing::TestWithParam<Case> {};

TEST_P(PdfSettings, WriteAFileThatQpdfAndPopplerReadWithoutComplaint)
{
    // The test is skipped, not failed, when any of the four tools is absent.
    for (const char* tool : {"/usr/bin/qpdf", "/usr/bin/pdftoppm", "/usr/bin/pdftotext", "/usr/bin/pdfimages"})
        if (!QFile::exists(QString::fromLatin1(tool)))
            GTEST_SKIP() << tool << " is needed";
    const Case c = GetParam();
    // The scripted services stay installed for the whole test; they answer the save-file dialog at
    // the PDF click.
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    Label label;
    TzdPDFExport pdf(nullptr); // as the report list owns one: it offers itself to the preview
    bool encrypted = false;
    // For an "on" case, only the chosen filter runs (with true) and the rest keep their defaults.
    // For an "off" case every filter runs: the chosen one with false, the others with true. For
    // example, Compressed off gives Compressed false and EmbeddedFonts, HTMLTags and
    // EmbedFontsIfProtected true. encrypted becomes true for Encrypted on and for every off case
    // except Encrypted off.
    for (int k = 0; k < int(std::size(kSettings)); ++k) {
        const bool on = k == c.setting ? c.on : !c.on;
        if (k != c.setting && c.on)
            continue; // the others as they come
        if (kSettings[k].filter)
            kSettings[k].filter(pdf, on);
        encrypted = encrypted || (kSettings[k].encrypts && on);
    }
    TzdPreviewForm form;
    form.resize(800, 600);
    form.Init(&label.f.report, label.f.store());
    form.Preview()->SetOutlineVisible(true); // the outline box is offered only then
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // The directory and the PDF in it are removed when the test ends.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("stitek.pdf"));
    int dialogs = 0;
    // Runs for the export dialog, applying dialog steps by the same on/off rule as the filter loop
    // above. It counts its calls so that a missing or repeated dialog is caught.
    plat::ScopedModalRunner settings([&](QDialog& d) {
        ++dialogs;
        for (int k = 0; k < int(std::size(kSettings)); ++k) {
            if (!kSettings[k].dialog || (k != c.setting && c.on))
                continue;
            kSettings[k].dialog(d, k == c.setting ? c.on : !c.on);
        }
        return 1;
    });
    // The file name the save dialog will receive.
    ui.AnswerFile({file});
    QTest::mouseClick(form.Button(QStringLiteral("PdfB")), Qt::LeftButton);
    ASSERT_EQ(dialogs, 1);
    ASSERT_TRUE(QFile::exists(file));

    // PDF/A leaves the passwords out; they are given all the same.
    const QString password = encrypted ? QString::fromLatin1(kUserPassword) : QString();
    // --password= is put before --check when the file is encrypted.
    QStringList qpdfArgs{QStringLiteral("--check"), file};
    if (!password.isEmpty())
        qpdfArgs.prepend(QStringLiteral("--password=") + password);
    const ToolResult q = runTool(QStringLiteral("/usr/bin/qpdf"), qpdfArgs);
    EXPECT_EQ(q.exitCode, 0) << q.out.toStdString() << q.err.toStdString();
    EXPECT_FALSE(q.out.contains("WARNING") || q.err.contains("WARNING")) << q.out.toStdString() << q.err.toStdString();
    EXPECT_TRUE(q.out.contains("No syntax or stream encoding errors found")) << q.out.toStdString();

    // Empty when there is no password, so the poppler command lines stay plain.
    const QStringList withPassword =
        password.isEmpty() ? QStringList() : QStringList{QStringLiteral("-upw"), password};
    // pdftoppm writes its page images under this prefix.
    const QString pages = dir.filePath(QStringLiteral("page"));
    const ToolResult rendered =
        runTool(QStringLiteral("/usr/bin/pdftoppm"), withPassword + QStringList{QStringLiteral("-r"), QStringLiteral("72"),
                                                                           QStringLiteral("-png"), file, pages});
    EXPECT_EQ(rendered.exitCode, 0) << rendered.err.toStdString();
    EXPECT_EQ(syntaxComplaints(rendered.err), "") << "pdftoppm";
    // pdftotext writes to standard output ("-") in UTF-8, so the memo's accented word can be
    // searched for.
    const ToolResult text = runTool(QStringLiteral("/usr/bin/pdftotext"),
                             withPassword + QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8"), file,
                                                        QStringLiteral("-")});
    EXPECT_EQ(text.exitCode, 0) << text.err.toStdString();
    EXPECT_EQ(syntaxComplaints(text.err), "") << "pdftotext";
    EXPECT_TRUE(QString::fromUtf8(text.out).contains(QStringLiteral("žluťoučký"))) << text.out.toStdString();
    // pdfimages -list prints one table row per image, with its type column reading smask for a
    // soft mask.
    const ToolResult images =
        runTool(QStringLiteral("/usr/bin/pdfimages"), withPassword + QStringList{QStringLiteral("-list"), file});
    EXPECT_EQ(images.exitCode, 0) << images.err.toStdString();
    EXPECT_EQ(syntaxComplaints(images.err), "") << "pdfimages";
    // With transparency the images carry their masks.
    const bool transparency = c.setting == 0 ? c.on : !c.on;
    EXPECT_EQ(images.out.contains(" smask "), transparency) << images.out.toStdString();
}

// gtest needs names without spaces, so the case is written as e.g. "EncryptedOff" rather than as
// PrintTo writes it.
std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(kSettings[info.param.setting].name) + (info.param.on ? "On" : "Off");
}

INSTANTIATE_TEST_SUITE_P(EachOnAndOff, PdfSettings, ::testing::ValuesIn(allCases()), caseName);

} // namespace
} // namespace pdfsettings
