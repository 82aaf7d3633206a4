#include "PrintServer_p.h"

#include <cups/cups.h>

#include <QApplication>
#include <QByteArray>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace plat {

namespace {

// How long a call may go without progress before it counts as unanswered.
constexpr qint64 kAnswerWaitMs = 4000;
// A server that did not answer lately gets this long: the calls that follow
// one another (the list, its default, the printer's papers) do not each
// wait the whole bound, and a server that is back answers in time.
constexpr qint64 kAnswerWaitAfterSilenceMs = 500;
constexpr qint64 kSilenceRememberedMs = 30000;
// How often the waiting thread repaints the windows.
constexpr auto kRepaintEvery = std::chrono::milliseconds(50);
constexpr int kReachWaitMs = 1000;

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<qint64> g_silentUntil{0};

// Whether a widget is inside its paint event: a call made from a paint
// (a property's value drawn by the inspector asks for the printer list) must
// not paint again, into the device being painted.
bool widgetBeingPainted()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QWidgetList widgets = QApplication::allWidgets();
    return std::any_of(widgets.begin(), widgets.end(),
                       [](const QWidget* w) { return w->testAttribute(Qt::WA_WState_InPaintEvent); });
}

// Paint events and timers only: a click now would land in a window whose
// command is still waiting here. Nothing at all from inside a paint.
void keepWindowsDrawn()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread() && !widgetBeingPainted())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

struct ServerCallState {
    std::mutex lock;
    std::condition_variable ended;
    bool finished = false;
    std::atomic<bool> abandoned{false};
    std::atomic<qint64> lastProgress{0};
};

void ServerCall::Progressed() { m_state->lastProgress = nowMs(); }

bool ServerCall::Abandoned() const { return m_state->abandoned; }

bool RunServerCall(std::function<void(ServerCall&)> call)
{
    const qint64 bound = g_silentUntil > nowMs() ? kAnswerWaitAfterSilenceMs : kAnswerWaitMs;
    auto state = std::make_shared<ServerCallState>();
    state->lastProgress = nowMs();
    // libcups keeps its server per thread: the call talks to the caller's.
    const QByteArray server = cupsServer();
    std::thread([state, server, call = std::move(call)] {
        cupsSetServer(server.constData());
        ServerCall self(state);
        try {
            call(self);
        } catch (...) {
            // A call reports through what it owns; nothing crosses threads.
        }
        const std::lock_guard<std::mutex> guard(state->lock);
        state->finished = true;
        state->ended.notify_all();
    }).detach();
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(state->lock);
            if (state->ended.wait_for(guard, kRepaintEvery, [&] { return state->finished; })) {
                g_silentUntil = 0;
                return true;
            }
        }
        if (nowMs() - state->lastProgress > bound) {
            state->abandoned = true;
            g_silentUntil = nowMs() + kSilenceRememberedMs;
            return false;
        }
        keepWindowsDrawn();
    }
}

QString PrintServiceSilentText()
{
    return QString::fromUtf8("Tisková služba neodpovídá. Zkuste to prosím znovu za chvíli.");
}

QString ServerErrorText()
{
    const QString message = QString::fromUtf8(cupsLastErrorString());
    if (http_t* probe = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                     kReachWaitMs, nullptr)) {
        httpClose(probe);
        return message.isEmpty() ? PrintServiceSilentText() : message;
    }
    return PrintServiceSilentText();
}

} // namespace plat
