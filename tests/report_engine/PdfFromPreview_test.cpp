// The PDF button of the preview window: its settings dialog, the save
// dialog and the file, and what the user is told when a link names no page
// or a password cannot go into a PDF file.

#include "EngineFixture.h"

#include "Modal.h"
#include "ScriptedServices.h"
#include "zdExportPDF.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace enginetest;

namespace {

struct PreviewWithLinks {
    Fixture f;
    TzdPDFExport pdf{nullptr}; // as the report list owns one: it offers itself to the preview
    TzdPreviewForm form;

    PreviewWithLinks()
    {
        auto* band = f.band<TzdReportTitle>(QStringLiteral("Title"), 0, 80);
        f.memo(band, QStringLiteral("Bad"), 10, 10, 200, 20, QStringLiteral("Na stranu"))->SetURL(QStringLiteral("@abc"));
        f.memo(band, QStringLiteral("Web"), 10, 40, 200, 20, QStringLiteral("Web"))
            ->SetURL(QStringLiteral("https://example.cz/žluťoučký kůň/(ceník"));
        EXPECT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
        // The program's reports show their errors; the shell tool's are silent.
        f.report.EngineOptions()->NewSilentMode = simMessageBoxes;
        f.report.PreviewOptions()->Maximized = false;
        form.resize(800, 600);
        form.Init(&f.report, f.store());
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
};

QStringList errorBoxes(const plat::ScriptedServices& ui)
{
    QStringList texts;
    for (const plat::ServiceCall& c : ui.CallsOf(QStringLiteral("MessageBox")))
        texts << c.text;
    return texts;
}

// F's prepared report shown in the preview window and exported by its PDF
// button into File, the settings dialog confirmed as it stands: whether the
// file was written.
bool exportedFromThePreview(Fixture& F, plat::ScriptedServices& Ui, const QString& File)
{
    F.report.PreviewOptions()->Maximized = false;
    TzdPreviewForm form;
    form.resize(800, 600);
    form.Init(&F.report, F.store());
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return false;
    plat::ScopedModalRunner settings([](QDialog&) { return 1; });
    Ui.AnswerFile({File});
    QTest::mouseClick(form.Button(QStringLiteral("PdfB")), Qt::LeftButton);
    return QFile::exists(File);
}

} // namespace

TEST(PdfFromPreview, ABadPageLinkIsLeftOutTheFileWrittenAndTheUserTold)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    PreviewWithLinks w;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("odkazy.pdf"));
    ASSERT_TRUE(w.form.ActionOf(QStringLiteral("PdfB"))->isVisible());
    QToolButton* pdfButton = w.form.Button(QStringLiteral("PdfB"));
    ASSERT_NE(pdfButton, nullptr);
    int dialogs = 0;
    plat::ScopedModalRunner settings([&](QDialog& d) {
        ++dialogs;
        EXPECT_EQ(d.objectName(), QStringLiteral("zdPDFExportDialog"));
        return 1;
    });
    ui.AnswerFile({file});
    QTest::mouseClick(pdfButton, Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(QFile::exists(file));
    const QStringList boxes = errorBoxes(ui);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(QString::fromUtf8("Bad: odkaz na stránku \"abc\" neudává číslo stránky")))
        << boxes[0].toStdString();

    if (!QFile::exists(QStringLiteral("/usr/bin/qpdf")))
        return;
    QProcess qpdf;
    qpdf.start(QStringLiteral("/usr/bin/qpdf"), {QStringLiteral("--json"), file});
    ASSERT_TRUE(qpdf.waitForFinished(-1));
    const QString json = QString::fromUtf8(qpdf.readAllStandardOutput());
    // One link, to the web, in ASCII with the brackets escaped in the file.
    QStringList uris;
    for (auto it = QRegularExpression(QStringLiteral("\"/URI\": \"([^\"]*)\"")).globalMatch(json); it.hasNext();)
        uris << it.next().captured(1);
    ASSERT_EQ(uris.size(), 1) << json.left(3000).toStdString();
    EXPECT_EQ(uris[0], QStringLiteral("u:https://example.cz/%C5%BElu%C5%A5ou%C4%8Dk%C3%BD%20k%C5%AF%C5%88/(cen%C3%ADk"));
    EXPECT_EQ(json.count(QStringLiteral("\"/Subtype\": \"/Link\"")), 1);
}

