// Windows opened from the report list as a user opens them, measured on a
// desktop with a window manager: the designer and its memo editor open
// where they were closed, run after run (a place kept as the inside of the
// window would creep by the title bar every time), a size kept from a larger
// screen is fitted to this one, and a dialog page is as
// large as its Width and Height say, frame included, or maximized or
// minimized as its WindowState says.

#include "DesktopFixture.h"
#include "DesktopTestUtil.h"
#include "UserOnDesktop.h"
#include "../HeldWindowManager.h"
#include "IniFiles.h"
#include "StdCtrls.h"
#include "WindowFrame.h"
#include "zdDCtrl.h"
#include "zdDesgnForm.h"
#include "zdDesgnWorkspace.h"
#include "zdDesignerModel.h"
#include "../EventWait.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <cmath>

using namespace dialogtest;
using namespace desktoptest;

namespace {

class WindowPlaces : public ProgramOnDesktop {
protected:
    // A dialog page's handler moves it to 60, 70, widens it to 520 and
    // retitles it; its window follows.
    void movedResizedAndRetitled();

    // The bounds a section of the report library's settings file keeps.
    static QRect stored(const QString& Ini, const char* Section)
    {
        plat::TIniFile ini(Ini);
        const QString s = QString::fromLatin1(Section);
        return QRect(ini.ReadInteger(s, QStringLiteral("Left"), -1), ini.ReadInteger(s, QStringLiteral("Top"), -1),
                     ini.ReadInteger(s, QStringLiteral("Width"), -1), ini.ReadInteger(s, QStringLiteral("Height"), -1));
    }

    // The middle of a report object on the designer's workspace.
    static QPoint middleOf(TzdDesignerForm& Form, TzdComponent* Obj)
    {
        const long double s = Form.Model().Scale();
        return QPoint(int(std::lround(double((Obj->GetAbsLeft() + Obj->Width() / 2) * s))),
                      int(std::lround(double((Obj->GetAbsTop() + Obj->Height() / 2) * s))));
    }
};

} // namespace

// A hand-written section with only the window's bounds places the designer
// (it holds no other designer settings); what the window saves on closing
// brings it back to the same place, three times over.
TEST_F(WindowPlaces, TheDesignerOpensWhereItWasClosedRunAfterRun)
{
    auto d = list();
    const QString ini = d->zdReport1->IniFile;
    QDir().mkpath(QFileInfo(ini).absolutePath());
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Form5.TzdDesignerForm]\r\nLeft=100\r\nTop=100\r\nWidth=900\r\nHeight=700\r\n");
    }
    const QRect place(100, 100, 900, 700);
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        std::optional<QRect> shown;
        bool maximized = true;
        onModal([&](QDialog& designer) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&designer));
            shown = settledOuter(designer, place);
            maximized = designer.isMaximized();
            designer.reject();
            return designer.result();
        });
        d->Akce_EditaceExecute();
        EXPECT_FALSE(maximized);
        EXPECT_EQ(shown, place);
        EXPECT_EQ(stored(ini, "Form5.TzdDesignerForm"), place);
    }
}

// A size kept from a session on a larger screen (or a maximised one) that
// does not fit this screen: the designer opens fitted to the screen, not
// larger than it.
TEST_F(WindowPlaces, AStoredSizeLargerThanTheScreenIsFittedToIt)
{
    auto d = list();
    const QString ini = d->zdReport1->IniFile;
    QDir().mkpath(QFileInfo(ini).absolutePath());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[Form5.TzdDesignerForm]\r\nLeft=%1\r\nTop=%2\r\nWidth=%3\r\nHeight=%4\r\n"
                               "Maximized=0\r\n")
                    .arg(area.left() - 4)
                    .arg(area.top() - 4)
                    .arg(area.width() + 719)
                    .arg(area.height() + 375)
                    .toLatin1());
    }
    std::optional<QRect> shown;
    onModal([&](QDialog& designer) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&designer));
        shown = settledOuter(designer, area);
        designer.reject();
        return designer.result();
    });
    d->Akce_EditaceExecute();
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(area.contains(*shown)) << shown->x() << "," << shown->y() << " " << shown->width() << "x"
                                       << shown->height() << " on " << area.width() << "x" << area.height();
    EXPECT_EQ(shown->size(), area.size());
}

