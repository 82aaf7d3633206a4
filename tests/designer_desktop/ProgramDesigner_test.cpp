// The designer as the program opens it: the report list's "Editace" shows it
// modally on the chosen template. Real keys and clicks (xdotool) on a
// desktop with a window manager:
// - a run stepped with F7 and continued (F9), stepped to its end (F8) or
//   stopped (Ctrl+F2), in each of the four script languages: while paused
//   the window neither closes (Alt+X) nor asks; a run that goes on ends in
//   its preview, in front with the keyboard, which Escape closes; the
//   designer is usable again after each; at each stop the designer stands
//   above the run's preview;
// - in the object inspector, a double click on an event's value and Enter
//   on another make their handlers, and a double click on an enumeration
//   steps it; a value typed there is saved by Ctrl+S pressed there, and
//   Ctrl+Z there undoes an entered one in the object as in the inspector;
// - the memo and expression editors open centred on the window they are
//   opened from;
// - the page dialog's "Pozice" box pastes nothing from a clipboard that no
//   program owns;
// - the variables editor, opened from the Report menu, takes the value
//   typed into its expression box on Ctrl+Enter, and Ctrl+S saves it;
// - the workspace's keys move, size, choose and delete objects under the
//   US and the Czech layout;
// - the report settings list the print server's printers with their
//   places, and Enter there is OK except in the template folder field,
//   which takes the folder typed;
// - the memo editor's format tab lists the expressions typed so far, and
//   the format chosen for one is saved with it;
// - a floating inspector and a floating toolbar stay above the other
//   windows while the designer is active and enabled, and not while a
//   dialog of the designer is open, another program is active or the
//   report's preview is shown; a docked toolbar is never touched.

#include "../DialogPageTemplate.h"
#include "../InkPicture.h"
#include "../HeldWindowManager.h"
#include "../designer_code/CodeTestUtil.h"
#include "CupsSandbox.h"
#include "Dialogs_fixture.h"
#include "Sestavy_f.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdClass_highlight.h"
#include "zdClass_options.h"
#include "zdClass_picture.h"
#include "zdCodePage.h"
#include "zdDesgnForm.h"
#include "zdDesgnWorkspace.h"
#include "zdDesignerModel.h"
#include "zdDock.h"
#include "zdEditMemo.h"
#include "zdEditVariables.h"
#include "IniFiles.h"
#include "QtServices.h"
#include "zdInspector.h"
#include "zdPreviewForm.h"
#include "zdScriptDebugger.h"
#include "zdSyntaxMemo.h"
#include "zdUnicodeCtrls.h"
#include "zdVariables.h"
#include "zdWatches.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <vector>
#include <optional>

namespace {

using dialogtest::u8;

// --- real input

void xdotool(const QStringList& Args)
{
    QProcess::execute(QStringLiteral("xdotool"), Args);
}
void key(const char* Keys)
{
    xdotool({QStringLiteral("key"), QString::fromLatin1(Keys)});
}
void click(QWidget* W, QPoint Local, int Count = 1)
{
    const QPoint p = W->mapToGlobal(Local);
    QStringList args{QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()),
                     QStringLiteral("click")};
    if (Count > 1)
        args << QStringLiteral("--repeat") << QString::number(Count) << QStringLiteral("--delay")
             << QStringLiteral("60");
    args << QStringLiteral("1");
    xdotool(args);
}

// The X window that has the keyboard.
WId xFocus()
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    p.waitForFinished(-1);
    return WId(p.readAllStandardOutput().trimmed().toULongLong());
}

// The program's windows as the window manager stacks them, bottom first.
QList<WId> stacking()
{
    QProcess p;
    p.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    p.waitForFinished();
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    QList<WId> ids;
    for (const QString& id : out.section(u'#', 1).split(u',', Qt::SkipEmptyParts))
        ids << WId(id.trimmed().toULongLong(nullptr, 16));
    return ids;
}

// The window that Window is transient for (WM_TRANSIENT_FOR), empty for none.
QString transientFor(const QWidget* Window)
{
    QProcess p;
    p.start(QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(Window->winId()), QStringLiteral("WM_TRANSIENT_FOR")});
    p.waitForFinished();
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    return out.contains(u'#') ? out.section(u'#', 1).trimmed() : QString();
}

// Window Upper stands above window Lower on the desktop (both shown).
bool above(const QWidget* Upper, const QWidget* Lower)
{
    if (!Upper || !Lower || !Upper->isVisible() || !Lower->isVisible())
        return false;
    const QList<WId> ids = stacking();
    const qsizetype upper = ids.indexOf(Upper->winId()), lower = ids.indexOf(Lower->winId());
    return upper >= 0 && lower >= 0 && upper > lower;
}

// The windows as the X server and the program have them, for messages.
QString describeWindows()
{
    QWidget* active = QApplication::activeWindow();
    QString out = QStringLiteral("keyboard: X window 0x%1, the program's %2; windows:")
                      .arg(xFocus(), 0, 16)
                      .arg(active ? active->objectName() : QStringLiteral("none"));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out += QStringLiteral(" %1 0x%2%3").arg(w->objectName()).arg(w->winId(), 0, 16).arg(
                w->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
    return out;
}

// A rectangle for messages: left,top widthxheight.
QString rectText(const QRect& R)
{
    return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
}

// The stacking, bottom first, by the program's window names.
QString describeStacking()
{
    QStringList names;
    for (WId id : stacking()) {
        QString name = QStringLiteral("0x%1").arg(id, 0, 16);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->winId() == id)
                name = w->objectName();
        names << name;
    }
    return names.join(QStringLiteral(" < "));
}

// --- steps that run while the program's modal windows run their loops

// Each step waits for its moment, then acts; a step that waits in vain for
// kStepMs fails the script, which then ends what the program left open.
class Steps {
public:
    static constexpr int kStepMs = 30000;

    void then(const char* Name, std::function<bool()> Ready, std::function<void()> Act = {})
    {
        m_steps.push_back({Name, std::move(Ready), std::move(Act)});
    }
    // Start opens the window (its loop runs inside the wait that follows);
    // the steps are polled until the last one has acted and Closed holds.
    // The name of the step that waited in vain, or empty.
    QString run(const std::function<void()>& Start, const std::function<bool()>& Closed,
                const std::function<void()>& Rescue)
    {
        QTimer poll;
        poll.setInterval(30);
        QElapsedTimer clock;
        clock.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (m_busy)
                return;
            if (m_next >= m_steps.size()) {
                if (!m_failed.isEmpty() && Rescue)
                    Rescue();
                return;
            }
            Step& s = m_steps[m_next];
            if (s.ready()) {
                ++m_next;
                clock.restart();
                // The act may start a loop of its own: not inside the poll.
                if (s.act)
                    QTimer::singleShot(0, &poll, [this, act = s.act] {
                        m_busy = true;
                        act();
                        m_busy = false;
                    });
            } else if (clock.hasExpired(kStepMs)) {
                m_failed = QString::fromLatin1(s.name) + QStringLiteral("; ") + describeWindows();
                m_next = m_steps.size();
            }
        });
        poll.start();
        Start();
        const bool closed = QTest::qWaitFor([&] { return m_next >= m_steps.size() && !m_busy && Closed(); },
                                            kStepMs * int(m_steps.size() + 1));
        poll.stop();
        if (m_failed.isEmpty() && !closed)
            m_failed = (m_next < m_steps.size() ? QString::fromLatin1(m_steps[m_next].name)
                                                : QStringLiteral("the designer to close")) +
                       QStringLiteral("; ") + describeWindows();
        return m_failed;
    }

private:
    struct Step {
        const char* name;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_busy = false;
    QString m_failed;
};

// A pause of Ms milliseconds as a step's condition.
std::function<bool()> after(int Ms)
{
    auto clock = std::make_shared<QElapsedTimer>();
    return [clock, Ms] {
        if (!clock->isValid())
            clock->start();
        return clock->hasExpired(Ms);
    };
}

// A condition that has held for Ms milliseconds on end.
std::function<bool()> heldFor(std::function<bool()> Condition, int Ms)
{
    auto since = std::make_shared<QElapsedTimer>();
    return [since, Condition = std::move(Condition), Ms] {
        if (!Condition()) {
            since->invalidate();
            return false;
        }
        if (!since->isValid())
            since->start();
        return since->hasExpired(Ms);
    };
}

using codetest::LanguageScript;
using codetest::languageScripts;

class ProgramDesigner : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        configHome.emplace("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
        window = std::make_unique<THlavni>(dir.path());
        window->show();
    }
    void TearDown() override { window.reset(); }

    // The template of the report list: a title holding Memo1, and Script;
    // Extra adds to it.
    void writeTemplate(const LanguageScript& Script, const std::function<void(TzdReport&)>& Extra = {})
    {
        TzdReport r;
        r.ReportOptions()->Name = QStringLiteral("Skript");
        r.SetScriptLanguage(QString::fromLatin1(Script.language));
        r.ScriptText()->Clear();
        for (const QString& line : Script.lines)
            r.ScriptText()->Add(line);
        auto* page = new TzdReportPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("Page1"));
        auto* title = new TzdReportTitle(page);
        title->SetParent(page);
        title->SetName(QStringLiteral("ReportTitle1"));
        title->SetBounds(0, 20, 700, 40);
        auto* memo = new TzdMemoView(title);
        memo->SetParent(title);
        memo->SetName(QStringLiteral("Memo1"));
        memo->SetBounds(10, 5, 200, 22);
        memo->SetText(QStringLiteral("Memo"));
        if (Extra)
            Extra(r);
        QDir().mkpath(dir.filePath(QStringLiteral("Ses")));
        r.SaveToFile(dir.filePath(QStringLiteral("Ses/skript.zd3")));
    }

    // The designer window while it is shown.
    TzdDesignerForm* form() const
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"zdDesignerDialog" && w->isVisible())
                for (QObject* o : w->children())
                    if (auto* f = dynamic_cast<TzdDesignerForm*>(o))
                        return f;
        return nullptr;
    }
    TzdCodePage* codePage() const
    {
        TzdDesignerForm* f = form();
        return f ? dynamic_cast<TzdCodePage*>(f->findChild<QWidget*>(QStringLiteral("CodePage"))) : nullptr;
    }
    zd::ScriptDebugger* debugger() const { return codePage() ? &codePage()->Debugger() : nullptr; }
    TzdObjectInspector* inspector() const
    {
        TzdDesignerForm* f = form();
        auto* dock = f ? f->findChild<QDockWidget*>(QStringLiteral("zdObjectInspector")) : nullptr;
        return dock ? dynamic_cast<TzdObjectInspector*>(dock->widget()) : nullptr;
    }
    TzdReport* report() const { return form() ? form()->Model().report() : nullptr; }
    TzdPreviewForm* preview() const { return report() ? TzdPreviewForm::FromWindowRef(report()->PreviewWindow) : nullptr; }
    bool designerActive() const
    {
        TzdDesignerForm* f = form();
        return f && f->window()->isEnabled() && QApplication::activeWindow() == f->window();
    }
    // The designer has the keyboard in its code editor, where F7 and F8 act.
    bool codeHasKeyboard() const
    {
        TzdCodePage* page = codePage();
        return designerActive() && page && QApplication::focusWidget() == page->CodeWindow();
    }
    bool previewActive() const { return preview() && QApplication::activeWindow() == preview()->window(); }
    bool paused() const { return debugger() && debugger()->Paused(); }
    // The run went on to its end (or was stopped), and its preview waits.
    bool runOverInPreview() const
    {
        zd::ScriptDebugger* d = debugger();
        TzdPreviewForm* p = preview();
        if (!d || !p || !p->isVisible() || d->Paused() || d->PausedLine() != 0 || !d->Running() ||
            report()->EngineRunning())
            return false;
        TzdCustomPreviewPages* pages = report()->ActivePreviewPages();
        return report()->Terminated || (pages && pages->GetPageCount() > 0);
    }

    // Opens the report list, chooses the template and presses "Editace"; the
    // steps run while the designer is open. Returns the step that waited in
    // vain, if any.
    QString design(Steps& S)
    {
        TSestavyZazaDuzudi list(window->ClientDataSet1, window->AdresarProgramu);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        QTreeWidgetItem* group = list.SeznamSestav->topLevelItem(0);
        EXPECT_NE(group, nullptr);
        if (!group || group->childCount() == 0)
            return QStringLiteral("no template listed");
        list.SeznamSestav->setCurrentItem(group->child(0));
        bool opened = false;
        QTimer seen;
        QObject::connect(&seen, &QTimer::timeout, [&] {
            if (TzdDesignerForm* f = form()) {
                opened = true;
                m_seen = f;
            }
        });
        seen.start(20);
        return S.run([&] { click(list.Tl_Editace, list.Tl_Editace->rect().center()); },
                     [&] { return opened && !form(); }, [this] { rescue(); });
    }
    // Report › "Nastavení…" as a user opens it, with clicks in the menu.
    void openReportSettings(Steps& S)
    {
        S.then("the designer, for its Report menu", [this] { return designerActive(); }, [this] {
            QMenuBar* bar = form()->menuBar();
            auto* menu = form()->findChild<QMenu*>(QStringLiteral("ReportMenu"));
            click(bar, bar->actionGeometry(menu->menuAction()).center());
        });
        S.then("the Report menu", [this] {
            auto* menu = form()->findChild<QMenu*>(QStringLiteral("ReportMenu"));
            return menu && menu->isVisible();
        }, [this] {
            auto* menu = form()->findChild<QMenu*>(QStringLiteral("ReportMenu"));
            click(menu, menu->actionGeometry(form()->findChild<QAction*>(QStringLiteral("ReportOptionsCmd"))).center());
        });
    }

    // Ends whatever a failed script left open, so that the test ends: also
    // a designer that was closed (hidden) under a paused run.
    void rescue()
    {
        TzdDesignerForm* f = m_seen;
        if (!f)
            return;
        // A dialog the designer opened goes first: the designer closes
        // only after its loop.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w);
                d && d->isVisible() && d->windowModality() != Qt::NonModal && d != f->window())
                d->reject();
        auto* page = dynamic_cast<TzdCodePage*>(f->findChild<QWidget*>(QStringLiteral("CodePage")));
        if (page && page->Debugger().Running())
            page->Debugger().Stop();
        if (TzdPreviewForm* p = TzdPreviewForm::FromWindowRef(f->Model().report()->PreviewWindow))
            p->close();
        if (f->window()->isVisible() && !(page && page->Debugger().Running()))
            f->window()->close();
    }
    QPointer<TzdDesignerForm> m_seen;

    plat::ScriptedServices ui;
    plat::ScopedServices use{ui};
    QTemporaryDir dir;
    std::optional<ScopedEnv> configHome;
    std::unique_ptr<THlavni> window;
};

} // namespace