// A setting the export cannot carry out writes no file, not even a
// temporary one, and the user is told why in Czech: a password a PDF cannot
// hold, pages asked for beyond the report.
TEST(PdfFromPreview, ARefusedExportWritesNoFileAndSaysWhyInCzech)
{
    struct Case {
        const char* field;
        QString typed;
        const char* told;
    };
    const Case cases[] = {
        {"UserPassE", QStringLiteral("heslo\u4E2D"), "Heslo uživatele obsahuje znak"},
        {"PageNumbersE", QStringLiteral("9"), "Žádná stránka k exportu"},
    };
    for (const Case& c : cases) {
        plat::ScriptedServices ui;
        plat::ScopedServices use(ui);
        PreviewWithLinks w;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("odmitnuto.pdf"));
        plat::ScopedModalRunner settings([&](QDialog& d) {
            QLineEdit* edit = d.findChild<QLineEdit*>(QString::fromLatin1(c.field));
            EXPECT_NE(edit, nullptr) << c.field;
            if (edit)
                edit->insert(c.typed); // as typed: the page field then chooses its pages
            return 1;
        });
        ui.AnswerFile({file});
        QTest::mouseClick(w.form.Button(QStringLiteral("PdfB")), Qt::LeftButton);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty()) << c.field;
        const QStringList boxes = errorBoxes(ui);
        ASSERT_EQ(boxes.size(), 1) << c.field << ": " << boxes.join(u'\n').toStdString();
        EXPECT_TRUE(boxes[0].contains(QString::fromUtf8(c.told))) << boxes[0].toStdString();
    }
}

