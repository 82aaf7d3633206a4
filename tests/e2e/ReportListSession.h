#pragma once
// A user's session with the report list: the main window over a program
// folder whose "Ses" holds templates, the private CUPS scheduler as the
// installed printer, a data file opened as the user opens it, Ctrl+P and a
// template picked in the list; and the readers that check what came out
// (pdftoppm renders, zbar and zxing-cpp decode).

#include "Canvas.h"
#include "CodePage.h"
#include "CupsSandbox.h"
#include "Dialogs_fixture.h"
#include "Sestavy_f.h"
#include "zdClass_report.h"
#include "zdPreviewPages.h"
#include "zdToolRunner.h"
#include "../EventWait.h"
#include "../tools/RenderedOutputs.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>

namespace e2etest {

using namespace dialogtest;

// The program's data file of these rows ("<ROW .../>" each, their "id"
// from 1 up to count), in the program's code page.
inline QByteArray dataPacket(const QString& rows, int count)
{
    return plat::unicodeToCp1250(
        QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                       "<FIELD attrname=\"id\" fieldtype=\"i4\" readonly=\"true\" SUBTYPE=\"Autoinc\"/>"
                       "<FIELD attrname=\"kod\" fieldtype=\"string\" required=\"true\" WIDTH=\"50\"/>"
                       "<FIELD attrname=\"pole1\" fieldtype=\"string\" WIDTH=\"50\"/>"
                       "<FIELD attrname=\"pole2\" fieldtype=\"string\" WIDTH=\"50\"/>"
                       "<FIELD attrname=\"pole3\" fieldtype=\"string\" WIDTH=\"50\"/>"
                       "<FIELD attrname=\"pole4\" fieldtype=\"string\" WIDTH=\"50\"/>"
                       "</FIELDS><PARAMS AUTOINCVALUE=\"%1\"/></METADATA><ROWDATA>%2</ROWDATA></DATAPACKET>")
            .arg(count + 1)
            .arg(rows));
}

class ReportListSession : public DialogTest {
protected:
    // The tools a test reads its output with, besides pdftoppm.
    virtual QStringList readers() const { return {QStringLiteral("zbarimg"), QStringLiteral("ZXingReader")}; }

