#pragma once
// The report list over a data file of the program's main window, its
// preview opened by "Náhled" as the program opens it (the preview window
// of the report library, not the designer), and the labels of the shipped
// Code 128 template with a picture beside each code; the print tests'
// scheduler as the printer.

#include "Sestavy_f.h"

#include "Canvas.h"
#include "CupsSandbox.h"
#include "Dialogs_fixture.h"
#include "Graphics.h"
#include "zdClass_band.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_report.h"
#include "zdDBSet.h"
#include "zdPreviewForm.h"
#include "zdPreviewPages.h"
#include "zdReportWindows.h"
#include "../EventWait.h"
#include "../ReportTestUnits.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

#include <memory>
#include <set>

namespace reportpictures {

using namespace dialogtest;

// The PNG pictures decoded so far (the windows' own button strips are
// bitmaps, decoded as each window opens).
inline quint64 pngDecodings()
{
    return plat::PictureDecodingCount("TPngImage");
}

class ReportListPictures : public DialogTest {
protected:
    void SetUp() override
    {
        testunits::startReportUnits();
        previousWindows = zdSetReportWindows(&program);
        DialogTest::SetUp();
    }
    void TearDown() override
    {
        DialogTest::TearDown();
        zdSetReportWindows(previousWindows);
    }

    // The labels' picture ("Obrazek" of the template writeLabels wrote)
    // drawn transparent or not, by Key.
    void setLabelsPictureTransparency(bool Transparent, plat::TColor Key)
    {
        plat::TComponent host(nullptr);
        auto* adapter = new TzdDBDataset(&host);
        adapter->SetName(QStringLiteral("zdDBDataset1"));
        TzdReport r(&host);
        ASSERT_TRUE(r.LoadFromFile(dir.filePath(QStringLiteral("Ses/stitky.zd3"))));
        auto* picture = dynamic_cast<TzdPictureView*>(r.FindObject(QStringLiteral("Obrazek")));
        ASSERT_NE(picture, nullptr);
        picture->SetTransparent(Transparent);
        picture->TransparentColor = Key;
        r.SaveToFile(dir.filePath(QStringLiteral("Ses/stitky.zd3")));
    }

    // The prepared report saved as File by the preview's export menu.
    void saveAs(TzdPreviewForm& form, const QString& File)
    {
        ui.AnswerFile({File});
        if (QAction* save = menuItem(form, "SaveMI"))
            save->trigger();
    }
    // The same, and the file opened again by the preview's open button.
    void saveAndOpen(TzdPreviewForm& form, const QString& File)
    {
        saveAs(form, File);
        ui.AnswerFile({File});
        QTest::mouseClick(form.Button(QStringLiteral("OpenB")), Qt::LeftButton);
    }

    // The preview's PDF button: the export dialog confirmed with or without
    // its transparency, the file named.
    void exportPdf(TzdPreviewForm& Form, const QString& Pdf, bool Transparency)
    {
        onModal([Transparency](QDialog& options) {
            auto* check = options.findChild<QCheckBox*>(QStringLiteral("TransparentCB"));
            EXPECT_NE(check, nullptr);
            if (check)
                check->setChecked(Transparency);
            return int(QDialog::Accepted);
        });
        ui.AnswerFile({Pdf});
        QTest::mouseClick(Form.Button(QStringLiteral("PdfB")), Qt::LeftButton);
    }

    // The shipped Code 128 labels with a picture beside each code: held in
    // the template, or read for each label from the file FileLink names;
    // the prepared pages keep their pictures in memory or in a file.
    void writeLabels(const QByteArray& Picture, const QString& FileLink = {}, bool PicturesInFile = false,
                     const QRect& Bounds = QRect(190, 84, 40, 40))
    {
        plat::TComponent host(nullptr);
        auto* adapter = new TzdDBDataset(&host);
        adapter->SetName(QStringLiteral("zdDBDataset1"));
        TzdReport r(&host);
        ASSERT_TRUE(r.LoadFromFile(QStringLiteral(SORVAMET_BIN_DIR "/Ses/Code128.zd3")));
        r.PreviewOptions()->PictureCacheInFile = PicturesInFile;
        auto* band = dynamic_cast<TzdBand*>(r.FindObject(QStringLiteral("MasterData1")));
        ASSERT_NE(band, nullptr);
        auto* picture = new TzdPictureView(band);
        picture->SetParent(band);
        picture->SetName(QStringLiteral("Obrazek"));
        picture->SetBounds(Bounds.left(), Bounds.top(), Bounds.width(), Bounds.height());
        if (FileLink.isEmpty())
            picture->Picture()->LoadFromBytes(Picture);
        else
            picture->FileLink = FileLink;
        QDir().mkpath(dir.filePath(QStringLiteral("Ses")));
        r.SaveToFile(dir.filePath(QStringLiteral("Ses/stitky.zd3")));
    }