TEST_F(ProgramDesigner, AStepRunContinuesFinishesAndStopsInEveryLanguageAndTheDesignerStaysUsable)
{
    for (const LanguageScript& language : languageScripts()) {
        writeTemplate(language);
        struct Seen {
            bool enabledWhilePaused = false, openAfterExit = false, disabledMeanwhile = false;
            int boxesAfterExit = -1;
        };
        std::vector<Seen> seen(3);
        Steps s;
        s.then("the designer", [this] { return designerActive(); }, [] { key("ctrl+e"); });
        s.then("the code page", [this] { return form() && form()->Model().CurrentTab() == 0; });
        auto lastLine = std::make_shared<int>(0);
        for (int ending = 0; ending < 3; ++ending) {
            Seen& v = seen[size_t(ending)];
            s.then("F7 pauses", [this] { return codeHasKeyboard(); }, [] { key("F7"); });
            // The keys of a pause go to the designer, also when the run's
            // preview appears on the screen only after the first stop.
            s.then("the pause, with the keyboard in the designer", [this] { return paused() && codeHasKeyboard(); },
                   [this, &v, lastLine] {
                *lastLine = debugger()->PausedLine();
                v.enabledWhilePaused = form()->window()->isEnabled();
                key("alt+x");
            });
            s.then("Alt+X refused", after(500), [this, &v, ending] {
                v.openAfterExit = form() != nullptr;
                v.boxesAfterExit = int(ui.CallsOf(QStringLiteral("MessageBox")).size());
                key(ending == 0 ? "F9" : ending == 1 ? "F8" : "ctrl+F2");
            });
            if (ending == 1)
                // F8 at every stop until the run has left the script.
                for (int step = 0; step < 4; ++step)
                    s.then(
                        "the next stop or the end",
                        [this, lastLine] {
                            return (paused() && debugger()->PausedLine() != *lastLine && codeHasKeyboard()) ||
                                   runOverInPreview();
                        },
                        [this, lastLine] {
                            if (!paused())
                                return;
                            *lastLine = debugger()->PausedLine();
                            key("F8");
                        });
            if (ending < 2) {
                s.then("the run over in its preview, in front with the keyboard",
                       [this] { return runOverInPreview() && previewActive(); }, [this, &v] {
                    v.disabledMeanwhile = !form()->window()->isEnabled();
                    key("Escape");
                });
            }
            s.then("the designer back", [this] { return debugger() && !debugger()->Running() && designerActive(); });
        }
        s.then("usable: another tab", after(200), [this] {
            QTabBar* tabs = form()->PageTabs();
            click(tabs, tabs->tabRect(2).center());
        });
        s.then("the page shown", [this] { return form()->Model().CurrentTab() == 2 && designerActive(); },
               [] { key("alt+x"); });
        const QString failed = design(s);
        EXPECT_TRUE(failed.isEmpty()) << language.language << ": waited in vain for " << qPrintable(failed);
        for (int ending = 0; ending < 3; ++ending) {
            const Seen& v = seen[size_t(ending)];
            const std::string what = std::string(language.language) + (ending == 0 ? " F9" : ending == 1 ? " F8" : " Ctrl+F2");
            EXPECT_TRUE(v.enabledWhilePaused) << what;
            EXPECT_TRUE(v.openAfterExit) << what;
            EXPECT_EQ(v.boxesAfterExit, 0) << what;
            if (ending < 2) {
                EXPECT_TRUE(v.disabledMeanwhile) << what;
            }
        }
        EXPECT_EQ(form(), nullptr) << language.language;
    }
}

TEST_F(ProgramDesigner, ADoubleClickOrEnterOnAnEventMakesItsHandlerAndADoubleClickStepsAnEnumeration)
{
    writeTemplate(languageScripts().front());
    QString align, handlers;
    bool codeShown = false;
    // Points of the inspector's value cells and of Memo1 on the page.
    const auto valueOf = [this](const char* Row) {
        TzdObjectInspector* insp = inspector();
        const int row = insp->FindRow(QString::fromLatin1(Row));
        auto* grid = insp->findChild<QWidget*>(QStringLiteral("PB"));
        const QPoint p(insp->DividerOffset() + 20, row * insp->RowHeight() + insp->RowHeight() / 2);
        insp->findChild<QScrollArea*>(QStringLiteral("Box"))->ensureVisible(p.x(), p.y(), 0, insp->RowHeight());
        return std::make_pair(grid, p);
    };
    const auto clickMemo = [this] {
        TzdComponent* memo = report()->FindObject(QStringLiteral("Memo1"));
        TDesignerWorkspace* ws = form()->Workspace();
        const long double sc = form()->Model().Scale();
        click(ws,
              QPoint(int((memo->GetAbsLeft() + 5) * sc), int((memo->GetAbsTop() + 5) * sc)));
    };
    const auto memoChosen = [this] {
        return form() && form()->Model().Selection.size() == 1 &&
               form()->Model().Selection.front()->Name() == u"Memo1" && inspector()->RowCount() > 0;
    };
    const auto eventsTab = [this] {
        auto* tabs = inspector()->findChild<QTabBar*>(QStringLiteral("TabSet"));
        click(tabs, tabs->tabRect(1).center());
    };
    Steps s;
    s.then("the designer", [this] { return designerActive(); }, [this] {
        QTabBar* tabs = form()->PageTabs();
        click(tabs, tabs->tabRect(2).center());
    });
    s.then("the page", [this] { return form()->Model().CurrentTab() == 2; }, clickMemo);
    const auto memoAlign = [this] { return plat::GetEnumProp(report()->FindObject(QStringLiteral("Memo1")), u"Align"); };
    QString alignBefore;
    s.then("Memo1 chosen", memoChosen, [&] {
        alignBefore = memoAlign();
        auto [grid, p] = valueOf("Align");
        click(grid, p, 2);
    });
    s.then("Align stepped", [&] { return memoAlign() != alignBefore; }, [&] {
        align = memoAlign();
        eventsTab();
    });
    s.then("the events", [this] { return inspector()->ActiveTab() == 1; }, [&] {
        auto [grid, p] = valueOf("OnBeforePrint");
        click(grid, p, 2);
    });
    s.then("the handler shown", [this] { return form()->Model().CurrentTab() == 0; }, [&, this] {
        codeShown = true;
        QTabBar* tabs = form()->PageTabs();
        click(tabs, tabs->tabRect(2).center());
    });
    s.then("the page again", [this] { return form()->Model().CurrentTab() == 2; }, clickMemo);
    s.then("Memo1 again", memoChosen, eventsTab);
    s.then("the events again", [this] { return inspector()->ActiveTab() == 1; }, [&] {
        auto [grid, p] = valueOf("OnAfterPrint");
        click(grid, p);
    });
    // Return goes to the value's editing line.
    s.then("its value chosen, with the keyboard",
           [this] {
               QWidget* focus = QApplication::focusWidget();
               return designerActive() && inspector()->ItemIndex() == inspector()->FindRow(QStringLiteral("OnAfterPrint")) &&
                      focus && focus->objectName() == u"Edit1" && inspector()->isAncestorOf(focus);
           },
           [] { key("Return"); });
    s.then("the second handler shown", [this] { return form()->Model().CurrentTab() == 0; }, [&, this] {
        codePage()->SaveToReport();
        handlers = report()->ScriptText()->Text();
        ui.AnswerMessage(plat::IDNO);
        key("alt+x");
    });
    const QString failed = design(s);
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed);
    EXPECT_EQ(align, QStringLiteral("baRight"));
    EXPECT_TRUE(codeShown);
    EXPECT_TRUE(handlers.contains(QStringLiteral("procedure Memo1OnBeforePrint(Sender: TzdComponent);")))
        << qPrintable(handlers);
    EXPECT_TRUE(handlers.contains(QStringLiteral("procedure Memo1OnAfterPrint(Sender: TzdComponent);")))
        << qPrintable(handlers);
    EXPECT_EQ(form(), nullptr);
}

