// The picture dialog: a picture loaded through the dialog reaches the
// template on OK only; damaged or hostile files and non-picture clipboard
// contents are reported and leave the picture as it was.

#include "Dialogs2TestUtil.h"
#include "zdClass_picture.h"
#include "zdDialogsSecondHalf.h"
#include "zdEditPicture.h"
#include "zdRes.h"
#include "../TestPictures.h"

#include "Canvas.h"

#include <QBuffer>
#include <QLabel>
#include <QImage>
#include <QStatusBar>
#include <QToolButton>

using namespace dlg2;

namespace {

// Encodes a w x h image filled with one colour as PNG bytes in memory. The result of save is not
// checked.
QByteArray pngBytes(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes the bytes to name inside the temporary directory and returns the full path. An empty byte
// array gives an empty file. Open and write results are not checked.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A PNG whose header claims 100000 x 100000 pixels.
QByteArray hugePng()
{
    // Starts from a valid 1 x 1 PNG, so only the stated size is wrong.
    QByteArray bytes = pngBytes(1, 1, Qt::red);
    const char size[] = {0, 1, char(0x86), char(0xA0)}; // 100000
    // By the PNG layout, an 8-byte signature, a 4-byte length and a 4-byte chunk type come first.
    // The IHDR width therefore sits at offset 16 and the height at 20, each a 4-byte big-endian
    // number.
    bytes.replace(16, 4, size, 4);
    bytes.replace(20, 4, size, 4);
    return bytes;
}

struct PictureDialog : Fixture {
    TzdPictureView* view = nullptr;
    // Each test starts from a 2 x 2 blue picture on the page, named Picture1.
    PictureDialog()
    {
        view = add<TzdPictureView>(page, "Picture1");
        view->Picture()->LoadFromBytes(pngBytes(2, 2, Qt::blue));
    }
    // The picture's current graphic as bytes, used to compare before and after. It calls Graphic()
    // without a null check, so a picture must be loaded.
    QByteArray pictureBytes() const { return view->Picture()->Graphic()->SaveToBytes(); }
};

TEST_F(PictureDialog, HostileFilesAreReportedAndLeaveThePictureAlone)
{
    // Cases: an empty file, 64 bytes of 'x', the first half of a valid PNG, a PNG claiming a huge
    // size, "BM" followed by text, and a 32-bit bitmap with its last 40 bytes cut off.
    const QByteArray good = pngBytes(3, 1, Qt::green);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty.png", QByteArray()},
        {"garbage.png", QByteArray(64, 'x')},
        {"truncated.png", good.left(good.size() / 2)},
        {"huge.png", hugePng()},
        {"text.bmp", QByteArray("BM this is no bitmap")},
        {"short32.bmp", testpictures::bitmap32(QImage(8, 8, QImage::Format_ARGB32), true).chopped(40)},
    };
    // Taken once, so every case is compared with the fixture's original 2 x 2 picture.
    const QByteArray before = pictureBytes();
    for (const auto& c : cases) {
        // Clears the messages of the previous case, so the count of one belongs to this file
        // alone.
        ui.Reset();
        const QString file = writeFile(dir, QString::fromLatin1(c.name), c.bytes);
        EXPECT_FALSE(zd::picture::loadFile(*view->Picture(), file)) << c.name;
        EXPECT_EQ(pictureBytes(), before) << c.name;
        EXPECT_EQ(messages().size(), 1) << c.name;
    }
    ui.Reset();
    // A file that does not exist is reported the same way, with exactly one message.
    EXPECT_FALSE(zd::picture::loadFile(*view->Picture(), dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(pictureBytes(), before);
}

TEST_F(PictureDialog, HostileFileThroughTheLoadButtonKeepsTheTemplate)
{
    const QByteArray before = saved();
    // The file the Load button gets in this test is the huge PNG.
    ui.AnswerFile({writeFile(dir, QStringLiteral("huge.png"), hugePng())});
    QString status;
    Runner run([&](QDialog& d) {
        child<QToolButton>(d, "LoadB")->click();
        status = child<QStatusBar>(d, "StatusBar")->currentMessage();
        child<QToolButton>(d, "OkB")->click();
    });
    EXPECT_TRUE(zd::dialogs::EditPicture(*view->Picture()));
    // The status still shows the fixture's 2 x 2 picture after the failed load. OK then returns
    // true, but the saved template is the same as before.
    EXPECT_EQ(status, QStringLiteral("2 x 2"));
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(saved(), before);
}

TEST_F(PictureDialog, LoadedPictureReachesTheTemplateOnOkOnly)
{
    // The same valid 5 x 4 file is loaded in both rounds. Only the round ended with OK may change
    // the template.
    const QString file = writeFile(dir, QStringLiteral("new.png"), pngBytes(5, 4, Qt::red));
    const QByteArray before = saved();
    ui.AnswerFile({file});
    Runner cancel([](QDialog& d) {
        child<QToolButton>(d, "LoadB")->click();
        child<QToolButton>(d, "CancelB")->click();
    });
    EXPECT_FALSE(zd::dialogs::EditPicture(*view->Picture()));
    EXPECT_EQ(saved(), before);

    // The file answer is given again before the second dialog opens.
    ui.AnswerFile({file});
    QString status;
    Runner ok([&](QDialog& d) {
        child<QToolButton>(d, "LoadB")->click();
        status = child<QStatusBar>(d, "StatusBar")->currentMessage();
        child<QToolButton>(d, "OkB")->click();
    });
    EXPECT_TRUE(zd::dialogs::EditPicture(*view->Picture()));
    EXPECT_EQ(status, QStringLiteral("5 x 4"));
    // The width of 5 shows the loaded picture replaced the fixture's 2 x 2 one.
    EXPECT_EQ(view->Picture()->Width(), 5);
    EXPECT_NE(saved(), before);
}

TEST_F(PictureDialog, PastingTextShowsInvalidImageFormat)
{
    // Text on the clipboard gives one message, "Invalid image format", and leaves the picture as
    // it was. PNG data under "image/png" is then pasted, giving width 7.
    ui.SetClipboardText(QStringLiteral("no picture"));
    const QByteArray before = pictureBytes();
    EXPECT_FALSE(zd::picture::paste(*view->Picture()));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().front(), QStringLiteral("Invalid image format"));
    EXPECT_EQ(pictureBytes(), before);
    ui.SetClipboardData(QStringLiteral("image/png"), pngBytes(7, 1, Qt::black));
    EXPECT_TRUE(zd::picture::paste(*view->Picture()));
    EXPECT_EQ(view->Picture()->Width(), 7);
}

TEST_F(PictureDialog, ClearShowsEmptyStatus)
{
    Runner run([](QDialog& d) {
        child<QToolButton>(d, "ClearB")->click();
        // While the dialog is open, the cleared picture shows the status "Prázdný". After OK the
        // picture is empty.
        EXPECT_EQ(child<QStatusBar>(d, "StatusBar")->currentMessage(), QStringLiteral("Prázdný"));
        child<QToolButton>(d, "OkB")->click();
    });
    EXPECT_TRUE(zd::dialogs::EditPicture(*view->Picture()));
    EXPECT_TRUE(view->Picture()->Empty());
}

TEST_F(PictureDialog, ToolBarShowsTheDesignerPicturesAndTheirDisabledLook)
{
    TzdPictureEditorForm d;
    TzdResources* res = zdGetResources();
    auto shown = [](const QIcon& icon, QIcon::Mode mode) {
        // Both sides are converted to ARGB32, so the comparison is of pixel values and not of
        // storage formats.
        return icon.pixmap(16, 16, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // Each button is paired with the index of its image in the resource lists. The same index is
    // used for the normal and the disabled list.
    const std::pair<const char*, int> buttons[] = {{"LoadB", 1},   {"CopyB", 6},  {"PasteB", 7},
                                                   {"ClearB", 82}, {"CancelB", 55}, {"OkB", 56}};
    for (const auto& [name, image] : buttons) {
        const QIcon icon = child<QToolButton>(d, name)->icon();
        EXPECT_EQ(shown(icon, QIcon::Normal), res->GetDesignerButtonImages()[image].convertToFormat(QImage::Format_ARGB32))
            << name;
        EXPECT_EQ(shown(icon, QIcon::Disabled),
                  res->GetDisabledButtonImages()[image].convertToFormat(QImage::Format_ARGB32))
            << name;
    }
}

} // namespace

namespace {

// A bitmap of 32 bits a pixel with alpha, 8 x 8: its left half opaque red,
// its right half clear; with Clear false no alpha anywhere (its fourth bytes
// all zero, as many programs write them).
QByteArray redHalfBitmap(bool Clear)
{
    QImage image(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, x < 4 ? qRgba(255, 0, 0, Clear ? 255 : 0) : qRgba(0, 0, 255, 0));
    return testpictures::bitmap32(image, true);
}

} // namespace

// A bitmap with alpha loaded through the dialog is shown, reaches the
// template as its very bytes, and the template saved and opened again
// draws it transparent where it is clear; one with no alpha anywhere shows
// whole, in the dialog and in the template.
TEST_F(PictureDialog, ABitmapWithAlphaKeepsItThroughTheTemplate)
{
    for (const bool clear : {true, false}) {
        // Labels any failure with the variant being run.
        SCOPED_TRACE(clear ? "its right half clear" : "no alpha anywhere");
        const QByteArray bytes = redHalfBitmap(clear);
        // Clears the messages left by the first variant, so the empty check below covers this load
        // alone.
        ui.Reset();
        ui.AnswerFile({writeFile(dir, QStringLiteral("alpha.bmp"), bytes)});
        QString status;
        QImage shown;
        Runner run([&](QDialog& d) {
            child<QToolButton>(d, "LoadB")->click();
            status = child<QStatusBar>(d, "StatusBar")->currentMessage();
            // The label's pixmap is what the dialog shows, taken before OK closes it.
            shown = child<QLabel>(d, "Image")->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            child<QToolButton>(d, "OkB")->click();
        });
        ASSERT_TRUE(zd::dialogs::EditPicture(*view->Picture()));
        EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
        EXPECT_EQ(status, QStringLiteral("8 x 8"));
        ASSERT_EQ(shown.size(), QSize(8, 8));
        EXPECT_EQ(shown.pixel(1, 4), qRgba(255, 0, 0, 255));
        // With no alpha anywhere, the right half shows opaque. An alpha channel that is zero
        // throughout is read as no alpha at all.
        EXPECT_EQ(qAlpha(shown.pixel(6, 4)), clear ? 0 : 255);
        // The picture keeps the file's bytes exactly, not a re-encoded copy.
        EXPECT_EQ(pictureBytes(), bytes);
        // Transparent with no transparent colour, so only the bitmap's own alpha decides what is
        // see-through.
        view->SetTransparent(true);
        view->TransparentColor = plat::clNone;
        view->SetBounds(0, 0, 8, 8);
        // Called only so the template is written out. The test relies on it writing template.zd3
        // in the test directory, which is read back below.
        saved();

        TzdReport opened;
        ASSERT_TRUE(opened.LoadFromFile(dir.filePath(QStringLiteral("template.zd3"))));
        auto* again = dynamic_cast<TzdPictureView*>(opened.FindObject(QStringLiteral("Picture1")));
        ASSERT_NE(again, nullptr);
        ASSERT_NE(again->Picture()->Graphic(), nullptr);
        EXPECT_EQ(again->Picture()->Graphic()->SaveToBytes(), bytes);
        // A green background shows through wherever the drawn bitmap is clear.
        QImage drawn(8, 8, QImage::Format_RGB32);
        drawn.fill(Qt::green);
        {
            plat::TCanvas canvas(&drawn);
            again->Picture()->Graphic()->Draw(canvas, 0, 0, 8, 8);
            // The device is released inside the block, before the image's pixels are read.
            canvas.ReleaseDevice();
        }
        EXPECT_EQ(drawn.pixel(1, 4), qRgb(255, 0, 0));
        // Where the bitmap is clear, the green background shows. Without alpha, the stored blue is
        // drawn.
        EXPECT_EQ(drawn.pixel(6, 4), clear ? qRgb(0, 255, 0) : qRgb(0, 0, 255));
    }
}
