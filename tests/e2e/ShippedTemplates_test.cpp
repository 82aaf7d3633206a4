// The shipped label templates printed the way a user prints them: a data
// file opened in the main window, Ctrl+P, the template picked in the report
// list, "Tisk" and OK in the print dialog. The job the private CUPS
// scheduler captured is rendered at 300 dpi and every record's code must
// decode from it (zbar and zxing-cpp). The same through "Náhled" and the preview's PDF button.

#include "CupsSandbox.h"
#include "Decoders.h"
#include "Dialogs_fixture.h"
#include "Sestavy_f.h"
#include "TypedData_fixture.h"
#include "zdClass_report.h"
#include "zdToolRunner.h"

#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>

using namespace dialogtest;

namespace {

// The modulo-10 check digit of an EAN-13's first twelve digits.
QChar eanCheckDigit(const QString& twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve[i].digitValue() * (i % 2 ? 3 : 1);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

// 20 codes of 12 digits, which the EAN-13 labels complete with their check
// digit, and 16 whole EAN-13 codes.
QStringList recordCodes()
{
    QStringList codes;
    for (int i = 0; i < 20; ++i)
        codes << QStringLiteral("85940%1").arg(1234567 + i * 7919, 7, 10, QChar(u'0'));
    for (int i = 0; i < 16; ++i) {
        const QString twelve = QStringLiteral("40%1").arg(6381333 + i * 104729, 10, 10, QChar(u'0'));
        codes << twelve + eanCheckDigit(twelve);
    }
    return codes;
}

// What a scanner reads from a code's label: an EAN-13 label carries the
// check digit of a 12-digit code.
QString scannedAs(const QString& templateFile, const QString& code)
{
    if (templateFile == u"EAN13.zd3" && code.size() == 12)
        return code + eanCheckDigit(code);
    return code;
}

// The codes one list lacks of the other, for a readable failure.
std::string missing(const QStringList& expected, const QStringList& decoded)
{
    QStringList out;
    for (const QString& code : expected)
        if (!decoded.contains(code))
            out << code;
    return out.join(u' ').toStdString();
}

QString templateFolder() { return QStringLiteral(SORVAMET_BIN_DIR "/Ses"); }

class ShippedTemplate : public DialogTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        QString error;
        if (!printtest::StartSandbox(error)) {
            if (qgetenv("CI") == "true")
                FAIL() << "The end-to-end tests need cupsd (cups-daemon): " << error.toStdString();
            GTEST_SKIP() << "No private CUPS scheduler: " << error.toStdString();
        }
        for (const char* tool : {"pdftoppm", "pdftotext", "zbarimg", "ZXingReader"}) {
            if (zdtest::toolAvailable(QString::fromLatin1(tool)))
                continue;
            if (qgetenv("CI") == "true")
                FAIL() << tool << " is missing";
            GTEST_SKIP() << tool << " is missing";
        }
        const QDir capture(printtest::SandboxFolder() + QStringLiteral("/capture/ZdA4"));
        for (const QString& f : capture.entryList(QDir::Files))
            QFile::remove(capture.filePath(f));
        DialogTest::SetUp();
        // Each window runs modal, as in the program, so that the windows
        // opened from it know which window they open from.
        plat::SetModalRunner([this](QDialog& d) {
            d.setWindowModality(Qt::ApplicationModal);
            return runStep(d);
        });
        // Shortcuts reach the active window only.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The program's folder holds the templates the program ships.
        QDir().mkpath(dir.filePath(QStringLiteral("Ses")));
        for (const QString& f : QDir(templateFolder()).entryList({QStringLiteral("*.zd3")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(templateFolder() + u'/' + f, dir.filePath(QStringLiteral("Ses/") + f)));
        writeDataFile();
    }

    // A data file of the program, closed; then opened as a user opens it.
    void writeDataFile()
    {
        newFile("stitky.xml");
        int n = 0;
        for (const QString& code : recordCodes())
            addRecord(code, QStringLiteral("Zboží %1").arg(++n), QStringLiteral("Šarže"));
        QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
        ASSERT_FALSE(table().Active());
        ui.AnswerFile({path("stitky.xml")});
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        ASSERT_TRUE(table().Active());
        ASSERT_EQ(table().RecordCount(), recordCodes().size());
    }

    // In the report list: a click on the template's node, then on button.
    Step pickAndPress(const QString& file, const char* button)
    {
        return [this, file, button](QDialog& d) {
            auto* list = dynamic_cast<TSestavyZazaDuzudi*>(&d);
            EXPECT_NE(list, nullptr) << d.objectName().toStdString();
            if (!list)
                return int(QDialog::Rejected);
            shownList = list;
            const auto& found = list->Predlohy();
            const auto it = std::find_if(found.begin(), found.end(),
                                         [&](const TVlastnostPredlohy& p) { return p.Soubor == file; });
            EXPECT_NE(it, found.end()) << file.toStdString();
            if (it == found.end())
                return int(QDialog::Rejected);
            QTreeWidgetItem* node = list->SeznamSestav->topLevelItem(0)->child(it->Cislo - 1);
            list->SeznamSestav->scrollToItem(node);
            QTest::mouseClick(list->SeznamSestav->viewport(), Qt::LeftButton, {},
                              list->SeznamSestav->visualItemRect(node).center());
            EXPECT_EQ(list->SeznamSestav->currentItem(), node);
            EXPECT_TRUE(list->Tl_Tisk->isEnabled());
            QTest::mouseClick(child<QPushButton>(d, button), Qt::LeftButton);
            QTest::mouseClick(list->Tl_Konec, Qt::LeftButton);
            return int(QDialog::Rejected);
        };
    }

    // A window the list opens is seen above it, however the list stays on
    // top of the other windows.
    void expectAboveTheList(QWidget& w) const
    {
        ASSERT_NE(shownList, nullptr);
        EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << w.objectName().toStdString();
        ASSERT_NE(w.windowHandle(), nullptr);
        EXPECT_EQ(w.windowHandle()->transientParent(), shownList->windowHandle()) << w.objectName().toStdString();
    }

    // The print dialog the list opens: above the list, OK.
    Step printDialogOk()
    {
        return [this](QDialog& d) {
            expectAboveTheList(d);
            return clickOk()(d);
        };
    }

    static Step clickOk()
    {
        return [](QDialog& d) {
            auto* ok = d.findChild<QPushButton*>(QStringLiteral("OkB"));
            EXPECT_NE(ok, nullptr) << d.objectName().toStdString();
            if (ok)
                QTest::mouseClick(ok, Qt::LeftButton);
            return d.result();
        };
    }

    // The PDF of the preview: its PDF button, OK in the export dialog and
    // the file chosen; then the preview is closed.
    Step exportPdfFromPreview(const QString& pdf)
    {
        return [this, pdf](QDialog& d) -> int {
            expectAboveTheList(d);
            auto* button = d.findChild<QToolButton*>(QStringLiteral("PdfB"));
            EXPECT_NE(button, nullptr);
            EXPECT_TRUE(button && button->isVisibleTo(&d));
            // The preview prepares inside its own loop, pages appearing as
            // they are built; the user waits for the last one, when the
            // button is enabled (it is not while the preparation runs).
            [this, button] {
                QTRY_VERIFY_WITH_TIMEOUT(button && button->isEnabled() && !shownList->zdReport1->EngineRunning(),
                                         60000);
            }();
            onModal(clickOk());
            ui.AnswerFile({pdf});
            if (button)
                QTest::mouseClick(button, Qt::LeftButton);
            return int(QDialog::Rejected);
        };
    }

    // Every code read from the PDF's pages rendered at 300 dpi, sorted. A
    // code counts as read when one of the decoders reads it: on a page full
    // of symbols zbar passes over some QR symbols that decode alone, and
    // zxing-cpp over others, or stops on an assertion in its downscaled pass
    // (hence the second run without it).
    QStringList decodePdf(const QString& pdf)
    {
        const QString prefix = dir.filePath(QStringLiteral("page"));
        const zdtest::ToolResult r =
            zdtest::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"),
                                                         QStringLiteral("-gray"), QStringLiteral("-png"), pdf, prefix});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList pages;
        for (const QString& page : QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
            pages << dir.filePath(page);
        EXPECT_FALSE(pages.isEmpty()) << "no page rendered";
        QSet<QString> decoded;
        const zdtest::ToolResult z = zdtest::runTool(QStringLiteral("zbarimg"), QStringList{QStringLiteral("-q"), QStringLiteral("--raw")} + pages);
        for (const QString& line : QString::fromUtf8(z.out).split(u'\n', Qt::SkipEmptyParts))
            decoded << line.trimmed();
        for (const QStringList& options : {QStringList{QStringLiteral("-1")},
                                           QStringList{QStringLiteral("-1"), QStringLiteral("-noscale")}}) {
            // One line per symbol: the file, the format, the text in quotes.
            const zdtest::ToolResult x = zdtest::runTool(QStringLiteral("ZXingReader"), options + pages);
            for (const QString& line : QString::fromUtf8(x.out).split(u'\n', Qt::SkipEmptyParts)) {
                const qsizetype open = line.indexOf(u'"');
                if (open >= 0 && line.endsWith(u'"') && line.size() > open + 1)
                    decoded << line.mid(open + 1, line.size() - open - 2);
            }
        }
        QStringList sorted(decoded.begin(), decoded.end());
        sorted.sort();
        return sorted;
    }

    TSestavyZazaDuzudi* shownList = nullptr;

    QStringList expectedCodes(const QString& file) const
    {
        QStringList codes;
        for (const QString& code : recordCodes())
            codes << scannedAs(file, code);
        codes.sort();
        return codes;
    }
};

// The printing and the preview in suites of their own, which run side by side.
class PrintedTemplate : public ShippedTemplate {};
class PreviewedTemplate : public ShippedTemplate {};

TEST_P(PrintedTemplate, PrintsEveryRecordFromTheReportList)
{
    const QString file = QString::fromLatin1(GetParam());
    onModal(pickAndPress(file, "Tl_Tisk"));
    onModal(printDialogOk());
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();

    const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
    ASSERT_EQ(jobs.size(), 1);
    ASSERT_TRUE(jobs[0].data.startsWith("%PDF")) << jobs[0].type.toStdString();
    const QStringList decoded = decodePdf(jobs[0].dataFile);
    EXPECT_TRUE(decoded == expectedCodes(file)) << "not read: " << missing(expectedCodes(file), decoded)
                                                << "\nunexpected: " << missing(decoded, expectedCodes(file));
    std::printf("%s printed: %d of %d codes decoded\n", GetParam(), int(decoded.size()),
                int(recordCodes().size()));
}

TEST_P(PreviewedTemplate, ExportsEveryRecordToPdf)
{
    const QString file = QString::fromLatin1(GetParam());
    const QString pdf = path("stitky.pdf");
    onModal(pickAndPress(file, "Tl_Nahled"));
    onModal(exportPdfFromPreview(pdf));
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();

    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QStringList decoded = decodePdf(pdf);
    EXPECT_TRUE(decoded == expectedCodes(file)) << "not read: " << missing(expectedCodes(file), decoded)
                                                << "\nunexpected: " << missing(decoded, expectedCodes(file));
    std::printf("%s previewed and exported: %d of %d codes decoded\n", GetParam(), int(decoded.size()),
                int(recordCodes().size()));
}

// A data file of another program, with a decimal field, opened in the main
// window (Ctrl+W, Ctrl+O), previewed from the report list (Ctrl+P, "Náhled") and
// exported from the preview: the PDF shows the numbers added and compared
// as numbers, not joined and compared as texts.
class TypedDataTemplate : public ShippedTemplate {};

TEST_F(TypedDataTemplate, DecimalsOfAnotherProgramsFileAddUpInThePreview)
{
    CzechFormats czech;
    ASSERT_TRUE(writeAll(path("ceny.xml"), typedPacket("fieldtype=\"r8\"", {"3.5", "0", "10.25", "", "1", "7"})));
    writeTypedTemplate(dir.filePath(QStringLiteral("Ses/ceny.zd3")), fkNumeric, QStringLiteral("%2.2f"), true);
    QTest::keyClick(window.get(), Qt::Key_W, Qt::ControlModifier);
    ui.AnswerFile({path("ceny.xml")});
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(table().RecordCount(), 6);
    const QString pdf = path("ceny.pdf");
    onModal(pickAndPress(QStringLiteral("ceny.zd3"), "Tl_Nahled"));
    onModal(exportPdfFromPreview(pdf));
    QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();

    const zdtest::ToolResult text = zdtest::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    const QString shown = QString::fromUtf8(text.out);
    EXPECT_TRUE(shown.contains(QStringLiteral("21,75|10,25"))) << shown.toStdString();
    for (const char* value : {"3,50", "0,00", "10,25", "1,00", "7,00"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(value))) << value;
}

std::string templateName(const ::testing::TestParamInfo<const char*>& info)
{
    return QString::fromLatin1(info.param).section(u'.', 0, 0).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Labels, PrintedTemplate, ::testing::Values("Code128.zd3", "EAN13.zd3", "QR.zd3"), templateName);
INSTANTIATE_TEST_SUITE_P(Labels, PreviewedTemplate, ::testing::Values("Code128.zd3", "EAN13.zd3", "QR.zd3"), templateName);

} // namespace
