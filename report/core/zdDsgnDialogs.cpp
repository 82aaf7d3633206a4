/*
 * Holds the designer-dialogs service in one global pointer. zdSetDesignerDialogs swaps it
 * directly, while each scoped install appends its service to a list of live scopes. When a scope
 * ends, it removes its own entry and reinstalls the newest service still listed, or, once none
 * remain, whatever was installed before the first scope.
 */
#include "zdDsgnDialogs.h"

#include "Exceptions.h"

#include <algorithm>
#include <vector>

namespace {
TzdDesignerDialogs* g_dialogs = nullptr;

// The services of the scopes alive, oldest first, and what was installed
// before the first of them.
struct Scopes {
    std::vector<TzdDesignerDialogs*> alive;
    TzdDesignerDialogs* before = nullptr;
};

Scopes& scopes()
{
    static Scopes s;
    return s;
}
} // namespace

TzdDesignerDialogs::~TzdDesignerDialogs() = default;

TzdDesignerDialogs& zdDesignerDialogs()
{
    if (!g_dialogs)
        throw plat::EInvalidOperation(QStringLiteral("No designer dialogs installed"));
    return *g_dialogs;
}

TzdDesignerDialogs* zdSetDesignerDialogs(TzdDesignerDialogs* Dialogs)
{
    TzdDesignerDialogs* previous = g_dialogs;
    g_dialogs = Dialogs;
    return previous;
}

TzdScopedDesignerDialogs::TzdScopedDesignerDialogs(TzdDesignerDialogs& Dialogs) : m_dialogs(&Dialogs)
{
    Scopes& s = scopes();
    if (s.alive.empty())
        s.before = g_dialogs;
    s.alive.push_back(&Dialogs);
    g_dialogs = &Dialogs;
}

TzdScopedDesignerDialogs::~TzdScopedDesignerDialogs()
{
    Scopes& s = scopes();
    // Searching from the back removes the newest entry when one service is installed by several
    // scopes.
    const auto it = std::find(s.alive.rbegin(), s.alive.rend(), m_dialogs);
    if (it != s.alive.rend())
        s.alive.erase(std::next(it).base());
    g_dialogs = s.alive.empty() ? s.before : s.alive.back();
}
