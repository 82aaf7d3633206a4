#include "zdScriptDebugger.h"

#include "Modal.h"
#include "zdClass_options.h"
#include "zdClass_report.h"
#include "zdDesignerModel.h"
#include "zdPreviewForm.h"
#include "zdSyntaxMemoModel.h"
#include "zs_script.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace zd {

namespace {

constexpr const char* kRunToCursorTag = "F4";
// How long a stop waits for the preview to come to the front before the
// designer takes the keyboard: a window manager that never activates the
// preview must not hold the run.
constexpr int kPreviewFrontMs = 3000;

// Parses the engine's "line:column" position.
void splitDebugPosition(const QString& Pos, int& Line, int& Column)
{
    Line = Pos.section(u':', 0, 0).toInt();
    Column = Pos.section(u':', 1, 1).toInt();
    if (Column < 1)
        Column = 1;
}

// Ends a pause when the window it watches hides, closes or goes away.
class PauseEnder : public QObject {
public:
    explicit PauseEnder(std::function<void()> End) : m_end(std::move(End)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::Close)
            m_end();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_end;
};

// A window shown but not yet mapped by the window system keeps its request
// for the keyboard until it is: on a slow machine a preview mapped after
// the run's first stop would take the keyboard from the paused designer.
// Once the window is exposed (its request made), Again gives it back.
class AfterExposed : public QObject {
public:
    AfterExposed(QWidget* Window, std::function<void()> Again) : m_again(std::move(Again))
    {
        if (Window && Window->windowHandle() && !Window->windowHandle()->isExposed()) {
            m_window = Window->windowHandle();
            m_window->installEventFilter(this);
        }
    }
    ~AfterExposed() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }
    AfterExposed(const AfterExposed&) = delete;
    AfterExposed& operator=(const AfterExposed&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            m_window->removeEventFilter(this);
            m_window = nullptr;
            // After the window's own handling of the event, which sends
            // its request.
            QTimer::singleShot(0, this, m_again);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWindow> m_window;
    std::function<void()> m_again;
};

// Waits, at most Ms, until Window is the active window, or has gone.
void waitUntilActive(QWidget* Window, int Ms)
{
    if (!Window || !Window->isVisible() || Window->isActiveWindow() || QCoreApplication::closingDown())
        return;
    QEventLoop loop;
    QPointer<QWidget> window = Window;
    PauseEnder gone([&loop] { loop.quit(); });
    class Activated : public QObject {
    public:
        explicit Activated(QEventLoop& Loop) : m_loop(Loop) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::WindowActivate)
                m_loop.quit();
            return QObject::eventFilter(watched, event);
        }

    private:
        QEventLoop& m_loop;
    } activated(loop);
    Window->installEventFilter(&gone);
    Window->installEventFilter(&activated);
    QObject::connect(Window, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(Ms, &loop, &QEventLoop::quit);
    loop.exec();
    if (window) {
        window->removeEventFilter(&gone);
        window->removeEventFilter(&activated);
    }
}

// The preview window of a run (the preview form has no meta-object of its
// own, so a typed child search would take any main window).
bool holdsPreview(const QDialog& Dialog)
{
    for (QObject* child : Dialog.children())
        if (dynamic_cast<TzdPreviewForm*>(child))
            return true;
    return false;
}

