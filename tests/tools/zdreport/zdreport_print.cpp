// zdreport --print and --raw: prepared pages and raw bytes to a print queue.
//
// --print TEMPLATE [--data PACKET.xml] prepares the template through the
// report list's report, over the record table of the data file, as the
// program prints it; without a template the synthetic five-page store of
// the print tests ("Strana 1" .. "Strana 5", A4) is printed.

#include "ScriptedServices.h"
#include "SyntheticPages.h"
#include "ToolCommandLine.h"
#include "zdPreviewPages.h"
#include "zdPrintPages.h"
#include "zdPrinter.h"
#include "zdreport_list.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace zdtool {

namespace {

// Messages the library would show in a box go to standard error.
void reportMessages(const plat::ScriptedServices& ui)
{
    // Only MessageBox and MessageDlg calls are written; the other recorded service calls are
    // ignored. It runs after printing, so the messages come at the end.
    for (const plat::ServiceCall& call : ui.Calls())
        if (call.kind == QLatin1String("MessageBox") || call.kind == QLatin1String("MessageDlg"))
            std::fprintf(stderr, "zdreport: %s\n", qPrintable(call.text));
}

// The name must be known and at least one real printer must exist, or an error is written and
// false returned. On success the printer becomes the current one for the next print.
bool selectPrinter(const QString& name)
{
    TzdPrinters* printers = zdPrinters();
    const int index = printers->IndexOf(name);
    if (index < 0 || !printers->HasRealPrinters()) {
        std::fprintf(stderr, "zdreport: no printer named %s\n", qPrintable(name));
        return false;
    }
    printers->SetPrinterIndex(index);
    return true;
}

} // namespace

int printCommand(const ToolCommandLine& cl)
{
    // A template is optional, so more than one positional argument is a usage error (-1).
    if (cl.positional.size() > 1)
        return -1;
    zd::PrintSettings o;
    o.ShowDialog = false;
    o.PageNumbers = cl.value(QStringLiteral("pages"));
    bool ok = true;
    // Defaults to 1 copy. Text that is not a number clears ok and fails the range check.
    o.Copies = cl.value(QStringLiteral("copies"), QStringLiteral("1")).toInt(&ok);
    if (!ok || o.Copies < 1 || o.Copies > 1000) {
        std::fputs("zdreport: --copies takes a whole number from 1 to 1000\n", stderr);
        return -1;
    }
    o.Collate = cl.has(QStringLiteral("collate"));
    o.Reverse = cl.has(QStringLiteral("reverse"));
    if (cl.has(QStringLiteral("odd")) && cl.has(QStringLiteral("even"))) {
        std::fputs("zdreport: --odd and --even exclude each other\n", stderr);
        return -1;
    }
    // With neither --odd nor --even, all pages are printed.
    o.PrintPages = cl.has(QStringLiteral("odd")) ? ppOdd : cl.has(QStringLiteral("even")) ? ppEven : ppAll;
    const QString mode = cl.value(QStringLiteral("mode"), QStringLiteral("default"));
    const QStringList modes{QStringLiteral("default"), QStringLiteral("split"), QStringLiteral("join"),
                            QStringLiteral("scale")};
    if (!modes.contains(mode)) {
        std::fputs("zdreport: --mode is default, scale, split or join\n", stderr);
        return -1;
    }
    // The mode's position in modes is cast to TzdPrintMode, so the list's order must match the
    // enum's. For example, "join" gives 2.
    o.PrintMode = TzdPrintMode(modes.indexOf(mode));
    o.FileName = cl.value(QStringLiteral("file"));

    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    // With no template, the printer is selected first and then the synthetic five-page store is
    // printed.
    if (cl.positional.empty()) {
        if (!selectPrinter(cl.value(QStringLiteral("print"))))
            return 1;
        printtest::SyntheticPages store(5);
        store.Options = o;
        const bool printed = store.Print();
        reportMessages(ui);
        return printed ? 0 : 1;
    }
    ListReport list(cl.value(QStringLiteral("data")));
    if (cl.has(QStringLiteral("picture-cache-in-file")))
        list.Report().PreviewOptions()->PictureCacheInFile = true;
    // The template is prepared before the printer is looked up. A failed preparation skips the
    // printer check and returns 1 after the messages are written.
    const bool prepared = loadAndPrepare(list, cl.positional[0], {});
    if (prepared && !selectPrinter(cl.value(QStringLiteral("print"))))
        return 1;
    // The && evaluates storeOf only after a successful loadAndPrepare, which returns true only
    // when the report has a store.
    const bool printed = prepared && zd::PrintPreparedPages(*storeOf(list.Report()), o);
    reportMessages(ui);
    return printed ? 0 : 1;
}

// The positional argument names the printer and --raw names the file. An unreadable file fails
// with 1 before any printer is looked up.
int rawCommand(const ToolCommandLine& cl)
{
    if (cl.positional.size() != 1)
        return -1;
    const QString fileName = cl.value(QStringLiteral("raw"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "zdreport: cannot read %s\n", qPrintable(fileName));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    plat::ScriptedServices ui;
    plat::ScopedServices use(ui);
    if (!selectPrinter(cl.positional[0]))
        return 1;
    TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
    // The job title is the file name without its directory.
    printer->SetTitle(QFileInfo(fileName).fileName());
    // The document is ended only after a successful begin, and the result is then that of
    // EndRawDocument.
    bool ok = printer->BeginRawDocument();
    if (ok) {
        printer->WriteRawData(bytes);
        ok = printer->EndRawDocument();
    }
    reportMessages(ui);
    return ok ? 0 : 1;
}

} // namespace zdtool