// A template whose dialog page holds Button1: clicked on the page and moved
// down with Ctrl+Down, then 33 typed into its Left in the object inspector
// and Ctrl+S pressed there, all with real keys: the file holds 33 and the
// move, and so does the inspector. Then 25 entered there and Ctrl+Z
// pressed there: the button and (after another Ctrl+S there) the file are
// back at 33, and the inspector, which keeps the keyboard, shows the page
// an undo chooses with the page's own value. Alt+X closes without a
// question.
TEST_F(ProgramDesigner, AValueTypedInTheInspectorIsSavedByCtrlSAndUndoneByCtrlZThere)
{
    const QString file = dir.filePath(QStringLiteral("Ses/dialog.zd3"));
    {
        TzdReport r;
        r.ReportOptions()->Name = QStringLiteral("Dialog");
        dialogtemplate::addDialogPage(r);
        QDir().mkpath(dir.filePath(QStringLiteral("Ses")));
        r.SaveToFile(file);
    }
    const auto button = [this] { return report() ? report()->FindObject(QStringLiteral("Button1")) : nullptr; };
    const auto edit = [this] { return inspector()->findChild<QLineEdit*>(QStringLiteral("Edit1")); };
    // The inspector's line has the keyboard and shows Text.
    const auto editing = [this, edit](const char* Text) {
        return [this, edit, Text] {
            return designerActive() && QApplication::focusWidget() == edit() && edit()->text() == QLatin1String(Text);
        };
    };
    QString savedField;
    bool undoneShown = false;
    Steps s;
    s.then("the dialog page",
           [this] { return designerActive() && dynamic_cast<TzdDialogPage*>(form()->Model().CurrentPage); },
           [this, button] {
               TzdComponent* b = button();
               const long double sc = form()->Model().Scale();
               click(form()->Workspace(),
                     QPoint(int((b->GetAbsLeft() + 20) * sc), int((b->GetAbsTop() + 10) * sc)));
           });
    s.then("Button1 chosen",
           [this, button] { return form()->Model().Selection == std::vector<TzdComponent*>{button()}; },
           [] { key("ctrl+Down"); });
    s.then("the move, Save lit", [this, button] { return button()->Top() == 101 && form()->Model().Modified; },
           [this] {
               TzdObjectInspector* insp = inspector();
               const int row = insp->FindRow(QStringLiteral("Left"));
               click(insp->findChild<QWidget*>(QStringLiteral("PB")),
                     QPoint(insp->DividerOffset() + 20, row * insp->RowHeight() + insp->RowHeight() / 2));
           });
    s.then("Left with the keyboard", editing("10"), [] { xdotool({QStringLiteral("type"), QStringLiteral("33")}); });
    s.then("33 typed", editing("33"), [] { key("ctrl+s"); });
    s.then("saved", [this] { return !form()->Model().Modified; }, [&, edit] {
        savedField = edit()->text();
        xdotool({QStringLiteral("type"), QStringLiteral("25")});
    });
    s.then("25 typed", editing("25"), [] { key("Return"); });
    s.then("25 entered", [this, button] { return button()->Left() == 25 && form()->Model().Modified; },
           [] { key("ctrl+z"); });
    s.then("undone", [button] { return button()->Left() == 33; }, [&, this, edit] {
        TzdObjectInspector* insp = inspector();
        undoneShown = form()->Model().Selection == std::vector<TzdComponent*>{form()->Model().CurrentPage} &&
                      edit()->text() == insp->RowValue(insp->ItemIndex()) && QApplication::focusWidget() == edit();
        key("ctrl+s");
    });
    s.then("saved again", [this] { return !form()->Model().Modified; }, [] { key("alt+x"); });
    const QString failed = design(s);
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed);
    EXPECT_EQ(savedField, QStringLiteral("33"));
    EXPECT_TRUE(undoneShown);
    EXPECT_TRUE(ui.CallsOf(QStringLiteral("MessageBox")).empty());
    EXPECT_EQ(form(), nullptr);
    // The file as a second parser reads it.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    QString left, top;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.attributes().value(QStringLiteral("Name")) == u"Button1") {
            left = xml.attributes().value(QStringLiteral("Left")).toString();
            top = xml.attributes().value(QStringLiteral("Top")).toString();
        }
    EXPECT_EQ(left, QStringLiteral("33"));
    EXPECT_EQ(top, QStringLiteral("101"));
}

// The run's preview appears on the screen only after the run's first stop
// (the window manager, held meanwhile, maps it late): the preview must not
// take the keyboard from the paused designer when it does.
TEST_F(ProgramDesigner, APreviewThatAppearsOnlyAfterTheFirstStopLeavesTheKeyboardToThePausedDesigner)
{
    HeldWindowManager wm;
    ASSERT_TRUE(wm.known()) << "no WINDOW_MANAGER_PID (tests/tools/desktop-run.sh names it)";
    writeTemplate(languageScripts().front());
    bool pausedBeforeShown = false;
    const auto previewShown = [this] {
        QWidget* w = preview() ? preview()->window() : nullptr;
        return w && w->windowHandle() && w->windowHandle()->isExposed();
    };
    Steps s;
    s.then("the designer", [this] { return designerActive(); }, [] { key("ctrl+e"); });
    s.then("the code page", [this] { return codeHasKeyboard(); }, [&wm] {
        wm.hold();
        key("F7");
    });
    s.then("the pause", [this] { return paused(); }, [&] {
        pausedBeforeShown = !previewShown();
        wm.release();
    });
    // The preview on the screen and the keyboard in the designer, for the
    // window manager and for the program, for a second on end.
    s.then("the preview shown, the keyboard kept by the designer",
           heldFor([&, this] { return previewShown() && codeHasKeyboard() && xFocus() == form()->window()->winId(); },
                   1000),
           [] { key("F9"); });
    s.then("the run over in its preview, in front with the keyboard",
           [this] { return runOverInPreview() && previewActive(); }, [] { key("Escape"); });
    s.then("the designer back", [this] { return debugger() && !debugger()->Running() && designerActive(); },
           [] { key("alt+x"); });
    const QString failed = design(s);
    wm.release();
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed);
    EXPECT_TRUE(pausedBeforeShown);
    EXPECT_EQ(form(), nullptr);
}

// At each stop of a stepped run the designer stands above the run's
// preview, which would hide the current line and the watches: stops in the
// main block and in a print handler (the preview already filling with
// pages). The preview is no dialog of the designer, which a window manager
// would keep above it. When the run goes on to its end the preview comes
// back in front.
TEST_F(ProgramDesigner, AtEachStopTheDesignerStandsAboveTheRunsPreview)
{
    writeTemplate({"PascalScript", codetest::sampleScript(), codetest::kMainLine});
    {
        TzdReport r;
        ASSERT_TRUE(r.LoadFromFile(dir.filePath(QStringLiteral("Ses/skript.zd3"))));
        auto* memo = dynamic_cast<TzdMemoView*>(r.FindObject(QStringLiteral("Memo1")));
        ASSERT_NE(memo, nullptr);
        memo->OnBeforePrint = QStringLiteral("Memo1OnBeforePrint");
        r.SaveToFile(dir.filePath(QStringLiteral("Ses/skript.zd3")));
    }
    const auto previewShown = [this] {
        QWidget* w = preview() ? preview()->window() : nullptr;
        return w && w->windowHandle() && w->windowHandle()->isExposed();
    };
    // The pause at a new line, the keyboard in the designer, which stands
    // above the preview (for a while on end: a late raise would undo it).
    auto lastLine = std::make_shared<int>(0);
    auto stops = std::make_shared<std::vector<int>>();
    const auto designerOnTop = heldFor(
        [this, previewShown, lastLine] {
            return paused() && debugger()->PausedLine() != *lastLine && codeHasKeyboard() && previewShown() &&
                   above(form()->window(), preview()->window());
        },
        500);
    // F8 at each stop up to the handler's second line, F9 there.
    const auto next = [this, lastLine, stops] {
        if (!paused())
            return;
        *lastLine = debugger()->PausedLine();
        stops->push_back(*lastLine);
        key(*lastLine == codetest::kHandlerSecondLine ? "F9" : "F8");
    };
    Steps s;
    s.then("the designer", [this] { return designerActive(); }, [] { key("ctrl+e"); });
    s.then("the code page", [this] { return codeHasKeyboard(); }, [] { key("F7"); });
    // Openbox lifts the modal designer over its transients; most window
    // managers keep a window above the one it is transient for.
    QString previewBelongsTo = QStringLiteral("(not seen)");
    s.then("the first stop, the designer above the preview", designerOnTop, [&, this, next] {
        previewBelongsTo = transientFor(preview()->window());
        next();
    });
    for (int step = 0; step < 4; ++step)
        s.then("the next stop, the designer above the preview, or the end",
               [this, designerOnTop, stops] {
                   return (!stops->empty() && stops->back() == codetest::kHandlerSecondLine) || designerOnTop();
               },
               next);
    s.then("the run over in its preview, in front of the designer",
           [this] { return runOverInPreview() && previewActive() && above(preview()->window(), form()->window()); },
           [] { key("Escape"); });
    s.then("the designer back", [this] { return debugger() && !debugger()->Running() && designerActive(); },
           [] { key("alt+x"); });
    const QString failed = design(s);
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed) << "; stacking: "
                                  << qPrintable(describeStacking());
    EXPECT_EQ(previewBelongsTo, QString()) << "the preview is kept above the window it is transient for";
    ASSERT_FALSE(stops->empty());
    EXPECT_EQ(stops->front(), codetest::kMainLine);
    EXPECT_EQ(stops->back(), codetest::kHandlerSecondLine);
    EXPECT_NE(std::find(stops->begin(), stops->end(), codetest::kHandlerFirstLine), stops->end());
    EXPECT_EQ(form(), nullptr);
}

// The memo editor and the expression editor, used for the first time (no
// place of theirs kept yet), open centred on the window they are opened
// from: the memo editor on the designer, the expression editor on the memo
// editor; not at the screen's corner over the designer's menu.
TEST_F(ProgramDesigner, TheMemoAndExpressionEditorsOpenCentredOnTheirOpeners)
{
    writeTemplate(languageScripts().front());
    const auto shown = [](const char* Name) -> QWidget* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(Name) && w->isVisible())
                return w;
        return nullptr;
    };
    // Shown, with the keyboard, framed by the window manager and at rest.
    const auto settled = [&shown](const char* Name) {
        return heldFor([&shown, Name] {
            QWidget* w = shown(Name);
            return w && QApplication::activeWindow() == w && w->frameGeometry() != w->geometry();
        }, 300);
    };
    QRect designerAt, memoAt, exprAt;
    Steps s;
    s.then("the designer", [this] { return designerActive(); }, [this] {
        QTabBar* tabs = form()->PageTabs();
        click(tabs, tabs->tabRect(2).center());
    });
    s.then("the page", [this] { return form()->Model().CurrentTab() == 2 && designerActive(); }, [this] {
        TzdComponent* memo = report()->FindObject(QStringLiteral("Memo1"));
        const long double sc = form()->Model().Scale();
        click(form()->Workspace(),
              QPoint(int((memo->GetAbsLeft() + 20) * sc), int((memo->GetAbsTop() + 8) * sc)), 2);
    });
    s.then("the memo editor", settled("TzdMemoEditorForm"), [&, this] {
        QWidget* editor = shown("TzdMemoEditorForm");
        memoAt = editor->frameGeometry();
        designerAt = form()->window()->frameGeometry();
        auto* expr = editor->findChild<QAction*>(QStringLiteral("ExprB"));
        QWidget* button = expr ? editor->findChild<QToolBar*>()->widgetForAction(expr) : nullptr;
        if (button)
            click(button, button->rect().center());
    });
    s.then("the expression editor", settled("TzdExprEditorForm"), [&] {
        exprAt = shown("TzdExprEditorForm")->frameGeometry();
        memoAt = shown("TzdMemoEditorForm")->frameGeometry();
        key("Escape");
    });
    s.then("the memo editor again",
           [&] { return !shown("TzdExprEditorForm") && QApplication::activeWindow() == shown("TzdMemoEditorForm"); },
           [] { key("Escape"); });
    s.then("the designer back", [&, this] { return !shown("TzdMemoEditorForm") && designerActive(); },
           [] { key("alt+x"); });
    const QString failed = design(s);
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed);
    const auto centredOn = [](const QRect& Inner, const QRect& Outer) {
        const QPoint d = Inner.center() - Outer.center();
        return std::abs(d.x()) <= 8 && std::abs(d.y()) <= 8;
    };
    EXPECT_TRUE(centredOn(memoAt, designerAt)) << "memo editor " << qPrintable(rectText(memoAt)) << ", designer "
                                               << qPrintable(rectText(designerAt));
    EXPECT_TRUE(centredOn(exprAt, memoAt)) << "expression editor " << qPrintable(rectText(exprAt))
                                           << ", memo editor " << qPrintable(rectText(memoAt));
    EXPECT_EQ(form(), nullptr);
}

