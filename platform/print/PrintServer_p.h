#pragma once
// Calls to the print server with a bounded wait. libcups waits minutes for
// a server that takes connections but does not answer (stopped, hung), and
// not every one of its calls lets a caller shorten that. So each call runs
// on a thread of its own while the window's thread waits a few seconds,
// repainting the windows (user input waits meanwhile); a call that does not
// answer in time is given up and left to end by itself.

#include <QString>

#include <functional>
#include <memory>

namespace plat {

struct ServerCallState;

// What a call running on its own thread sees of the wait.
class ServerCall {
public:
    explicit ServerCall(std::shared_ptr<ServerCallState> state) : m_state(std::move(state)) {}
    // The call moves on: the wait starts over (a job's data, part by part).
    void Progressed();
    // The caller stopped waiting: nothing more may reach the server (a job
    // created late would print after the user was told it failed).
    bool Abandoned() const;

private:
    std::shared_ptr<ServerCallState> m_state;
};

// Runs call on a thread of its own; false when it did not end within the
// bound (no progress for a few seconds; less soon after another call went
// unanswered). The call must own all it uses: after a false it goes on
// alone, and what it produces is dropped.
bool RunServerCall(std::function<void(ServerCall&)> call);

// That the print service does not answer (in Czech, as the windows speak).
QString PrintServiceSilentText();
// After a failed call on the calling thread: the server's own message, or
// PrintServiceSilentText() when the server cannot be reached at all (one
// that died answers libcups' lookups with "The printer or class does not
// exist").
QString ServerErrorText();

} // namespace plat
