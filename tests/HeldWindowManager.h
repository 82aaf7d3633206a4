#pragma once
// The window manager of the test's desktop (tests/tools/desktop-run.sh names
// its process), held for as long as the guard lives: a window manager too
// slow to deal with the program's windows in time.

#include <QtGlobal>

#include <csignal>
#include <sys/types.h>

class HeldWindowManager {
public:
    HeldWindowManager() : m_pid(pid_t(qEnvironmentVariableIntValue("WINDOW_MANAGER_PID"))) {}
    ~HeldWindowManager() { release(); }
    HeldWindowManager(const HeldWindowManager&) = delete;
    HeldWindowManager& operator=(const HeldWindowManager&) = delete;
    bool known() const { return m_pid > 0; }
    void hold()
    {
        if (m_pid > 0)
            m_held = ::kill(m_pid, SIGSTOP) == 0;
    }
    void release()
    {
        if (m_held)
            ::kill(m_pid, SIGCONT);
        m_held = false;
    }

private:
    pid_t m_pid;
    bool m_held = false;
};