// The memo editor, opened from its memo three times: it comes back where it
// was the first time, and its section keeps that place.
TEST_F(WindowPlaces, TheMemoEditorOpensWhereItWasClosed)
{
    auto d = list();
    const QString ini = d->zdReport1->IniFile;
    std::vector<std::optional<QRect>> shown;
    std::vector<QRect> kept;
    onModal([&](QDialog& designer) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&designer));
        auto* form = designer.findChild<TzdDesignerForm*>();
        if (!form)
            return int(QDialog::Rejected);
        TzdComponent* memo = form->Model().report()->FindObject(QStringLiteral("Kod"));
        // Selected with a click, opened with a double click.
        QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, middleOf(*form, memo));
        for (int run = 1; run <= 3; ++run) {
            onModal([&](QDialog& editor) {
                EXPECT_EQ(editor.objectName(), QStringLiteral("TzdMemoEditorForm"));
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&editor));
                shown.push_back(settledOuter(editor, shown.empty() ? std::nullopt : shown.front()));
                editor.reject();
                return editor.result();
            });
            QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, middleOf(*form, memo));
            kept.push_back(stored(ini, "Form5.TzdMemoEditorForm"));
        }
        designer.reject();
        return designer.result();
    });
    d->Akce_EditaceExecute();
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_TRUE(shown[0].has_value());
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[2], shown[0]);
    for (const QRect& k : kept)
        EXPECT_EQ(k, *shown[0]);
}

namespace {

// The label template with two dialog pages, which the run shows first: the first
// 420 x 380 by its Width and Height, the second 400 x 300 inside by its
// ClientWidth and ClientHeight.
void writeDialogTemplate(const QString& Path)
{
    writeLabelTemplate(Path, u8("Dialog"), false, {}, [](TzdReport& r) {
        for (int i = 1; i <= 2; ++i) {
            auto* page = new TzdDialogPage(&r);
            page->SetParent(&r);
            page->SetName(QStringLiteral("DialogPage%1").arg(i));
            if (i == 1) {
                page->SetWidth(420);
                page->SetHeight(380);
            } else {
                page->SetClientWidth(400);
                page->SetClientHeight(300);
            }
            auto* ok = new TzdButtonControl(&r);
            ok->SetParent(page);
            ok->SetName(QStringLiteral("OkB%1").arg(i));
            ok->SetLeft(10);
            ok->SetTop(10);
            ok->Ctl()->SetModalResult(1);
        }
    });
}

} // namespace

TEST_F(WindowPlaces, ADialogPageIsAsLargeAsItsWidthAndHeightFrameIncluded)
{
    // Written as the designer writes it: by a program whose windows the
    // window manager has framed (a page's client size is its window's
    // inside, which a frame not yet seen cannot tell).
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    (void)settledOuter(*window);
    (void)QTest::qWaitFor([&] { return !plat::WindowFrameMargins(window.get()).isNull(); }, test::kStateTimeoutMs);
    writeDialogTemplate(path("Ses/kody.zd3"));
    auto d = list();
    const auto press = [&d](const QString& Button) {
        auto* c = dynamic_cast<TzdDialogControl*>(d->zdReport1->FindObject(Button));
        ASSERT_NE(c, nullptr);
        QTest::mouseClick(c->Control()->Widget(), Qt::LeftButton);
    };
    std::optional<QRect> first, second, secondInside;
    // The preview opens and prepares the report, which shows the two pages.
    onModal([&](QDialog& preview) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return secondInside.has_value(); }, test::kStateTimeoutMs));
        QTest::qWait(100);
        return preview.isVisible() ? int(QDialog::Rejected) : preview.result();
    });
    onModal([&](QDialog& page) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        first = settledOuter(page);
        press(QStringLiteral("OkB1"));
        QCoreApplication::processEvents();
        return page.result();
    });
    onModal([&](QDialog& page) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        second = settledOuter(page);
        secondInside = clientOnDesktop(page);
        press(QStringLiteral("OkB2"));
        QCoreApplication::processEvents();
        return page.result();
    });
    d->Akce_NahledExecute();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->size(), QSize(420, 380));
    ASSERT_TRUE(secondInside.has_value());
    EXPECT_EQ(secondInside->size(), QSize(400, 300));
    ASSERT_TRUE(second.has_value());
    EXPECT_GT(second->width(), 400);
}

namespace {

// The label template with one dialog page of 400 x 200 in the window state
// State, with an OK button.
void writeStateTemplate(const QString& Path, plat::TWindowState State)
{
    writeLabelTemplate(Path, u8("Stav okna"), false, {}, [State](TzdReport& r) {
        auto* page = new TzdDialogPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("DialogPage1"));
        page->SetWidth(400);
        page->SetHeight(200);
        page->WindowState = State;
        auto* ok = new TzdButtonControl(&r);
        ok->SetParent(page);
        ok->SetName(QStringLiteral("OkB"));
        ok->SetLeft(10);
        ok->SetTop(10);
        ok->Ctl()->SetModalResult(1);
    });
}

