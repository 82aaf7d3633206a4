// A picture on the labels of the shipped Code 128 template, previewed from
// the report list ("Náhled") in the program's own preview window: however
// many labels print, the picture is decoded once, every label shows it, a
// prepared report saved and opened again from the preview holds it, and its
// pixels go when the list closes. A long decoding is stopped by the
// preview's Cancel like the rest of the preparation.

#include "Sestavy_f.h"

#include "Canvas.h"
#include "Dialogs_fixture.h"
#include "Graphics.h"
#include "zdBarcodeView.h"
#include "zdClass_band.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_report.h"
#include "zdClass_services.h"
#include "zdDBSet.h"
#include "zdEngine.h"
#include "zdPreviewForm.h"
#include "zdReportWindows.h"
#include "../EventWait.h"
#include "../ReportTestUnits.h"
#include "../TestPictures.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>

using namespace dialogtest;

namespace {

// The PNG pictures decoded so far (the windows' own button strips are
// bitmaps, decoded as each window opens).
quint64 pngDecodings()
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

    // The shipped Code 128 labels with a picture beside each code: held in
    // the template, or read for each label from the file FileLink names;
    // the prepared pages keep their pictures in memory or in a file.
    void writeLabels(const QByteArray& Picture, const QString& FileLink = {}, bool PicturesInFile = false)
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
        picture->SetBounds(190, 84, 40, 40);
        if (FileLink.isEmpty())
            picture->Picture()->LoadFromBytes(Picture);
        else
            picture->FileLink = FileLink;
        QDir().mkpath(dir.filePath(QStringLiteral("Ses")));
        r.SaveToFile(dir.filePath(QStringLiteral("Ses/stitky.zd3")));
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
    // how many hold the picture, and how many of them the page, drawn as
    // the preview draws it, shows with the black middle of the picture.
    struct Shown {
        int objects = 0, holding = 0, drawn = 0;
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
            if (p->Picture()->Graphic() && p->Picture()->Graphic()->SaveToBytes() == Picture)
                ++s.holding;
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

} // namespace

TEST_F(ReportListPictures, APictureIsDecodedOnceHoweverManyLabelsShowIt)
{
    const QByteArray picture = testpictures::squarePng(600);
    const QString file = dir.filePath(QStringLiteral("obrazek.png"));
    ASSERT_TRUE(writeAll(file, picture));
    newFile();
    const struct {
        const char* how;
        QString fileLink;
        bool picturesInFile;
    } pictures[] = {{"held in the template", {}, false},
                    {"held in the template, the pages' pictures in a file", {}, true},
                    {"read for each label", file, false}};
    for (const int records : {1, 20}) {
        addRecords(records);
        for (const auto& held : pictures) {
            SCOPED_TRACE(::testing::Message() << held.how << ", " << records << " labels");
            writeLabels(picture, held.fileLink, held.picturesInFile);
            const QString zp3 = dir.filePath(QStringLiteral("stitky%1.zp3").arg(records));
            const quint64 decoded = pngDecodings();
            quint64 decodedToSave = 0;
            const int live = plat::LiveDecodingCount();
            {
                auto d = list();
                onModal([&](QDialog& dialog) {
                    TzdPreviewForm* form = preparedPreview(dialog, *d->zdReport1);
                    if (!form)
                        return int(QDialog::Rejected);
                    const Shown labels = shown(*d->zdReport1, picture);
                    EXPECT_EQ(labels.objects, records);
                    EXPECT_EQ(labels.holding, records);
                    EXPECT_EQ(labels.drawn, records);
                    // Saved from the preview, and opened there again (a
                    // document of its own, whose pictures may be read anew).
                    ui.AnswerFile({zp3});
                    QAction* save = menuItem(*form, "SaveMI");
                    if (save)
                        save->trigger();
                    decodedToSave = pngDecodings();
                    ui.AnswerFile({zp3});
                    QTest::mouseClick(form->Button(QStringLiteral("OpenB")), Qt::LeftButton);
                    const Shown opened = shown(*d->zdReport1, picture);
                    EXPECT_EQ(opened.holding, records);
                    EXPECT_EQ(opened.drawn, records);
                    return int(QDialog::Rejected);
                });
                QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
            }
            EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
            EXPECT_EQ(decodedToSave - decoded, 1u);
            const QList<QByteArray> cached = cachedPictures(zp3);
            EXPECT_FALSE(cached.isEmpty());
            EXPECT_EQ(cached.count(picture), cached.size());
            // The list and its preview are gone, and the pixels with them.
            EXPECT_EQ(plat::LiveDecodingCount(), live);
        }
    }
}

// The labels read a picture beyond the reader's limit from a file; the user
// presses Cancel in the preview while the first is decoded. The decoding
// stops there, the label shows no picture rather than half of one or
// another label's, nothing is said, and the preview shows what was made.
TEST_F(ReportListPictures, CancelInThePreviewStopsALongPictureDecoding)
{
    const QByteArray picture = testpictures::squarePng(testpictures::kBeyondTheReadersLimit);
    const QString file = dir.filePath(QStringLiteral("velky.png"));
    ASSERT_TRUE(writeAll(file, picture));
    writeLabels(picture, file);
    newFile();
    addRecords(3);
    const int live = plat::LiveDecodingCount();
    quint64 decoded = 0;
    bool cancelled = false;
    auto d = list();
    onModal([&](QDialog& dialog) {
        auto* form = dialog.findChild<TzdPreviewForm*>();
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        // Events run during the decoding only when it lets them: the first
        // that sees a decoding begun presses Cancel.
        QTimer user;
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            if (!cancelled && pngDecodings() > decoded) {
                cancelled = true;
                QTest::mouseClick(form->Button(QStringLiteral("CancelB")), Qt::LeftButton);
            }
        });
        user.start();
        EXPECT_TRUE(test::eventsUntil([&] { return cancelled && !d->zdReport1->EngineRunning(); }));
        user.stop();
        EXPECT_TRUE(dialog.isVisible());
        const Shown labels = shown(*d->zdReport1, picture);
        EXPECT_EQ(labels.objects, 1);
        EXPECT_EQ(labels.holding, 0);
        EXPECT_EQ(labels.drawn, 0);
        // The decoding stopped: nothing it read is kept.
        EXPECT_EQ(plat::LiveDecodingCount(), live);
        QTest::mouseClick(form->Button(QStringLiteral("CancelB")), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        return int(QDialog::Rejected);
    });
    decoded = pngDecodings();
    QTest::mouseClick(d->Tl_Nahled, Qt::LeftButton);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(pngDecodings() - decoded, 1u);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
}