// The page dialog's "Pozice" box with real keys: pasting while no program
// owns the clipboard (here: the program gave it up) pastes nothing, by
// Ctrl+V, Shift+Insert and the middle button; what is cut there is pasted
// back. Pasting the empty clipboard crashed the program.
TEST_F(ProgramDesigner, ThePageDialogsPositionsPasteNothingFromAnEmptyClipboardAndTakeWhatWasCut)
{
    writeTemplate(languageScripts().front());
    const auto pageDialog = [] {
        QWidget* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == u"TzdPageEditorForm" && t->isVisible())
                w = t;
        return w;
    };
    const auto positions = [&pageDialog] {
        QWidget* d = pageDialog();
        return d ? d->findChild<QPlainTextEdit*>(QStringLiteral("ColumnPositionsM")) : nullptr;
    };
    const auto boxHasKeyboard = [&] {
        QPlainTextEdit* box = positions();
        return box && QApplication::activeWindow() == pageDialog() && QApplication::focusWidget() == box;
    };
    QString pasted;
    Steps s;
    s.then("the designer", [this] { return designerActive(); }, [this] {
        QTabBar* tabs = form()->PageTabs();
        click(tabs, tabs->tabRect(2).center());
    });
    s.then("the page", [this] { return form()->Model().CurrentTab() == 2 && designerActive(); }, [this] {
        // Below the report title, where the page is empty.
        const long double sc = form()->Model().Scale();
        click(form()->Workspace(), QPoint(int(300 * sc), int(300 * sc)), 2);
    });
    s.then("the page dialog, with the keyboard",
           [&] { return pageDialog() && QApplication::activeWindow() == pageDialog(); }, [&] {
        auto* tabs = pageDialog()->findChild<QTabWidget*>();
        click(tabs->tabBar(), tabs->tabBar()->tabRect(1).center());
    });
    s.then("the tab \"Další nastavení\"", [&] { return positions() && positions()->isVisible(); },
           [&] { click(positions(), positions()->rect().center()); });
    s.then("the box \"Pozice\" with the keyboard", boxHasKeyboard, [&] {
        // Nobody owns the clipboard nor the selection from here on.
        QApplication::clipboard()->clear(QClipboard::Clipboard);
        QApplication::clipboard()->clear(QClipboard::Selection);
        xdotool({QStringLiteral("type"), QStringLiteral("12")});
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+x"), QStringLiteral("ctrl+v"),
                 QStringLiteral("shift+Insert")});
        xdotool({QStringLiteral("click"), QStringLiteral("2")});
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+x")});
    });
    // The box held only what was typed: the pastes added nothing.
    s.then("the text cut", [&] {
        return boxHasKeyboard() && positions()->toPlainText().isEmpty() &&
               QApplication::clipboard()->text() == u"12";
    }, [] { xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v"), QStringLiteral("ctrl+v")}); });
    s.then("the text pasted twice", [&] { return boxHasKeyboard() && positions()->toPlainText() == u"1212"; },
           [&] {
        pasted = positions()->toPlainText();
        key("Escape");
    });
    s.then("the designer back", [&, this] { return !pageDialog() && designerActive(); }, [] { key("alt+x"); });
    const QString failed = design(s);
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed);
    EXPECT_EQ(pasted, QStringLiteral("1212"));
    EXPECT_EQ(form(), nullptr);
}

// The variables editor with real keys: the value typed into "Výraz" is
// taken by Ctrl+Enter there (it was not: only the tree took the key), and
// the designer saves it into the template.
TEST_F(ProgramDesigner, CtrlEnterInTheVariablesExpressionBoxTakesTheTypedValueIntoTheSavedTemplate)
{
    writeTemplate(languageScripts().front(), [](TzdReport& R) {
        for (const char* name : {" Totals", "Sum"}) {
            TzdVariable* v = R.Variables()->Add();
            v->SetName(QString::fromLatin1(name));
            v->SetValue(plat::Variant(QStringLiteral("1")));
        }
    });
    const auto editor = []() -> TzdVarEditorForm* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = dynamic_cast<TzdVarEditorForm*>(w); e && e->isVisible())
                return e;
        return nullptr;
    };
    const auto sumNode = [&editor]() -> QTreeWidgetItem* {
        const QList<QTreeWidgetItem*> found =
            editor()->Tree()->findItems(QStringLiteral("Sum"), Qt::MatchExactly | Qt::MatchRecursive);
        return found.value(0);
    };
    QString stored;
    Steps s;
    s.then("the designer", [this] { return designerActive(); }, [this] {
        QMenuBar* bar = form()->menuBar();
        auto* menu = form()->findChild<QMenu*>(QStringLiteral("ReportMenu"));
        click(bar, bar->actionGeometry(menu->menuAction()).center());
    });
    s.then("the Report menu", [this] {
        auto* menu = form()->findChild<QMenu*>(QStringLiteral("ReportMenu"));
        return menu && menu->isVisible();
    }, [this] {
        auto* menu = form()->findChild<QMenu*>(QStringLiteral("ReportMenu"));
        click(menu, menu->actionGeometry(form()->findChild<QAction*>(QStringLiteral("VariablesCmd"))).center());
    });
    s.then("the variables editor, with the keyboard",
           [&] { return editor() && QApplication::activeWindow() == editor() && sumNode(); }, [&] {
        QTreeWidget* tree = editor()->Tree();
        click(tree->viewport(), tree->visualItemRect(sumNode()).center());
    });
    s.then("Sum chosen", [&] { return editor() && editor()->Tree()->currentItem() == sumNode(); }, [&] {
        click(editor()->ExprMemo()->viewport(), QPoint(5, 5));
    });
    s.then("the expression box with the keyboard",
           [&] { return editor() && QApplication::focusWidget() == editor()->ExprMemo(); }, [] {
        key("ctrl+a");
        xdotool({QStringLiteral("type"), QStringLiteral("Cena 2")});
        key("ctrl+Return");
    });
    s.then("the editor closed with the value", [&, this] {
        return !editor() && designerActive() &&
               report()->Variables()->GetVariables(QStringLiteral("Sum")).toString() == u"Cena 2";
    }, [&, this] {
        stored = report()->Variables()->GetVariables(QStringLiteral("Sum")).toString();
        key("ctrl+s");
    });
    s.then("saved", [this] { return designerActive() && !form()->Model().Modified; }, [] { key("alt+x"); });
    const QString failed = design(s);
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed);
    EXPECT_EQ(stored, QStringLiteral("Cena 2"));
    TzdReport saved;
    ASSERT_TRUE(saved.LoadFromFile(dir.filePath(QStringLiteral("Ses/skript.zd3"))));
    EXPECT_EQ(saved.Variables()->GetVariables(QStringLiteral("Sum")).toString(), QStringLiteral("Cena 2"));
    EXPECT_EQ(form(), nullptr);
}

// The workspace's own keys with real keys, under the US and the Czech
// layout: Ctrl+arrow moves the chosen object by one unit, Shift+arrow
// sizes it by a grid step, an arrow alone chooses the nearest object and
// Delete deletes it; the Czech punctuation keys (its "=", "-" and "ů")
// change nothing there.
TEST_F(ProgramDesigner, TheWorkspacesKeysMoveSizeChooseAndDeleteUnderEveryLayout)
{
    writeTemplate(languageScripts().front(), [](TzdReport& r) {
        auto* title = dynamic_cast<TzdBand*>(r.FindObject(QStringLiteral("ReportTitle1")));
        auto* memo = new TzdMemoView(title);
        memo->SetParent(title);
        memo->SetName(QStringLiteral("Memo2"));
        memo->SetBounds(300, 5, 100, 22);
    });
    const auto setLayout = [](const char* Name) {
        QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QString::fromLatin1(Name)});
    };
    setLayout("us");
    const auto object = [this](const char* Name) {
        return report() ? report()->FindObject(QString::fromLatin1(Name)) : nullptr;
    };
    const auto chosen = [this, object](const char* Name) {
        return form()->Model().Selection == std::vector<TzdComponent*>{object(Name)};
    };
    long double gridY = 0, memo2Left = 0;
    Steps s;
    s.then("the designer", [this] { return designerActive(); }, [this] {
        QTabBar* tabs = form()->PageTabs();
        click(tabs, tabs->tabRect(2).center());
    });
    s.then("the page", [this] { return form()->Model().CurrentTab() == 2 && designerActive(); }, [this, object] {
        TzdComponent* m = object("Memo1");
        const long double sc = form()->Model().Scale();
        click(form()->Workspace(), QPoint(int((m->GetAbsLeft() + 20) * sc), int((m->GetAbsTop() + 10) * sc)));
    });
    s.then("Memo1 chosen", [chosen] { return chosen("Memo1"); }, [] { key("ctrl+Right"); });
    s.then("Memo1 moved by one", [object] { return object("Memo1")->Left() == 11; }, [this, &gridY] {
        gridY = form()->Workspace()->Engine().GridStepY;
        key("shift+Down");
    });
    s.then("Memo1 higher by a grid step", [object, &gridY] { return object("Memo1")->Height() == 22 + gridY; },
           [] { key("Right"); });
    s.then("Memo2 chosen", [chosen] { return chosen("Memo2"); }, [&, object] {
        memo2Left = object("Memo2")->Left();
        setLayout("cz");
        // The Czech "=", "-" and "ů", then Ctrl+Left.
        xdotool({QStringLiteral("key"), QStringLiteral("20"), QStringLiteral("61"), QStringLiteral("47"),
                 QStringLiteral("ctrl+Left")});
    });
    s.then("Memo2 moved back by one, still chosen",
           [&, object, chosen] { return chosen("Memo2") && object("Memo2")->Left() == memo2Left - 1; },
           [] { key("Delete"); });
    s.then("Memo2 deleted", [object] { return object("Memo2") == nullptr; }, [&] {
        setLayout("us");
        key("ctrl+s");
    });
    s.then("saved", [this] { return !form()->Model().Modified; }, [] { key("alt+x"); });
    const QString failed = design(s);
    setLayout("us");
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed);
    EXPECT_EQ(form(), nullptr);
}

namespace {

// The visible top-level window of that name, or null.
QWidget* shownWindow(const char* Name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(Name) && w->isVisible())
            return w;
    return nullptr;
}

template <class T>
T* childOf(QWidget* Window, const char* Name)
{
    return Window ? Window->findChild<T*>(QString::fromLatin1(Name)) : nullptr;
}

QWidget* reportSettings() { return shownWindow("TzdReportEditorForm"); }
bool reportSettingsActive() { return reportSettings() && QApplication::activeWindow() == reportSettings(); }

// A click on a row of a list.
void clickRow(QListWidget* List, int Row)
{
    click(List->viewport(), List->visualItemRect(List->item(Row)).center());
}

} // namespace

