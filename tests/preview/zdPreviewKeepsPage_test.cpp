// The preview window keeps its current page on the screen whenever the
// pages are laid out anew: a resize, a zoom worked out from the area's size,
// a zoom of the wheel or the buttons, the place_thumbnails or the outline taking
// room from the pages. The page stays where it stood in the view: its top
// 10 pixels below the view's top after going to it, or as far into it as
// the user had scrolled.

#include "PreviewTestUtil.h"

#include "zdClass_report.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"

#include <QLineEdit>
#include <QSplitter>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using previewtest::SyntheticPages;

namespace {

constexpr int kPlacePages = 11;

struct PlaceWindow {
    SyntheticPages data{kPlacePages};
    TzdPreviewForm form;
    PlaceWindow()
    {
        data.writer.report.PreviewOptions()->Maximized = false;
        form.resize(803, 584);
        form.Init(&data.writer.report, &data.pages);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    TzdPreview* preview() { return form.Preview(); }
    TzdPreviewWorkspace* area() { return form.Preview()->Workspace(); }
    // Where page n stands: its top less the view's top.
    int topInView(int n) { return area()->PageBounds(n - 1).Top - area()->VertPosition(); }
    int end() { return std::max(0, area()->VertRange() - area()->VertPage()); }
    // The view's place for page n: its top 10 pixels down, as far as the
    // view goes.
    int placeFor(int n) { return std::clamp(area()->PageBounds(n - 1).Top - 10, 0, end()); }
    void typePage(int n)
    {
        form.PageE->setText(QString::number(n));
        QTest::keyClick(form.PageE, Qt::Key_Return);
    }
    void wheel(int delta, Qt::KeyboardModifiers mods = {})
    {
        QWidget* v = area()->viewport();
        const QPointF at = v->rect().center();
        QWheelEvent e(at, v->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(v, &e);
    }
};

struct PlaceCase {
    const char* name;
    TzdZoomMode mode; // zmDefault: the zoom below
    long double zoom;
    std::function<void(PlaceWindow&)> change;
};

void place_largerWindow(PlaceWindow& w) { w.form.resize(1300, 950); }
void place_smallerWindow(PlaceWindow& w) { w.form.resize(640, 480); }
void place_twice(PlaceWindow& w)
{
    w.form.resize(1300, 950);
    w.form.resize(1000, 700);
}
void place_thumbnails(PlaceWindow& w) { w.preview()->SetThumbnailVisible(!w.preview()->ThumbnailVisible()); }

} // namespace

// Each layout the window makes anew, at each zoom: the page typed into the
// page box (first, middle, last) is current, named and in its place after.
TEST(PreviewKeepsPage, EveryNewLayoutKeepsTheCurrentPageInItsPlace)
{
    const PlaceCase cases[] = {
        {"page width, larger", zmPageWidth, 1, place_largerWindow},
        {"page width, smaller", zmPageWidth, 1, place_smallerWindow},
        {"page width, place_twice", zmPageWidth, 1, place_twice},
        {"page width, place_thumbnails", zmPageWidth, 1, place_thumbnails},
        {"whole page, larger", zmWholePage, 1, place_largerWindow},
        {"whole page, smaller", zmWholePage, 1, place_smallerWindow},
        {"whole page, place_twice", zmWholePage, 1, place_twice},
        // Pages side by side: a new width lays the rows out anew.
        {"25%, larger", zmDefault, 0.25L, place_largerWindow},
        {"25%, smaller", zmDefault, 0.25L, place_smallerWindow},
        {"100%, place_twice", zmDefault, 1, place_twice},
        {"wheel zoom in", zmDefault, 1, [](PlaceWindow& w) { w.wheel(120, Qt::ControlModifier); }},
        {"wheel zoom out", zmDefault, 1, [](PlaceWindow& w) { w.wheel(-120, Qt::ControlModifier); }},
        {"zoom +", zmDefault, 1, [](PlaceWindow& w) { w.form.ZoomPlusBClick(); }},
        {"zoom -", zmDefault, 1, [](PlaceWindow& w) { w.form.ZoomMinusBClick(); }},
        {"100% to page width", zmDefault, 1, [](PlaceWindow& w) { w.preview()->SetZoomMode(zmPageWidth); }},
    };
    for (const PlaceCase& c : cases)
        for (int page : {9, 1, kPlacePages}) {
            SCOPED_TRACE(testing::Message() << c.name << ", page " << page);
            PlaceWindow w;
            if (c.mode == zmDefault)
                w.preview()->SetZoom(c.zoom);
            else
                w.preview()->SetZoomMode(c.mode);
            w.typePage(page);
            ASSERT_EQ(w.area()->VertPosition(), w.placeFor(page));
            c.change(w);
            QCoreApplication::processEvents();
            EXPECT_EQ(w.preview()->PageNo(), page);
            EXPECT_EQ(w.form.PageE->text(), QString::number(page));
            EXPECT_EQ(w.form.PanelText(0), QStringLiteral("Strana %1 z %2").arg(page).arg(kPlacePages));
            EXPECT_EQ(w.area()->VertPosition(), w.placeFor(page)) << "page top " << w.topInView(page);
            // One turn of the wheel: 20 pixels on, the page still current.
            const int before = w.area()->VertPosition();
            w.wheel(-120);
            EXPECT_EQ(w.area()->VertPosition(), std::min(before + 20, w.end()));
            EXPECT_EQ(w.preview()->PageNo(), page);
        }
}

// Scrolled into the page, the view stays as far into it after a resize,
// at the new zoom; the page stays current.
TEST(PreviewKeepsPage, AViewScrolledIntoThePageStaysAsFarIntoIt)
{
    PlaceWindow w;
    w.preview()->SetZoomMode(zmPageWidth);
    w.typePage(9);
    for (int i = 0; i < 8; ++i)
        w.wheel(-120);
    ASSERT_EQ(w.preview()->PageNo(), 9);
    const int into = -w.topInView(9) + 10;
    ASSERT_EQ(into, 160);
    const long double before = w.preview()->Zoom();
    w.form.resize(1300, 950);
    QCoreApplication::processEvents();
    const long double after = w.preview()->Zoom();
    ASSERT_GT(after, before);
    EXPECT_EQ(w.preview()->PageNo(), 9);
    EXPECT_NEAR(-w.topInView(9) + 10, double(into * after / before), 1.0);
    // And back: the same place as before.
    w.form.resize(803, 584);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.preview()->PageNo(), 9);
    EXPECT_NEAR(-w.topInView(9) + 10, into, 1.0);
}

// The last page, which the view cannot bring to its top at the whole
// page's zoom of a smaller window: back in a larger one it stands as near
// the top as that view lets it, not lower.
TEST(PreviewKeepsPage, TheLastPageComesBackToItsPlaceAfterASmallerWindow)
{
    PlaceWindow w;
    w.preview()->SetZoomMode(zmPageWidth);
    w.typePage(kPlacePages);
    ASSERT_EQ(w.topInView(kPlacePages), 10);
    w.preview()->SetZoomMode(zmWholePage);
    w.form.resize(640, 480);
    QCoreApplication::processEvents();
    ASSERT_GT(w.topInView(kPlacePages), 10);
    w.preview()->SetZoomMode(zmPageWidth);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.preview()->PageNo(), kPlacePages);
    EXPECT_EQ(w.topInView(kPlacePages), 10);
    w.form.resize(1300, 950);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.preview()->PageNo(), kPlacePages);
    EXPECT_EQ(w.topInView(kPlacePages), 10);
}

