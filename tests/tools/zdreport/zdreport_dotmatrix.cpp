// zdreport --dotmatrix OUT.prn [--dmp-printer N] TEMPLATE|PREPARED.zp3:
// the pages of a dot-matrix report through the dot-matrix export into a
// file. A template is prepared first (as zdreport prepare does, with the
// fixed clock); a prepared report file is exported as it is. Both go through
// the report list's report, as the program exports them.

#include "ScriptedServices.h"
#include "ToolCommandLine.h"
#include "zdreport_commands.h"
#include "zdClass_report.h"
#include "zdDMPClass.h"
#include "zdDMPExport.h"
#include "zdEngine.h"
#include "zdPreviewPages.h"
#include "zdreport_list.h"

#include <memory>

#include <QFile>

#include <cstdio>

namespace zdtool {

int dotMatrixCommand(const ToolCommandLine& cl)
{
    if (cl.positional.size() != 1)
        return -1;
    const QString input = cl.positional[0];
    const bool prepared = input.endsWith(QStringLiteral(".zp3"), Qt::CaseInsensitive);
    bool ok = true;
    const int model = cl.value(QStringLiteral("dmp-printer"), QStringLiteral("0")).toInt(&ok);
    if (!ok || model < 0 || model >= zd::DMPrinters()->Count()) {
        std::fprintf(stderr, "zdreport: --dmp-printer takes a definition from 0 to %d\n",
                     zd::DMPrinters()->Count() - 1);
        return -1;
    }
    if (!QFile::exists(input)) {
        std::fprintf(stderr, "zdreport: cannot read %s\n", qPrintable(input));
        return 1;
    }
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    ListReport list;
    TzdCustomPreviewPages* pages = nullptr;
    if (prepared) {
        TzdPreviewPages* store = storeOf(list.Report());
        if (!store || !store->LoadFromFile(input, true))
            return 1;
        pages = store;
    } else {
        if (!loadAndPrepare(list, input, {}))
            return 1;
        pages = list.Report().ActivePreviewPages();
    }

    TzdDotMatrixExport exp(nullptr);
    exp.ShowDialog = false;
    exp.UseIniSettings = false;
    exp.SaveToFile = true;
    exp.EscModel = model;
    exp.FileName = cl.value(QStringLiteral("dotmatrix"));
    const bool exported = pages->Export(&exp);
    for (const plat::ServiceCall& call : ui.Calls())
        if (call.kind == QLatin1String("MessageBox") || call.kind == QLatin1String("MessageDlg"))
            std::fprintf(stderr, "zdreport: %s\n", qPrintable(call.text));
    return exported && QFile::exists(exp.FileName) ? 0 : 1;
}

} // namespace zdtool
