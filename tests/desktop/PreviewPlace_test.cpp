// The preview of the program's report list keeps the current page on the
// screen when its window changes size: a page typed into the page box
// stands 10 pixels below the top of the view, and after the window manager
// resizes the window, after F11 into or out of full screen and after two
// resizes in a row it still does, at the zoom worked out anew for the new
// size. The page box and the status bar name it, "Tisk" with "Aktuální
// stránku" prints it, and one turn of the mouse wheel moves the view on
// from it, the page staying current.
//
// Runs on a screen larger than the others' (desktop/PreviewPlace), so that
// a window of 1300 x 950 fits on it.

#include "ClientDataSet.h"
#include "CupsSandbox.h"
#include "Desktop.h"
#include "Hlavni_f.h"
#include "LabelTemplate_fixture.h"
#include "TestUtil.h"
#include "zdPreview.h"
#include "zdPreviewForm.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using namespace desktop;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

constexpr int kPages = 11;
// The size the preview opens with, and the sizes the window manager gives.
constexpr QSize kFirstSize(803, 584);
constexpr QSize kLarger(1300, 950);
constexpr QSize kSmaller(700, 500);
constexpr QSize kSecond(1000, 700);
// The zoom list's items worked out from the window's size.
constexpr int kPageWidthItem = 6;
constexpr int kWholePageItem = 7;
// One turn of the wheel moves the view this far.
constexpr int kWheelStep = 20;

// The code the template prints on page n (one record a page).
QString codeOf(int n) { return QStringLiteral("STRANA-%1").arg(n, 2, 10, QLatin1Char('0')); }

QByteArray dataFile()
{
    QByteArray rows;
    for (int n = 1; n <= kPages; ++n)
        rows += QStringLiteral(R"(<ROW id="%1" kod="%2"/>)").arg(n).arg(codeOf(n)).toUtf8();
    return QByteArray(R"(<?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                      R"(<FIELD attrname="id" fieldtype="i4" readonly="true" SUBTYPE="Autoinc"/>)"
                      R"(<FIELD attrname="kod" fieldtype="string" required="true" WIDTH="50"/>)"
                      R"(<FIELD attrname="pole1" fieldtype="string" WIDTH="50"/>)"
                      R"(<FIELD attrname="pole2" fieldtype="string" WIDTH="50"/>)"
                      R"(<FIELD attrname="pole3" fieldtype="string" WIDTH="50"/>)"
                      R"(<FIELD attrname="pole4" fieldtype="string" WIDTH="50"/>)"
                      R"(</FIELDS><PARAMS AUTOINCVALUE="12"/></METADATA><ROWDATA>)") +
           rows + QByteArray("</ROWDATA></DATAPACKET>");
}

QWidget* named(const char* name) { return TopLevel(QString::fromLatin1(name)); }
QWidget* list() { return named("SestavyZazaDuzudi"); }
QWidget* previewDialog() { return named("zdPreviewDialog"); }
QWidget* printDialog() { return named("zdPrintDialog"); }