namespace {

// The handle before the page area dragged dx pixels with the mouse.
void dragSplitter(PlaceWindow& w, int dx)
{
    auto* splitter = w.preview()->findChild<QSplitter*>(QStringLiteral("Splitter"));
    ASSERT_NE(splitter, nullptr);
    QSplitterHandle* handle = splitter->handle(splitter->indexOf(w.area()));
    const QPoint at = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::mouseMove(handle, at + QPoint(dx / 2, 0));
    QTest::mouseMove(handle, at + QPoint(dx, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at + QPoint(dx, 0));
}

} // namespace

// The find panel shown and hidden, and the side panel's edge dragged, take
// room from the pages or give it back: a zoom worked out from the room
// ("Šířka stránky", "Celá stránka") is worked out anew, and the page typed
// stays current and in its place.
TEST(PreviewKeepsPage, ThePanelsBesideThePagesWorkTheZoomOutAnew)
{
    struct Case {
        const char* name;
        std::function<void(PlaceWindow&)> change;
    };
    const Case cases[] = {
        {"find panel shown", [](PlaceWindow& w) { QTest::keyClick(w.area(), Qt::Key_F, Qt::ControlModifier); }},
        {"find panel shown and hidden",
         [](PlaceWindow& w) {
             QTest::keyClick(w.area(), Qt::Key_F, Qt::ControlModifier);
             w.form.resize(1000, 700);
             QTest::keyClick(w.area(), Qt::Key_F, Qt::ControlModifier);
         }},
        {"thumbnails dragged wider",
         [](PlaceWindow& w) {
             w.preview()->SetThumbnailVisible(true);
             dragSplitter(w, 150);
         }},
        {"thumbnails dragged narrower",
         [](PlaceWindow& w) {
             w.preview()->SetThumbnailVisible(true);
             dragSplitter(w, -60);
         }},
    };
    for (const Case& c : cases)
        for (TzdZoomMode mode : {zmPageWidth, zmWholePage})
            for (int page : {9, 1, kPlacePages}) {
                SCOPED_TRACE(testing::Message() << c.name << (mode == zmPageWidth ? ", page width" : ", whole page")
                                                << ", page " << page);
                PlaceWindow w;
                w.preview()->SetZoomMode(mode);
                w.typePage(page);
                const int areaWidth = w.area()->width();
                c.change(w);
                QCoreApplication::processEvents();
                ASSERT_NE(w.area()->width(), areaWidth) << "the pages' room stayed as it was";
                EXPECT_EQ(w.preview()->PageNo(), page);
                EXPECT_EQ(w.form.PageE->text(), QString::number(page));
                EXPECT_EQ(w.form.PanelText(0), QStringLiteral("Strana %1 z %2").arg(page).arg(kPlacePages));
                EXPECT_EQ(w.area()->VertPosition(), w.placeFor(page));
                // The zoom is the one the mode gives for the room the pages have.
                const long double zoom = w.preview()->Zoom();
                w.preview()->SetZoomMode(mode);
                EXPECT_EQ(double(zoom), double(w.preview()->Zoom()));
            }
}
