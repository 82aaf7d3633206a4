/*
 * Implements the report root: its stored properties, the creation and teardown of its script,
 * engine and preview store, loading and saving of templates, and template inheritance. A load goes
 * from LoadFromFile to LoadFromStream, which decompresses and decrypts through optional stages,
 * reads the XML, puts back the options held by the host, checks the password and records the load
 * as Whole, Partly or Refused. A save runs the same stages in reverse: the XML goes into the
 * crypter's work stream, then into the compressor's. SetParentReport loads a parent file into the
 * report itself, keeps a plain copy as m_parentTemplate and marks everything inherited. A
 * thread-local chain of file keys stops circular parents.
 */
#include "zdClass_report.h"

#include "CodePage.h"
#include "ErrorText.h"
#include "Exceptions.h"
#include "Files.h"
#include "Graphics.h"
#include "IniFiles.h"
#include "KeyStore.h"
#include "Streams.h"
#include "Variant.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_services.h"
#include "zdCollections.h"
#include "zdDataSets.h"
#include "zdDrawText.h"
#include "zdReportComponent.h"
#include "zdRes.h"
#include "zdClass_style.h"
#include "zdUtils.h"
#include "zdVariables.h"
#include "zdXML.h"
#include "zs_script.h"

#include <QDir>
#include <QTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

PLAT_DEFINE_CLASS(TzdReport, c)
{
    using R = TzdReport;
    // The getter always returns the library constant, so a value read from a template does not
    // change what Version reports.
    c.property("Version", &R::Version, &R::SetVersion);
    c.property("ParentReport", &R::ParentReport, &R::SetParentReport);
    c.property("DataSet", &R::DataSet, &R::SetDataSet);
    c.property("DataSetName", &R::DataSetName, &R::SetDataSetName);
    c.property("DotMatrixReport", &R::DotMatrixReport).defaultValue(false);
    c.property("EngineOptions", &R::EngineOptions, &R::SetEngineOptions);
    // A place on the user's machine, set by the host and kept over every
    // load: never written into a template.
    c.property("IniFile", &R::IniFile).stored(false);
    c.property("OldStyleProgress", &R::OldStyleProgress).defaultValue(false);
    c.property("Preview", &R::Preview, &R::SetPreview);
    c.property("PreviewOptions", &R::PreviewOptions, &R::SetPreviewOptions);
    c.property("PrintOptions", &R::PrintOptions, &R::SetPrintOptions);
    c.property("ReportOptions", &R::ReportOptions, &R::SetReportOptions);
    c.property("ScriptLanguage", &R::GetScriptLanguage, &R::SetScriptLanguage);
    c.property("ScriptText", &R::ScriptText, &R::SetScriptText);
    c.property("ShowProgress", &R::ShowProgress).defaultValue(true);
    c.property("StoreInDFM", &R::StoreInDFMFlag).defaultValue(true);
    c.property<TzdNotifyEvent>("OnRunDialogs", &R::OnRunDialogs);
    c.property<TzdNotifyEvent>("OnStartReport", &R::OnStartReport);
    c.property<TzdNotifyEvent>("OnStopReport", &R::OnStopReport);
    c.property<TzdNotifyEvent>("OnReportPrint", &R::OnReportPrint);
    c.property("OnAfterPrint", &R::OnAfterPrint);
    c.property("OnBeforeConnect", &R::OnBeforeConnect);
    c.property("OnAfterDisconnect", &R::OnAfterDisconnect);
    c.property("OnBeforePrint", &R::OnBeforePrint);
    c.property("OnBeginDoc", &R::OnBeginDoc);
    c.property("OnClickObject", &R::OnClickObject);
    c.property("OnDblClickObject", &R::OnDblClickObject);
    c.property("OnEndDoc", &R::OnEndDoc);
    c.property("OnGetValue", &R::OnGetValue);
    c.property("OnNewGetValue", &R::OnNewGetValue);
    c.property("OnManualBuild", &R::OnManualBuild);
    c.property("OnMouseOverObject", &R::OnMouseOverObject);
    c.property("OnMouseEnter", &R::OnMouseEnter);
    c.property("OnMouseLeave", &R::OnMouseLeave);
    c.property("OnPreview", &R::OnPreview);
    c.property("OnPrintPage", &R::OnPrintPage);
    c.property("OnPrintReport", &R::OnPrintReport);
    c.property("OnAfterPrintReport", &R::OnAfterPrintReport);
    c.property("OnProgressStart", &R::OnProgressStart);
    c.property("OnProgress", &R::OnProgress);
    c.property("OnProgressStop", &R::OnProgressStop);
    c.property("OnUserFunction", &R::OnUserFunction);
    c.property("OnLoadTemplate", &R::OnLoadTemplate);
    c.property("OnLoadDetailTemplate", &R::OnLoadDetailTemplate);
    c.property("OnClosePreview", &R::OnClosePreview);
    c.property("OnAfterScriptCompile", &R::OnAfterScriptCompile);
    c.property("OnGetCustomData", &R::OnGetCustomData);
    c.property("OnSaveCustomData", &R::OnSaveCustomData);
}