// Makes a window that has not been shown a plain window, not a dialog: the
// window manager keeps a dialog above the window it belongs to. (Qt still
// counts it as the designer's, so the modal designer does not block it.)
void standAlone(QDialog& Dialog)
{
    if (!Dialog.isVisible())
        Dialog.setWindowFlags((Dialog.windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
}

// Shows the preview window without blocking other windows and waits until
// it closes: a modal preview would keep the user from the designer's
// commands while the run is paused there.
int runBeside(QDialog& Dialog)
{
    Dialog.setWindowModality(Qt::NonModal);
    // A window of its own, not a dialog of the designer: the window manager
    // keeps a dialog above the window it belongs to, so at a stop the
    // preview would hide the paused line and the watches.
    standAlone(Dialog);
    Dialog.show();
    plat::BringToFront(&Dialog);
    QEventLoop loop;
    QObject::connect(&Dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    if (Dialog.isVisible() && !QCoreApplication::closingDown())
        loop.exec();
    return Dialog.result();
}

// While a run shows its preview: the preview window runs beside the
// designer (which the debugger disables while the run goes on), every
// other dialog as before.
class PreviewBeside {
public:
    PreviewBeside()
    {
        m_previous = plat::SetModalRunner([this](QDialog& Dialog) {
            // Swapping the runner moves this very closure away: nothing of
            // it is read after the swap.
            const plat::ModalRunner previous = m_previous;
            plat::ModalRunner self = plat::SetModalRunner(previous);
            int result = 0;
            if (previous)
                result = previous(Dialog);
            else if (holdsPreview(Dialog))
                result = runBeside(Dialog);
            else
                result = Dialog.exec();
            plat::SetModalRunner(std::move(self));
            return result;
        });
    }
    ~PreviewBeside() { plat::SetModalRunner(std::move(m_previous)); }
    PreviewBeside(const PreviewBeside&) = delete;
    PreviewBeside& operator=(const PreviewBeside&) = delete;

private:
    plat::ModalRunner m_previous;
};

} // namespace

ScriptDebugger::ScriptDebugger(DesignerModel& Model, SyntaxMemoModel& Editor)
    : m_model(Model), m_editor(Editor), m_alive(std::make_shared<bool>(true))
{
    Preview = [this] { defaultPreview(); };
    if (QCoreApplication* app = QCoreApplication::instance()) {
        m_quitWatch = std::make_unique<QObject>();
        QObject::connect(app, &QCoreApplication::aboutToQuit, m_quitWatch.get(), [this] {
            if (m_running)
                Stop();
        });
    }
}

ScriptDebugger::~ScriptDebugger()
{
    *m_alive = false;
    if (m_running) {
        // The designer goes away under a paused run: the run ends.
        if (TzsScript* script = m_model.report()->Script())
            script->OnRunLine = {};
        m_model.report()->SetTerminated(true);
        m_model.ScriptRunning = false;
    }
    if (m_loop)
        m_loop->quit();
}

void ScriptDebugger::stateChanged()
{
    m_model.ScriptRunning = m_running;
    if (OnStateChanged)
        OnStateChanged();
}

void ScriptDebugger::attach()
{
    if (TzsScript* script = m_model.report()->Script())
        script->OnRunLine = [this](TzsScript* Sender, const QString& UnitName, const QString& SourcePos) {
            runLine(Sender, UnitName, SourcePos);
        };
}

void ScriptDebugger::detach()
{
    if (TzsScript* script = m_model.report()->Script())
        script->OnRunLine = {};
}

void ScriptDebugger::resume()
{
    m_paused = false;
    if (m_loop)
        m_loop->quit();
}

void ScriptDebugger::Run()
{
    if (m_running) {
        if (!m_paused)
            return;
        m_stepMode = false;
        if (!m_editor.HasBreakpoints())
            detach();
        resume();
        return;
    }
    if (mayStart())
        startRun(m_editor.HasBreakpoints());
}

void ScriptDebugger::Step()
{
    if (m_running) {
        if (!m_paused)
            return;
        m_stepMode = true;
        resume();
        return;
    }
    if (!mayStart())
        return;
    m_stepMode = true;
    startRun(true);
}

void ScriptDebugger::RunToCursor()
{
    if (!m_running && !mayStart())
        return;
    m_editor.AddBreakpoint(m_editor.CaretPos().line, QString::fromLatin1(kRunToCursorTag));
    if (m_running) {
        if (!m_paused)
            return;
        m_stepMode = false;
        resume();
        return;
    }
    startRun(true);
}

void ScriptDebugger::Stop()
{
    if (!m_running)
        return;
    detach();
    TzdReport* report = m_model.report();
    if (TzsScript* script = report->Script())
        script->Terminate();
    report->SetTerminated(true);
    resume();
}

void ScriptDebugger::ToggleBreakpoint() { m_editor.ToggleBreakpoint(m_editor.CaretPos().line, QString()); }

bool ScriptDebugger::mayStart() const { return !BeforeRun || BeforeRun(); }

void ScriptDebugger::startRun(bool AttachHandler)
{
    if (AttachHandler)
        attach();
    m_running = true;
    m_firstStop = true;
    // The preview shows in front.
    m_previewAsked = true;
    stateChanged();
    if (OnEnableWindow)
        OnEnableWindow(false);
    const std::shared_ptr<bool> alive = m_alive;
    try {
        PreviewBeside beside;
        if (Preview)
            Preview();
    } catch (...) {
        // The preview reports its own errors; the run is over either way.
    }
    if (!*alive)
        return;
    m_running = false;
    m_paused = false;
    detach();
    // Run to Cursor's breakpoint lasts one run, also when its line never
    // ran (a declaration, a branch not taken).
    m_editor.DeleteF4Breakpoints();
    m_editor.ClearExecutableLines();
    m_editor.SetActiveLine(-1);
    if (OnEnableWindow)
        OnEnableWindow(true);
    stateChanged();
}

void ScriptDebugger::runLine(TzsScript* Sender, const QString& UnitName, const QString& SourcePos)
{
    // Lines of included units are not the editor's lines.
    if (!UnitName.isEmpty() || m_paused || m_settling)
        return;
    int line = 0, column = 1;
    splitDebugPosition(SourcePos, line, column);
    if (!m_stepMode && m_editor.HasBreakpoints() && !m_editor.IsBreakpoint(line))
        return;
    if (m_editor.BreakpointCondition(line) == QLatin1String(kRunToCursorTag))
        m_editor.DeleteBreakpoint(line);
    TzdReport* report = m_model.report();
    const std::shared_ptr<bool> alive = m_alive;
    if (m_previewAsked) {
        // The preview was asked to the front (it was shown, or the run went
        // on in it): the designer takes the keyboard once it got there.
        // Otherwise a preview that a slow machine puts on the screen only
        // now would take the keyboard back from the paused designer, and
        // keys pressed meanwhile would be lost.
        m_previewAsked = false;
        TzdPreviewForm* f = TzdPreviewForm::FromWindowRef(report->PreviewWindow);
        if (f && f->window()->isVisible()) {
            QPointer<QWidget> window = f->window();
            m_settling = true;
            waitUntilActive(window, kPreviewFrontMs);
            if (!*alive)
                return;
            m_settling = false;
            // The preview closed meanwhile: the run ends, as when it closes
            // during the pause.
            if (!window || !window->isVisible()) {
                Stop();
                return;
            }
        }
        if (report->Terminated)
            return;
    }
    if (m_firstStop) {
        if (TzsScript* script = report->Script())
            for (int i = 1; i <= m_editor.LineCount(); ++i)
                m_editor.SetExecutableLine(i, script->IsExecutableLine(i));
        m_firstStop = false;
    }
    // Opened from the report list, the designer and the run's preview stay
    // on top. A window manager raises the modal designer only together with
    // the windows it belongs to, from the main window at their root, which
    // does not stay on top: the designer, and every window it opens during
    // the pause, would stay under the preview. So the preview leaves the
    // windows on top until the run goes on.
    QPointer<QWidget> steppedBack;
    if (TzdPreviewForm* f = TzdPreviewForm::FromWindowRef(report->PreviewWindow);
        f && f->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        steppedBack = f->window();
        plat::SetStaysOnTop(*steppedBack, false);
    }
    if (OnEnableWindow)
        OnEnableWindow(true);
    if (OnShowCodePage)
        OnShowCodePage();
    m_editor.SetActiveLine(line);
    // The engine counts UTF-16 units; the editor counts characters.
    m_editor.SetCaretPos(m_editor.ColumnOfUnit(line, column), line);
    m_pausedScript = Sender;
    m_pausedLine = line;
    m_paused = true;
    if (OnRefreshWatches)
        OnRefreshWatches();
    stateChanged();

    QEventLoop loop;
    m_loop = &loop;
    // Closing the preview while paused ends the run.
    PauseEnder ender([this] { Stop(); });
    QPointer<QObject> form;
    std::unique_ptr<AfterExposed> keyboardBack;
    if (TzdPreviewForm* f = TzdPreviewForm::FromWindowRef(report->PreviewWindow)) {
        form = f;
        f->installEventFilter(&ender);
        QObject::connect(f, &QObject::destroyed, &loop, [this] { Stop(); });
        keyboardBack = std::make_unique<AfterExposed>(f->window(), [this, alive] {
            if (*alive && m_paused && OnEnableWindow)
                OnEnableWindow(true);
        });
    }
    if (m_paused && QCoreApplication::instance() && !QCoreApplication::closingDown())
        loop.exec();
    if (!*alive)
        return;
    if (form)
        form->removeEventFilter(&ender);
    m_loop = nullptr;
    // A loop left by the program quitting leaves the run paused: end it.
    if (m_paused)
        Stop();
    m_pausedScript = nullptr;
    m_pausedLine = 0;
    if (steppedBack)
        plat::SetStaysOnTop(*steppedBack, true);
    if (m_running && OnEnableWindow)
        OnEnableWindow(false);
    // The run goes on in its preview: the user follows it there (and closes
    // it there when the run is over), not in the disabled designer.
    if (m_running)
        if (TzdPreviewForm* f = TzdPreviewForm::FromWindowRef(report->PreviewWindow)) {
            plat::BringToFront(f->window());
            m_previewAsked = true;
        }
    stateChanged();
}

void ScriptDebugger::defaultPreview()
{
    TzdReport* report = m_model.report();
    report->ScriptText()->SetText(m_editor.Lines().join(QStringLiteral("\r\n")));
    if (!report->CompileScript()) {
        TzsScript* script = report->Script();
        int line = 1, column = 1;
        splitDebugPosition(script->ErrorPosition, line, column);
        if (OnShowCodePage)
            OnShowCodePage();
        m_editor.SetCaretPos(m_editor.ColumnOfUnit(line, column), std::max(line, 1));
        m_editor.SetMessageText(script->ErrorMessage);
        return;
    }
    TzdPreviewOptions* options = report->PreviewOptions();
    const bool modal = options->Modal;
    options->Modal = true;
    struct Restore {
        TzdPreviewOptions* options;
        bool modal;
        ~Restore() { options->Modal = modal; }
    } restore{options, modal};
    report->ShowReport(true);
}

} // namespace zd
