/*
 * Implements the shared behaviour of the abstract bases through which the report reaches its
 * subsystems, and defines the process-wide hooks and class references that those subsystems fill
 * in. Constructing a compressor or a crypter stores its concrete class in a global reference. The
 * compressor puts the earlier reference back when it is destroyed, but the crypter leaves its own
 * in place. Both open a work stream lazily on first use, and the compressor may back its stream
 * with a temporary file that it deletes when the stream is replaced or the compressor is
 * destroyed. The remaining bases supply defaults for implementations to override, and the
 * report-windows hook is swapped through one file-local pointer.
 */
#include "zdClass_services.h"

#include "Files.h"
#include "Streams.h"
#include "TypeInfo.h"
#include "zdClass.h"
#include "zdClass_report.h"
#include "zdDsgnIntf.h"
#include "zdUtils.h"

const plat::TClass* zdCompressorClass = nullptr;
const plat::TClass* zdCrypterClass = nullptr;
TzdCustomEngine* (*zdCreateEngine)(zd::ReportDocument*) = nullptr;
TzdCustomPreviewPages* (*zdCreatePreviewPages)(zd::ReportDocument*) = nullptr;
void (*zdReportGoing)(zd::ReportDocument*, TzdCustomPreviewPages*) = nullptr;

PLAT_DEFINE_CLASS(TzdCustomCompressor, c) {}

// The member initializer runs before the body, so the previous class is captured before being
// overwritten. This nests creations: A then B gives global B with B remembering A, and destroying
// B makes A current again.
TzdCustomCompressor::TzdCustomCompressor(plat::TComponent* AOwner, const plat::TClass* ownClass)
    : plat::TComponent(AOwner)
    , m_replacedClass(zdCompressorClass)
{
    zdCompressorClass = ownClass;
}

TzdCustomCompressor::~TzdCustomCompressor()
{
    zdCompressorClass = m_replacedClass;
    closeWorkStream();
}

void TzdCustomCompressor::closeWorkStream()
{
    m_workStream.reset(); // closes the file before it is deleted
    // Only a file-backed stream sets the name, so memory streams skip the delete. Clearing the
    // name keeps a second call from deleting again.
    if (!m_workFileName.isEmpty()) {
        plat::DeleteFile(m_workFileName);
        m_workFileName.clear();
    }
}

void TzdCustomCompressor::OpenWorkStream(bool useFileCache, const QString& tempDir)
{
    // Drops any earlier stream and its temporary file first, so reopening leaks no file.
    closeWorkStream();
    // A template is kept in memory whatever useFileCache says.
    if (IsTemplate || !useFileCache) {
        m_workStream = std::make_unique<plat::TMemoryStream>();
        return;
    }
    // Prepared pages can be large: they are cached in a file, not in memory.
    m_workFileName = zdCreateTempFileIn(tempDir);
    m_workStream = std::make_unique<plat::TFileStream>(m_workFileName, plat::fmOpenReadWrite);
}

plat::TStream& TzdCustomCompressor::WorkStream()
{
    // The lazy open uses the defaults, so a stream nobody opened explicitly is a memory stream
    // even for prepared pages. A caller that wants the file cache must call OpenWorkStream first.
    if (!m_workStream)
        OpenWorkStream();
    return *m_workStream;
}

PLAT_DEFINE_CLASS(TzdCustomCrypter, c) {}

TzdCustomCrypter::TzdCustomCrypter(plat::TComponent* AOwner, const plat::TClass* ownClass)
    : plat::TComponent(AOwner)
{
    // Nothing is remembered here, so no earlier class is restored later.
    zdCrypterClass = ownClass;
}

TzdCustomCrypter::~TzdCustomCrypter() = default;

void TzdCustomCrypter::OpenWorkStream()
{
    // Replaces any earlier stream, discarding its contents.
    m_workStream = std::make_unique<plat::TMemoryStream>();
}

plat::TStream& TzdCustomCrypter::WorkStream()
{
    if (!m_workStream)
        OpenWorkStream();
    return *m_workStream;
}

// ---------------------------------------------------------------------------
// Engine