namespace {

const QString kVersion = QStringLiteral("5.6.18");
// These are the XML item names of the nested collections. ReadNestedProperty matches them
// case-insensitively.
const QByteArray kDatasets = QByteArrayLiteral("Datasets");
const QByteArray kVariables = QByteArrayLiteral("Variables");
const QByteArray kStyles = QByteArrayLiteral("Styles");

// The templates whose parents are being loaded, outermost first: a parent
// that is already among them would be loaded for ever.
thread_local std::vector<QString> g_inheritanceChain;

// The decodings of the report's pictures. Held while the report reads
// itself again (the copy put back after a preparation), the same pictures
// read back take them instead of being decoded anew; another template's
// pictures go before its own are read.
std::vector<plat::DecodedPictureRef> pictureDecodings(TzdReport& Report)
{
    std::vector<plat::DecodedPictureRef> out;
    const auto add = [&out](const plat::TPicture* Picture) {
        // Only graphics that hold a live decoding are collected. An empty or undecoded picture
        // adds nothing.
        if (Picture && Picture->Graphic() && Picture->Graphic()->Decoding())
            out.push_back(Picture->Graphic()->Decoding());
    };
    add(Report.ReportOptions()->Picture());
    for (TzdComponent* obj : Report.AllObjects()) {
        if (auto* view = dynamic_cast<TzdPictureView*>(obj))
            add(view->Picture());
        else if (auto* page = dynamic_cast<TzdReportPage*>(obj))
            add(page->BackPicture());
    }
    return out;
}

QString fileKey(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    // A canonical path resolves links but needs an existing file. For a missing file the absolute
    // path is used instead, so missing files still compare by location. An empty name gives an
    // empty key.
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool isDriveQualified(const QString& name)
{
    // "C:\a" qualifies, while "\\srv\x" and "a" do not.
    return name.size() >= 2 && name[1] == u':';
}

// A temporary compressor or crypter of the registered class, for one load
// or save.
template <class T>
std::unique_ptr<T> temporaryOf(const plat::TClass* cls)
{
    if (!cls)
        return nullptr;
    // The object is created without an owner. If it is not a T, the unique_ptr deletes it, and
    // ownership passes on only after the cast succeeds. A null class gives null, so the load or
    // save skips that stage.
    std::unique_ptr<plat::TComponent> made(cls->CreateComponent(nullptr));
    auto* typed = dynamic_cast<T*>(made.get());
    if (!typed)
        return nullptr;
    made.release();
    return std::unique_ptr<T>(typed);
}

// Puts the plain password and the preview back after a write, also when the
// write fails.
class PasswordScope {
public:
    PasswordScope(TzdReportOptions& options, bool scramble) : m_options(options), m_password(options.Password)
    {
        // The password is scrambled only when no crypter will encrypt the file; an encrypted
        // template writes it as it is.
        if (scramble)
            m_options.Password = zd::scramblePassword(m_password);
    }
    ~PasswordScope() { m_options.Password = m_password; }
    PasswordScope(const PasswordScope&) = delete;
    PasswordScope& operator=(const PasswordScope&) = delete;

private:
    TzdReportOptions& m_options;
    QString m_password;
};

void moveToFront(TzdComponent* parent, TzdComponent* child)
{
    // Returns early when child is already first or there are no children.
    if (parent->Children().empty() || parent->Children().front() == child)
        return;
    std::vector<TzdComponent*> rest;
    for (TzdComponent* c : parent->Children())
        if (c != child)
            rest.push_back(c);
    // The child ends up first because it is attached before the others are attached again, each in
    // its old order.
    for (TzdComponent* c : rest)
        c->SetParent(nullptr);
    child->SetParent(parent);
    for (TzdComponent* c : rest)
        c->SetParent(parent);
}

} // namespace

namespace zd {

QString scramblePassword(const QString& Password)
{
    // Each byte of the cp1250 form is lowered by 10, wrapping modulo 256; for example 'A' (0x41)
    // becomes 0x37, '7'. unscramblePassword adds the 10 back.
    QByteArray bytes = plat::unicodeToCp1250(Password);
    for (char& b : bytes)
        b = char(quint8(b) - 10);
    return plat::cp1250ToUnicode(bytes);
}

QString unscramblePassword(const QString& Scrambled)
{
    QByteArray bytes = plat::unicodeToCp1250(Scrambled);
    for (char& b : bytes)
        b = char(quint8(b) + 10);
    return plat::cp1250ToUnicode(bytes);
}

QString localTemplatePath(const QString& Name, const QString& baseFolder)
{
    // Example with baseFolder "/r": "sub\p.zdr" gives "/r/sub/p.zdr". "C:\t\p.zdr" gives
    // "/t/p.zdr" if that file exists here, and otherwise "/r/p.zdr". "\\srv\x\p.zdr" is checked as
    // "//srv/x/p.zdr" and falls back to "/r/p.zdr" in the same way.
    QString path = Name;
    path.replace(u'\\', u'/');
    const bool drive = isDriveQualified(Name);
    const bool network = Name.startsWith(QStringLiteral("\\\\"));
    if (drive)
        path = path.mid(2);
    if (!drive && !network && !QDir::isAbsolutePath(path))
        return QDir::cleanPath(QDir(baseFolder).filePath(path));
    if (QFileInfo::exists(path))
        return QDir::cleanPath(path);
    // A Windows location that does not exist here: the file of that name
    // beside the report.
    return QDir::cleanPath(QDir(baseFolder).filePath(QFileInfo(path).fileName()));
}

QString windowsRelativePath(const QString& Target, const QString& FileName)
{
    // A target is made relative only when both names start with the same drive letter, compared
    // case-insensitively. Anything else comes back unchanged.
    if (!isDriveQualified(Target) || !isDriveQualified(FileName) ||
        Target.left(1).compare(FileName.left(1), Qt::CaseInsensitive) != 0)
        return Target;
    QStringList target = Target.mid(2).split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    QStringList base = FileName.mid(2).split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    base.removeLast(); // the folder of FileName
    qsizetype common = 0;
    // With Target "C:\a\b\p.zdr" and FileName "C:\a\c\r.zdr", the folders are [a,b,p.zdr] and
    // [a,c], so common is 1 and the result is "..\b\p.zdr". The common + 1 < target.size() test
    // stops the file name itself from being taken as a shared folder.
    while (common < base.size() && common + 1 < target.size() &&
           base[common].compare(target[common], Qt::CaseInsensitive) == 0)
        ++common;
    QStringList parts;
    for (qsizetype i = common; i < base.size(); ++i)
        parts << QStringLiteral("..");
    for (qsizetype i = common; i < target.size(); ++i)
        parts << target[i];
    return parts.join(u'\\');
}

} // namespace zd

// ---------------------------------------------------------------------------
// Creation

TzdReport::TzdReport(plat::TComponent* AOwner)
    : TzdComponent(AOwner)
    , m_engineOptions(std::make_unique<TzdEngineOptions>())
    , m_previewOptions(std::make_unique<TzdPreviewOptions>())
    , m_printOptions(std::make_unique<TzdPrintOptions>())
    , m_reportOptions(std::make_unique<TzdReportOptions>())
    , m_scriptText(std::make_unique<zd::TStringList>())
    , m_dataSets(std::make_unique<TzdReportDataSets>(this))
    , m_offeredDataSets(std::make_unique<TzdReportDataSets>(this))
    , m_variables(std::make_unique<TzdVariables>())
    , m_styles(std::make_unique<TzdStyles>(this))
    , m_textLayout(std::make_unique<TzdDrawText>())
{
    // The script has no owner and is released last in the destructor. The expression cache is
    // built over it.
    m_script = std::make_unique<TzsScript>(nullptr);
    m_script->AllowExtendedChars = true;
    m_script->AddRTTI();
    // A script that runs long lets Escape and Cancel reach it.
    m_script->OnBusy = [this](TzsScript*) { scriptBusy(); };
    m_exprCache = std::make_unique<TzdExpressionCache>(m_script.get());
    SetObjectStyle(ObjectStyle() + TzdObjectStyle{osNestedProperties});
    // The options get a pointer back to the report that holds them.
    m_reportOptions->Report = this;
    // The engine library, when linked in, makes the engine and the store.
    if (zdCreateEngine)
        m_engine.reset(zdCreateEngine(this));
    if (zdCreatePreviewPages)
        m_ownPreviewPages.reset(zdCreatePreviewPages(this));
    m_activePreviewPages = m_ownPreviewPages.get();
    if (m_engine)
        m_engine->ActivePreviewPages = m_activePreviewPages;
    if (m_activePreviewPages)
        m_activePreviewPages->Engine = m_engine.get();
    // Clear gives a new report the same defaults a cleared one has: the default script text, the
    // system variable names and empty datasets.
    Clear();
}

TzdReport::~TzdReport()
{
    // The objects ask their report for things while they go.
    for (TzdComponent* c : std::vector<TzdComponent*>(Children()))
        delete c;
    // Dropping the parent template puts the script's parent back before the script is destroyed.
    dropParentTemplate();
    SetDataSet(nullptr);
    // The store holds prepared copies that may ask the engine while they go.
    m_activePreviewPages = nullptr;
    // The preview lets go of this report; its link to another report it
    // shows stays.
    if (TzdCustomPreview* preview = std::exchange(m_preview, nullptr)) {
        // Only tabs showing this report's own store are closed.
        preview->CloseTabsOf(m_ownPreviewPages.get());
        if (preview->Report == this) {
            preview->Report = nullptr;
            preview->ActivePreviewPages = nullptr;
        }
    }
    // So do the previews it had before (a script may have given it another).
    if (zdReportGoing)
        zdReportGoing(this, m_ownPreviewPages.get());
    // The preview store goes before the engine, the expression cache before the script it was
    // built over, and the script last.
    m_ownPreviewPages.reset();
    m_engine.reset();
    m_exprCache.reset();
    m_script.reset();
}

QString TzdReport::ClassDisplayName() const
{
    return zdGetResources()->GetText(QStringLiteral("obReport"));
}

void TzdReport::Clear()
{
    // A cleared report inherits nothing, so the parent template's objects
    // go with the report's own: only a page keeps them when it is cleared.
    setAncestorFlags(false);
    // The base class clears the children, including the pages.
    TzdComponent::Clear();
    m_dataSets->Clear();
    m_variables->Clear();
    m_engineOptions->ResetValues();
    m_previewOptions->ResetValues();
    m_printOptions->ResetValues();
    m_reportOptions->ResetValues();
    m_styles->Clear();
    SetDataSet(nullptr);
    m_dataSetName.clear();
    DotMatrixReport = false;
    // SetParentReport with an empty name drops any parent template and clears the inherited flags.
    SetParentReport(QString());
    m_scriptLanguage = QStringLiteral("PascalScript");
    m_scriptText->Clear();
    // The default script is three lines: "begin", an empty line, and "end.".
    m_scriptText->Add(QStringLiteral("begin"));
    m_scriptText->Add(QString());
    m_scriptText->Add(QStringLiteral("end."));
    m_systemVariableNames = {QStringLiteral("Date"),         QStringLiteral("Time"),  QStringLiteral("Page"),
                             QStringLiteral("Page#"),        QStringLiteral("TotalPages"),
                             QStringLiteral("TotalPages#"),  QStringLiteral("Line"),  QStringLiteral("Line#"),
                             QStringLiteral("CopyName#")};
    OnRunDialogs.clear();
    OnStartReport.clear();
    OnStopReport.clear();
}

QString TzdReport::LibraryVersion()
{
    return kVersion;
}

QString TzdReport::Version() const
{
    return kVersion;
}

void TzdReport::SetStyles(TzdStyles* Value)
{
    // Null empties the styles and applies nothing.
    if (!Value) {
        m_styles->Clear();
        return;
    }
    m_styles->Assign(Value);
    // The text objects take the new look of the styles they name.
    m_styles->Apply();
}

void TzdReport::SetScriptText(zd::TStringList* Value)
{
    // A null list is ignored and leaves the script text as it is.
    if (Value)
        m_scriptText->Assign(*Value);
}

void TzdReport::SetDataSet(TzdDataSet* Value)
{
    linkDataSet(m_dataSet, Value);
    // The stored name follows the dataset, and is cleared when the dataset is cleared.
    m_dataSetName = Value ? Value->UserName() : QString();
}

QString TzdReport::DataSetName() const
{
    // A linked dataset's current user name wins. The stored name is only returned while no dataset
    // is linked.
    return m_dataSet ? m_dataSet->UserName() : m_dataSetName;
}

void TzdReport::SetDataSetName(const QString& Value)
{
    // The name is kept even when FindDataSet finds nothing, so it is still written and can be
    // resolved later.
    m_dataSetName = Value;
    linkDataSet(m_dataSet, FindDataSet(m_dataSet, Value));
}

void TzdReport::Notification(plat::TComponent* AComponent, plat::TOperation Operation)
{
    TzdComponent::Notification(AComponent, Operation);
    if (Operation != plat::opRemove)
        return;
    // Both the main dataset and every item in either list that refers to the removed component are
    // let go. The while loop removes duplicate entries as well.
    bool known = AComponent == m_dataSet;
    if (known)
        m_dataSet = nullptr;
    for (TzdReportDataSets* list : {m_dataSets.get(), m_offeredDataSets.get()})
        if (list)
            while (TzdDataSetItem* item = list->FindByDataSet(AComponent)) {
                delete item;
                known = true;
            }
    // The designer's data tree lists the report's datasets and must not
    // keep one that is gone.
    if (known && OpenDesigner)
        OpenDesigner->RefreshDataTree();
}

TzdComponent* TzdReport::GetPageByIndex(int Index) const
{
    // An index out of range gives null instead of raising.
    if (Index < 0 || Index >= ChildCount())
        return nullptr;
    return Children()[static_cast<size_t>(Index)];
}

std::unique_ptr<plat::TCustomIniFile> TzdReport::OpenSettingsFile() const
{
    // For example, "\Software\Co\App" (in any letter case) opens a registry-backed settings file,
    // while any other value is taken as an ini file path.
    if (IniFile.startsWith(QStringLiteral("\\Software\\"), Qt::CaseInsensitive))
        return std::make_unique<plat::TRegistryIniFile>(IniFile);
    return std::make_unique<plat::TIniFile>(IniFile);
}

QString TzdReport::ApplicationFolder()
{
    QString folder = zdGetModuleFolder();
    // Either slash is accepted as the trailing separator, and a forward slash is added only when
    // neither is there.
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder;
}

// ---------------------------------------------------------------------------
// The document seam

void TzdReport::AddErrors(const QStringList& Errors)
{
    for (const QString& e : Errors) {
        bool present = false;
        // The list is checked as it grows, so duplicates are dropped both against earlier errors
        // and inside Errors itself. "Bad" and "bad" are kept once.
        for (const QString& have : m_errorList)
            if (have.compare(e, Qt::CaseInsensitive) == 0)
                present = true;
        if (!present)
            m_errorList << e;
    }
    // The list is kept sorted case-insensitively after each call.
    std::sort(m_errorList.begin(), m_errorList.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

void TzdReport::RemoveErrorsSince(const QStringList& Earlier)
{
    // Keeps only the errors that Earlier already held, compared case-insensitively. This returns
    // the list to a snapshot while keeping the sorted order.
    m_errorList.removeIf([&Earlier](const QString& e) { return !Earlier.contains(e, Qt::CaseInsensitive); });
}

TzdDataSet* TzdReport::FindReportDataSet(const QString& UserName)
{
    // The report's own datasets come before the offered ones when both have the name.
    if (TzdDataSetItem* item = m_dataSets->FindByName(UserName))
        return item->DataSet();
    if (TzdDataSetItem* item = m_offeredDataSets->FindByName(UserName))
        return item->DataSet();
    return nullptr;
}

TzdComponent* TzdReport::FindAncestorObject(const QString& Name)
{
    if (!m_parentTemplate)
        return nullptr;
    // The report's own name stands for the whole parent template. Without a template, the lookup
    // always gives null.
    if (plat::sameName(Name, this->Name()))
        return m_parentTemplate.get();
    return m_parentTemplate->FindObject(Name);
}

void TzdReport::WriteNestedProperties(TzdXMLItem* Item)
{
    // Each collection is written only when it has items. Variables and styles also get the parent
    // template's collection as reference, while datasets never do.
    if (m_dataSets->Count() > 0)
        zdWriteCollectionXML(m_dataSets.get(), kDatasets, Item, nullptr, this);
    if (m_variables->Count() > 0)
        zdWriteCollectionXML(m_variables.get(), kVariables, Item,
                             m_parentTemplate ? m_parentTemplate->m_variables.get() : nullptr, this);
    if (m_styles->Count() > 0)
        zdWriteCollectionXML(m_styles.get(), kStyles, Item,
                             m_parentTemplate ? m_parentTemplate->m_styles.get() : nullptr, this);
}

bool TzdReport::ReadNestedProperty(TzdXMLItem* Item)
{
    if (Item->Name.compare(kDatasets, Qt::CaseInsensitive) == 0) {
        // With a parent template, the datasets read replace the inherited ones entirely. Variables
        // and styles are read with the parent's collection as reference instead.
        if (m_parentTemplate)
            m_dataSets->Clear();
        zdReadCollectionXML(m_dataSets.get(), Item, this, nullptr);
        return true;
    }
    if (Item->Name.compare(kVariables, Qt::CaseInsensitive) == 0) {
        zdReadCollectionXML(m_variables.get(), Item, this,
                            m_parentTemplate ? m_parentTemplate->m_variables.get() : nullptr);
        return true;
    }
    if (Item->Name.compare(kStyles, Qt::CaseInsensitive) == 0) {
        zdReadCollectionXML(m_styles.get(), Item, this,
                            m_parentTemplate ? m_parentTemplate->m_styles.get() : nullptr);
        return true;
    }
    // Any other item name is left to the caller.
    return false;
}

// ---------------------------------------------------------------------------
// Loading

bool TzdReport::LoadFromFile(const QString& AFileName, bool ExceptionIfNotFound)
{
    // The engine reads the template while it runs (progress steps let
    // events run): loading another one then is refused.
    if (EngineRunning())
        return false;
    // The report is cleared even for a missing file. When the file does not exist and
    // ExceptionIfNotFound is false, the call returns false with an empty report and no file name.
    Clear();
    FileName.clear();
    m_lastLoad = zd::TemplateLoad::None;
    const bool exists = plat::FileExists(AFileName);
    DiskStamp = {};
    if (exists || ExceptionIfNotFound) {
        // The stream is opened before anything is bound, so a missing file raises here when
        // ExceptionIfNotFound is set.
        plat::TFileStream file(AFileName, plat::fmOpenRead | plat::fmShareDenyWrite);
        DiskStamp = plat::StampFile(AFileName);
        FileName = AFileName;
        // Refused stays in effect until LoadFromStream records another outcome. The Bind guard
        // copies it into m_lastLoad on every exit, including exceptions.
        m_lastRead = zd::TemplateLoad::Refused;
        // Also when the error mode raises the load's errors: a template that
        // did not load is not bound to its file, so no save can replace it.
        struct Bind {
            TzdReport& report;
            ~Bind()
            {
                report.m_lastLoad = report.m_lastRead;
                if (report.m_lastLoad == zd::TemplateLoad::Refused)
                    report.FileName.clear();
            }
        } bind{*this};
        LoadFromStream(file);
    }
    return exists;
}

void TzdReport::reportErrors()
{
    // Inside a parent template's load the errors are kept, not shown: only the outermost report
    // reports them.
    if (m_errorList.isEmpty() || !g_inheritanceChain.empty())
        return;
    zd::handleReportError(m_engineOptions->NewSilentMode,
                          zdGetResources()->GetText(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                              m_errorList.join(QStringLiteral("\r\n")));
}

void TzdReport::LoadFromStream(plat::TStream& Stream)
{
    if (EngineRunning())
        return;
    // Keeping the decodings in this vector until the load returns lets the same pictures read back
    // use them instead of decoding again.
    const std::vector<plat::DecodedPictureRef> decoded =
        ReloadingTemplate ? pictureDecodings(*this) : std::vector<plat::DecodedPictureRef>();
    m_errorList.clear();
    plat::TStream* source = &Stream;

    std::unique_ptr<TzdCustomCompressor> compressor = temporaryOf<TzdCustomCompressor>(zdCompressorClass);
    if (compressor) {
        compressor->Report = this;
        compressor->IsTemplate = true;
        compressor->OpenWorkStream();
        try {
            // When Decompress returns false the input is not compressed, and the original stream
            // is read as it is.
            if (compressor->Decompress(*source))
                source = &compressor->WorkStream();
        } catch (const plat::Exception&) {
            compressor.reset();
            m_lastRead = zd::TemplateLoad::Refused;
            AddErrors({zdGetResources()->GetText(QStringLiteral("clDecompressError"))});
            reportErrors();
            return;
        }
    }

    // A template read again (the designer's undo) opens with the password
    // it has; anything else asks its reader.
    const QString known = ReloadingTemplate ? m_reportOptions->Password : QString();
    // Cleared, so the password afterwards comes only from the file or from the crypter.
    m_reportOptions->Password.clear();
    bool decrypted = false;
    // The password that opened the file: a template encrypted elsewhere
    // holds none in its XML, and without it a save would write it plain.
    QString openedWith;
    bool wrongPassword = false;
    std::unique_ptr<TzdCustomCrypter> crypter = temporaryOf<TzdCustomCrypter>(zdCrypterClass);
    if (crypter) {
        crypter->OpenWorkStream();
        try {
            if (crypter->Decrypt(*source, known)) {
                source = &crypter->WorkStream();
                decrypted = true;
                openedWith = crypter->UsedPassword();
            }
        } catch (const plat::Exception&) {
            crypter.reset();
            m_lastRead = zd::TemplateLoad::Refused;
            AddErrors({zdGetResources()->GetText(QStringLiteral("clDecryptError"))});
            reportErrors();
            return;
        }
    }

    // The host's values survive the load; the template's come from the file.
    // A template written from here on leaves the host's own out (a reload
    // of the report's own template keeps what the user set meanwhile).
    if (!ReloadingTemplate) {
        m_engineOptions->KeepHostValues();
        m_previewOptions->KeepHostValues();
    }
    // The host-held engine options are copied before the read. The three flags named here are set
    // again besides Assign.
    TzdEngineOptions engine;
    engine.Assign(m_engineOptions.get());
    engine.DestroyForms = m_engineOptions->DestroyForms;
    engine.ThreadSafeMode = m_engineOptions->ThreadSafeMode;
    engine.GlobalDataSetLookup = m_engineOptions->GlobalDataSetLookup;
    TzdPreviewOptions preview;
    preview.Assign(m_previewOptions.get());
    const QString iniFile = IniFile;
    const bool oldStyleProgress = OldStyleProgress;
    const bool showProgress = ShowProgress;
    const bool storeInDFM = StoreInDFMFlag;
    TzdCustomPreview* const attachedPreview = m_preview;

    // Runs after a good read, after a handled error, and before an unknown exception is rethrown.
    // It puts back the host's engine and preview options, except for the values named here that
    // are taken from the file: ConvertNulls, IgnoreDevByZero, DoublePass, the outline and
    // thumbnail settings, and PagesInCache. IniFile, the progress flags, StoreInDFM and the
    // attached preview are restored too.
    auto restore = [&] {
        compressor.reset();
        crypter.reset();
        EnsureDataPage();
        const bool convertNulls = m_engineOptions->ConvertNulls;
        const bool ignoreDevByZero = m_engineOptions->IgnoreDevByZero;
        const bool doublePass = m_engineOptions->DoublePass;
        m_engineOptions->Assign(&engine);
        m_engineOptions->ConvertNulls = convertNulls;
        m_engineOptions->IgnoreDevByZero = ignoreDevByZero;
        m_engineOptions->DoublePass = doublePass;
        TzdPreviewOptions fromFile;
        fromFile.Assign(m_previewOptions.get());
        m_previewOptions->Assign(&preview);
        m_previewOptions->OutlineVisible = fromFile.OutlineVisible;
        m_previewOptions->OutlineWidth = fromFile.OutlineWidth;
        m_previewOptions->OutlineExpand = fromFile.OutlineExpand;
        m_previewOptions->PagesInCache = fromFile.PagesInCache;
        m_previewOptions->ThumbnailVisible = fromFile.ThumbnailVisible;
        IniFile = iniFile;
        OldStyleProgress = oldStyleProgress;
        ShowProgress = showProgress;
        StoreInDFMFlag = storeInDFM;
        m_preview = attachedPreview;
    };

    // A read that broke off leaves what it read, which is not the template.
    bool broken = true;
    // broken stays true after a handled read error, which later makes the load Refused.
    try {
        ReadTemplateXML(*source);
        broken = false;
    } catch (const plat::TzdInvalidXMLException& e) {
        // Invalid XML coming out of a decryption is reported as a wrong password instead of as an
        // XML error.
        wrongPassword = decrypted;
        AddErrors({decrypted ? zdGetResources()->GetText(QStringLiteral("Invalid password")) : plat::ErrorText(e)});
    } catch (const plat::Exception& e) {
        AddErrors({plat::ErrorText(e)});
    } catch (...) {
        m_lastRead = zd::TemplateLoad::Refused;
        restore();
        throw;
    }
    restore();

    // A plain template holds its password scrambled and is unscrambled here. An encrypted one
    // without a password in its XML takes the password that opened it, unless that password proved
    // wrong.
    if (!decrypted)
        m_reportOptions->Password = zd::unscramblePassword(m_reportOptions->Password);
    else if (m_reportOptions->Password.isEmpty() && !wrongPassword)
        m_reportOptions->Password = openedWith;

    // The password is asked for only when the template was neither reloaded, nor loaded in
    // thread-safe mode, nor decrypted.
    bool usable = ReloadingTemplate || m_engineOptions->ThreadSafeMode || decrypted;
    if (!usable) {
        try {
            usable = m_reportOptions->AskPassword();
        } catch (...) {
            // A refusal raised by the error mode must not leave the
            // protected template loaded.
            m_lastRead = zd::TemplateLoad::Refused;
            Clear();
            throw;
        }
    }
    // A reference to an object the host has not made keeps its name in the
    // template: only errors that dropped something make the load partial.
    const bool lostSomething = std::any_of(m_errorList.begin(), m_errorList.end(),
                                           [](const QString& e) { return !IsUnresolvedReferenceError(e); });
    // Example: a usable, unbroken load whose only errors are unresolved references is Whole. One
    // more error of another kind makes it Partly, and a refused password or a broken read makes it
    // Refused.
    m_lastRead = !usable || broken ? zd::TemplateLoad::Refused
                 : lostSomething   ? zd::TemplateLoad::Partly
                                   : zd::TemplateLoad::Whole;
    if (usable)
        reportErrors();
    else
        Clear();
}

void TzdReport::EnsureDataPage()
{
    // A data page anywhere in the tree is enough, and then nothing changes.
    for (TzdComponent* obj : AllObjects())
        if (obj->InheritsFrom(TzdDataPage::StaticClass()))
            return;
    auto* page = new TzdDataPage(this);
    page->SetParent(this);
    // "Data" is used unless an object already has that name.
    if (FindObject(QStringLiteral("Data")))
        page->CreateUniqueName();
    else
        page->SetName(QStringLiteral("Data"));
    // The data page becomes the first child, so GetPageByIndex(0) returns it.
    moveToFront(this, page);
    int left = 60;
    // A snapshot is used because reparenting changes AllObjects. Dialog components go onto the
    // data page in a row at top 20, with left values of 60, 124, 188 and so on.
    for (TzdComponent* obj : std::vector<TzdComponent*>(AllObjects())) {
        if (!obj->InheritsFrom(TzdDialogComponent::StaticClass()))
            continue;
        obj->SetParent(page);
        obj->SetTop(20);
        obj->SetLeft(left);
        left += 64;
    }
}

// ---------------------------------------------------------------------------
// Saving

void TzdReport::ReadTemplateXML(plat::TStream& Plain)
{
    // Receives the plain XML, after any decryption and decompression.
    TzdComponent::LoadFromStream(Plain);
}

void TzdReport::WriteTemplateXML(plat::TStream& Plain, bool SaveChildren, bool SaveDefaultValues,
                                 bool IgnoreAncestry)
{
    TzdComponent::SaveToStream(Plain, SaveChildren, SaveDefaultValues, IgnoreAncestry);
}

void TzdReport::SaveToFile(const QString& AFileName)
{
    // A drive-qualified parent path is made relative to the new file, so that it can be resolved
    // beside the file elsewhere.
    if (isDriveQualified(m_parentReport))
        m_parentReport = zd::windowsRelativePath(m_parentReport, AFileName);
    zd::writeFileAtomically(AFileName, [&](plat::TStream& stream) { SaveToStream(stream); });
    // The file holds all of the report now, as this copy wrote it.
    if (AFileName == FileName) {
        DiskStamp = plat::StampFile(AFileName);
        m_lastLoad = zd::TemplateLoad::Whole;
    }
}

void TzdReport::SaveToStream(plat::TStream& Stream, bool SaveChildren, bool SaveDefaultValues, bool IgnoreAncestry)
{
    std::unique_ptr<TzdCustomCompressor> compressor;
    // Each stage is used only when its option is set and its class is registered.
    if (m_reportOptions->Compressed)
        compressor = temporaryOf<TzdCustomCompressor>(zdCompressorClass);
    std::unique_ptr<TzdCustomCrypter> crypter;
    if (!m_reportOptions->Password.isEmpty())
        crypter = temporaryOf<TzdCustomCrypter>(zdCrypterClass);
    plat::TStream* target = &Stream;
    if (compressor) {
        compressor->Report = this;
        compressor->IsTemplate = true;
        compressor->OpenWorkStream();
        target = &compressor->WorkStream();
    }
    // The crypter encrypts into the compressor's work stream when there is one, and otherwise
    // straight into Stream.
    plat::TStream* cryptTarget = target;
    if (crypter) {
        crypter->OpenWorkStream();
        target = &crypter->WorkStream();
    }
    const QString password = m_reportOptions->Password;
    m_reportOptions->AcceptedPassword = password;
    {
        // The scope puts the plain password back after the write even when the write raises. The
        // preview guard does the same for m_preview.
        PasswordScope scope(*m_reportOptions, !crypter);
        // The attached preview control is the host's, not the template's.
        struct PreviewDetached {
            TzdCustomPreview*& preview;
            TzdCustomPreview* kept;
            ~PreviewDetached() { preview = kept; }
        } detached{m_preview, m_preview};
        m_preview = nullptr;
        WriteTemplateXML(*target, SaveChildren, SaveDefaultValues, IgnoreAncestry);
    }
    if (crypter) {
        // The work streams are rewound, so that each stage reads everything written into it.
        crypter->WorkStream().SetPosition(0);
        crypter->Encrypt(*cryptTarget, password);
    }
    if (compressor) {
        compressor->WorkStream().SetPosition(0);
        compressor->Compress(Stream);
    }
}

// ---------------------------------------------------------------------------
// Inheritance

void TzdReport::setAncestorFlags(bool Value)
{
    // This covers every object in the tree as well as the report itself.
    for (TzdComponent* obj : AllObjects())
        obj->FromAncestor = Value;
    FromAncestor = Value;
}

void TzdReport::plainCopyFrom(TzdReport* Source)
{
    plat::TMemoryStream stream;
    // The plain copy is written with its children and default values and without regard to
    // ancestry, then read back. Compression and encryption are not involved.
    Source->TzdComponent::SaveToStream(stream, true, true, true);
    stream.SetPosition(0);
    TzdComponent::LoadFromStream(stream);
}

QString TzdReport::resolveParentName(const QString& Name) const
{
    // Relative names are looked up beside the report's file, or in the current folder when the
    // report has no file. A relative name missing there is tried under the module folder.
    const QString folder = FileName.isEmpty() ? QDir::currentPath() : QFileInfo(FileName).absolutePath();
    const bool relative = Name.size() >= 2 && !isDriveQualified(Name) && !Name.startsWith(QStringLiteral("\\\\"));
    QString path = zd::localTemplatePath(Name, folder);
    if (relative && !QFileInfo::exists(path))
        path = zd::localTemplatePath(Name, zdGetModuleFolder());
    return path;
}

// The report's script hangs below the template's script once compiled, and
// its compiled expressions and its Value and Self may be the template's: none
// of them may outlive the template, which every load of the report renews.
void TzdReport::dropParentTemplate()
{
    if (!m_parentTemplate)
        return;
    // The script's parent is put back only while it is still the template's script.
    if (m_script->Parent == m_parentTemplate->m_script.get())
        m_script->Parent = m_savedParentScript;
    m_exprCache->Clear();
    m_valueVariable = nullptr;
    m_selfVariable = nullptr;
    m_parentTemplate.reset();
}

void TzdReport::SetParentReport(const QString& Name)
{
    m_parentReport = Name;
    dropParentTemplate();
    // A plain copy only keeps the name and loads nothing.
    if (m_plainCopy)
        return;
    if (Name.isEmpty()) {
        setAncestorFlags(false);
        return;
    }
    // LoadFromFile replaces FileName and the serializer, so both are saved here and put back
    // afterwards.
    const QString savedFileName = FileName;
    TzdXMLSerializer* savedSerializer = m_serializer;
    QString loadedFileName;
    // A host handler does the loading itself. No circular-reference check is made on that path.
    if (OnLoadTemplate) {
        OnLoadTemplate(this, Name);
        loadedFileName = FileName;
    } else {
        const QString path = resolveParentName(Name);
        const QString parentKey = fileKey(path);
        const QString selfKey = fileKey(FileName);
        // Example: A names B as parent and B names A. Loading A pushes A's key; B's load then
        // finds A's key in the chain, so A is reported circular and not loaded again.
        const bool circular = parentKey == selfKey ||
                              std::find(g_inheritanceChain.begin(), g_inheritanceChain.end(), parentKey) !=
                                  g_inheritanceChain.end();
        if (circular) {
            AddErrors({QStringLiteral("Circular reference of parent templates: %1").arg(Name)});
            return;
        }
        g_inheritanceChain.push_back(selfKey);
        try {
            // The parent is loaded into this very report. Its own ParentReport is read during that
            // load, which recurses through this method.
            LoadFromFile(path);
        } catch (...) {
            // On failure the chain, the file name, the serializer and the parent name are put back
            // before rethrowing.
            g_inheritanceChain.pop_back();
            FileName = savedFileName;
            m_serializer = savedSerializer;
            m_parentReport = Name;
            throw;
        }
        g_inheritanceChain.pop_back();
        loadedFileName = FileName;
    }
    // The copy holds what was just loaded, which is the parent's content.
    auto copy = std::make_unique<TzdReport>(nullptr);
    copy->m_plainCopy = true;
    copy->FileName = loadedFileName;
    copy->OnLoadTemplate = OnLoadTemplate;
    copy->plainCopyFrom(this);
    for (TzdComponent* obj : copy->AllObjects())
        if (auto* page = dynamic_cast<TzdReportPage*>(obj))
            page->SetPaperSize(plat::DMPAPER_USER);
    m_parentTemplate = std::move(copy);
    FileName = savedFileName;
    // The loaded variables and styles came from the parent and are marked inherited, as are all
    // objects below.
    for (int i = 0; i < m_variables->Count(); ++i)
        m_variables->GetItem(i)->IsInherited = true;
    for (int i = 0; i < m_styles->Count(); ++i)
        m_styles->Items(i)->IsInherited = true;
    setAncestorFlags(true);
    // Set again because the Clear inside LoadFromFile reset the name.
    m_parentReport = Name;
    m_serializer = savedSerializer;
}