// The window's state as the X server has it: the window manager's
// (_NET_WM_STATE, WM_STATE) and the one the program asked for at mapping
// (WM_HINTS).
QString xState(const QWidget& Window)
{
    return run(QStringLiteral("xprop"), xWindow(Window) + QStringList{QStringLiteral("_NET_WM_STATE"),
                                                                      QStringLiteral("WM_STATE"),
                                                                      QStringLiteral("WM_HINTS")});
}

} // namespace

// A dialog page that "Tisk" runs opens in its window state: maximized over
// the screen's work area rather than at its own size in the middle, and
// minimized as asked; also when the window manager is slow, and deals with
// everything the program asked of the window only after it was shown (a
// window mapped twice is a minimized one mapped again: shown normal).
TEST_F(WindowPlaces, ADialogPageOpensInItsWindowState)
{
    HeldWindowManager wm;
    ASSERT_TRUE(wm.known()) << "no WINDOW_MANAGER_PID (tests/tools/desktop-run.sh names it)";
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        plat::TWindowState state;
        const char* property; // what xprop tells of it
        bool slowManager;
    };
    for (const Case& c : {Case{plat::wsMaximized, "_NET_WM_STATE_MAXIMIZED_HORZ", false},
                          Case{plat::wsMinimized, "window state: Iconic", false},
                          Case{plat::wsMaximized, "_NET_WM_STATE_MAXIMIZED_HORZ", true},
                          Case{plat::wsMinimized, "window state: Iconic", true}}) {
        SCOPED_TRACE(testing::Message() << int(c.state) << (c.slowManager ? " slow window manager" : ""));
        writeStateTemplate(path("Ses/kody.zd3"), c.state);
        auto d = list();
        QString state;
        std::optional<QRect> outer;
        onModal([&](QDialog& page) {
            // Shown as far as the program goes: the window manager takes
            // it from here.
            wm.release();
            // Read until it says so (or for long enough): checked below.
            (void)QTest::qWaitFor([&] {
                state = xState(page);
                return state.contains(QLatin1String(c.property));
            }, test::kStateTimeoutMs);
            if (c.state == plat::wsMaximized)
                outer = settledOuter(page);
            return 2; // mrCancel: nothing prints
        });
        if (c.slowManager)
            wm.hold();
        d->Akce_TiskExecute();
        wm.release();
        EXPECT_TRUE(state.contains(QLatin1String(c.property))) << c.property << "\n" << state.toStdString();
        if (c.state == plat::wsMaximized) {
            EXPECT_TRUE(state.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"))) << state.toStdString();
            ASSERT_TRUE(outer.has_value());
            EXPECT_EQ(outer->size(), area.size());
        }
    }
}

namespace {

// The label template with one dialog page of 400 x 200 whose button BoundsB
// writes the page's Left, Top, Width and Height into Edit1, and an OK
// button.
void writeBoundsTemplate(const QString& Path)
{
    writeLabelTemplate(Path, u8("Rozměry okna"), false, {}, [](TzdReport& r) {
        auto* page = new TzdDialogPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("DialogPage1"));
        page->SetWidth(400);
        page->SetHeight(200);
        auto* edit = new TzdEditControl(&r);
        edit->SetParent(page);
        edit->SetName(QStringLiteral("Edit1"));
        edit->SetLeft(10);
        edit->SetTop(50);
        edit->SetWidth(200);
        auto* bounds = new TzdButtonControl(&r);
        bounds->SetParent(page);
        bounds->SetName(QStringLiteral("BoundsB"));
        bounds->SetLeft(100);
        bounds->SetTop(10);
        bounds->OnClick = QStringLiteral("BoundsClick");
        auto* ok = new TzdButtonControl(&r);
        ok->SetParent(page);
        ok->SetName(QStringLiteral("OkB"));
        ok->SetLeft(10);
        ok->SetTop(10);
        ok->Ctl()->SetModalResult(1);
        r.ScriptText()->SetText(QStringLiteral(
            "procedure BoundsClick(Sender: TObject);\n"
            "begin\n"
            "  Edit1.Text := IntToStr(Round(DialogPage1.Left)) + ',' + IntToStr(Round(DialogPage1.Top)) + ',' +\n"
            "    IntToStr(Round(DialogPage1.Width)) + ',' + IntToStr(Round(DialogPage1.Height));\n"
            "end;\n"
            "begin\nend."));
    });
}