PLAT_DEFINE_CLASS(TzdCustomEngine, c)
{
    c.property("CurColumn", &TzdCustomEngine::CurColumn);
    c.property("CurVColumn", &TzdCustomEngine::CurVColumn);
    c.property("CurX", &TzdCustomEngine::CurX);
    c.property("CurY", &TzdCustomEngine::CurY);
    c.property("DoublePass", &TzdCustomEngine::DoublePass);
    c.property("FinalPass", &TzdCustomEngine::FinalPass);
    // Reads go through the virtual GetPageHeight, so a script sees an override's value; the
    // const_cast is needed because that getter is not const. Writes set the stored field and
    // bypass any override.
    c.property(
        "PageHeight", [](const TzdCustomEngine& e) { return const_cast<TzdCustomEngine&>(e).GetPageHeight(); },
        [](TzdCustomEngine& e, long double v) { e.PageHeight = v; });
    c.property("PageWidth", &TzdCustomEngine::PageWidth);
    c.property<plat::ti::TDateTime>("StartDate", &TzdCustomEngine::StartDate);
    c.property<plat::ti::TDateTime>("StartTime", &TzdCustomEngine::StartTime);
    c.property("TotalPages", &TzdCustomEngine::TotalPages);
    c.property("SecondScriptCall", &TzdCustomEngine::SecondScriptCall);
}

TzdCustomEngine::TzdCustomEngine(zd::ReportDocument* AReport) : Report(AReport) {}

TzdCustomEngine::~TzdCustomEngine() = default;

long double TzdCustomEngine::GetPageHeight()
{
    return PageHeight;
}

bool TzdCustomEngine::DoublePass() const
{
    // False when the engine has no report.
    return Report && Report->DoublePass();
}

void TzdCustomEngine::StopReport()
{
    // Only raises the report's terminated flag; without a report nothing happens.
    if (Report)
        Report->SetTerminated(true);
}

// ---------------------------------------------------------------------------
// Outline

PLAT_DEFINE_CLASS(TzdCustomOutline, c) { (void)c; }

TzdCustomOutline::TzdCustomOutline(TzdCustomPreviewPages* PreviewPages) : ActivePreviewPages(PreviewPages) {}

TzdCustomOutline::~TzdCustomOutline() = default;

TzdCustomEngine* TzdCustomOutline::GetEngine() const
{
    return ActivePreviewPages ? ActivePreviewPages->Engine : nullptr;
}

// ---------------------------------------------------------------------------
// Prepared pages

PLAT_DEFINE_CLASS(TzdCustomPreviewPages, c) { (void)c; }

TzdCustomPreviewPages::TzdCustomPreviewPages(zd::ReportDocument* AReport, TzdCustomOutline* AOutline)
    : Report(AReport)
    , m_outline(AOutline)
{
}

TzdCustomPreviewPages::~TzdCustomPreviewPages() = default;

// These defaults agree with each other: no anchor is stored, every lookup answers page 1, and
// FindAnchor finds nothing.
void TzdCustomPreviewPages::AddAnchor(const QString&, long double) {}

int TzdCustomPreviewPages::GetAnchorPage(const QString&)
{
    return 1;
}

TzdXMLItem* TzdCustomPreviewPages::FindAnchor(const QString&)
{
    return nullptr;
}

// ---------------------------------------------------------------------------
// Preview

PLAT_DEFINE_CLASS(TzdCustomPreview, c) { (void)c; }

TzdCustomPreview::TzdCustomPreview(plat::TComponent* AOwner) : plat::TCustomControl(AOwner) {}

TzdCustomPreview::TzdCustomPreview(plat::TComponent* AOwner, QWidget* widget) : plat::TCustomControl(AOwner, widget) {}

TzdCustomPreview::~TzdCustomPreview() = default;

// ---------------------------------------------------------------------------
// Export filters

PLAT_DEFINE_CLASS(TzdCustomExportFilter, c)
{
    c.property("ShowDialog", &TzdCustomExportFilter::ShowDialog).defaultValue(true);
    c.property("FileName", &TzdCustomExportFilter::FileName);
    c.property("ExportNotPrintable", &TzdCustomExportFilter::ExportNotPrintable).defaultValue(false);
    c.property("UseFileCache", &TzdCustomExportFilter::UseFileCache).defaultValue(true);
    c.property("DefaultPath", &TzdCustomExportFilter::DefaultPath);
    c.property("ShowProgress", &TzdCustomExportFilter::ShowProgress).defaultValue(true);
    c.property("OverwritePrompt", &TzdCustomExportFilter::OverwritePrompt).defaultValue(false);
    c.property<plat::ti::TDateTime>("CreationTime", &TzdCustomExportFilter::CreationTime);
    c.property("DataOnly", &TzdCustomExportFilter::DataOnly).defaultValue(false);
    c.property("OnBeforeExport", &TzdCustomExportFilter::OnBeforeExport);
    c.property("OnBeginExport", &TzdCustomExportFilter::OnBeginExport);
}

