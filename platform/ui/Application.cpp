/*
 * Implements the process-wide application object, the one-shot window-system starter, the
 * hourglass guard and the timer component. Handlers run through Guard, which passes any exception
 * to HandleExceptionNoThrow and on to OnException or ShowException. Every box is captioned with
 * Title unless a caption is given. TTimer keeps its settings in fields and brings its QTimer in
 * line with them in update after every change.
 */
#include "Application.h"

#include "ErrorText.h"
#include "Exceptions.h"
#include "Services.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <utility>

namespace plat {

PLAT_DEFINE_CLASS(TApplication, c) { (void)c; }

TApplication::TApplication() : TComponent(nullptr) {}
TApplication::~TApplication() = default;

TApplication& Application()
{
    // Created on the first call and kept until the process ends.
    static TApplication app;
    return app;
}

namespace {
std::function<void()>& windowSystemStarter()
{
    static std::function<void()> starter;
    return starter;
}
} // namespace

void SetWindowSystemStarter(std::function<void()> starter)
{
    windowSystemStarter() = std::move(starter);
}

void StartWindowSystem()
{
    // When a GUI application already exists, the starter is left unused in its slot.
    if (QCoreApplication::instance() && QCoreApplication::instance()->inherits("QGuiApplication"))
        return;
    // The slot is emptied before the call, so the starter runs at most once, even if it calls back
    // here.
    if (std::function<void()> start = std::exchange(windowSystemStarter(), nullptr))
        start();
}

QString TApplication::ExeName() const
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    // Without a Qt application the path comes from the /proc/self/exe link.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString TApplication::ProgramFolder() const
{
    QString dir = QFileInfo(ExeName()).absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString TApplication::Title() const
{
    if (!m_title.isEmpty())
        return m_title;
    // Drops only the last suffix: "report.v2.bin" gives "report.v2".
    return QFileInfo(ExeName()).completeBaseName();
}

void TApplication::SetTitle(const QString& title) { m_title = title; }

void TApplication::ProcessMessages(bool UserInput)
{
    ++m_pumpDepth;
    // The guard's destructor lowers the depth again even when the hook or the event processing
    // throws, so InProcessMessages cannot stay true.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{m_pumpDepth};
    if (m_hook)
        m_hook();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents(UserInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

TApplication::ProcessMessagesHook TApplication::SetProcessMessagesHook(ProcessMessagesHook hook)
{
    ProcessMessagesHook previous = std::move(m_hook);
    m_hook = std::move(hook);
    return previous;
}

// "Disk full" becomes "Disk full."; an empty text stays empty.
static QString withFullStop(QString text)
{
    // The platform adds a full stop unless the text already ends in punctuation.
    if (!text.isEmpty() && text.back().unicode() > '.')
        text += QLatin1Char('.');
    return text;
}

void TApplication::ShowException(const Exception& e)
{
    if (!HasServices())
        return; // nothing to show on; the caller has already been protected
    Services().MessageBox(withFullStop(ErrorText(e)), Title(), MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException(std::exception_ptr error)
{
    try {
        // Rethrowing lets the catch clauses sort the exception by type, with EAbort matched first.
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        // silent by design
    } catch (const Exception& e) {
        if (OnException)
            OnException(e);
        else
            ShowException(e);
    } catch (const std::exception& e) {
        // Foreign exceptions are wrapped so that OnException and the box see one type; what() is
        // read in the local 8-bit encoding.
        const Exception wrapped(QString::fromLocal8Bit(e.what()));
        if (OnException)
            OnException(wrapped);
        else
            ShowException(wrapped);
    } catch (...) {
        const Exception wrapped(QStringLiteral("Unknown error"));
        if (OnException)
            OnException(wrapped);
        else
            ShowException(wrapped);
    }
}

void TApplication::HandleExceptionNoThrow(std::exception_ptr error) noexcept
{
    try {
        // OnException or the box may throw, and letting that out of a noexcept function would end
        // the process.
        HandleException(error);
    } catch (...) {
        // An error box that fails must not take the event loop with it.
    }
}

int TApplication::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    return Services().MessageBox(text, caption.isEmpty() ? Title() : caption, flags);
}

void TApplication::Terminate()
{
    // The flag is set even without a Qt application; the loop is asked to quit only when one
    // exists.
    m_terminated = true;
    if (QCoreApplication::instance())
        QCoreApplication::quit();
}

void TApplication::SetCursor(TCursor cursor)
{
    if (cursor == m_cursor)
        return;
    const bool wasBusy = m_cursor == crHourGlass || m_cursor == crSQLWait;
    const bool busy = cursor == crHourGlass || cursor == crSQLWait;
    m_cursor = cursor;
    // The services hear only of changes between busy and not busy: going from crHourGlass to
    // crSQLWait calls nothing.
    if (wasBusy != busy && HasServices())
        Services().SetBusyCursor(busy);
}

// Reading the cursor first lets hourglasses nest: an inner one restores crHourGlass, which makes
// no services call.
THourglass::THourglass() : m_previous(Application().Cursor()) { Application().SetCursor(crHourGlass); }

THourglass::~THourglass()
{
    // A throw from a destructor during unwinding would terminate the process, so failures are
    // dropped.
    try {
        Application().SetCursor(m_previous);
    } catch (...) {
    }
}

// ---------------------------------------------------------------- timer

struct TTimer::Impl {
    std::unique_ptr<QTimer> timer;
};

PLAT_DEFINE_CLASS(TTimer, c)
{
    c.property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled).defaultValue(true);
    c.property("Interval", &TTimer::Interval, &TTimer::SetInterval).defaultValue(1000);
    c.property("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), d(std::make_unique<Impl>()) {}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    update();
}

void TTimer::SetInterval(int ms)
{
    if (ms == m_interval)
        return;
    // The comparison is made before clamping: SetInterval(-5) stores 0, and update then stops the
    // timer.
    m_interval = std::max(0, ms);
    update();
}

void TTimer::SetOnTimer(const TNotifyEvent& e)
{
    OnTimer = e;
    update();
}

void TTimer::Fire()
{
    Application().Guard([this] { OnTimer(this); });
}

void TTimer::update()
{
    // Like the platform's timer: runs only with an interval and a handler.
    const bool run = m_enabled && m_interval > 0 && OnTimer.IsAssigned() && QCoreApplication::instance();
    if (!run) {
        if (d->timer)
            d->timer->stop();
        return;
    }
    if (!d->timer) {
        d->timer = std::make_unique<QTimer>();
        // The QTimer is owned by d, so it and this connection go away with the TTimer.
        QObject::connect(d->timer.get(), &QTimer::timeout, [this] { Fire(); });
    }
    // start restarts the countdown, so each change of settings begins a full interval again.
    d->timer->start(m_interval);
}

} // namespace plat