QString boundsText(const QRect& Bounds)
{
    return QStringLiteral("%1,%2,%3,%4").arg(Bounds.x()).arg(Bounds.y()).arg(Bounds.width()).arg(Bounds.height());
}

} // namespace

// The user resizes and moves the window of a dialog page that "Tisk" runs:
// a handler of the page then reads the page's Left, Top, Width and Height as
// the window stands now, frame included, not as it opened.
TEST_F(WindowPlaces, ADialogPageHandlerReadsTheBoundsTheUserGaveItsWindow)
{
    writeBoundsTemplate(path("Ses/kody.zd3"));
    auto d = list();
    std::optional<QRect> opened, resized, moved;
    QString formBounds, read;
    onModal([&](QDialog& page) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        opened = settledOuter(page);
        if (!opened)
            return 2;
        const QString id = QString::number(page.winId());
        run(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), id, QString::number(page.width() + 60),
                                        QString::number(page.height() + 40)});
        resized = settledOuter(page, opened->adjusted(0, 0, 60, 40));
        run(QStringLiteral("xdotool"), {QStringLiteral("windowmove"), id, QString::number(opened->x() - 50),
                                        QString::number(opened->y() - 30)});
        // The window manager keeps the frame's corner where it puts it:
        // wait for it to leave the old place, then to rest.
        (void)QTest::qWaitFor([&] { return outerOnDesktop(page) != resized; }, test::kStateTimeoutMs);
        moved = settledOuter(page);
        auto* dialog = dynamic_cast<TzdDialogPage*>(d->zdReport1->FindObject(QStringLiteral("DialogPage1")));
        auto* button = dynamic_cast<TzdDialogControl*>(d->zdReport1->FindObject(QStringLiteral("BoundsB")));
        auto* edit = dynamic_cast<TzdEditControl*>(d->zdReport1->FindObject(QStringLiteral("Edit1")));
        if (!dialog || !button || !edit || !moved)
            return 2;
        // The program learns of the window manager's moves a little later.
        plat::TForm* form = dialog->Form();
        (void)QTest::qWaitFor(
            [&] {
                formBounds = boundsText(QRect(form->Left(), form->Top(), form->Width(), form->Height()));
                return formBounds == boundsText(*moved);
            },
            test::kStateTimeoutMs);
        QTest::mouseClick(button->Control()->Widget(), Qt::LeftButton);
        read = edit->Ctl()->Text();
        return 2; // mrCancel: nothing prints
    });
    d->Akce_TiskExecute();
    ASSERT_TRUE(opened.has_value());
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(moved->size(), opened->size() + QSize(60, 40));
    EXPECT_NE(moved->topLeft(), opened->topLeft());
    EXPECT_EQ(formBounds.toStdString(), boundsText(*moved).toStdString());
    EXPECT_EQ(read.toStdString(), boundsText(*moved).toStdString()) << "opened at " << boundsText(*opened).toStdString();
}

// The same dialog page shown again (the designer's preview run twice, a
// script showing it once more) opens in the window state it has then, also
// after it was shown maximized or minimized before.
TEST_F(WindowPlaces, ADialogPageShownAgainOpensInItsStateOfThen)
{
    using plat::TWindowState;
    const std::vector<std::vector<TWindowState>> runs = {
        {plat::wsMaximized, plat::wsMaximized, plat::wsMaximized},
        {plat::wsMinimized, plat::wsNormal},
        {plat::wsMaximized, plat::wsMinimized, plat::wsMaximized, plat::wsNormal}};
    for (const std::vector<TWindowState>& run : runs) {
        TzdReport r;
        auto* page = new TzdDialogPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("DialogPage1"));
        page->SetWidth(400);
        page->SetHeight(200);
        for (size_t i = 0; i < run.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "run of " << run.size() << ", showing " << i + 1);
            page->WindowState = run[i];
            // The window manager's word on it, once it has mapped the window.
            const auto wanted = [&](const QString& State) {
                const bool maximized = State.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")) &&
                                       State.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"));
                // Minimized as the program asks it: the window manager may
                // still bring it up for a late answer on the keyboard.
                const bool iconic = State.contains(QLatin1String("Initial state is Iconic"));
                const bool normal = State.contains(QLatin1String("window state: Normal"));
                switch (run[i]) {
                case plat::wsMaximized:
                    return maximized && normal;
                case plat::wsMinimized:
                    return iconic;
                case plat::wsNormal:
                    return normal && !maximized && !iconic;
                }
                return false;
            };
            QString state;
            onModal([&](QDialog& shown) {
                (void)QTest::qWaitFor([&] {
                    state = xState(shown);
                    return wanted(state);
                }, test::kStateTimeoutMs);
                return 2;
            });
            page->ShowModal();
            EXPECT_TRUE(wanted(state)) << state.toStdString();
        }
    }
}