TzdCustomExportFilter::TzdCustomExportFilter(plat::TComponent* AOwner) : plat::TComponent(AOwner)
{
    // Registration is paired with the destructor's unregistration, so the registry holds exactly
    // the filters currently alive.
    zdGetExportFilterRegistry()->Register(this);
}

TzdCustomExportFilter::~TzdCustomExportFilter()
{
    zdGetExportFilterRegistry()->Unregister(this);
}

QString TzdCustomExportFilter::GetMenuCaption() const
{
    return {};
}

int TzdCustomExportFilter::ShowSettingsDialog()
{
    return 1; // OK
}

bool TzdCustomExportFilter::StartExport()
{
    return true;
}

void TzdCustomExportFilter::WriteObject(TzdComponent*) {}
void TzdCustomExportFilter::FinishExport() {}
void TzdCustomExportFilter::AbortExport()
{
    // A filter that overrides only FinishExport gets the same release on abort.
    FinishExport();
}
void TzdCustomExportFilter::ClosePage(TzdReportPage*, int) {}
void TzdCustomExportFilter::OpenPage(TzdReportPage*, int) {}

// ---------------------------------------------------------------------------
// Designer and wizards

TzdDesignerClass zdDesignerClass = nullptr;

PLAT_DEFINE_ENUM(TzdDesignerRestriction, "drDontInsertObject", "drDontDeletePage", "drDontCreatePage",
                 "drDontChangePageOptions", "drDontCreateReport", "drDontLoadReport", "drDontSaveReport",
                 "drDontPreviewReport", "drDontEditVariables", "drDontChangeReportOptions", "drDontEditReportData",
                 "drDontShowRecentFiles", "drDontEditReportScript", "drDontEditInternalDatasets")
PLAT_DEFINE_SET(TzdDesignerRestrictions, TzdDesignerRestriction)
PLAT_DEFINE_ENUM(TzdRulerUnits, "ruCM", "ruInches", "ruPixels", "ruChars")

PLAT_DEFINE_CLASS(TzdCustomDesigner, c) { (void)c; }

TzdCustomDesigner::TzdCustomDesigner(plat::TComponent* AOwner, zd::ReportDocument* AReport,
                                     bool AIsPreviewDesigner)
    : plat::TComponent(AOwner)
    , Report(AReport)
    , IsPreviewDesigner(AIsPreviewDesigner)
{
}

TzdCustomDesigner::~TzdCustomDesigner() = default;

void TzdCustomDesigner::SetModifiedFlag(bool Value)
{
    // Modified always takes Value, but the report is marked only on true. Clearing the designer's
    // flag leaves the report's flag as it is.
    Modified = Value;
    if (Value && Report)
        Report->SetModified(true);
}

void TzdCustomDesigner::SelectPage(TzdComponent* Page)
{
    CurrentPage = Page;
}

void TzdCustomDesigner::ShowCodeAt(int, int, bool) {}

plat::TStrings* TzdCustomDesigner::ScriptLines()
{
    // nullptr when there is no document or the document has no report.
    TzdReport* report = Report ? Report->Report() : nullptr;
    return report ? report->ScriptText() : nullptr;
}

PLAT_DEFINE_CLASS(TzdCustomWizard, c) { (void)c; }

// Report is initialized from OwnerDesigner, which relies on OwnerDesigner being declared before
// it. An owner that is not a designer gives nullptr for both.
TzdCustomWizard::TzdCustomWizard(plat::TComponent* AOwner)
    : plat::TComponent(AOwner)
    , OwnerDesigner(dynamic_cast<TzdCustomDesigner*>(AOwner))
    , Report(OwnerDesigner ? OwnerDesigner->Report : nullptr)
{
}

TzdCustomWizard::~TzdCustomWizard() = default;

QString TzdCustomWizard::GetWizardCaption() const
{
    return {};
}

// ---------------------------------------------------------------------------

namespace {
TzdReportWindows* g_reportWindows = nullptr;
} // namespace

TzdReportWindows::~TzdReportWindows() = default;

bool TzdReportWindows::AskPassword(QString&)
{
    // The base has no window to ask in, so it refuses.
    return false;
}

TzdReportWindows* zdReportWindows()
{
    return g_reportWindows;
}

TzdReportWindows* zdSetReportWindows(TzdReportWindows* Windows)
{
    // Ownership stays with the caller and nothing is deleted; the returned pointer lets the caller
    // reinstall the old windows later.
    TzdReportWindows* previous = g_reportWindows;
    g_reportWindows = Windows;
    return previous;
}
