#pragma once
// Dialog pages as a user runs them: a label template whose dialog pages are
// described here (bounds, client size, border style, Position, WindowState,
// lines for OnShow), each with an OK button and an edit into which its
// OnShow writes what the page reads of itself; and the program on the
// desktop with a printer (the print tests' private scheduler), where Ctrl+P
// opens the report list, its "Tisk" runs the pages and the print dialog is
// cancelled.

#include "CupsSandbox.h"
#include "DesktopFixture.h"
#include "DesktopTestUtil.h"
#include "StdCtrls.h"
#include "UserOnDesktop.h"
#include "zdDCtrl.h"
#include "../EventWait.h"

#include <QApplication>
#include <QPushButton>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <functional>
#include <optional>
#include <vector>

namespace pagetest {

using namespace dialogtest;
using namespace desktoptest;

struct PageSpec {
    QRect bounds{100, 80, 400, 200}; // Left, Top, Width, Height
    std::optional<QSize> client;     // ClientWidth and ClientHeight, stored after them
    plat::TPosition position = plat::poScreenCenter;
    plat::TFormBorderStyle style = plat::fbsSizeable;
    plat::TWindowState state = plat::wsNormal;
    QString onShow;    // lines run first in the page's OnShow
    QString mainBlock; // lines of the script's main block
    bool placed = false; // a button Place<n> of 75 x 25 for OnShow to place
};

inline constexpr plat::TFormBorderStyle kFramedStyles[] = {plat::fbsSingle, plat::fbsSizeable, plat::fbsDialog,
                                                           plat::fbsToolWindow, plat::fbsSizeToolWin};

inline const char* styleName(plat::TFormBorderStyle Style)
{
    static const char* const names[] = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    return names[int(Style)];
}

inline const char* positionName(plat::TPosition Position)
{
    static const char* const names[] = {"poDesigned",     "poDefault",       "poDefaultPosOnly", "poDefaultSizeOnly",
                                        "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"};
    return names[int(Position)];
}

// What OnShow writes into the page's edit: Left, Top, Width, Height,
// ClientWidth and ClientHeight, comma-separated.
enum Reading { kLeft, kTop, kWidth, kHeight, kClientWidth, kClientHeight };

inline QString readingsOf(const QString& Page)
{
    QStringList parts;
    for (const char* p : {"Left", "Top", "Width", "Height", "ClientWidth", "ClientHeight"})
        parts << QStringLiteral("IntToStr(Round(%1.%2))").arg(Page, QLatin1String(p));
    return parts.join(QStringLiteral(" + ',' + "));
}

// The label template with the pages DialogPage1, DialogPage2 ... in order.
// Page n holds the button Ok<n> (modal result OK) and the edits Shown<n>,
// Resized<n> and Hidden<n>, into which its OnShow, OnResize and OnHide
// write what the page reads of itself.
inline void writePages(const QString& Path, const std::vector<PageSpec>& Pages)
{
    writeLabelTemplate(Path, u8("Dialogy"), false, {}, [&Pages](TzdReport& r) {
        QString script, mainBlock;
        for (size_t i = 0; i < Pages.size(); ++i) {
            const PageSpec& spec = Pages[i];
            const QString n = QString::number(i + 1);
            const QString name = QStringLiteral("DialogPage") + n;
            auto* page = new TzdDialogPage(&r);
            page->SetParent(&r);
            page->SetName(name);
            page->SetBorderStyle(spec.style);
            page->Position = spec.position;
            page->WindowState = spec.state;
            page->SetBounds(spec.bounds.x(), spec.bounds.y(), spec.bounds.width(), spec.bounds.height());
            if (spec.client) {
                page->SetClientWidth(spec.client->width());
                page->SetClientHeight(spec.client->height());
            }
            page->OnShow = QStringLiteral("Show") + n;
            page->OnResize = QStringLiteral("Resize") + n;
            page->OnHide = QStringLiteral("Hide") + n;
            auto* ok = new TzdButtonControl(&r);
            ok->SetParent(page);
            ok->SetName(QStringLiteral("Ok") + n);
            ok->SetBounds(10, 10, 75, 25);
            ok->Ctl()->SetModalResult(1);
            int top = 45;
            for (const char* what : {"Shown", "Resized", "Hidden"}) {
                auto* edit = new TzdEditControl(&r);
                edit->SetParent(page);
                edit->SetName(QLatin1String(what) + n);
                edit->SetBounds(10, top, 200, 21);
                top += 25;
            }
            if (spec.placed) {
                auto* place = new TzdButtonControl(&r);
                place->SetParent(page);
                place->SetName(QStringLiteral("Place") + n);
                place->SetBounds(100, 10, 75, 25);
            }
            script += QStringLiteral("procedure Show%1(Sender: TObject);\nbegin\n%2  Shown%1.Text := %3;\nend;\n\n"
                                     "procedure Resize%1(Sender: TObject);\nbegin\n  Resized%1.Text := %3;\nend;\n\n"
                                     "procedure Hide%1(Sender: TObject);\nbegin\n  Hidden%1.Text := %3;\nend;\n\n")
                          .arg(n, spec.onShow, readingsOf(name));
            mainBlock += spec.mainBlock;
        }
        r.ScriptText()->SetText(script + QStringLiteral("begin\n") + mainBlock + QStringLiteral("end."));
    });
}

// The screen's work area, where pages are centred.
inline QRect workArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The outer rectangle of that size in the middle of the area.
inline QRect centred(const QRect& Area, const QSize& Size)
{
    return QRect(QPoint(Area.x() + (Area.width() - Size.width()) / 2, Area.y() + (Area.height() - Size.height()) / 2),
                 Size);
}

// The dialog pages of a template's text, byte for byte. (A save from the
// designer also adds the data page it keeps and leaves out the preview
// options the program's own hold: those are not the pages'.)
inline QString dialogPagesOf(const QString& Template)
{
    QStringList pages;
    const QRegularExpression page(QStringLiteral("<TzdDialogPage .*?</TzdDialogPage>"),
                                  QRegularExpression::DotMatchesEverythingOption);
    for (auto it = page.globalMatch(Template); it.hasNext();)
        pages << it.next().captured();
    return pages.join(u'\n');
}

// What a page's handler wrote of the page: one of the readings, -1 when
// it wrote nothing.
inline int reading(const QString& Text, Reading What)
{
    const QStringList parts = Text.split(u',');
    return parts.size() == 6 ? parts[What].toInt() : -1;
}

// A page's window as the user saw it.
struct Shown {
    int page = 0;
    std::string name;            // "DialogPage<n>, run <r>"
    std::optional<QRect> outer;  // frame included (a window without a frame: its inside)
    std::optional<QRect> inside; // as the X server has it
    QString readText;            // what its OnShow wrote
    QString resizedText;         // what its OnResize wrote last
    QString hiddenText;          // what its OnHide wrote
    std::string held;            // what the screen held, for messages
    int read(Reading What) const { return reading(readText, What); }
};

// How a page's step measures and closes its window.
struct Measuring {
    std::optional<QRect> expected; // the outer rectangle it should come to
    std::function<void(QDialog&)> before; // once it is on the screen
    bool framed = true;  // a window without a frame is measured by its inside
    bool clickOk = true; // closed with its OK button, else ended with OK unseen (minimized)
};

// The window's state as the window manager has it.
inline QString netState(const QWidget& Window)
{
    return run(QStringLiteral("xprop"), xWindow(Window) + QStringList{QStringLiteral("_NET_WM_STATE")});
}

// A window the window manager has maximized, once it covers the work area;
// the user restores it with the title bar's button (openbox's theme: the
// middle of the three buttons at the right end of the title bar). The
// outer rectangle it had maximized.
inline std::optional<QRect> restoreWithTitleButton(QWidget& Window)
{
    (void)QTest::qWaitFor([&] { return netState(Window).contains(QLatin1String("MAXIMIZED_HORZ")); },
                          test::kStateTimeoutMs);
    const std::optional<QRect> maximized = settledOuter(Window, workArea());
    if (!maximized)
        return maximized;
    clickAt(QPoint(maximized->right() - 26, maximized->top() + 9));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !netState(Window).contains(QLatin1String("MAXIMIZED")); },
                                test::kStateTimeoutMs))
        << "still maximized" << screenHeld(Window, QStringLiteral("restore"));
    return maximized;
}