    // The print tests' scheduler with its test queue ZdA4, emptied; false
    // (a failure under CI) when it cannot start.
    static bool startPrinting()
    {
        QString sandboxError;
        const bool printing = printtest::StartSandbox(sandboxError);
        if (!printing && qgetenv("CI") == "true")
            ADD_FAILURE() << "Printing needs cupsd (cups-daemon): " << sandboxError.toStdString();
        if (!printing)
            return false;
        QDir capture(printtest::SandboxFolder() + QStringLiteral("/capture/ZdA4"));
        for (const QString& f : capture.entryList(QDir::Files))
            capture.remove(f);
        printtest::UseQueue("ZdA4");
        return true;
    }
    void addRecords(int Count)
    {
        for (int i = table().RecordCount(); i < Count; ++i)
            addRecord(QStringLiteral("K%1").arg(1000 + i), QStringLiteral("Zboží %1").arg(i + 1));
    }

    std::unique_ptr<TSestavyZazaDuzudi> list()
    {
        return std::make_unique<TSestavyZazaDuzudi>(window->ClientDataSet1, window->AdresarProgramu);
    }

    // The preview the list opened, once the user sees its last page.
    static TzdPreviewForm* preparedPreview(QDialog& Dialog, TzdReport& Report)
    {
        auto* form = Dialog.findChild<TzdPreviewForm*>();
        EXPECT_NE(form, nullptr);
        if (form)
            EXPECT_TRUE(test::eventsUntil(
                [&] { return form->Button(QStringLiteral("PrintB"))->isEnabled() && !Report.EngineRunning(); }));
        return form;
    }

    // An item of the menu of the preview's "save" button.
    static QAction* menuItem(TzdPreviewForm& Form, const char* Name)
    {
        for (QAction* a : Form.ExportPopup->actions())
            if (a->objectName() == QLatin1String(Name))
                return a;
        ADD_FAILURE() << Name << " is not in the menu";
        return nullptr;
    }

    // The picture objects of the first prepared page: how many there are,
    // how many hold the picture, in how many buffers, and how many of them
    // the page, drawn as the preview draws it, shows with the black middle
    // of the picture.
    struct Shown {
        int objects = 0, holding = 0, drawn = 0;
        std::set<const void*> buffers;
    };
    static Shown shown(TzdReport& Report, const QByteArray& Picture)
    {
        Shown s;
        TzdCustomPreviewPages* pages = Report.ActivePreviewPages();
        if (!pages || pages->GetPageCount() == 0)
            return s;
        TzdReportPage* page = pages->GetPage(0);
        QImage image(int(page->PaperWidth() * zd01cm), int(page->PaperHeight() * zd01cm), QImage::Format_RGB32);
        image.fill(Qt::white);
        plat::TCanvas canvas(&image);
        pages->DrawPage(0, &canvas, 1, 1, 0, 0);
        canvas.ReleaseDevice();
        for (TzdComponent* c : page->AllObjects()) {
            auto* p = dynamic_cast<TzdPictureView*>(c);
            if (!p)
                continue;
            ++s.objects;
            if (p->Picture()->Graphic() && p->Picture()->Graphic()->SaveToBytes() == Picture) {
                ++s.holding;
                s.buffers.insert(p->Picture()->Graphic()->SaveToBytes().constData());
            }
            const int x = int(page->LeftMargin * zd01cm + p->GetAbsLeft() + p->Width() / 2);
            const int y = int(page->TopMargin * zd01cm + p->GetAbsTop() + p->Height() / 2);
            if (image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 64)
                ++s.drawn;
        }
        return s;
    }

    // The pictures a prepared report file holds in its picture cache.
    static QList<QByteArray> cachedPictures(const QString& Zp3)
    {
        QList<QByteArray> pictures;
        QXmlStreamReader xml(readAll(Zp3));
        bool inCache = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"picturecache")
                inCache = true;
            else if (xml.isEndElement() && xml.name() == u"picturecache")
                inCache = false;
            else if (inCache && xml.isStartElement() && xml.name() == u"item")
                pictures << QByteArray::fromHex(xml.attributes().value(QStringLiteral("stream")).toLatin1());
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        return pictures;
    }

    zd::PreviewReportWindows program;
    TzdReportWindows* previousWindows = nullptr;
};

} // namespace reportpictures