// The report settings list each installed printer with where it stands:
// the print server's ZdLetter, located at "Sklad 2", as "ZdLetter na
// Sklad 2", ZdA4, located nowhere, by its name. The entry clicked is the
// queue the saved template prints on.
TEST_F(ProgramDesigner, TheReportSettingsListThePrintersWithTheirPlacesAndTheOneClickedIsKept)
{
    QString error;
    if (!printtest::StartSandbox(error)) {
        if (qgetenv("CI") == "true")
            FAIL() << "The printer list needs cupsd (cups-daemon): " << error.toStdString();
        GTEST_SKIP() << "No private CUPS scheduler: " << error.toStdString();
    }
    printtest::UseQueue("ZdA4");
    writeTemplate(languageScripts().front());
    const auto printers = [] { return childOf<QListWidget>(reportSettings(), "PrintersLB"); };
    QStringList listed;
    Steps s;
    openReportSettings(s);
    s.then("the report settings, with the keyboard", [&] { return reportSettingsActive() && printers(); }, [&] {
        for (int row = 0; row < printers()->count(); ++row)
            listed << printers()->item(row)->text();
        for (int row = 0; row < printers()->count(); ++row)
            if (printers()->item(row)->text().startsWith(QLatin1String("ZdLetter")))
                clickRow(printers(), row);
    });
    s.then("ZdLetter chosen", [&] {
        QListWidgetItem* item = printers() ? printers()->currentItem() : nullptr;
        return item && item->text().startsWith(QLatin1String("ZdLetter"));
    }, [] {
        QWidget* ok = childOf<QPushButton>(reportSettings(), "OkB");
        click(ok, ok->rect().center());
    });
    s.then("the designer back", [this] { return !reportSettings() && designerActive(); }, [] { key("ctrl+s"); });
    s.then("saved", [this] { return designerActive() && !form()->Model().Modified; }, [] { key("alt+x"); });
    const QString failed = design(s);
    printtest::UseQueue("ZdA4");
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed);
    EXPECT_EQ(listed, (QStringList{u8("Předvolená"), QStringLiteral("ZdA4"), QStringLiteral("ZdLetter na Sklad 2")}));
    TzdReport saved;
    ASSERT_TRUE(saved.LoadFromFile(dir.filePath(QStringLiteral("Ses/skript.zd3"))));
    EXPECT_EQ(saved.PrintOptions()->Printer, QStringLiteral("ZdLetter"));
    EXPECT_EQ(form(), nullptr);
}

// Enter in the report settings with real keys: in "Kopií" on the general
// tab and in "Název" on the description tab it is OK; on the inheritance
// tab, reached with Ctrl+Tab, Enter in "Templates path :" keeps the window
// open: a folder that does not exist changes nothing, one that exists
// lists its templates.
TEST_F(ProgramDesigner, EnterInTheTemplateFolderListsItsTemplatesAndIsOkOnTheOtherTabs)
{
    writeTemplate(languageScripts().front());
    const QString folder = dir.filePath(QStringLiteral("sablony"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"prvni.zd3", "druha.zd3"}) {
        QFile f(folder + u'/' + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString missing = dir.filePath(QStringLiteral("nikde"));
    const auto tabs = [] { return childOf<QTabWidget>(reportSettings(), nullptr); };
    const auto on = [tabs](const char* Tab) {
        return tabs() && tabs()->currentWidget()->objectName() == QLatin1String(Tab);
    };
    const auto field = [](const char* Name) { return childOf<QLineEdit>(reportSettings(), Name); };
    const auto typing = [field](const char* Name) {
        return reportSettingsActive() && field(Name) && QApplication::focusWidget() == field(Name);
    };
    const auto templates = [] { return childOf<QListWidget>(reportSettings(), "InheritLV"); };
    const auto typeIn = [](const QString& Text) {
        key("ctrl+a");
        xdotool({QStringLiteral("type"), Text});
        key("Return");
    };
    int copies = 0;
    bool openAfterMissing = false, openAfterFolder = false;
    QStringList listedBefore, listedAfterMissing, listedAfterFolder;
    Steps s;
    openReportSettings(s);
    s.then("the report settings", [&] { return reportSettingsActive() && on("GeneralTS"); },
           [&] { click(field("CopiesE"), QPoint(10, field("CopiesE")->height() / 2)); });
    s.then("\"Kopií\" with the keyboard", [&] { return typing("CopiesE"); }, [&] { typeIn(QStringLiteral("2")); });
    s.then("the settings closed by Enter", [this] { return !reportSettings() && designerActive(); },
           [&, this] { copies = report()->PrintOptions()->Copies; });
    openReportSettings(s);
    s.then("the report settings again", [&] { return reportSettingsActive() && on("GeneralTS"); },
           [] { key("ctrl+Tab"); });
    s.then("the inheritance tab", [&] { return reportSettingsActive() && on("InheritTS") && field("PathE")->isVisible(); },
           [&] {
        listedBefore.clear();
        for (int row = 0; row < templates()->count(); ++row)
            listedBefore << templates()->item(row)->text();
        click(field("PathE"), QPoint(10, field("PathE")->height() / 2));
    });
    s.then("\"Templates path :\" with the keyboard", [&] { return typing("PathE"); }, [&] { typeIn(missing); });
    s.then("Enter on a folder that does not exist", after(800), [&] {
        openAfterMissing = reportSettingsActive() && on("InheritTS");
        for (int row = 0; templates() && row < templates()->count(); ++row)
            listedAfterMissing << templates()->item(row)->text();
        if (openAfterMissing)
            typeIn(folder);
    });
    s.then("the folder's templates listed", [&] { return templates() && templates()->count() == 2; }, [&] {
        openAfterFolder = reportSettingsActive() && on("InheritTS");
        for (int row = 0; row < templates()->count(); ++row)
            listedAfterFolder << templates()->item(row)->text();
        key("ctrl+Tab");
    });
    s.then("the description tab", [&] { return reportSettingsActive() && on("DescriptionTS"); },
           [&] { click(field("NameE"), QPoint(10, field("NameE")->height() / 2)); });
    s.then("\"Název\" with the keyboard", [&] { return typing("NameE"); }, [&] { typeIn(QStringLiteral("Sklad")); });
    s.then("the settings closed by Enter again", [this] { return !reportSettings() && designerActive(); },
           [] { key("ctrl+s"); });
    s.then("saved", [this] { return designerActive() && !form()->Model().Modified; }, [] { key("alt+x"); });
    const QString failed = design(s);
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed);
    EXPECT_EQ(copies, 2);
    EXPECT_TRUE(openAfterMissing);
    EXPECT_EQ(listedAfterMissing, listedBefore);
    EXPECT_TRUE(openAfterFolder);
    EXPECT_EQ(listedAfterFolder, (QStringList{QStringLiteral("druha.zd3"), QStringLiteral("prvni.zd3")}));
    TzdReport saved;
    ASSERT_TRUE(saved.LoadFromFile(dir.filePath(QStringLiteral("Ses/skript.zd3"))));
    EXPECT_EQ(saved.ReportOptions()->Name, QStringLiteral("Sklad"));
    EXPECT_EQ(saved.PrintOptions()->Copies, 2);
    EXPECT_EQ(form(), nullptr);
}

// The memo editor's format tab, reached after typing: a memo "[a]" opened
// with a double click, " [b]" typed on a new line, the tab "Format" lists
// both expressions; the date format chosen there for [b] is the memo's
// second format in the saved template, and [a] keeps its own.
TEST_F(ProgramDesigner, TheFormatTabListsTheExpressionsTypedAndTheFormatChosenIsSavedForItsExpression)
{
    writeTemplate(languageScripts().front(), [](TzdReport& r) {
        static_cast<TzdMemoView*>(r.FindObject(QStringLiteral("Memo1")))->SetText(QStringLiteral("[a]"));
    });
    const auto editor = [] { return dynamic_cast<TzdMemoEditorForm*>(shownWindow("TzdMemoEditorForm")); };
    const auto pages = [editor] { return childOf<QTabWidget>(editor(), "PageControl1"); };
    const auto formatTab = [editor] { return childOf<QWidget>(editor(), "Body"); };
    const auto expressions = [editor] { return childOf<QComboBox>(editor(), "ComboBox1"); };
    const auto list = [editor](const char* Name) { return childOf<QListWidget>(editor(), Name); };
    QStringList listed;
    Steps s;
    s.then("the designer", [this] { return designerActive(); }, [this] {
        QTabBar* tabs = form()->PageTabs();
        click(tabs, tabs->tabRect(2).center());
    });
    s.then("the page", [this] { return form()->Model().CurrentTab() == 2 && designerActive(); }, [this] {
        TzdComponent* memo = report()->FindObject(QStringLiteral("Memo1"));
        const long double sc = form()->Model().Scale();
        click(form()->Workspace(), QPoint(int((memo->GetAbsLeft() + 20) * sc), int((memo->GetAbsTop() + 8) * sc)), 2);
    });
    s.then("the memo editor with the keyboard in the text", [editor] {
        return editor() && QApplication::activeWindow() == editor() && QApplication::focusWidget() == editor()->Memo();
    }, [] {
        // The caret is at the start: to the end of the line "[a]".
        key("End");
        key("Return");
        xdotool({QStringLiteral("type"), QStringLiteral(" [b]")});
    });
    s.then("[b] typed", [editor] { return editor()->Memo()->WideText().contains(QLatin1String(" [b]")); }, [&] {
        click(pages()->tabBar(), pages()->tabBar()->tabRect(pages()->indexOf(formatTab())).center());
    });
    s.then("the format tab", [&] { return pages()->currentWidget() == formatTab() && expressions()->isVisible(); },
           [&] {
        for (int i = 0; i < expressions()->count(); ++i)
            listed << expressions()->itemText(i);
        click(expressions(), expressions()->rect().center());
    });
    s.then("the expressions dropped down", [&] { return expressions()->view()->isVisible(); },
           [] { xdotool({QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("Return")}); });
    s.then("the last expression chosen", [&] {
        return !expressions()->view()->isVisible() && expressions()->currentIndex() == expressions()->count() - 1;
    }, [&] { clickRow(list("CategoryLB"), fkDateTime); });
    s.then("\"Datum/Cas\" chosen", [&] { return list("CategoryLB")->currentRow() == fkDateTime && list("FormatLB")->count() > 1; },
           [&] { clickRow(list("FormatLB"), 1); });
    s.then("\"28 lis 2002\" chosen", [&] { return childOf<QLineEdit>(editor(), "FormatE")->text() == u"dd mmm yyyy"; },
           [&] {
        QWidget* ok = childOf<QPushButton>(editor(), "OkB");
        click(ok, ok->rect().center());
    });
    s.then("the designer back", [&, this] { return !editor() && designerActive(); }, [] { key("ctrl+s"); });
    s.then("saved", [this] { return designerActive() && !form()->Model().Modified; }, [] { key("alt+x"); });
    const QString failed = design(s);
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("[a]"), QStringLiteral("[b]")}));
    TzdReport saved;
    ASSERT_TRUE(saved.LoadFromFile(dir.filePath(QStringLiteral("Ses/skript.zd3"))));
    auto* memo = dynamic_cast<TzdMemoView*>(saved.FindObject(QStringLiteral("Memo1")));
    ASSERT_NE(memo, nullptr);
    ASSERT_EQ(memo->Memo()->Count(), 2);
    EXPECT_EQ(memo->Memo()->Get(0), QStringLiteral("[a]"));
    EXPECT_EQ(memo->Memo()->Get(1), QStringLiteral(" [b]"));
    ASSERT_EQ(memo->Formats()->Count(), 2);
    EXPECT_EQ(memo->Formats()->GetItem(0)->Kind, fkText);
    EXPECT_EQ(memo->Formats()->GetItem(1)->Kind, fkDateTime);
    EXPECT_EQ(memo->Formats()->GetItem(1)->FormatStr, QStringLiteral("dd mmm yyyy"));
    EXPECT_EQ(form(), nullptr);
}