// A character no installed font has, exported with "PDF/A" ticked in the
// settings: the file shows no missing glyph for it (it would read as the
// replacement character), and the user is told in Czech what was left out.
TEST(PdfFromPreview, PdfALeavesOutACharacterNoFontHasAndSaysSo)
{
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    Fixture f;
    TzdPDFExport pdf{nullptr};
    auto* band = f.band<TzdReportTitle>(QStringLiteral("Title"), 0, 80);
    f.memo(band, QStringLiteral("Zkumavka"), 10, 10, 300, 20, QStringLiteral("Zkumavka \U0001F9EA ok"));
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    f.report.EngineOptions()->NewSilentMode = simMessageBoxes;
    f.report.PreviewOptions()->Maximized = false;
    TzdPreviewForm form;
    form.resize(800, 600);
    form.Init(&f.report, f.store());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("archiv.pdf"));
    plat::ScopedModalRunner settings([&](QDialog& d) {
        auto* pdfA = d.findChild<QCheckBox*>(QStringLiteral("PDFACB"));
        EXPECT_NE(pdfA, nullptr);
        if (pdfA)
            pdfA->setChecked(true);
        return 1;
    });
    ui.AnswerFile({file});
    QTest::mouseClick(form.Button(QStringLiteral("PdfB")), Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(pdf.PdfA);
    const QStringList boxes = errorBoxes(ui);
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes[0].contains(
        QStringLiteral("Zkumavka: znak U+1F9EA nemá žádné nainstalované písmo, v souboru PDF/A byl vynechán")))
        << boxes[0].toStdString();

    if (!QFile::exists(QStringLiteral("/usr/bin/pdftotext")))
        return;
    QProcess text;
    text.start(QStringLiteral("/usr/bin/pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(-1));
    const QString read = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(read.contains(QStringLiteral("Zkumavka"))) << read.toStdString();
    EXPECT_TRUE(read.contains(QStringLiteral("ok"))) << read.toStdString();
    EXPECT_FALSE(read.contains(QChar(QChar::ReplacementCharacter))) << read.toStdString();
}

// A blank under a mark no installed font has shares its glyph with every
// other blank of the file, a letter composed with its mark with every
// other such letter: the file the PDF button writes reads back as the
// memos say all the same, the mark where it was and nowhere else.
TEST(PdfFromPreview, SharedGlyphsReadBackAsEachMemoSays)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/pdftotext")))
        GTEST_SKIP() << "poppler-utils are needed";
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    Fixture f;
    TzdPDFExport pdf{nullptr};
    auto* band = f.band<TzdReportTitle>(QStringLiteral("Title"), 0, 80);
    const QString marked = QStringLiteral("Kruh \u20DD kolem mezery");
    const QString czech = QStringLiteral("Kave\u0301 a Příliš žluťoučký kůň úpěl ďábelské ódy");
    f.memo(band, QStringLiteral("Kruh"), 10, 10, 400, 20, marked);
    f.memo(band, QStringLiteral("Kun"), 10, 40, 400, 20, czech);
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    f.report.EngineOptions()->NewSilentMode = simMessageBoxes;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kruh.pdf"));
    ASSERT_TRUE(exportedFromThePreview(f, ui, file));
    EXPECT_FALSE(pdf.PdfA);
    EXPECT_TRUE(errorBoxes(ui).isEmpty()) << errorBoxes(ui).join(u'\n').toStdString();

    QProcess check;
    check.start(QStringLiteral("/usr/bin/qpdf"), {QStringLiteral("--check"), file});
    if (check.waitForStarted()) {
        ASSERT_TRUE(check.waitForFinished(-1));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }
    QProcess text;
    text.start(QStringLiteral("/usr/bin/pdftotext"),
               {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(-1));
    QStringList read = QString::fromUtf8(text.readAllStandardOutput())
                           .normalized(QString::NormalizationForm_C)
                           .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList wanted =
        (marked + u' ' + czech).normalized(QString::NormalizationForm_C).split(u' ', Qt::SkipEmptyParts);
    read.sort();
    wanted.sort();
    EXPECT_EQ(read.join(u' ').toStdString(), wanted.join(u' ').toStdString());
}

// The file the PDF button writes holds every letter of a justified
// right-to-left paragraph and of a centred line with spacing between its
// characters inside their boxes, where the preview has them: the first
// line of the paragraph from the box's left (its room stretched between
// the words), the centred line about the box's middle.
TEST(PdfFromPreview, JustifiedRightToLeftAndSpacedCentredTextStayInTheirBoxes)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/pdftotext")))
        GTEST_SKIP() << "poppler-utils are needed";
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    Fixture f;
    TzdPDFExport pdf{nullptr};
    auto* band = f.band<TzdReportTitle>(QStringLiteral("Title"), 0, 200);
    TzdMemoView* rtl = f.memo(band, QStringLiteral("Rtl"), 10, 10, 300, 80,
                              QStringLiteral("אב גד הו זח טי כל מנסעפצקרשתאבגדהוזח"));
    rtl->HAlign = haBlock;
    rtl->RTLReading = true;
    TzdMemoView* spaced = f.memo(band, QStringLiteral("Spaced"), 10, 120, 300, 30, QStringLiteral("ab cd ef gh ij kl mn"));
    spaced->HAlign = haCenter;
    spaced->CharSpacing = 3;
    for (TzdMemoView* m : {rtl, spaced}) {
        m->Font()->SetName(QStringLiteral("DejaVu Sans"));
        m->Font()->SetSize(14);
    }
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("texty.pdf"));
    ASSERT_TRUE(exportedFromThePreview(f, ui, file));

    QProcess text;
    text.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(-1));
    const QString boxes = QString::fromUtf8(text.readAllStandardOutput());
    // Word boxes in pixels of the page (no margins: pixels are page pixels).
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">"));
    std::vector<QRectF> words;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto w = it.next();
        words.emplace_back(QPointF(w.captured(1).toDouble() / 0.75, w.captured(2).toDouble() / 0.75),
                           QPointF(w.captured(3).toDouble() / 0.75, w.captured(4).toDouble() / 0.75));
    }
    // The run reloads the template: the memos are known by their boxes.
    auto wordsOf = [&](const QRectF& box) {
        std::vector<QRectF> in;
        for (const QRectF& w : words)
            if (w.center().y() > box.top() && w.center().y() < box.bottom()) {
                EXPECT_GE(w.left(), box.left() - 1) << box.top();
                EXPECT_LE(w.right(), box.right() + 1) << box.top();
                in.push_back(w);
            }
        return in;
    };
    const std::vector<QRectF> paragraph = wordsOf(QRectF(10, 10, 300, 80));
    ASSERT_GE(paragraph.size(), 2u) << boxes.toStdString();
    double firstTop = paragraph[0].top(), firstLeft = 1e9;
    for (const QRectF& w : paragraph)
        firstTop = std::min(firstTop, w.top());
    for (const QRectF& w : paragraph)
        if (w.top() < firstTop + 5)
            firstLeft = std::min(firstLeft, w.left());
    EXPECT_NEAR(firstLeft, 10 + 2, 4); // the box's left and its gap
    const std::vector<QRectF> line = wordsOf(QRectF(10, 120, 300, 30));
    ASSERT_FALSE(line.empty()) << boxes.toStdString();
    QRectF all;
    for (const QRectF& w : line)
        all |= w;
    EXPECT_NEAR(all.center().x(), 10 + 150, 4);
}

