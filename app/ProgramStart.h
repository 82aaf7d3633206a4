#pragma once
// The program as main() starts it once the application object exists and
// before its main window does: the application's name and title, the
// platform's own dialogs in Czech (Qt's translation and the real
// user-interface services) and the report library's units, ended in
// reverse order. The desktop tests start the program through this very
// object.

#include "QtServices.h"

#include <memory>

namespace zd {
class ReportLibraryUnits;
}

class ProgramStart {
public:
    ProgramStart();
    ~ProgramStart();
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

private:
    plat::QtServices m_services;
    plat::ScopedServices m_useServices{m_services};
    std::unique_ptr<zd::ReportLibraryUnits> m_reportLibrary;
};