namespace {

// The X window of a shown window: a tool window floated again has a new
// one, which the widget's own id may not follow.
WId xWindow(const QWidget* Window)
{
    return Window->windowHandle() ? Window->windowHandle()->winId() : Window->winId();
}

// The window manager keeps Window in the layer above the others
// (_NET_WM_STATE_ABOVE).
bool keptAbove(const QWidget* Window)
{
    if (!Window || !Window->isVisible())
        return false;
    QProcess p;
    p.start(QStringLiteral("xprop"),
            {QStringLiteral("-id"), QString::number(xWindow(Window)), QStringLiteral("_NET_WM_STATE")});
    p.waitForFinished();
    return p.readAllStandardOutput().contains("_NET_WM_STATE_ABOVE");
}

// Another program's window, which takes the keyboard when it appears.
class OtherProgram {
public:
    OtherProgram()
    {
        m_process.start(QStringLiteral("xmessage"), {QStringLiteral("-name"), QStringLiteral("otherProgram"),
                                                     QStringLiteral("Jiný program")});
    }
    ~OtherProgram()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    // Its window has the keyboard.
    bool active() const { return xFocus() != 0 && QApplication::activeWindow() == nullptr && !ours(xFocus()); }
    void activate()
    {
        xdotool({QStringLiteral("search"), QStringLiteral("--classname"), QStringLiteral("otherProgram"),
                 QStringLiteral("windowactivate")});
    }

private:
    static bool ours(WId Id)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->internalWinId() == Id)
                return true;
        return false;
    }
    QProcess m_process;
};

// Window Upper stands above the tool window Lower on the desktop.
bool aboveTool(const QWidget* Upper, const QWidget* Lower)
{
    if (!Upper || !Lower || !Upper->isVisible() || !Lower->isVisible())
        return false;
    const QList<WId> ids = stacking();
    const qsizetype upper = ids.indexOf(xWindow(Upper)), lower = ids.indexOf(xWindow(Lower));
    return upper >= 0 && lower >= 0 && upper > lower;
}

} // namespace

TEST_F(ProgramDesigner, FloatingToolWindowsStayAboveOnlyWhileTheDesignerIsEnabledAndTheProgramActive)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty())
        GTEST_SKIP() << "Another program's window needs xmessage (x11-utils).";
    writeTemplate(languageScripts().front());
    QPointer<QDockWidget> dock;
    QPointer<QToolBar> floating, docked;
    std::unique_ptr<OtherProgram> other;
    QStringList seen; // what did not hold, for the message
    // The floating windows are kept above (On) or not, and the docked
    // toolbar never is.
    const auto onTop = [&](bool On) {
        return dock && floating && keptAbove(dock) == On && keptAbove(floating) == On && docked &&
               !docked->isWindow() && !docked->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    };
    Steps s;
    s.then("the designer", [this] { return designerActive(); }, [&] {
        dock = form()->findChild<QDockWidget*>(QStringLiteral("zdObjectInspector"));
        dock->setFloating(true);
        dock->move(form()->window()->geometry().center() - QPoint(80, 100));
        // A toolbar floats as the designer brings it back from its settings.
        floating = form()->findChild<QToolBar*>(QStringLiteral("StandardTB"));
        docked = form()->findChild<QToolBar*>(QStringLiteral("ObjectsTB1"));
        plat::TMemIniFile ini(dir.filePath(QStringLiteral("bars.ini")));
        ini.WriteBool(QStringLiteral("ToolBar5.StandardTB"), QStringLiteral("Float"), true);
        const QPoint at = form()->window()->geometry().center();
        ini.WriteInteger(QStringLiteral("ToolBar5.StandardTB"), QStringLiteral("Left"), at.x());
        ini.WriteInteger(QStringLiteral("ToolBar5.StandardTB"), QStringLiteral("Top"), at.y());
        zdRestoreToolbarPosition(ini, floating);
    });
    s.then("the floating windows above the others",
           [&] { return dock->isFloating() && floating->isFloating() && onTop(true); });
    openReportSettings(s);
    const auto settingsOnTop = [&] {
        return reportSettingsActive() && xFocus() == reportSettings()->winId() && aboveTool(reportSettings(), dock) &&
               aboveTool(reportSettings(), floating) && onTop(false);
    };
    s.then("the report settings above the inspector, with the keyboard, the tool windows no longer above",
           settingsOnTop, [&] { other = std::make_unique<OtherProgram>(); });
    // The program activated again while the dialog is open: the dialog
    // keeps the keyboard and stays above the tool windows.
    s.then("another program active over the report settings", [&] { return other->active() && onTop(false); },
           [this] { xdotool({QStringLiteral("windowactivate"), QString::number(reportSettings()->winId())}); });
    s.then("the report settings active again, still above the tool windows", heldFor(settingsOnTop, 700),
           [] { key("Escape"); });
    s.then("the floating windows above again after the dialog",
           [&] { return !reportSettings() && designerActive() && onTop(true); },
           [&] {
               other.reset();
               other = std::make_unique<OtherProgram>();
           });
    s.then("another program active, the floating windows no longer above",
           [&] { return other->active() && onTop(false); },
           [this] { click(form()->statusBar(), QPoint(5, form()->statusBar()->height() / 2)); });
    s.then("the designer active again, the floating windows above", [&] { return designerActive() && onTop(true); },
           [] { key("ctrl+p"); });
    s.then("the preview, the floating windows not above", [&] { return previewActive() && onTop(false); },
           [&] { other->activate(); });
    s.then("the other program active over the preview", [&] { return other->active() && onTop(false); },
           [this] { xdotool({QStringLiteral("windowactivate"), QString::number(preview()->window()->winId())}); });
    s.then("the preview active again, the floating windows still not above",
           heldFor([&] { return previewActive() && onTop(false); }, 700), [] { key("Escape"); });
    s.then("the designer after the preview, the floating windows above",
           [&] { return !preview() && designerActive() && onTop(true); },
           [] { key("alt+x"); });
    const QString failed = design(s);
    other.reset();
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed) << "; stacking: "
                                  << qPrintable(describeStacking());
    EXPECT_EQ(form(), nullptr);
}

// At a stop of a stepped run the designer is enabled beside the run's
// preview: the floating inspector stays above, until another program is
// activated; activating the program again leaves it below while the
// preview is open.
TEST_F(ProgramDesigner, WhileTheRunsPreviewIsOpenActivatingTheProgramLeavesTheFloatingInspectorNotAbove)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty())
        GTEST_SKIP() << "Another program's window needs xmessage (x11-utils).";
    writeTemplate({"PascalScript", codetest::sampleScript(), codetest::kMainLine});
    QPointer<QDockWidget> dock;
    std::unique_ptr<OtherProgram> other;
    const auto previewShown = [this] { return preview() && preview()->window()->isVisible(); };
    Steps s;
    s.then("the designer", [this] { return designerActive(); }, [&] {
        dock = form()->findChild<QDockWidget*>(QStringLiteral("zdObjectInspector"));
        dock->setFloating(true);
        key("ctrl+e");
    });
    s.then("the code page, the inspector above", [&] { return codeHasKeyboard() && keptAbove(dock); },
           [] { key("F7"); });
    s.then("the first stop beside the preview, the inspector above",
           [&] { return paused() && codeHasKeyboard() && previewShown() && keptAbove(dock); },
           [&] { other = std::make_unique<OtherProgram>(); });
    s.then("another program active during the pause",
           [&] { return other->active() && dock->isVisible() && !keptAbove(dock); },
           [this] { xdotool({QStringLiteral("windowactivate"), QString::number(form()->window()->winId())}); });
    s.then("the paused designer active again, the inspector not above",
           heldFor([&] {
               return paused() && codeHasKeyboard() && previewShown() && dock->isVisible() && !keptAbove(dock);
           }, 700),
           [&] {
               other.reset();
               key("F9");
           });
    s.then("the run over in its preview", [this] { return runOverInPreview() && previewActive(); }, [] { key("Escape"); });
    s.then("the designer back, the inspector above", [&] {
        return debugger() && !debugger()->Running() && designerActive() && keptAbove(dock);
    }, [] { key("alt+x"); });
    const QString failed = design(s);
    other.reset();
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed);
    EXPECT_EQ(form(), nullptr);
}

// ---------------------------------------------------------------- docking

namespace {

const char* const kToolWindowNames[] = {"zdObjectInspector", "zdDataTreeForm", "zdReportTreeForm", "zdWatchForm"};
const char* const kDockSiteNames[] = {"LeftDockSite1", "LeftDockSite2", "RightDockSite", "CodeDockSite"};

QStringList pointArgs(QPoint P)
{
    return {QString::number(P.x()), QString::number(P.y())};
}

} // namespace

