/*
 * Provides the shared parts of the services: the name tables of the enumerations and sets, the
 * mapping from a message-dialog button to its modal result, parsing of "description|pattern"
 * filters, default-extension completion, and the process-wide services pointer. The convenience
 * functions (ShowMessage, MessageDlg, InputBox, InputQuery) all reach the installed object through
 * Services(), so they throw until SetServices or ScopedServices has installed one.
 */
#include "Services.h"

#include "Application.h"
#include "CodePage.h"
#include "Exceptions.h"

namespace plat {

// The names are listed in the same order as the enumerators in Services.h; adding an enumerator
// there needs its name added here in the same place.
PLAT_DEFINE_ENUM(TMsgDlgType, "mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom")
PLAT_DEFINE_ENUM(TMsgDlgBtn, "mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll",
                 "mbNoToAll", "mbYesToAll", "mbHelp")
PLAT_DEFINE_SET(TMsgDlgButtons, TMsgDlgBtn)
PLAT_DEFINE_ENUM(TOpenOption, "ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp",
                 "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist", "ofFileMustExist",
                 "ofCreatePrompt", "ofShareAware", "ofNoReadOnlyReturn", "ofNoTestFileCreate", "ofNoNetworkButton",
                 "ofNoLongNames", "ofOldStyleDialog", "ofNoDereferenceLinks", "ofEnableIncludeNotify",
                 "ofEnableSizing")
PLAT_DEFINE_SET(TOpenOptions, TOpenOption)
PLAT_DEFINE_ENUM(TColorDialogOption, "cdFullOpen", "cdPreventFullOpen", "cdShowHelp", "cdSolidColor", "cdAnyColor")
PLAT_DEFINE_SET(TColorDialogOptions, TColorDialogOption)
PLAT_DEFINE_ENUM(TFontDialogOption, "fdAnsiOnly", "fdTrueTypeOnly", "fdEffects", "fdFixedPitchOnly",
                 "fdForceFontExist", "fdNoFaceSel", "fdNoOEMFonts", "fdNoSimulations", "fdNoSizeSel",
                 "fdNoStyleSel", "fdNoVectorFonts", "fdShowHelp", "fdWysiwyg", "fdLimitSize", "fdScalableOnly",
                 "fdApplyButton")
PLAT_DEFINE_SET(TFontDialogOptions, TFontDialogOption)
PLAT_DEFINE_ENUM(TFontDialogDevice, "fdScreen", "fdPrinter", "fdBoth")
PLAT_DEFINE_ENUM(TPrintRange, "prAllPages", "prSelection", "prPageNums")
PLAT_DEFINE_ENUM(TPrintDialogOption, "poPrintToFile", "poPageNums", "poSelection", "poWarning", "poHelp",
                 "poDisablePrintToFile")
PLAT_DEFINE_SET(TPrintDialogOptions, TPrintDialogOption)

UiServices::~UiServices() = default;

// The derived services hand over the raw text, and the cut at the first NUL is applied here, once,
// for every implementation.
QString UiServices::ClipboardText() { return TextBeforeNul(HeldClipboardText()); }

TModalResult ModalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    // Help closes no dialog with a result of its own, so it maps to mrNone.
    case mbHelp: return mrNone;
    }
    return mrNone;
}

std::vector<FileFilter> ParseFileFilter(const QString& filter)
{
    std::vector<FileFilter> out;
    if (filter.isEmpty())
        return out;
    // The parts alternate between description and patterns. "Text|*.txt;*.csv|All" gives Text with
    // "*.txt" and "*.csv", and All with "*". Empty pattern lists also fall back to "*".
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        FileFilter f;
        f.description = parts[i];
        if (i + 1 < parts.size()) {
            for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
                f.patterns << p.trimmed();
        }
        if (f.patterns.isEmpty())
            f.patterns << QStringLiteral("*");
        out.push_back(f);
    }
    return out;
}

QString ApplyDefaultExt(const QString& fileName, const QString& defaultExt)
{
    if (fileName.isEmpty() || defaultExt.isEmpty())
        return fileName;
    // An extension counts only if its dot lies after the last separator of either kind. So
    // "C:\dir.v\file" gets the extension, while "report.xml" and "archive." are returned
    // unchanged.
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return fileName;
    QString ext = defaultExt;
    // A leading dot in defaultExt is dropped, so ".xml" and "xml" both turn "report" into
    // "report.xml".
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return fileName + QLatin1Char('.') + ext;
}

namespace {
// Not owned: whoever installs the services keeps them alive while installed.
UiServices* g_services = nullptr;
}

UiServices& Services()
{
    if (!g_services)
        throw EInvalidOperation(QStringLiteral("No user interface services installed"));
    return *g_services;
}

bool HasServices() { return g_services != nullptr; }

UiServices* SetServices(UiServices* services)
{
    // The previous pointer is returned so that ScopedServices can put it back when its scope ends.
    UiServices* previous = g_services;
    g_services = services;
    return previous;
}

void ShowMessage(const QString& text)
{
    // The application's title is the caption, and the box has only the OK button.
    Services().MessageBox(text, Application().Title(), MB_OK);
}

TModalResult MessageDlg(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    // The help context is ignored, and the default button and caption are left to the services.
    return Services().MessageDlg(text, type, buttons);
}

QString InputBox(const QString& caption, const QString& prompt, const QString& defaultValue)
{
    QString value = defaultValue;
    // A cancelled query returns the default value, so a caller cannot tell a cancel from accepting
    // the unchanged default.
    return Services().InputQuery(caption, prompt, value) ? value : defaultValue;
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    return Services().InputQuery(caption, prompt, value);
}

} // namespace plat
