#pragma once
// The report list's path from the shell: a template loaded, bound and
// prepared through the list's own components (the program's path), shared
// by zdreport and zdpreview.

#include "zdreport_prepare.h"

#include "Sestavy_f.h"

#include <memory>

namespace plat {
class ScriptedServices;
class TClientDataSet;
} // namespace plat

namespace zdtool {

// A template as the report list holds it: the list's own components
// (TKomponentySestav) over the record table of a data file of the program,
// or over an empty record table. Nothing else is bound: a template that
// does not name its dataset fails here as it fails in the program.
class ListReport {
public:
    explicit ListReport(const QString& DataFile = {});
    ~ListReport();
    ListReport(const ListReport&) = delete;
    ListReport& operator=(const ListReport&) = delete;

    TzdReport& Report() const { return *m_parts->zdReport1; }
    TKomponentySestav& Parts() const { return *m_parts; }
    // Loads the template as the list does (errors go to the report's list);
    // false when the list would not print it: missing, or refused (not
    // readable as a template, its password refused).
    bool Load(const QString& Template);
    // For tests of the engine with templates that do not name the record
    // table among their datasets: adds the adapter to the report's list and
    // binds the data bands that name "zdDBDataset1" (--bind-by-name). The
    // program never does this.
    void BindByName();

private:
    std::unique_ptr<plat::TClientDataSet> m_table;
    std::unique_ptr<TKomponentySestav> m_parts;
};

// What the library put in message boxes (answered headless by the scripted
// services), written to standard error when the command ends, however it
// ends: a shell tool never waits on a window.
class MessagesToStandardError {
public:
    explicit MessagesToStandardError(const plat::ScriptedServices& Ui) : m_ui(Ui) {}
    ~MessagesToStandardError();
    MessagesToStandardError(const MessagesToStandardError&) = delete;
    MessagesToStandardError& operator=(const MessagesToStandardError&) = delete;

private:
    const plat::ScriptedServices& m_ui;
};

// The report library's units as the program starts them, once.
void startProgramLibrary();
// Loads a template into the list's report and prepares it; errors go to
// standard error. DialogSteps, when not empty, answer the dialog pages (see
// --dialog); BindByName binds as ListReport::BindByName does.
bool loadAndPrepare(ListReport& List, const QString& Template, const QString& ClockIso,
                    const QString& DialogSteps = {}, bool BindByName = false);
} // namespace zdtool