namespace {

// Tool windows dragged by their titles with the real mouse from one dock
// site of the designer to another.
class DesignerDocking : public ProgramDesigner {
protected:
    QDockWidget* toolWindow(const char* Name) const
    {
        return form() ? form()->findChild<QDockWidget*>(QString::fromLatin1(Name)) : nullptr;
    }
    TzdDockSite* site(const char* Name) const
    {
        return form() ? dynamic_cast<TzdDockSite*>(form()->findChild<QWidget*>(QString::fromLatin1(Name))) : nullptr;
    }
    // Docked in the site, shown, the site holding its room and showing
    // its splitter.
    bool dockedIn(const char* Tool, const char* Site) const
    {
        QDockWidget* dock = toolWindow(Tool);
        TzdDockSite* s = site(Site);
        return dock && s && dock->parentWidget() == s && !dock->isFloating() && !dock->isHidden() &&
               s->Thickness() > 0 && !s->Splitter()->isHidden();
    }
    // The four tool windows in Site, each other site empty, without room
    // and without its splitter.
    bool allIn(const char* Site) const
    {
        for (const char* tool : kToolWindowNames)
            if (!dockedIn(tool, Site))
                return false;
        for (const char* other : kDockSiteNames) {
            TzdDockSite* s = site(other);
            if (qstrcmp(other, Site) != 0 &&
                (!s || s->DockClientCount() != 0 || s->Thickness() != 0 || !s->Splitter()->isHidden()))
                return false;
        }
        return true;
    }
    // Where each tool window is, for messages.
    QString places() const
    {
        QStringList out;
        for (const char* tool : kToolWindowNames) {
            QDockWidget* dock = toolWindow(tool);
            if (!dock) {
                out << QString::fromLatin1(tool) + QStringLiteral(" missing");
                continue;
            }
            QString place = dock->parentWidget() ? dock->parentWidget()->objectName() : QStringLiteral("none");
            if (dock->isFloating())
                place += QStringLiteral(", floating");
            if (dock->isHidden())
                place += QStringLiteral(", hidden");
            out << QString::fromLatin1(tool) + QStringLiteral(" in ") + place;
        }
        for (const char* name : kDockSiteNames)
            if (TzdDockSite* s = site(name))
                out << QStringLiteral("%1 %2 thick").arg(QString::fromLatin1(name)).arg(s->Thickness());
        return out.join(QStringLiteral("; "));
    }
    // Where a tool window is let go to dock into the site: inside a site
    // that holds tool windows, beside the edge of an empty one.
    QPoint dropPoint(const char* Site) const
    {
        TzdDockSite* s = site(Site);
        const QRect r(s->mapToGlobal(QPoint(0, 0)), s->size());
        if (s->DockClientCount() > 0)
            return r.center();
        switch (s->Align()) {
        case plat::alRight: return QPoint(r.left() - 3, r.center().y());
        case plat::alBottom: return QPoint(r.center().x(), r.top() - 3);
        case plat::alTop: return QPoint(r.center().x(), r.top() + 3);
        default: return QPoint(r.left() + 3, r.center().y());
        }
    }
    // Steps that drag Tool by its title bar over Site and let it go there;
    // the last waits for it docked there.
    void dragInto(Steps& S, const char* Tool, const char* Site)
    {
        auto target = std::make_shared<QPoint>();
        S.then("a tool window to drag, the designer active", [this, Tool] {
            QDockWidget* dock = toolWindow(Tool);
            return designerActive() && dock && dock->isVisible() && !dock->isFloating();
        }, [this, Tool] {
            QDockWidget* dock = toolWindow(Tool);
            const QPoint title = dock->mapToGlobal(QPoint(dock->width() / 2, 6));
            xdotool(QStringList{QStringLiteral("mousemove")} + pointArgs(title) +
                    QStringList{QStringLiteral("mousedown"), QStringLiteral("1")});
            xdotool(QStringList{QStringLiteral("mousemove")} + pointArgs(title + QPoint(0, 30)));
        });
        // Taken out of its site, which gives its room to the others.
        S.then("the tool window floating with the mouse", heldFor([this, Tool] {
            QDockWidget* dock = toolWindow(Tool);
            return dock && dock->isFloating() && QWidget::mouseGrabber() == dock;
        }, 300), [this, Site, target] {
            *target = dropPoint(Site);
            const QPoint from = QCursor::pos();
            for (int step = 1; step <= 4; ++step)
                xdotool(QStringList{QStringLiteral("mousemove")} + pointArgs(from + (*target - from) * step / 4));
        });
        S.then("the tool window over the site", heldFor([this, Tool, target] {
            QDockWidget* dock = toolWindow(Tool);
            return dock && dock->isFloating() && QWidget::mouseGrabber() == dock && QCursor::pos() == *target;
        }, 300), [] { xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}); });
        S.then("the tool window docked in the site", [this, Tool, Site] { return dockedIn(Tool, Site); });
    }
    // Steps that drag Tool, docked or floating, by its title bar to the
    // global point Target gives and let it go there; Done tells it landed.
    void dragTo(Steps& S, const char* Tool, std::function<QPoint()> Target, const char* Landed, std::function<bool()> Done)
    {
        auto target = std::make_shared<QPoint>();
        S.then("a tool window to drag", [this, Tool] {
            QDockWidget* dock = toolWindow(Tool);
            return dock && dock->isVisible() && QWidget::mouseGrabber() == nullptr;
        }, [this, Tool] {
            QDockWidget* dock = toolWindow(Tool);
            const QPoint title = dock->mapToGlobal(QPoint(dock->width() / 2, 6));
            xdotool(QStringList{QStringLiteral("mousemove")} + pointArgs(title) +
                    QStringList{QStringLiteral("mousedown"), QStringLiteral("1")});
            xdotool(QStringList{QStringLiteral("mousemove")} + pointArgs(title + QPoint(0, 30)));
        });
        S.then("the tool window floating with the mouse", heldFor([this, Tool] {
            QDockWidget* dock = toolWindow(Tool);
            return dock && dock->isFloating() && QWidget::mouseGrabber() == dock;
        }, 300), [target, Target] {
            *target = Target();
            const QPoint from = QCursor::pos();
            for (int step = 1; step <= 4; ++step)
                xdotool(QStringList{QStringLiteral("mousemove")} + pointArgs(from + (*target - from) * step / 4));
        });
        S.then("the tool window at the point", heldFor([this, Tool, target] {
            QDockWidget* dock = toolWindow(Tool);
            return dock && dock->isFloating() && QWidget::mouseGrabber() == dock && QCursor::pos() == *target;
        }, 300), [] { xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}); });
        S.then(Landed, heldFor(Done, 300));
    }
};

} // namespace

// "Strom dat" dragged by its title from the right site over the left one,
// where the report tree docks back with the same drag, and let go there:
// it docks there, and the site shows its splitter.
TEST_F(DesignerDocking, TheDataTreeDraggedOverTheLeftSiteDocksThere)
{
    writeTemplate(languageScripts().front());
    QString seen;
    Steps s;
    dragInto(s, "zdDataTreeForm", "LeftDockSite2");
    s.then("the designer active, the data tree kept in the left site", [&] {
        seen = places();
        return designerActive() && dockedIn("zdDataTreeForm", "LeftDockSite2") &&
               dockedIn("zdReportTreeForm", "LeftDockSite2") && site("RightDockSite")->Thickness() == 0;
    }, [] { key("alt+x"); });
    const QString failed = design(s);
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed) << "; " << qPrintable(seen);
    EXPECT_EQ(form(), nullptr);
}

// The data tree let go over the middle of the page floats there; dragged
// again by its title over the empty left site it docks there, and over
// the site it is in it stays there.
TEST_F(DesignerDocking, AToolWindowLetGoOverThePageFloatsAndDraggedAgainDocks)
{
    writeTemplate(languageScripts().front());
    QString seen;
    const auto pageMiddle = [this] {
        QWidget* ws = form()->Workspace();
        return ws->mapToGlobal(QPoint(ws->width() / 2, ws->height() / 2));
    };
    Steps s;
    s.then("the designer", [this] { return designerActive(); });
    dragTo(s, "zdDataTreeForm", pageMiddle, "the data tree floating over the page", [&] {
        seen = places();
        QDockWidget* dock = toolWindow("zdDataTreeForm");
        return dock && dock->isFloating() && dock->isVisible() && !QWidget::mouseGrabber();
    });
    dragTo(s, "zdDataTreeForm", [this] { return dropPoint("LeftDockSite1"); }, "the floating data tree docked",
           [&] {
               seen = places();
               return dockedIn("zdDataTreeForm", "LeftDockSite1") && designerActive();
           });
    dragTo(s, "zdDataTreeForm", [this] { return dropPoint("LeftDockSite1"); }, "the data tree back in its site",
           [&] {
               seen = places();
               return dockedIn("zdDataTreeForm", "LeftDockSite1") && !QWidget::mouseGrabber() && designerActive();
           });
    s.then("closing", [this] { return designerActive(); }, [] { key("alt+x"); });
    const QString failed = design(s);
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed) << "; " << qPrintable(seen);
    EXPECT_EQ(form(), nullptr);
}

// Each round drags the four tool windows, one after the other, into one
// of the four sites, the first into a site emptied before (or never
// used); the designer is closed, which keeps the layout in its settings,
// and opened again for the next round, which finds them all there.
TEST_F(DesignerDocking, EveryToolWindowDocksIntoEverySiteAlsoAnEmptiedOneAndStaysThereOverARestart)
{
    writeTemplate(languageScripts().front());
    const char* const rounds[] = {"LeftDockSite1", "LeftDockSite2", "RightDockSite", "CodeDockSite"};
    const char* kept = nullptr;
    for (int round = 0; round <= 4; ++round) {
        const char* into = round < 4 ? rounds[round] : nullptr;
        QString seen;
        Steps s;
        s.then("the designer", [this] { return designerActive(); }, [] { key("ctrl+e"); });
        s.then("the code page", [this] { return codeHasKeyboard(); });
        if (kept)
            s.then("the tool windows where they were left", [&, kept] {
                seen = places();
                return allIn(kept);
            });
        if (into) {
            for (const char* tool : kToolWindowNames)
                dragInto(s, tool, into);
            s.then("all four in the site, the designer active", [&, into] {
                seen = places();
                return allIn(into) && designerActive();
            });
        }
        s.then("closing", [] { return true; }, [] { key("alt+x"); });
        const QString failed = design(s);
        ASSERT_TRUE(failed.isEmpty()) << "round " << round << ": waited in vain for " << qPrintable(failed)
                                      << "; " << qPrintable(seen);
        ASSERT_EQ(form(), nullptr);
        kept = into;
    }
}

// ---------------------------------------------------------------- copying

// Every copy command of the designer's windows, each given with the real
// keys and clicks, on the system's own clipboard: on the page, Ctrl+C,
// Ctrl+Insert, the Copy button, the Edit menu and the page's popup copy
// the chosen object as designer data; in the inspector's edit box Ctrl+C
// and Ctrl+Insert copy its text; on the code page the same commands copy
// the editor's selection; in the watch window the Copy button and Ctrl+C
// in the list copy the chosen watch's value text.
namespace {
class DesignerCopy : public ProgramDesigner {};
} // namespace

