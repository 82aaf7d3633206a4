/*
 * Reads what the X server and window manager report by running xprop and parsing its text, and
 * sends real keys and clicks by running xdotool, after mapping widget points to screen
 * coordinates. IsOnTopAndActive and HasFocusBack combine those readings with Qt's own idea of the
 * active window and popup. User keeps a queue of steps and the index of the next one; Run spins
 * the event loop while a 50 ms timer calls poll, which moves on at most one step per tick. When a
 * step outlasts its time, poll records a failure naming the step and the current stacking, then
 * closes open popups and dialogs one by one from a repeating timer.
 */
#include "Desktop.h"

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QWindow>

#include <memory>

namespace desktop {

namespace {

// Waits with no time limit; a process that fails to start or finish yields an empty string, which
// the parsers below read as no data.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The window ids of a root property ("NAME(WINDOW): window id # 0x1, 0x2").
QList<WId> rootWindows(const char* property)
{
    const QString out = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(property)});
    QList<WId> ids;
    // Only the text after '#' is scanned, so hex-looking text before it is ignored; output with no
    // '#' gives an empty list.
    const qsizetype hash = out.indexOf(u'#');
    if (hash < 0)
        return ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(out.mid(hash)); it.hasNext();)
        ids << WId(it.next().captured().toULongLong(nullptr, 16));
    return ids;
}

void xdotool(const QStringList& args)
{
    // execute blocks until xdotool exits, so the input has been sent when a step returns.
    QProcess::execute(QStringLiteral("xdotool"), args);
}

} // namespace

bool HasWindowManager()
{
    // A static local, so xprop runs once per process and the answer is reused afterwards.
    static const bool wm = !rootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty();
    return wm;
}

QList<WId> Stacking() { return rootWindows("_NET_CLIENT_LIST_STACKING"); }

WId ActiveXWindow()
{
    if (HasWindowManager()) {
        const QList<WId> active = rootWindows("_NET_ACTIVE_WINDOW");
        return active.isEmpty() ? 0 : active.first();
    }
    // xdotool prints the focused window in decimal; output that does not parse gives 0.
    return WId(run(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}).trimmed().toULongLong());
}

WId XId(QWidget* window)
{
    // Zero for a null widget or one that has no native window yet.
    return window && window->windowHandle() ? window->windowHandle()->winId() : 0;
}

QString XTitle(WId id)
{
    const QString out =
        run(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id), QStringLiteral("WM_NAME")});
    const qsizetype eq = out.indexOf(u'=');
    return eq < 0 ? QStringLiteral("?") : out.mid(eq + 1).trimmed();
}

QString DescribeStacking()
{
    QStringList lines;
    for (WId id : Stacking())
        lines << QStringLiteral("0x%1 %2").arg(id, 0, 16).arg(XTitle(id));
    const WId active = ActiveXWindow();
    // No title lookup for id 0, when nothing is active.
    lines << QStringLiteral("active: 0x%1 %2").arg(active, 0, 16).arg(active ? XTitle(active) : QString());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            lines << QStringLiteral("Qt's window %1: 0x%2%3")
                         .arg(w->objectName())
                         .arg(XId(w), 0, 16)
                         .arg(w->windowHandle() && w->windowHandle()->isExposed() ? QString()
                                                                                 : QStringLiteral(" (not exposed)"));
    QWidget* qtActive = QApplication::activeWindow();
    lines << QStringLiteral("Qt's active window: %1").arg(qtActive ? qtActive->objectName() : QStringLiteral("none"));
    return lines.join(u'\n');
}

void Key(const QString& keys)
{
    // Each space-separated token becomes its own argument, pressed in turn 30 ms apart: "ctrl+a
    // BackSpace" gives key --delay 30 ctrl+a BackSpace.
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("30")} +
            keys.split(u' ', Qt::SkipEmptyParts));
}

void Type(const QString& text)
{
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
}

void Click(QWidget* widget) { Click(widget, widget->rect().center()); }

namespace {

void clickWith(QWidget* widget, QPoint at, const char* button)
{
    // xdotool moves the pointer in screen coordinates, so the widget-local point is mapped to
    // global first.
    const QPoint p = widget->mapToGlobal(at);
    xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
             QString::fromLatin1(button)});
}

} // namespace

// X button 1 is the primary button and 3 the secondary one.
void Click(QWidget* widget, QPoint at) { clickWith(widget, at, "1"); }

void RightClick(QWidget* widget, QPoint at) { clickWith(widget, at, "3"); }

QWidget* TopLevel(const QString& objectName)
{
    QWidget* found = nullptr;
    // No break, so the last match in topLevelWidgets order wins.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == objectName)
            found = w;
    return found;
}