namespace {

// The label template with one dialog page of 400 x 200 whose button SetB
// moves the page to 60, 70, makes it 520 wide and gives it another caption,
// and an OK button.
void writeSettingTemplate(const QString& Path)
{
    writeLabelTemplate(Path, u8("Okno podle skriptu"), false, {}, [](TzdReport& r) {
        auto* page = new TzdDialogPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("DialogPage1"));
        page->SetCaption(QStringLiteral("Zadání"));
        page->SetWidth(400);
        page->SetHeight(200);
        auto* set = new TzdButtonControl(&r);
        set->SetParent(page);
        set->SetName(QStringLiteral("SetB"));
        set->SetLeft(100);
        set->SetTop(10);
        set->OnClick = QStringLiteral("SetClick");
        auto* ok = new TzdButtonControl(&r);
        ok->SetParent(page);
        ok->SetName(QStringLiteral("OkB"));
        ok->SetLeft(10);
        ok->SetTop(10);
        ok->Ctl()->SetModalResult(1);
        r.ScriptText()->SetText(QString::fromUtf8("procedure SetClick(Sender: TObject);\n"
                                                  "begin\n"
                                                  "  DialogPage1.Left := 60;\n"
                                                  "  DialogPage1.Top := 70;\n"
                                                  "  DialogPage1.Width := 520;\n"
                                                  "  DialogPage1.Caption := 'Nový titulek';\n"
                                                  "end;\n"
                                                  "begin\nend."));
    });
}

} // namespace

// A handler of a dialog page that "Tisk" runs moves, widens and retitles
// the page while its window is up: the window on the desktop follows at
// once, frame included.
TEST_F(WindowPlaces, ADialogPageHandlerMovesResizesAndRetitlesItsWindow) { movedResizedAndRetitled(); }

// The same after a page shown maximized, whose frame (the title bar alone)
// the window manager drew last: the template written then holds the client
// size that goes with the page's own frame, and the page keeps its height.
TEST_F(WindowPlaces, ADialogPageHandlerResizesItsWindowAfterAMaximizedPage)
{
    writeStateTemplate(path("Ses/kody.zd3"), plat::wsMaximized);
    {
        auto d = list();
        onModal([&](QDialog& page) {
            (void)QTest::qWaitFor([&] { return xState(page).contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")); },
                                  test::kStateTimeoutMs);
            (void)settledOuter(page, QGuiApplication::primaryScreen()->availableGeometry());
            return 2; // mrCancel: nothing prints
        });
        d->Akce_TiskExecute();
    }
    movedResizedAndRetitled();
}

void WindowPlaces::movedResizedAndRetitled()
{
    writeSettingTemplate(path("Ses/kody.zd3"));
    auto d = list();
    const QRect wanted(60, 70, 520, 200);
    std::optional<QRect> opened, after;
    QString titleBefore, titleAfter;
    std::string held;
    onModal([&](QDialog& page) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
        opened = settledOuter(page);
        const auto title = [&] {
            return run(QStringLiteral("xprop"), xWindow(page) + QStringList{QStringLiteral("_NET_WM_NAME")});
        };
        titleBefore = title();
        auto* button = dynamic_cast<TzdDialogControl*>(d->zdReport1->FindObject(QStringLiteral("SetB")));
        if (!button || !opened)
            return 2;
        QTest::mouseClick(button->Control()->Widget(), Qt::LeftButton);
        after = settledOuter(page, wanted);
        if (after != wanted)
            held = screenHeld(page, QStringLiteral("WindowPlaces-moved"));
        (void)QTest::qWaitFor([&] {
            titleAfter = title();
            return titleAfter.contains(QString::fromUtf8("Nový titulek"));
        }, test::kStateTimeoutMs);
        return 2; // mrCancel: nothing prints
    });
    d->Akce_TiskExecute();
    ASSERT_TRUE(opened.has_value());
    EXPECT_NE(*opened, wanted);
    EXPECT_TRUE(titleBefore.contains(QString::fromUtf8("Zadání"))) << titleBefore.toStdString();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(boundsText(*after).toStdString(), boundsText(wanted).toStdString()) << held;
    EXPECT_TRUE(titleAfter.contains(QString::fromUtf8("Nový titulek"))) << titleAfter.toStdString();
}
