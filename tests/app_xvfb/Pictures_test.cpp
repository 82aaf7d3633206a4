// Screenshots of the preview and the designer, opened from the report list
// as the user opens them: every standard button shows its picture in what
// the X server drew, and the preview's buttons fit the width the window has
// when it is created.

#include "Dialogs_fixture.h"
#include "LabelTemplate_fixture.h"
#include "Sestavy_f.h"
#include "zdDesgnForm.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"
#include "../EventWait.h"

#include <QCursor>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <vector>

using namespace dialogtest;

namespace {

constexpr int kColourTolerance = 2;

// The picture a button paints: its icon in the button's state.
QImage shownPicture(const QToolButton& b)
{
    return b.icon()
        .pixmap(b.iconSize(), b.isEnabled() ? QIcon::Normal : QIcon::Disabled, b.isChecked() ? QIcon::On : QIcon::Off)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= kColourTolerance && std::abs(qGreen(a) - qGreen(b)) <= kColourTolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= kColourTolerance;
}

// Whether the screenshot shows every opaque pixel of the picture at one
// place inside area.
bool showsPicture(const QImage& shot, const QRect& area, const QImage& picture)
{
    std::vector<QPoint> opaque;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) == 255)
                opaque.push_back(QPoint(x, y));
    if (opaque.empty())
        return false;
    // A menu button's arrow may cover a corner of its picture.
    const size_t covered = opaque.size() / 10;
    const QRect inside = area.intersected(shot.rect());
    for (int dy = inside.top(); dy + picture.height() <= inside.bottom() + 1; ++dy)
        for (int dx = inside.left(); dx + picture.width() <= inside.right() + 1; ++dx) {
            size_t wrong = 0;
            for (const QPoint& p : opaque)
                if (!near(shot.pixel(dx + p.x(), dy + p.y()), picture.pixel(p)) && ++wrong > covered)
                    break;
            if (wrong <= covered)
                return true;
        }
    return false;
}

QRect onScreen(const QWidget& w)
{
    return QRect(w.mapToGlobal(QPoint(0, 0)), w.size());
}

class ProgramWindows : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        writeLabelTemplate(path("Ses/kody.zd3"), u8("Kódy"));
        newFile();
        for (const char* code : {"SRV-0001", "SRV-0002", "SRV-0003"})
            addRecord(QString::fromLatin1(code));
        // The pointer away from every button.
        QCursor::setPos(1270, 1015);
    }


    std::unique_ptr<TSestavyZazaDuzudi> list()
    {
        return std::make_unique<TSestavyZazaDuzudi>(window->ClientDataSet1, window->AdresarProgramu);
    }

    // What the X server shows once the window has painted: the screen as it
    // stays over three rounds of the window's events in a row. Kept for a
    // failure's message under name.
    QImage screenshot(QWidget& w, const char* name)
    {
        const auto grab = [&w] {
            return w.screen()->grabWindow(0).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        QImage shot;
        int still = -1;
        EXPECT_TRUE(test::eventsUntil([&] {
            QImage again = grab();
            still = again == shot ? still + 1 : 0;
            shot = std::move(again);
            return still >= 3;
        })) << "the screen never stood still";
        lastShot = shot;
        lastShotName = QLatin1String(name);
        return shot;
    }

    // The last screenshot saved in the temporary folder, named in a
    // failure's message; only a failing test writes it.
    QString savedShot() const
    {
        const QString path = QDir::temp().filePath(QStringLiteral("app_xvfb_%1.png").arg(lastShotName));
        lastShot.save(path);
        return path;
    }

    // Every named button of the bar that shows is a picture on the screen.
    int expectPictures(const QImage& shot, const QToolBar& bar)
    {
        int checked = 0;
        for (QToolButton* b : bar.findChildren<QToolButton*>()) {
            const QString name = b->objectName();
            if (name == u"qt_toolbar_ext_button") {
                EXPECT_FALSE(b->isVisible()) << qPrintable(bar.objectName()) << " overflows";
                continue;
            }
            if (name.isEmpty() || name.startsWith(u"qt_") || !b->isVisible() || name == u"CancelB")
                continue;
            EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonIconOnly) << qPrintable(name);
            EXPECT_TRUE(showsPicture(shot, onScreen(*b), shownPicture(*b)))
                << qPrintable(name) << " shows no picture (see " << qPrintable(savedShot()) << ")";
            ++checked;
        }
        return checked;
    }

    QImage lastShot;
    QString lastShotName;
};

} // namespace

TEST_F(ProgramWindows, ThePreviewShowsEveryButtonsPictureAndFitsItsFirstWidth)
{
    auto d = list();
    bool shown = false;
    onModal([&](QDialog& dialog) {
        auto* form = dialog.findChild<TzdPreviewForm*>();
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        // The window as it is created: 803 pixels wide, not maximized.
        dialog.showNormal();
        dialog.setGeometry(100, 100, 803, 584);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(QTest::qWaitFor(
            [form] { return !form->Preview()->Running() && form->Preview()->PageCount() > 0; }, 20000));
        EXPECT_EQ(form->width(), 803);
        const QImage shot = screenshot(dialog, "preview");
        for (const char* name : {"PrintB", "OpenB", "SaveB", "PdfB", "FindB", "ZoomPlusB", "ZoomMinusB",
                                 "FullScreenBtn", "OutlineB", "ThumbB", "PageSettingsB", "FirstB", "PriorB", "NextB",
                                 "LastB", "PageE", "CancelB"}) {
            const QWidget* w = form->ToolBar->findChild<QWidget*>(QString::fromLatin1(name));
            if (!w) {
                ADD_FAILURE() << "no " << name;
                continue;
            }
            EXPECT_TRUE(w->isVisible()) << name;
            EXPECT_TRUE(onScreen(dialog).contains(onScreen(*w))) << name << " lies outside the window";
        }
        EXPECT_EQ(expectPictures(shot, *form->ToolBar), 15);
        shown = true;
        return int(QDialog::Rejected);
    });
    d->Akce_NahledExecute();
    EXPECT_TRUE(shown);
}

TEST_F(ProgramWindows, TheDesignersToolbarsShowEveryButtonsPicture)
{
    auto d = list();
    bool shown = false;
    onModal([&](QDialog& dialog) {
        // Maximized, as it opens (without a window manager the server
        // leaves that to the program).
        dialog.setGeometry(dialog.screen()->availableGeometry());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* form = dialog.findChild<TzdDesignerForm*>();
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        const QImage shot = screenshot(dialog, "designer");
        int checked = 0;
        for (const char* name : {"StandardTB", "TextTB", "FrameTB", "AlignTB", "ObjectsTB1"}) {
            const QToolBar* bar = form->findChild<QToolBar*>(QString::fromLatin1(name));
            if (!bar) {
                ADD_FAILURE() << "no " << name;
                continue;
            }
            EXPECT_TRUE(bar->isVisible()) << name;
            checked += expectPictures(shot, *bar);
        }
        // The standard, text, frame and alignment buttons and the palette of a
        // report page, which offers no dialog controls.
        EXPECT_GE(checked, 60);
        EXPECT_FALSE(form->findChild<QToolButton*>(QStringLiteral("Obj_TzdLabelControl"))->isVisible());
        shown = true;
        return int(QDialog::Rejected);
    });
    d->Akce_EditaceExecute();
    EXPECT_TRUE(shown);
}