TEST_F(DesignerCopy, EveryCopyCommandOfTheDesignersWindowsCopiesWhatItShows)
{
    plat::QtServices services;
    plat::ScopedServices useServices{services};
    writeTemplate(languageScripts().front());
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString unchanged = QStringLiteral("(nothing copied)");
    QString last; // what the clipboard held at the last look, for the message
    const auto holds = [&](std::function<bool(const QString&)> Copied) {
        return [&, Copied] {
            last = clipboard->text();
            return Copied(last);
        };
    };
    const auto designerData = [](const QString& Text) {
        return Text.startsWith(QStringLiteral("#ZD3 clipboard#")) && Text.contains(QStringLiteral("Name=\"Memo1\""));
    };
    const auto codeSelection = [this](const QString& Text) {
        const QString selected = codePage()->CodeWindow()->Model().SelText();
        return !selected.isEmpty() && Text == selected;
    };
    const auto watchValue = [](const QString& Text) { return Text == u"not accessible"; };
    const auto inspectorText = [](const QString& Text) { return Text == u"Memo1"; };
    // A copy command: the clipboard emptied of what was copied before,
    // then the keys or clicks.
    const auto copyBy = [&](std::function<void()> Input) {
        return [&, Input] {
            clipboard->setText(unchanged);
            Input();
        };
    };
    const auto keys = [](const char* Keys) { return [Keys] { key(Keys); }; };
    const auto button = [this](const char* Bar, const char* Name) {
        return [this, Bar, Name] {
            auto* b = form()->findChild<QWidget*>(QString::fromLatin1(Bar))->findChild<QToolButton*>(QString::fromLatin1(Name));
            click(b, b->rect().center());
        };
    };
    const auto editMenu = [this] {
        QMenuBar* bar = form()->menuBar();
        auto* menu = form()->findChild<QMenu*>(QStringLiteral("EditMenu"));
        click(bar, bar->actionGeometry(menu->menuAction()).center());
    };
    const auto menuShown = [this](const char* Name) {
        return [this, Name] {
            auto* menu = form() ? form()->findChild<QMenu*>(QString::fromLatin1(Name)) : nullptr;
            return menu && menu->isVisible();
        };
    };
    const auto menuCopy = [this](const char* Name) {
        return [this, Name] {
            auto* menu = form()->findChild<QMenu*>(QString::fromLatin1(Name));
            click(menu, menu->actionGeometry(form()->findChild<QAction*>(QStringLiteral("CopyCmd"))).center());
        };
    };
    const auto memoPoint = [this] {
        TzdComponent* memo = report()->FindObject(QStringLiteral("Memo1"));
        const long double sc = form()->Model().Scale();
        return QPoint(int((memo->GetAbsLeft() + 5) * sc), int((memo->GetAbsTop() + 5) * sc));
    };
    const auto memoChosen = [this] {
        return designerActive() && form()->Model().Selection.size() == 1 &&
               form()->Model().Selection.front()->Name() == u"Memo1" && inspector()->RowCount() > 0;
    };
    TzdWatchForm* watches = nullptr;

    Steps s;
    s.then("the designer", [this] { return designerActive(); }, [this] {
        QTabBar* tabs = form()->PageTabs();
        click(tabs, tabs->tabRect(2).center());
    });
    s.then("the page", [this] { return form()->Model().CurrentTab() == 2; },
           [&] { click(form()->Workspace(), memoPoint()); });
    s.then("Memo1 chosen", memoChosen, copyBy(keys("ctrl+c")));
    s.then("Ctrl+C on the page", holds(designerData), copyBy(keys("ctrl+Insert")));
    s.then("Ctrl+Insert on the page", holds(designerData), copyBy(button("StandardTB", "CopyB")));
    s.then("the Copy button on the page", holds(designerData), copyBy(editMenu));
    s.then("the Edit menu", menuShown("EditMenu"), menuCopy("EditMenu"));
    s.then("the Edit menu's Copy on the page", holds(designerData), copyBy([&] {
        const QPoint p = memoPoint();
        xdotool(QStringList{QStringLiteral("mousemove")} + pointArgs(form()->Workspace()->mapToGlobal(p)) +
                QStringList{QStringLiteral("click"), QStringLiteral("3")});
    }));
    s.then("the page popup", menuShown("PagePopup"), menuCopy("PagePopup"));
    s.then("the page popup's Copy", holds(designerData), [this] {
        TzdObjectInspector* insp = inspector();
        const int row = insp->FindRow(QStringLiteral("Name"));
        auto* grid = insp->findChild<QWidget*>(QStringLiteral("PB"));
        const QPoint p(insp->DividerOffset() + 20, row * insp->RowHeight() + insp->RowHeight() / 2);
        insp->findChild<QScrollArea*>(QStringLiteral("Box"))->ensureVisible(p.x(), p.y(), 0, insp->RowHeight());
        click(grid, p);
    });
    s.then("the inspector's edit box on the name", [this] {
        QWidget* focus = QApplication::focusWidget();
        return designerActive() && focus && focus->objectName() == u"Edit1" && inspector()->isAncestorOf(focus);
    }, [] { xdotool({QStringLiteral("key"), QStringLiteral("End"), QStringLiteral("shift+Home")}); });
    s.then("the name selected in the edit box", [] {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return edit && edit->selectedText() == u"Memo1";
    }, copyBy(keys("ctrl+c")));
    s.then("Ctrl+C in the inspector's edit box", holds(inspectorText), copyBy(keys("ctrl+Insert")));
    s.then("Ctrl+Insert in the inspector's edit box", holds(inspectorText), [] { key("ctrl+e"); });
    s.then("the code page", [this] { return codeHasKeyboard(); }, [] { xdotool({QStringLiteral("key"), QStringLiteral("ctrl+Home"), QStringLiteral("shift+End")}); });
    s.then("the first line of the code selected",
           [this] { return codeHasKeyboard() && !codePage()->CodeWindow()->Model().SelText().isEmpty(); },
           copyBy(keys("ctrl+c")));
    s.then("Ctrl+C in the code", holds(codeSelection), copyBy(keys("ctrl+Insert")));
    s.then("Ctrl+Insert in the code", holds(codeSelection), copyBy(button("StandardTB", "CopyB")));
    s.then("the Copy button on the code page", holds(codeSelection), copyBy(editMenu));
    s.then("the Edit menu on the code page", menuShown("EditMenu"), menuCopy("EditMenu"));
    s.then("the Edit menu's Copy on the code page", holds(codeSelection), [&] {
        watches = codePage()->WatchForm();
        auto* add = watches->findChild<QToolButton*>(QStringLiteral("AddB"));
        click(add, add->rect().center());
    });
    s.then("the watch dialog", [] {
        QWidget* w = QApplication::activeWindow();
        return w && w->objectName() == u"zdEvaluateForm";
    }, [] { xdotool({QStringLiteral("type"), QStringLiteral("1+1")}); });
    s.then("the expression typed", [] {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        return edit && edit->text() == u"1+1";
    }, [] { key("Return"); });
    s.then("the watch listed", [&] {
        return designerActive() && watches->WatchLB()->count() == 1 &&
               watches->WatchLB()->item(0)->text() == u"1+1: not accessible";
    }, [&] { clickRow(watches->WatchLB(), 0); });
    s.then("the watch chosen, the list with the keyboard", [&] {
        return designerActive() && watches->WatchLB()->currentRow() == 0 &&
               QApplication::focusWidget() == watches->WatchLB();
    }, copyBy(keys("ctrl+c")));
    s.then("Ctrl+C in the watch list", holds(watchValue), copyBy(button("zdWatchForm", "CopyB")));
    s.then("the watch window's Copy button", holds(watchValue), [] { key("alt+x"); });
    const QString failed = design(s);
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed) << "; the clipboard held "
                                  << qPrintable(last);
    EXPECT_EQ(form(), nullptr);
}

// ---------------------------------------------------------------- what the dialogs open on

namespace {

class DesignerDialogs : public ProgramDesigner {};


} // namespace

// A picture object holding a 200 x 150 picture, double-clicked with the
// mouse: "Obrázek" opens, framed by the window manager, with the picture at
// its size in the middle of its picture area; Escape closes it and the
// designer is as it was.
TEST_F(DesignerDialogs, ThePictureDialogShowsThePictureItOpensOnAtItsSize)
{
    writeTemplate(languageScripts().front(), [](TzdReport& r) {
        TzdComponent* title = r.FindObject(QStringLiteral("ReportTitle1"));
        title->SetHeight(200);
        auto* picture = new TzdPictureView(title);
        picture->SetParent(title);
        picture->SetName(QStringLiteral("Obrazek1"));
        picture->SetBounds(300, 10, 300, 170);
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(kPictureInk);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        picture->Picture()->LoadFromBytes(bytes);
    });
    const auto dialog = [] { return shownWindow("zdPictureEditorForm"); };
    QString status, framed;
    QSize area;
    QRect drawn;
    bool modified = true;
    Steps s;
    s.then("the designer", [this] { return designerActive(); }, [this] {
        QTabBar* tabs = form()->PageTabs();
        click(tabs, tabs->tabRect(2).center());
    });
    s.then("the page", [this] { return form()->Model().CurrentTab() == 2 && designerActive(); }, [this] {
        TzdComponent* picture = report()->FindObject(QStringLiteral("Obrazek1"));
        const long double sc = form()->Model().Scale();
        click(form()->Workspace(),
              QPoint(int((picture->GetAbsLeft() + 150) * sc), int((picture->GetAbsTop() + 85) * sc)), 2);
    });
    s.then("\"Obrázek\" shown and active", [dialog] {
        return dialog() && QApplication::activeWindow() == dialog();
    }, [&] {
        QWidget* d = dialog();
        framed = rectText(d->frameGeometry());
        auto* box = childOf<QScrollArea>(d, "ScrollBox");
        area = box->viewport()->size();
        drawn = inkBox(box->viewport());
        status = childOf<QStatusBar>(d, "StatusBar")->currentMessage();
        key("Escape");
    });
    s.then("the designer back", [&, this] { return !dialog() && designerActive(); }, [&, this] {
        modified = form()->Model().Modified;
        key("alt+x");
    });
    const QString failed = design(s);
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed);
    EXPECT_EQ(status, QStringLiteral("200 x 150"));
    EXPECT_GE(area.width(), 380) << "the dialog at " << qPrintable(framed);
    EXPECT_GE(area.height(), 200) << "the dialog at " << qPrintable(framed);
    EXPECT_EQ(drawn.size(), QSize(200, 150)) << "drawn at " << qPrintable(rectText(drawn)) << " in an area of "
                                             << area.width() << "x" << area.height();
    EXPECT_LE(std::abs(drawn.center().x() - QRect(QPoint(0, 0), area).center().x()), 1);
    EXPECT_LE(std::abs(drawn.center().y() - QRect(QPoint(0, 0), area).center().y()), 1);
    EXPECT_FALSE(modified);
    EXPECT_EQ(form(), nullptr);
}

// "Soubor" › "Nový...", tab "Šablony", with the mouse: the template in the
// program's folder is listed, and a double click on it opens it as the new
// report, without a name.
TEST_F(DesignerDialogs, ADoubleClickOnATemplateOfTheProgramsFolderOpensIt)
{
    writeTemplate(languageScripts().front());
    const QString name = QStringLiteral("vzor_%1.zd3").arg(QCoreApplication::applicationPid());
    const QString beside = TzdReport::ApplicationFolder() + name;
    {
        TzdReport t;
        auto* page = new TzdReportPage(&t);
        page->SetParent(&t);
        page->SetName(QStringLiteral("Page1"));
        auto* memo = new TzdMemoView(page);
        memo->SetParent(page);
        memo->SetName(QStringLiteral("ZeSablony"));
        memo->SetBounds(10, 10, 100, 20);
        t.SaveToFile(beside);
    }
    const std::unique_ptr<void, std::function<void(void*)>> removed(reinterpret_cast<void*>(1),
                                                                     [beside](void*) { QFile::remove(beside); });
    const auto newItem = [] { return shownWindow("TzdNewItemForm"); };
    const auto tabs = [newItem] { return childOf<QTabWidget>(newItem(), nullptr); };
    const auto templates = [newItem] { return childOf<QListWidget>(newItem(), "TemplateLV"); };
    QStringList listed;
    QString title;
    bool opened = false;
    Steps s;
    s.then("the designer, for its File menu", [this] { return designerActive(); }, [this] {
        QMenuBar* bar = form()->menuBar();
        auto* menu = form()->findChild<QMenu*>(QStringLiteral("FileMenu"));
        click(bar, bar->actionGeometry(menu->menuAction()).center());
    });
    s.then("the File menu", [this] {
        auto* menu = form()->findChild<QMenu*>(QStringLiteral("FileMenu"));
        return menu && menu->isVisible();
    }, [this] {
        auto* menu = form()->findChild<QMenu*>(QStringLiteral("FileMenu"));
        click(menu, menu->actionGeometry(form()->findChild<QAction*>(QStringLiteral("NewItemCmd"))).center());
    });
    s.then("\"Nový...\" shown and active", [newItem] { return newItem() && QApplication::activeWindow() == newItem(); },
           [&] {
        QWidget* page = newItem()->findChild<QWidget*>(QStringLiteral("TemplateTab"));
        click(tabs()->tabBar(), tabs()->tabBar()->tabRect(tabs()->indexOf(page)).center());
    });
    s.then("the template tab", [&] { return tabs() && tabs()->currentWidget()->objectName() == u"TemplateTab"; },
           [&] {
        for (int i = 0; i < templates()->count(); ++i)
            listed << templates()->item(i)->text();
        const auto found = templates()->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty())
            click(templates()->viewport(), templates()->visualItemRect(found.front()).center(), 2);
    });
    s.then("the template opened", [&, this] { return !newItem() && designerActive(); }, [&, this] {
        opened = report()->FindObject(QStringLiteral("ZeSablony")) != nullptr;
        title = form()->windowTitle();
        key("alt+x");
    });
    const QString failed = design(s);
    EXPECT_TRUE(failed.isEmpty()) << "waited in vain for " << qPrintable(failed);
    EXPECT_TRUE(listed.contains(name)) << qPrintable(listed.join(u' '));
    EXPECT_TRUE(opened);
    EXPECT_EQ(title, QStringLiteral("ZazaDuzudi - Untitled.zd3"));
    EXPECT_EQ(form(), nullptr);
}