template <class T = QWidget>
T* inside(QWidget* window, const char* name)
{
    return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

TzdPreviewForm* form() { return inside<TzdPreviewForm>(previewDialog(), "zdPreviewForm"); }
TzdPreview* preview() { return form() ? form()->Preview() : nullptr; }

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// What the user does to the window after going to the page.
enum class Change { Larger, Smaller, FullScreenIn, FullScreenOut, Twice };

const char* nameOf(Change c)
{
    switch (c) {
    case Change::Larger: return "resized to 1300 x 950";
    case Change::Smaller: return "resized to 700 x 500";
    case Change::FullScreenIn: return "F11 into full screen";
    case Change::FullScreenOut: return "F11 into and out of full screen";
    case Change::Twice: return "resized twice (1300 x 950, then 1000 x 700)";
    }
    return "";
}

struct Row {
    int zoomItem;
    int page;
    Change change;
    QString name() const
    {
        return QStringLiteral("%1, page %2, %3")
            .arg(zoomItem == kPageWidthItem ? u8("Šířka stránky") : u8("Celá stránka"))
            .arg(page)
            .arg(QLatin1String(nameOf(change)));
    }
};

// Where the view must stand for page n: its top 10 pixels below the view's
// top, or as near as the view's range lets it come.
int placeFor(const TzdPreviewWorkspace& area, int n)
{
    const int top = area.PageBounds(n - 1).Top - 10;
    return std::clamp(top, 0, std::max(0, area.VertRange() - area.VertPage()));
}

QColor colourOf(plat::TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// What the view and the window say of the current page, for messages.
QString seen()
{
    TzdPreview* p = preview();
    if (!p)
        return QStringLiteral("no preview");
    TzdPreviewWorkspace* a = p->Workspace();
    const int n = p->PageNo();
    return QStringLiteral("page %1, page box \"%2\", status \"%3\", view at %4 (page %1 wants %5, its top at %6), "
                          "zoom %7, window %8 x %9, full screen %10")
        .arg(n)
        .arg(form()->PageE->text(), form()->PanelText(0))
        .arg(a->VertPosition())
        .arg(n > 0 ? placeFor(*a, n) : -1)
        .arg(n > 0 ? a->PageBounds(n - 1).Top : -1)
        .arg(double(p->Zoom()))
        .arg(previewDialog()->width())
        .arg(previewDialog()->height())
        .arg(previewDialog()->isFullScreen());
}

class PreviewPlace : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        if (!printtest::StartSandbox(error)) {
            if (qgetenv("CI") == "true")
                FAIL() << "The preview's print needs cupsd (cups-daemon): " << error.toStdString();
            GTEST_SKIP() << "No private CUPS scheduler: " << error.toStdString();
        }
        const QDir capture(printtest::SandboxFolder() + QStringLiteral("/capture/ZdA4"));
        for (const QString& f : capture.entryList(QDir::Files))
            QFile::remove(capture.filePath(f));
        ASSERT_TRUE(dir.isValid());
        configHome.emplace("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        // One template, one record a page.
        dialogtest::writeLabelTemplate(dir.filePath(QStringLiteral("Ses/strany.zd3")), QStringLiteral("Strany"), false,
                                       {}, [](TzdReport& r) {
                                           auto* band = dynamic_cast<TzdBand*>(r.FindObject(QStringLiteral("MasterData1")));
                                           ASSERT_NE(band, nullptr);
                                           band->StartNewPage = true;
                                       });
        ASSERT_TRUE(writeAll(dir.filePath(QStringLiteral("strany.xml")), dataFile()));
        window = std::make_unique<THlavni>(dir.path());
        window->show();
        window->activateWindow();
    }
    void TearDown() override { window.reset(); }

    // A check that passes as soon as it holds; one that does not hold in
    // time fails with what was seen, and the user goes on.
    void expectSoon(const QString& what, std::function<bool()> ok, int ms = 8000)
    {
        auto deadline = std::make_shared<std::optional<QDeadlineTimer>>();
        user.Until(what, [what, ok, ms, deadline] {
            if (!*deadline)
                *deadline = QDeadlineTimer(ms);
            if (ok())
                return true;
            if ((*deadline)->hasExpired()) {
                ADD_FAILURE() << what.toStdString() << ": " << seen().toStdString();
                return true;
            }
            return false;
        }, ms + 30000);
    }
    void until(const QString& what, std::function<bool()> done, int ms = 15000) { user.Until(what, std::move(done), ms); }
    void press(const QString& keys)
    {
        user.Until(QStringLiteral("press ") + keys, [keys] {
            Key(keys);
            return true;
        });
    }
    void click(const QString& what, std::function<QWidget*()> control)
    {
        user.Until(QStringLiteral("click ") + what, [control] {
            QWidget* w = control();
            if (!w || !w->isVisible() || !w->isEnabled())
                return false;
            Click(w);
            return true;
        });
    }
    // The window manager gives the preview's window that size.
    void resize(QSize size)
    {
        user.Until(QStringLiteral("the window manager resizes the preview to %1 x %2").arg(size.width()).arg(size.height()),
                   [size] {
                       QWidget* d = previewDialog();
                       run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QString::number(XId(d)),
                                                        QString::number(size.width()), QString::number(size.height())});
                       return true;
                   });
        expectSoon(QStringLiteral("the preview %1 x %2").arg(size.width()).arg(size.height()), [size] {
            QWidget* d = previewDialog();
            return d->size() == size && d->windowHandle()->geometry().size() == size;
        });
    }
    void fullScreen(bool on)
    {
        press(QStringLiteral("F11"));
        expectSoon(on ? QStringLiteral("the preview fills the screen") : QStringLiteral("the preview back as it was"),
                   [on] {
                       QWidget* d = previewDialog();
                       const QSize screen = d->screen()->geometry().size();
                       return on ? d->isFullScreen() && d->size() == screen && !form()->ToolBar->isVisible()
                                 : !d->isFullScreen() && d->size() != screen && form()->ToolBar->isVisible();
                   });
    }
    // The zoom list's item, chosen from its list with the mouse.
    void chooseZoom(int item)
    {
        until(QStringLiteral("open the zoom list"), [] {
            auto* zoom = inside<QComboBox>(previewDialog(), "ZoomCB");
            if (!zoom)
                return false;
            if (zoom->view()->isVisible())
                return true;
            Click(zoom, QPoint(zoom->width() - 6, zoom->height() / 2));
            return false;
        });
        until(QStringLiteral("click the zoom item %1").arg(item), [item] {
            auto* zoom = inside<QComboBox>(previewDialog(), "ZoomCB");
            QAbstractItemView* view = zoom->view();
            Click(view->viewport(), view->visualRect(zoom->model()->index(item, 0)).center());
            return true;
        });
        expectSoon(QStringLiteral("the zoom mode chosen"), [item] {
            return preview()->ZoomMode() == (item == kPageWidthItem ? zmPageWidth : zmWholePage) &&
                   !inside<QComboBox>(previewDialog(), "ZoomCB")->view()->isVisible();
        });
    }
    // The page typed into the page box, and Enter.
    void goToPage(int n)
    {
        click(QStringLiteral("the page box"), [] { return static_cast<QWidget*>(form() ? form()->PageE : nullptr); });
        press(QStringLiteral("ctrl+a"));
        user.Until(QStringLiteral("type %1").arg(n), [n] {
            Type(QString::number(n));
            return true;
        });
        press(QStringLiteral("Return"));
    }
    // The page is current, named by the page box and the status bar, and
    // stands where it should in the view: in the widgets' state and on the
    // screen (the current page's frame 10 pixels below the view's top).
    void expectOnScreen(const QString& what, int n)
    {
        expectSoon(what + QStringLiteral(": page %1 current and named").arg(n), [n] {
            return preview()->PageNo() == n && form()->PageE->text() == QString::number(n) &&
                   form()->PanelText(0) == QStringLiteral("Strana %1 z %2").arg(n).arg(kPages);
        });
        expectSoon(what + QStringLiteral(": page %1 at the top of the view").arg(n), [n] {
            TzdPreviewWorkspace* a = preview()->Workspace();
            return preview()->PageNo() == n && a->VertPosition() == placeFor(*a, n);
        });
        expectSoon(what + QStringLiteral(": the frame of page %1 on the screen").arg(n), [n] {
            TzdPreviewWorkspace* a = preview()->Workspace();
            QWidget* v = a->viewport();
            const plat::TRect page = a->PageBounds(n - 1);
            const int y = page.Top - a->VertPosition() - 2; // the frame's inner row
            const int x = std::clamp((page.Left + page.Right) / 2 - a->HorzPosition(), 0, v->width() - 1);
            if (y < 0 || y >= v->height())
                return false;
            const QPoint at = v->mapToGlobal(QPoint(x, y));
            const QImage shot = v->screen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage();
            return !shot.isNull() && QColor(shot.pixel(0, 0)) == colourOf(a->ActiveFrameColor);
        });
    }
    // "Tisk" (Ctrl+P while the toolbar is hidden in full screen) with
    // "Aktuální stránku": the job holds page n alone.
    void printsPage(const QString& what, int n, bool keys)
    {
        if (keys)
            press(QStringLiteral("ctrl+p"));
        else
            click(QStringLiteral("Tisk"), [] { return inside(previewDialog(), "PrintB"); });
        until(QStringLiteral("the print dialog"), [] { return printDialog() && printDialog()->isActiveWindow(); });
        click(u8("Aktuální stránku"), [] { return inside(printDialog(), "CurPageRB"); });
        until(u8("Aktuální stránku chosen"), [] {
            auto* b = inside<QAbstractButton>(printDialog(), "CurPageRB");
            return b && b->isChecked();
        });
        click(QStringLiteral("OK"), [] { return inside(printDialog(), "OkB"); });
        until(QStringLiteral("the print dialog closed"), [] { return !printDialog() && !preview()->Busy(); }, 60000);
        const int job = ++jobs;
        user.Do(what + QStringLiteral(": the job printed"), [this, what, n, job] {
            const QList<printtest::CapturedJob> captured = printtest::WaitForJobs(QStringLiteral("ZdA4"), job);
            if (captured.size() < job) {
                ADD_FAILURE() << what.toStdString() << ": no job came";
                return;
            }
            const QString pdf = dir.filePath(QStringLiteral("job%1.pdf").arg(job));
            writeAll(pdf, captured[job - 1].data);
            const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
            const QString info = run(QStringLiteral("pdfinfo"), {pdf});
            EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << what.toStdString()
                                                                                             << ": " << info.toStdString();
            EXPECT_EQ(text.count(QStringLiteral("STRANA-")), 1) << what.toStdString() << ": " << text.toStdString();
            EXPECT_TRUE(text.contains(codeOf(n))) << what.toStdString() << ": printed " << text.toStdString();
        });
    }
    // One turn of the wheel over the pages: the view moves on 20 pixels
    // (as far as it can), the page stays current.
    void wheelMovesOn(const QString& what, int n)
    {
        auto before = std::make_shared<int>(0);
        user.Until(what + QStringLiteral(": one turn of the wheel"), [before] {
            TzdPreviewWorkspace* a = preview()->Workspace();
            *before = a->VertPosition();
            const QPoint at = a->viewport()->mapToGlobal(a->viewport()->rect().center());
            run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("5")});
            return true;
        });
        expectSoon(what + QStringLiteral(": the view 20 pixels on, page %1 current").arg(n), [before, n] {
            TzdPreviewWorkspace* a = preview()->Workspace();
            const int end = std::max(0, a->VertRange() - a->VertPage());
            return a->VertPosition() == std::min(*before + kWheelStep, end) && preview()->PageNo() == n &&
                   form()->PageE->text() == QString::number(n);
        });
    }

    void openPreview()
    {
        until(QStringLiteral("the main window"), [this] { return window->isActiveWindow(); });
        press(QStringLiteral("ctrl+o"));
        until(QStringLiteral("the open dialog"), [] { return TopLevelOf<QFileDialog>() != nullptr; });
        user.Until(QStringLiteral("type the data file"), [this] {
            Type(dir.filePath(QStringLiteral("strany.xml")));
            return true;
        });
        press(QStringLiteral("Return"));
        until(QStringLiteral("the data file open"), [this] { return window->ClientDataSet1->Active(); });
        until(QStringLiteral("the main window again"), [this] { return window->isActiveWindow(); });
        press(QStringLiteral("ctrl+p"));
        until(QStringLiteral("the report list"), [] { return list() && list()->isActiveWindow(); });
        click(u8("Náhled"), [] { return inside(list(), "Tl_Nahled"); });
        until(QStringLiteral("the preview prepared"), [] {
            QWidget* print = inside(previewDialog(), "PrintB");
            return print && print->isEnabled() && previewDialog()->isActiveWindow();
        }, 60000);
        expectSoon(QStringLiteral("eleven pages"), [] { return preview()->PageCount() == kPages; });
    }
    void closePreview()
    {
        press(QStringLiteral("Escape"));
        until(QStringLiteral("the report list again"), [] { return !previewDialog() && list()->isActiveWindow(); });
        press(QStringLiteral("Escape"));
        until(QStringLiteral("the main window at the end"), [this] { return window->isActiveWindow(); });
    }

    void runRow(const Row& row)
    {
        const QString what = row.name();
        user.Until(what + QStringLiteral(": out of full screen"), [] {
            if (previewDialog()->isFullScreen())
                Key(QStringLiteral("F11"));
            return !previewDialog()->isFullScreen();
        });
        resize(kFirstSize);
        chooseZoom(row.zoomItem);
        goToPage(row.page);
        expectOnScreen(what + QStringLiteral(" (before)"), row.page);
        switch (row.change) {
        case Change::Larger:
            resize(kLarger);
            break;
        case Change::Smaller:
            resize(kSmaller);
            break;
        case Change::FullScreenIn:
            fullScreen(true);
            break;
        case Change::FullScreenOut:
            fullScreen(true);
            fullScreen(false);
            break;
        case Change::Twice:
            resize(kLarger);
            resize(kSecond);
            break;
        }
        expectOnScreen(what, row.page);
        printsPage(what, row.page, row.change == Change::FullScreenIn);
        expectOnScreen(what + QStringLiteral(" (printed)"), row.page);
        wheelMovesOn(what, row.page);
        if (row.change == Change::FullScreenIn)
            fullScreen(false);
    }

    QTemporaryDir dir;
    std::optional<ScopedEnv> configHome;
    std::unique_ptr<THlavni> window;
    User user;
    int jobs = 0;
};

} // namespace

