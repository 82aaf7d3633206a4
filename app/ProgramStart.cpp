#include "ProgramStart.h"

#include "Application.h"
#include "KnihovnaSestav.h"

#include <QApplication>

ProgramStart::ProgramStart()
{
    QApplication::setApplicationName(QStringLiteral("Sorvamet Pro"));
    // The platform's standard buttons and dialogs speak the program's language.
    plat::QtServices::InstallQtTranslation();
    plat::Application().SetTitle(QStringLiteral("Sorvamet"));
    m_reportLibrary = std::make_unique<zd::ReportLibraryUnits>();
}

// The report library's units end while the services are still there.
ProgramStart::~ProgramStart() { m_reportLibrary.reset(); }