    void SetUp() override
    {
        QString error;
        if (!printtest::StartSandbox(error)) {
            if (qgetenv("CI") == "true")
                FAIL() << "The end-to-end tests need cupsd (cups-daemon): " << error.toStdString();
            GTEST_SKIP() << "No private CUPS scheduler: " << error.toStdString();
        }
        for (const QString& tool : QStringList{QStringLiteral("pdftoppm")} + readers()) {
            if (zdtest::toolAvailable(tool))
                continue;
            if (qgetenv("CI") == "true")
                FAIL() << tool.toStdString() << " is missing";
            GTEST_SKIP() << tool.toStdString() << " is missing";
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
        QDir().mkpath(dir.filePath(QStringLiteral("Ses")));
    }

    // A template of the program's "Ses" folder, as the designer saves it.
    void writeTemplate(const QString& name, const QString& text)
    {
        QFile file(dir.filePath(QStringLiteral("Ses/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // A data file written elsewhere, opened with Ctrl+O.
    void openDataFile(const QString& file)
    {
        ui.AnswerFile({file});
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        ASSERT_TRUE(table().Active());
    }

    // A data file of the program written with these bytes, then opened.
    void openPacket(const char* name, const QByteArray& packet)
    {
        QFile data(path(name));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.write(packet);
        data.close();
        openDataFile(path(name));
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

    // A template printed from the report list as a user prints it: Ctrl+P,
    // the template picked, "Tisk", then printDialog in the print dialog.
    // The job the queue captured (empty when none came).
    printtest::CapturedJob printFromTheList(const QString& file, Step printDialog)
    {
        onModal(pickAndPress(file, "Tl_Tisk"));
        onModal(std::move(printDialog));
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
        EXPECT_EQ(jobs.size(), 1);
        return jobs.value(0);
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

    // The preview prepares inside its own loop, pages appearing as they are
    // built; the user waits for the last one, when the PDF button is
    // enabled (it is not while the preparation runs).
    QToolButton* waitForPreparedPreview(QDialog& preview)
    {
        auto* button = preview.findChild<QToolButton*>(QStringLiteral("PdfB"));
        EXPECT_NE(button, nullptr);
        EXPECT_TRUE(button && button->isVisibleTo(&preview));
        EXPECT_TRUE(test::eventsUntil(
            [this, button] { return button && button->isEnabled() && !shownList->zdReport1->EngineRunning(); }));
        return button;
    }

    // The PDF of the preview: its PDF button, OK in the export dialog and
    // the file chosen.
    void exportPdf(QToolButton* pdfButton, const QString& pdf)
    {
        onModal(clickOk());
        ui.AnswerFile({pdf});
        if (pdfButton)
            QTest::mouseClick(pdfButton, Qt::LeftButton);
    }

    // "Náhled" in the report list for the template file; in the preview,
    // once the pages are there, each page drawn as the preview draws it at
    // dpi (into shown, in grey unless shownInColour), the PDF button (writing pdf) and "Tisk"
    // with OK. The printed job's file; empty when the job or the PDF did
    // not come.
    QString previewExportAndPrint(const QString& file, const QString& pdf, int dpi, QList<QImage>& shown)
    {
        onModal(pickAndPress(file, "Tl_Nahled"));
        onModal([this, pdf, dpi, &shown](QDialog& d) -> int {
            QToolButton* pdfButton = waitForPreparedPreview(d);
            auto* pages = dynamic_cast<TzdPreviewPages*>(shownList->zdReport1->ActivePreviewPages());
            EXPECT_NE(pages, nullptr);
            if (!pages)
                return int(QDialog::Rejected);
            const QSize a4(int(210 / 25.4 * dpi), int(297 / 25.4 * dpi));
            for (int page = 0; page < pages->GetPageCount(); ++page) {
                QImage image(a4, QImage::Format_RGB32);
                image.fill(Qt::white);
                plat::TCanvas canvas(&image);
                EXPECT_TRUE(pages->DrawPage(page, &canvas, dpi / 96.0L, dpi / 96.0L, 0, 0));
                shown << (shownInColour ? image : image.convertToFormat(QImage::Format_Grayscale8));
            }
            exportPdf(pdfButton, pdf);
            onModal(clickOk());
            QTest::mouseClick(child<QToolButton>(d, "PrintB"), Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        const QList<printtest::CapturedJob> jobs = printtest::WaitForJobs(QStringLiteral("ZdA4"), 1);
        EXPECT_EQ(jobs.size(), 1);
        EXPECT_TRUE(QFileInfo::exists(pdf));
        return jobs.size() == 1 && QFileInfo::exists(pdf) ? jobs[0].dataFile : QString();
    }

    // The pages of a PDF rendered in grey, as PNG files named after prefix.
    QStringList renderPdf(const QString& pdf, const QString& prefix, int dpi = 300)
    {
        const QString base = dir.filePath(prefix);
        const zdtest::ToolResult r =
            zdtest::runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi),
                                                         QStringLiteral("-gray"), QStringLiteral("-png"), pdf, base});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList pages;
        const QStringList names = QDir(dir.path()).entryList({prefix + QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        for (const QString& page : names)
            pages << dir.filePath(page);
        EXPECT_FALSE(pages.isEmpty()) << "no page rendered";
        return pages;
    }

    // Every code read from the pictures, sorted, each once. A code counts as
    // read when one of the decoders reads it: on a page full of symbols zbar
    // passes over some QR symbols that decode alone, and zxing-cpp over
    // others, or stops on an assertion in its downscaled pass (hence the
    // second run without it).
    static QStringList decodeCodes(const QStringList& pages)
    {
        QSet<QString> decoded;
        const zdtest::ToolResult z = zdtest::runTool(QStringLiteral("zbarimg"),
                                                     QStringList{QStringLiteral("-q"), QStringLiteral("--raw")} + pages);
        for (const QString& line : QString::fromUtf8(z.out).split(u'\n', Qt::SkipEmptyParts))
            decoded << line.trimmed();
        for (const QStringList& options :
             {QStringList{QStringLiteral("-1")}, QStringList{QStringLiteral("-1"), QStringLiteral("-noscale")}}) {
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

    QString templateFolder() const { return QStringLiteral(SORVAMET_BIN_DIR "/Ses"); }

    TSestavyZazaDuzudi* shownList = nullptr;
    bool shownInColour = false; // the preview's pages as drawn, not in grey

    // The cell (in dots at dpi) of a printed job alone, rendered by poppler
    // and put on white with room around it for the readers' quiet zones, as
    // "labelNN.png" for label n (0-based).
    QString renderCellAlone(const QString& pdf, const QRect& cell, int dpi, int n)
    {
        const QString base = dir.filePath(QStringLiteral("label%1").arg(n + 1, 2, 10, QChar(u'0')));
        const zdtest::ToolResult r = zdtest::runTool(
            QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), QStringLiteral("-x"), QString::number(cell.x()), QStringLiteral("-y"),
             QString::number(cell.y()), QStringLiteral("-W"), QString::number(cell.width()), QStringLiteral("-H"),
             QString::number(cell.height()), pdf, base});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage alone(base + QStringLiteral(".png"));
        EXPECT_FALSE(alone.isNull()) << n;
        return saveCellAlone(alone, base);
    }

    // A cell cut out of a picture, put on white with room around it for
    // the readers' quiet zones, saved as base + ".png".
    static QString saveCellAlone(const QImage& alone, const QString& base)
    {
        QImage label(alone.width() + 400, alone.height() + 400, QImage::Format_Grayscale8);
        label.fill(Qt::white);
        QPainter p(&label);
        p.drawImage(QPoint(200, 200), alone);
        p.end();
        EXPECT_TRUE(label.save(base + QStringLiteral(".png")));
        return base + QStringLiteral(".png");
    }
};

// Inked pixels of a grey page outside every one of the cells, as "x,y" of
// the first few. Thin bars are grey at a page's resolution: any grey counts
// (darker than Paper).
inline QStringList inkOutside(const QImage& page, const QList<QRectF>& cells, int Paper = 200)
{
    QStringList found;
    for (int y = 0; y < page.height() && found.size() < 5; ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width() && found.size() < 5; ++x) {
            if (line[x] >= Paper)
                continue;
            const QPointF at(x + 0.5, y + 0.5);
            if (std::none_of(cells.begin(), cells.end(), [&](const QRectF& r) { return r.contains(at); }))
                found << QStringLiteral("%1,%2").arg(x).arg(y);
        }
    }
    return found;
}

// The cells grown to whole pixels: a rasteriser inks a pixel that ink
// covers in part, where a symbol takes its room to its cell's edge.
inline QList<QRectF> wholePixels(const QList<QRectF>& cells)
{
    QList<QRectF> grown;
    for (const QRectF& cell : cells)
        grown << QRectF(cell.toAlignedRect());
    return grown;
}

// The whole pixels inside a cell: where a code of a PDF takes its room to
// its cell's edge, a rasteriser inks the pixel the edge crosses, and that
// sliver of the code beside would stand in a cell cut out with it.
inline QRect pixelsInside(const QRectF& cell)
{
    return QRect(QPoint(int(std::ceil(cell.left())), int(std::ceil(cell.top()))),
                 QPoint(int(std::floor(cell.right())) - 1, int(std::floor(cell.bottom())) - 1));
}

// An image of a PDF as the file places it: its page (from 1), and where it
// and the ink of its own pixels show on the page, in dots at the asked
// resolution from the page's top left.
struct PlacedImage {
    int page = 0;
    QRectF place, ink;
};

// Every image drawn on the pages of a PDF, in the order drawn: its pixels
// as pdfimages writes them (as "<root>-NNN.png") carried through the matrix
// that places it (read from qpdf's plain form), so that no rasteriser moves
// their edges to whole pixels of its own.
inline QList<PlacedImage> pdfImages(const QString& file, const QString& root, int dpi)
{
    const zdtest::ToolResult info = zdtest::runTool(QStringLiteral("pdfinfo"), {file});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+) pts")).match(QString::fromUtf8(info.out));
    EXPECT_TRUE(size.hasMatch()) << info.out.toStdString();
    const double pageHeight = size.captured(2).toDouble();
    const QString plain = root + QStringLiteral("-plain.pdf");
    zdtest::runTool(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), file, plain});
    QFile content(plain);
    EXPECT_TRUE(content.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(content.readAll());
    EXPECT_EQ(zdtest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-png"), file, root}).exitCode, 0);
    // page num type ...: the page of each image, in the order drawn.
    QList<int> pages;
    const zdtest::ToolResult list = zdtest::runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
    for (const QByteArray& line : list.out.split('\n').mid(2))
        if (!line.trimmed().isEmpty() && line.simplified().split(' ').value(2) == "image")
            pages << line.simplified().split(' ').value(0).toInt();
    // An image may be cut off by a rectangle just before it ("x y w h re W n").
    QRegularExpressionMatchIterator placed =
        QRegularExpression(QStringLiteral("(?:([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) re W n\\s+)?"
                                          "([-0-9.]+) 0 0 ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) cm\\s+/Im[0-9]+ Do"))
            .globalMatch(text);
    const double dot = dpi / 72.0;
    QList<PlacedImage> images;
    for (int k = 0; placed.hasNext(); ++k) {
        const QRegularExpressionMatch m = placed.next();
        const QImage image =
            QImage(root + QStringLiteral("-%1.png").arg(k, 3, 10, QChar(u'0'))).convertToFormat(QImage::Format_Grayscale8);
        EXPECT_FALSE(image.isNull()) << k;
        if (image.isNull())
            continue;
        const double a = m.captured(5).toDouble(), d = m.captured(6).toDouble();
        const double e = m.captured(7).toDouble(), f = m.captured(8).toDouble();
        QRectF shown(QPointF(-1e9, -1e9), QPointF(1e9, 1e9));
        if (m.hasCaptured(1)) {
            const double cx = m.captured(1).toDouble(), cy = m.captured(2).toDouble();
            const double cw = m.captured(3).toDouble(), ch = m.captured(4).toDouble();
            shown = QRectF(QPointF(cx * dot, (pageHeight - cy - ch) * dot), QPointF((cx + cw) * dot, (pageHeight - cy) * dot));
        }
        // The image's pixels x0..x1, y0..y1 on the page, as far as they show.
        const auto onPage = [&](double x0, double y0, double x1, double y1) {
            const double top = pageHeight - (f + d);
            return QRectF(QPointF((e + a * x0 / image.width()) * dot, (top + d * y0 / image.height()) * dot),
                          QPointF((e + a * x1 / image.width()) * dot, (top + d * y1 / image.height()) * dot))
                .intersected(shown);
        };
        const QRect ink = outputs::boxOf(image, image.rect(), [](QRgb p) { return qGray(p) < 128; });
        images << PlacedImage{pages.value(k), onPage(0, 0, image.width(), image.height()),
                              ink.isNull() ? QRectF()
                                           : onPage(ink.left(), ink.top(), ink.right() + 1, ink.bottom() + 1)};
    }
    EXPECT_EQ(images.size(), pages.size());
    return images;
}

// Empty when the part of an image (its place, or its ink) lies inside one
// of the cells (in dots, to the two decimals of a point the file keeps);
// else what lies where.
inline std::string placedOutside(const PlacedImage& image, const QRectF& part, const QList<QRectF>& cells)
{
    constexpr double kRounding = 0.05;
    for (const QRectF& cell : cells)
        if (cell.adjusted(-kRounding, -kRounding, kRounding, kRounding).contains(part))
            return {};
    auto text = [](const QRectF& r) {
        return QStringLiteral("%1,%2 - %3,%4").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom()).toStdString();
    };
    std::string out = "image " + text(image.place) + ", ink " + text(image.ink) + ": " + text(part) + " outside";
    for (const QRectF& cell : cells)
        out += " cell " + text(cell);
    return out;
}

} // namespace e2etest