// The issue's case: 11 pages, "Šířka stránky", 9 typed into the page box
// and Enter, then the window resized to 1300 x 950 by the window manager,
// and F11.
TEST_F(PreviewPlace, ThePageTypedStaysOnTheScreenWhenTheWindowIsResizedAndFullScreen)
{
    openPreview();
    runRow({kPageWidthItem, 9, Change::Larger});
    runRow({kPageWidthItem, 9, Change::FullScreenIn});
    closePreview();
    ASSERT_TRUE(user.Run(600000)) << user.Failure().toStdString();
}

// "Hledat" shows the find panel beside the pages, and the edge between the
// thumbnails and the pages dragged with the mouse gives the pages less room:
// "Šířka stránky" is worked out anew for the room left, the page typed stays
// on the screen, and "Tisk" with "Aktuální stránku" prints it.
TEST_F(PreviewPlace, ThePanelsBesideThePagesKeepThePageAndItsWidth)
{
    // The page's width fills the view without a sideways scroll.
    const auto fitsTheWidth = [] {
        TzdPreviewWorkspace* a = preview()->Workspace();
        const plat::TRect page = a->PageBounds(preview()->PageNo() - 1);
        const int width = page.Right - page.Left;
        return a->HorzRange() <= a->HorzPage() && width > a->viewport()->width() * 9 / 10;
    };
    openPreview();
    resize(kFirstSize);
    chooseZoom(kPageWidthItem);
    goToPage(9);
    expectOnScreen(QStringLiteral("page 9 typed"), 9);
    const QString find = u8("Hledat shown");
    click(u8("Hledat"), [] { return inside(previewDialog(), "FindB"); });
    expectSoon(QStringLiteral("the find panel"), [] { return preview()->FindFmVisible(); });
    expectSoon(find + QStringLiteral(": the page as wide as the view"), fitsTheWidth);
    expectOnScreen(find, 9);
    printsPage(find, 9, false);
    click(u8("Hledat"), [] { return inside(previewDialog(), "FindB"); });
    expectSoon(QStringLiteral("the find panel gone"), [] { return !preview()->FindFmVisible(); });
    expectSoon(u8("Hledat hidden: the page as wide as the view"), fitsTheWidth);
    expectOnScreen(u8("Hledat hidden"), 9);

    const QString drag = QStringLiteral("the thumbnails' edge dragged 150 pixels right");
    click(QStringLiteral("the thumbnails"), [] { return inside(previewDialog(), "ThumbB"); });
    expectSoon(QStringLiteral("the thumbnails"), [] { return preview()->ThumbnailVisible(); });
    expectOnScreen(QStringLiteral("the thumbnails shown"), 9);
    user.Until(drag, [] {
        auto* splitter = inside<QSplitter>(previewDialog(), "Splitter");
        QWidget* handle = splitter->handle(splitter->indexOf(preview()->Workspace()));
        const QPoint at = handle->mapToGlobal(handle->rect().center());
        const QString x = QString::number(at.x()), y = QString::number(at.y());
        run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), x, y, QStringLiteral("mousedown"), QStringLiteral("1"),
             QStringLiteral("mousemove"), QString::number(at.x() + 75), y, QStringLiteral("mousemove"),
             QString::number(at.x() + 150), y, QStringLiteral("mouseup"), QStringLiteral("1")});
        return true;
    });
    expectSoon(drag, [] { return preview()->Workspace()->x() > 250; });
    expectSoon(drag + QStringLiteral(": the page as wide as the view"), fitsTheWidth);
    expectOnScreen(drag, 9);
    printsPage(drag, 9, false);
    wheelMovesOn(drag, 9);
    closePreview();
    ASSERT_TRUE(user.Run(600000)) << user.Failure().toStdString();
}