bool IsOnTopAndActive(QWidget* window, QWidget* opener)
{
    if (!window || !window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed())
        return false;
    const WId id = XId(window);
    // Both the X side and Qt must name this window as active.
    if (ActiveXWindow() != id || QApplication::activeWindow() != window)
        return false;
    // Without a window manager there is no stacking list, so the focus alone decides.
    if (!HasWindowManager())
        return true;
    const QList<WId> stacking = Stacking();
    // The window must be last (topmost). An opener missing from the list has index -1, which is
    // below any index, so it passes.
    return !stacking.isEmpty() && stacking.last() == id &&
           (!opener || stacking.indexOf(XId(opener)) < stacking.indexOf(id));
}

bool HasFocusBack(QWidget* opener)
{
    // An open popup means the opener has not really got the focus back.
    return opener && opener->isVisible() && ActiveXWindow() == XId(opener) &&
           QApplication::activeWindow() == opener && !QApplication::activePopupWidget();
}

// ---------------------------------------------------------------- the user

void User::Until(const QString& what, std::function<bool()> done, int timeoutMs)
{
    // Only queued; nothing is evaluated until Run polls it.
    m_steps.push_back({what, std::move(done), timeoutMs});
}

void User::Do(const QString& what, std::function<void()> action)
{
    m_steps.push_back({what,
                       [action = std::move(action)] {
                           // Its own timer: a modal window it opens runs its loop
                           // there, not inside the user's poll.
                           QTimer::singleShot(0, action);
                           return true;
                       },
                       1000});
}

void User::Pause(int ms)
{
    // A shared deadline that every copy of the lambda sees. -1 means not started, so the wait
    // counts from the first poll: Pause(500) first polled at time t ends at t+500, and the extra
    // 5000 ms leave room.
    auto until = std::make_shared<qint64>(-1);
    m_steps.push_back({QStringLiteral("pause"),
                       [until, ms] {
                           const qint64 now = QDateTime::currentMSecsSinceEpoch();
                           if (*until < 0)
                               *until = now + ms;
                           return now >= *until;
                       },
                       ms + 5000});
}

void User::poll()
{
    // m_busy stops reentry when a step's check spins a nested event loop, such as a modal dialog,
    // in which the poll timer fires again.
    if (m_busy || !m_failure.isEmpty() || m_next >= m_steps.size())
        return;
    m_busy = true;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // -1 marks a step not yet polled; its time limit counts from now.
    if (m_stepStarted < 0)
        m_stepStarted = now;
    Step& step = m_steps[m_next];
    if (step.done()) {
        ++m_next;
        m_stepStarted = -1;
    } else if (now - m_stepStarted > step.timeoutMs) {
        // Steps are numbered from 1 in the message; once m_failure is set, later polls return at
        // once.
        m_failure = QStringLiteral("step %1 \"%2\" not done in %3 ms; windows:\n%4")
                        .arg(m_next + 1)
                        .arg(step.what)
                        .arg(step.timeoutMs)
                        .arg(DescribeStacking());
        closeEverything();
    }
    m_busy = false;
}

void User::closeEverything()
{
    // Each modal loop ends in turn; a box that refuses Escape is ended too.
    auto* closer = new QTimer;
    // Each tick closes one window: the active popup first, then the active modal dialog. When
    // nothing is left, the parentless timer deletes itself.
    closer->setInterval(100);
    QObject::connect(closer, &QTimer::timeout, closer, [closer] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            modal->done(QDialog::Rejected);
            return;
        }
        // Then a window beside them whose loop the ones below wait for (a
        // script run's preview).
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* beside = qobject_cast<QDialog*>(w); beside && beside->isVisible()) {
                beside->done(QDialog::Rejected);
                return;
            }
        closer->deleteLater();
    });
    closer->start();
}

bool User::Run(int timeoutMs)
{
    // Local to Run, so polling stops when Run returns.
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
    timer.start();
    QElapsedTimer clock;
    clock.start();
    while (m_failure.isEmpty() && m_next < m_steps.size()) {
        if (clock.elapsed() > timeoutMs) {
            m_failure = QStringLiteral("the run did not end in %1 ms").arg(timeoutMs);
            closeEverything();
            break;
        }
        // Each round handles events for at most 50 ms, so the overall timeout is checked often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The windows closed on failure go away before the test looks further.
    for (int i = 0; i < 50 && QApplication::activeModalWidget(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // True only when every step finished in time and the run did not time out.
    return m_failure.isEmpty();
}

} // namespace desktop