// The inside of a window without a frame once it has stopped changing (or
// has become Expected).
inline std::optional<QRect> settledInside(const QWidget& Window, std::optional<QRect> Expected)
{
    std::optional<QRect> last;
    int steady = 0;
    (void)QTest::qWaitFor(
        [&] {
            const std::optional<QRect> now = clientOnDesktop(Window);
            steady = now && now == last ? steady + 1 : 0;
            last = now;
            return (Expected && now == Expected) || steady >= 5;
        },
        test::kStateTimeoutMs);
    return last;
}

class PrintingProgram : public desktoptest::ProgramOnDesktop {
protected:

    void SetUp() override
    {
        QString error;
        if (!printtest::StartSandbox(error)) {
            if (qgetenv("CI") == "true")
                FAIL() << "This test needs cupsd (cups-daemon): " << error.toStdString();
            GTEST_SKIP() << "No private CUPS scheduler: " << error.toStdString();
        }
        ProgramOnDesktop::SetUp();
    }

    // Ctrl+P in the main window: the report list opens with its first
    // template, Work runs in it, and the list is closed.
    void inTheList(const std::function<void(TSestavyZazaDuzudi&)>& Work)
    {
        bool done = false;
        onModal([&](QDialog& d) {
            m_list = dynamic_cast<TSestavyZazaDuzudi*>(&d);
            EXPECT_NE(m_list, nullptr) << d.objectName().toStdString();
            if (m_list) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
                (void)settledOuter(d);
                Work(*m_list);
            }
            m_list = nullptr;
            done = true;
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        pressKeys(*window, QStringLiteral("ctrl+p"));
        ASSERT_TRUE(test::eventsUntil([&] { return done; })) << "the report list did not open and close";
    }

    // The user clicks a button of the list once the list is on the screen,
    // the active window and the button enabled: a click before that is not
    // taken. Else the steps queued are dropped (they would be taken by the
    // wrong windows, and write into their callers' variables after those
    // returned) and the test fails.
    bool clickInTheList(TSestavyZazaDuzudi& List, QWidget* Button)
    {
        run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), xId(List)});
        const bool ready = test::eventsUntil([&] {
            return List.isVisible() && QApplication::activeWindow() == &List && Button->isEnabled();
        });
        if (ready && clickOn(Button))
            return true;
        steps.clear();
        ADD_FAILURE() << "the report list is not ready for \"" << Button->objectName().toStdString() << "\""
                      << screenHeld(List, QStringLiteral("list-ready"));
        return false;
    }

    // The user's "Tisk": the pages run the steps queued for them, and the
    // user cancels the print dialog with its "Storno".
    void print(TSestavyZazaDuzudi& List)
    {
        bool cancelled = false;
        onModal([&](QDialog& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("zdPrintDialog"));
            if (auto* cancel = d.findChild<QPushButton*>(QStringLiteral("CancelB"));
                cancel && QTest::qWaitForWindowExposed(&d)) {
                EXPECT_TRUE(clickOn(cancel));
                EXPECT_TRUE(test::eventsUntil([&] { return !d.isVisible(); }))
                    << "Storno did not close it" << screenHeld(d, QStringLiteral("print-dialog"));
            }
            cancelled = true;
            return int(QDialog::Rejected);
        });
        ++m_runs;
        const size_t queued = steps.size();
        if (!clickInTheList(List, List.Tl_Tisk))
            return;
        // Each window of the run is a state of its own: the guard against a
        // hang starts anew with each step taken.
        bool came = true;
        while (came && !cancelled) {
            const size_t before = steps.size();
            came = test::eventsUntil([&] { return cancelled || steps.size() != before; });
        }
        const size_t left = steps.size();
        if (!cancelled)
            steps.clear();
        ASSERT_TRUE(cancelled) << (left == queued ? "\"Tisk\" started nothing" : "the print dialog did not come")
                               << " (" << left << " of " << queued << " windows not shown)"
                               << screenHeld(List, QStringLiteral("print")) << "\n  messages: "
                               << ui.Unexpected().join(u'\n').toStdString();
    }

    // The text of a page's edit.
    QString editText(const QString& Name) const
    {
        TzdReport* report = m_list ? m_list->zdReport1 : nullptr;
        auto* edit = report ? dynamic_cast<TzdEditControl*>(report->FindObject(Name)) : nullptr;
        return edit ? edit->Ctl()->Text() : QString();
    }

    // The step of page n's window: it is measured once the window manager
    // has placed it, and closed. What the page before it wrote in OnHide
    // is read first.
    Step measure(int Page, std::vector<Shown>& Out, Measuring How = {})
    {
        return [this, Page, &Out, How](QDialog& window) {
            if (!Out.empty() && Out.back().page == Page - 1)
                Out.back().hiddenText = editText(QStringLiteral("Hidden%1").arg(Page - 1));
            Shown s;
            s.page = Page;
            s.name = QStringLiteral("DialogPage%1, run %2").arg(Page).arg(m_runs).toStdString();
            if (How.clickOk)
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << s.name;
            if (How.before)
                How.before(window);
            if (How.clickOk) {
                s.outer = How.framed ? settledOuter(window, How.expected) : settledInside(window, How.expected);
                s.inside = clientOnDesktop(window);
                if (!How.expected || s.outer != How.expected)
                    s.held = screenHeld(window, QString::fromStdString(
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                                    std::string("-") + s.name));
            }
            s.readText = editText(QStringLiteral("Shown%1").arg(Page));
            s.resizedText = editText(QStringLiteral("Resized%1").arg(Page));
            Out.push_back(s);
            TzdReport* report = m_list ? m_list->zdReport1 : nullptr;
            auto* ok = report ? dynamic_cast<TzdDialogControl*>(report->FindObject(QStringLiteral("Ok%1").arg(Page)))
                              : nullptr;
            if (!How.clickOk)
                return 1; // mrOk
            if (!ok)
                return 2;
            EXPECT_TRUE(clickOn(ok->Control()->Widget())) << s.name;
            EXPECT_TRUE(test::eventsUntil([&] { return !window.isVisible(); }))
                << s.name << ": OK did not close it" << screenHeld(window, QStringLiteral("ok"));
            return window.result();
        };
    }

    TSestavyZazaDuzudi* m_list = nullptr;
    int m_runs = 0;
};

} // namespace pagetest
