#pragma once
// Window tests wait for a state through the event loop, never for a fixed
// time: CI may run them on two busy cores under the sanitizers, where a step
// takes ten times as long as on a quiet machine.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>

namespace test {

// The guard against a hang, not a measure of speed: a state that has not
// come in this long will not come.
inline constexpr int kStateTimeoutMs = 60000;

// Lets events run (windows freed with deleteLater included) until Done
// holds or the guard's time is up; whether it holds. Tests assert on it:
// ASSERT_TRUE(test::eventsUntil([&] { return form.isNull(); })).
template <class Pred>
bool eventsUntil(Pred&& Done, int timeoutMs = kStateTimeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!Done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace test
