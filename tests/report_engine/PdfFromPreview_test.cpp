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