// "Vzhled stránky" turns the page typed ("Na šířku", for this page: a
// landscape page among portrait ones), then every page (the report is
// prepared again): the page typed stays on the screen after each and after
// the window is resized, and "Tisk" with "Aktuální stránku" prints it.
TEST_F(PreviewPlace, ThePageTypedStaysOnTheScreenAfterItsPageSettings)
{
    const auto pageSettings = [this](bool all) {
        click(u8("Vzhled stránky"), [] { return inside(previewDialog(), "PageSettingsB"); });
        until(QStringLiteral("the page settings"), [] {
            QWidget* d = named("zdPageSettingsForm");
            return d && d->isActiveWindow();
        });
        // A radio button takes the click on its circle.
        for (const char* radio : {"LandscapeRB", all ? "ApplyToAllRB" : "ApplyToCurRB"})
            user.Until(QStringLiteral("click ") + QLatin1String(radio), [radio] {
                QWidget* b = inside(named("zdPageSettingsForm"), radio);
                if (!b || !b->isVisible())
                    return false;
                Click(b, QPoint(6, b->height() / 2));
                return true;
            });
        until(QStringLiteral("landscape chosen"), [all] {
            auto* l = inside<QAbstractButton>(named("zdPageSettingsForm"), "LandscapeRB");
            auto* a = inside<QAbstractButton>(named("zdPageSettingsForm"), all ? "ApplyToAllRB" : "ApplyToCurRB");
            return l && a && l->isChecked() && a->isChecked();
        });
        click(QStringLiteral("OK"), [] { return inside(named("zdPageSettingsForm"), "OKB"); });
        until(QStringLiteral("the page settings closed"), [] {
            return !named("zdPageSettingsForm") && preview() && !preview()->Busy() &&
                   preview()->PageCount() == kPages && inside(previewDialog(), "PrintB")->isEnabled();
        }, 60000);
    };
    const auto landscape = [](int n) {
        const QSize size = preview()->PreviewPages()->GetPageSize(n - 1);
        return size.width() > size.height();
    };
    openPreview();
    resize(kFirstSize);
    chooseZoom(kPageWidthItem);
    goToPage(9);
    expectOnScreen(QStringLiteral("page 9 typed"), 9);

    const QString one = QStringLiteral("page 9 turned alone");
    pageSettings(false);
    expectSoon(one, [landscape] { return landscape(9) && !landscape(8) && !landscape(10); });
    expectOnScreen(one, 9);
    resize(kLarger);
    expectOnScreen(one + QStringLiteral(", resized"), 9);
    printsPage(one, 9, false);

    const QString every = QStringLiteral("every page turned");
    pageSettings(true);
    expectSoon(every, [landscape] { return landscape(1) && landscape(9) && landscape(kPages); });
    expectOnScreen(every, 9);
    resize(kSecond);
    expectOnScreen(every + QStringLiteral(", resized"), 9);
    printsPage(every, 9, false);
    wheelMovesOn(every, 9);
    closePreview();
    ASSERT_TRUE(user.Run(600000)) << user.Failure().toStdString();
}

// Every change of the window's size, for the first, a middle and the last
// page, at each zoom worked out from the window's size.
class PreviewPlaceOfZoom : public PreviewPlace, public ::testing::WithParamInterface<int> {};

TEST_P(PreviewPlaceOfZoom, EveryChangeOfTheWindowKeepsTheCurrentPageOnTheScreen)
{
    openPreview();
    for (Change change : {Change::Larger, Change::Smaller, Change::FullScreenIn, Change::FullScreenOut, Change::Twice})
        for (int page : {9, 1, kPages})
            runRow({GetParam(), page, change});
    closePreview();
    ASSERT_TRUE(user.Run(1800000)) << user.Failure().toStdString();
}

INSTANTIATE_TEST_SUITE_P(PageWidth, PreviewPlaceOfZoom, ::testing::Values(kPageWidthItem));
INSTANTIATE_TEST_SUITE_P(WholePage, PreviewPlaceOfZoom, ::testing::Values(kWholePageItem));