// An underlined line with spacing between its characters, in the file the
// PDF button writes: its underline runs under every letter and the spacing
// after the last, as the preview's does (it stopped under the glyphs' own
// width, short of the last letters).
TEST(PdfFromPreview, TheUnderlineOfASpacedLineRunsUnderEveryLetter)
{
    if (!QFile::exists(QStringLiteral("/usr/bin/pdftotext")) || !QFile::exists(QStringLiteral("/usr/bin/pdftoppm")))
        GTEST_SKIP() << "poppler-utils are needed";
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    Fixture f;
    TzdPDFExport pdf{nullptr};
    auto* band = f.band<TzdReportTitle>(QStringLiteral("Title"), 0, 100);
    TzdMemoView* m = f.memo(band, QStringLiteral("Spaced"), 10, 20, 340, 40, QStringLiteral("ab cd ef"));
    m->CharSpacing = 6;
    m->Font()->SetName(QStringLiteral("DejaVu Sans"));
    m->Font()->SetSize(14);
    m->Font()->SetStyle(plat::TFontStyles{plat::fsUnderline});
    ASSERT_TRUE(f.prepare()) << f.report.ErrorList().join(u'\n').toStdString();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("podtrzeni.pdf"));
    ASSERT_TRUE(exportedFromThePreview(f, ui, file));

    // The last word's box, in pixels of the page.
    QProcess text;
    text.start(QStringLiteral("/usr/bin/pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(-1));
    const QString boxes = QString::fromUtf8(text.readAllStandardOutput());
    const QRegularExpressionMatch last =
        QRegularExpression(QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>ef</word>"))
            .match(boxes);
    ASSERT_TRUE(last.hasMatch()) << boxes.toStdString();
    const double lastRight = last.captured(1).toDouble() / 0.75;

    // The underline: the lowest run of inked rows in the memo's box.
    const QString png = dir.filePath(QStringLiteral("strana"));
    QProcess render;
    render.start(QStringLiteral("/usr/bin/pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                                       QStringLiteral("-singlefile"), file, png});
    ASSERT_TRUE(render.waitForFinished(-1));
    const QImage page = QImage(png + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    QRect underline;
    bool inRun = false;
    for (int y = 20; y < 60; ++y) {
        QRect row;
        for (int x = 10; x < 350; ++x) {
            const QRgb p = page.pixel(x, y);
            if ((255 - qRed(p)) + (255 - qGreen(p)) + (255 - qBlue(p)) > 200)
                row |= QRect(x, y, 1, 1);
        }
        if (row.isEmpty()) {
            inRun = false;
            continue;
        }
        underline = inRun ? underline | row : row;
        inRun = true;
    }
    ASSERT_FALSE(underline.isEmpty());
    EXPECT_LE(underline.left(), 14); // from the box's left and its gap
    EXPECT_GE(underline.right(), lastRight + 2) << "the word ends at " << lastRight;
}
