/*
 * Builds the report-list dialog and the report components behind it, then drives print, preview
 * and design of one template at a time. `TKomponentySestav` creates the report, the table adapter
 * over the record table, the export filters, the compressor and the crypter under one owner
 * component, and the dialog copies their pointers into its own fields. `NacistSeznam` scans the
 * "Ses" folder into `m_predlohy` and the tree. Each change of the tree's current item reloads the
 * chosen template into the one shared `zdReport1` and fills the labels. The three commands first
 * check that a template is selected and that it loaded at least partly.
 */
#include "Sestavy_f.h"

#include "Application.h"
#include "ClientDataSet.h"
#include "CodePage.h"
#include "Dialogy.h"
#include "Exceptions.h"
#include "Files.h"
#include "Hlavni_f.h"
#include "Modal.h"
#include "Printers.h"
#include "Prvky.h"
#include "zdClass_options.h"
#include "zdClass_report.h"
#include "zdCrypt.h"
#include "zdDBSet.h"
#include "zdDMPExport.h"
#include "zdExportPDF.h"
#include "zdRes.h"
#include "zdXML.h"
#include "zdZLib.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Fixed client size of the dialog; the tree's height and the button rows are derived from
// `kHeight`.
constexpr int kWidth = 560;
constexpr int kHeight = 378;
constexpr char kNameMark[] = "ReportOptions.Name=\"";
// The tree's images, 16 x 16 from the list's strip.
constexpr int kImageSize = 16;
// Indexes into the "ReportList" image strip; an index beyond the strip yields an empty icon.
constexpr int kGroupImage = 0, kTemplateImage = 1;

// Reads the source literal as UTF-8, so captions with Czech letters survive.
QString u8(const char* s) { return QString::fromUtf8(s); }

// What a prepared report opened in the preview brings to the report while
// it is shown (its name, kind and outline), put back after the preview, so
// that the template stays the one the list loaded: named so, and printed
// as labels, not as a dot-matrix report.
class VlastniNastaveni {
public:
    // Snapshots the report's name, dot-matrix flag, outline visibility and outline width at
    // construction.
    explicit VlastniNastaveni(TzdReport& Report)
        : m_report(Report)
        , m_nazev(Report.ReportOptions()->Name)
        , m_jehlickova(Report.DotMatrixReport)
        , m_osnova(Report.PreviewOptions()->OutlineVisible)
        , m_sirkaOsnovy(Report.PreviewOptions()->OutlineWidth)
    {
    }
    // Runs when the preview returns or throws, so the loaded template's settings are back either
    // way.
    ~VlastniNastaveni()
    {
        m_report.ReportOptions()->Name = m_nazev;
        m_report.DotMatrixReport = m_jehlickova;
        m_report.PreviewOptions()->OutlineVisible = m_osnova;
        m_report.PreviewOptions()->OutlineWidth = m_sirkaOsnovy;
    }
    VlastniNastaveni(const VlastniNastaveni&) = delete;
    VlastniNastaveni& operator=(const VlastniNastaveni&) = delete;

private:
    TzdReport& m_report;
    QString m_nazev;
    bool m_jehlickova;
    bool m_osnova;
    int m_sirkaOsnovy;
};

// Whether the file's XML declaration names code page 1250 as its encoding.
bool declaresCp1250(const QByteArray& Bytes)
{
    // Only a file that opens with an XML declaration can declare an encoding; anything else is
    // read as UTF-8 by the caller.
    if (!Bytes.startsWith("<?xml"))
        return false;
    // Only the declaration is searched, lower-cased, so `Encoding="Windows-1250"` matches too.
    const QByteArray declaration = Bytes.left(Bytes.indexOf("?>")).toLower();
    const qsizetype at = declaration.indexOf("encoding=");
    if (at < 0)
        return false;
    // "encoding=" is 9 bytes, so `from - 1` is the opening quote and `from` the first byte of the
    // name. For `encoding="cp1250"` at 30, the quote is at 39 and the name starts at 40.
    const qsizetype from = at + 10;
    // Guards the index when "encoding=" ends the declaration.
    const char quote = from <= declaration.size() ? declaration.at(from - 1) : '\0';
    if (quote != '"' && quote != '\'')
        return false;
    const QByteArray name = declaration.mid(from, declaration.indexOf(quote, from) - from);
    return name == "windows-1250" || name == "cp1250" || name == "x-cp1250";
}

// A caption label 18 pixels high, optionally bold.
QLabel* popisek(QWidget* parent, const QString& text, int x, int y, int w, bool bold)
{
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 18);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// A named value label, aligned top-left so the multi-line description starts at its top.
QLabel* hodnota(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// Every button is 100 x 27; callers place them in a two-by-two grid.
QPushButton* tlacitko(QWidget* parent, const char* name, const QString& caption, int x, int y)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, 100, 27);
    return b;
}

} // namespace

TKomponentySestav::TKomponentySestav(plat::TClientDataSet* Table, const QString& AdresarProgramu)
{
    // Every component below gets this owner, so deleting it frees them together.
    m_vlastnik = new plat::TComponent(nullptr);
    zdDBDataset1 = new TzdDBDataset(m_vlastnik);
    zdDBDataset1->SetName(QStringLiteral("zdDBDataset1"));
    zdDBDataset1->SetUserName(QStringLiteral("zdDBDataset1"));
    zdDBDataset1->SetCloseDataSource(false);
    zdDBDataset1->BCDToCurrency = false;
    // Binds the adapter to the record table the templates print.
    zdDBDataset1->SetDataSet(Table);
    zdGZipCompressor1 = new TzdGZipCompressor(m_vlastnik);
    zdCrypt1 = new TzdCrypt(m_vlastnik);
    zdPDFExport1 = new TzdPDFExport(m_vlastnik);
    zdPDFExport1->UseFileCache = true;
    zdPDFExport1->ShowProgress = true;
    zdPDFExport1->OverwritePrompt = false;
    zdPDFExport1->Author = QStringLiteral("ZazaDuzudi");
    zdPDFExport1->Subject = QStringLiteral("ZazaDuzudi PDF export");
    zdPDFExport1->Creator = QStringLiteral("Sorvamet");
    zdDotMatrixExport1 = new TzdDotMatrixExport(m_vlastnik);
    zdDotMatrixExport1->UseFileCache = true;
    zdDotMatrixExport1->ShowProgress = true;

    // Owned beside the adapter: templates name it, and their references
    // are found among the report's owner's components.
    zdReport1 = new TzdReport(m_vlastnik);
    zdReport1->SetName(QStringLiteral("zdReport1"));
    // The report reads the adapter both as its main dataset and from its dataset list.
    zdReport1->SetDataSet(zdDBDataset1);
    zdReport1->DataSets()->AddDataSet(zdDBDataset1);
    zdReport1->SetScriptLanguage(QStringLiteral("PascalScript"));
    zdReport1->ScriptText()->SetText(QStringLiteral("begin\n\nend."));
    zdReport1->PreviewOptions()->Buttons = {pbPrint,  pbLoad,      pbSave,  pbZoom,      pbFind,
                                            pbOutline, pbPageSetup, pbTools, pbNavigator, pbExportQuick};
    zdReport1->PreviewOptions()->Zoom = 1;
    zdReport1->PrintOptions()->Printer = u8("Předvolená");
    // The report's settings file is "ZazaDuzudi.ini" in the program's folder.
    zdReport1->IniFile = plat::SettingsFileToWrite(QStringLiteral("ZazaDuzudi.ini"), AdresarProgramu);
}

TKomponentySestav::~TKomponentySestav()
{
    // The report goes before the datasets and filters it refers to.
    delete zdReport1;
    // The report's pointer is cleared before the owner frees the remaining components.
    zdReport1 = nullptr;
    delete m_vlastnik;
}

TSestavyZazaDuzudi::TSestavyZazaDuzudi(plat::TClientDataSet* Table, const QString& AdresarProgramu, QWidget* parent)
    : QDialog(parent), m_adresarProgramu(AdresarProgramu)
{
    setObjectName(QStringLiteral("SestavyZazaDuzudi"));
    setWindowTitle(u8("Generátor sestav"));
    // The list stays above other windows, the main window included.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    zd::PevnaVelikost(*this, kWidth, kHeight);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    // Controls come first, so that `povolit` and `NacistSeznam` find the actions and the tree.
    createControls();

    // FormCreate: the components bind the adapter to the record table and
    // give the report its settings file.
    m_komponenty = std::make_unique<TKomponentySestav>(Table, m_adresarProgramu);
    // The components stay owned by `m_komponenty`; these fields only alias them and die with the
    // dialog.
    zdReport1 = m_komponenty->zdReport1;
    zdDBDataset1 = m_komponenty->zdDBDataset1;
    zdPDFExport1 = m_komponenty->zdPDFExport1;
    zdDotMatrixExport1 = m_komponenty->zdDotMatrixExport1;
    zdGZipCompressor1 = m_komponenty->zdGZipCompressor1;
    zdCrypt1 = m_komponenty->zdCrypt1;
    // Ensures the template folder exists; an empty folder just gives an empty list.
    QDir().mkpath(SlozkaSestav());
    // The commands start disabled. Selecting the first template in `NacistSeznam` fires
    // `SeznamSestavChange`, which enables them.
    povolit(false);
    NacistSeznam();
}

TSestavyZazaDuzudi::~TSestavyZazaDuzudi() = default;

void TSestavyZazaDuzudi::createControls()
{
    popisek(this, QStringLiteral("Seznam sestav"), 8, 8, 200, false);
    SeznamSestav = new QTreeWidget(this);
    SeznamSestav->setObjectName(QStringLiteral("SeznamSestav"));
    // The tree fills the left column: 260 wide, 378 - 36 = 342 high.
    SeznamSestav->setGeometry(8, 28, 260, kHeight - 36);
    SeznamSestav->setHeaderHidden(true);
    SeznamSestav->setRootIsDecorated(false);
    SeznamSestav->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection stays visible when the tree loses the focus.
    QPalette tp = SeznamSestav->palette();
    tp.setColor(QPalette::Inactive, QPalette::Highlight, tp.color(QPalette::Active, QPalette::Highlight));
    tp.setColor(QPalette::Inactive, QPalette::HighlightedText, tp.color(QPalette::Active, QPalette::HighlightedText));
    SeznamSestav->setPalette(tp);
    // Each change of the current item reloads the template under the application's guard, so an
    // exception from loading does not escape the slot.
    connect(SeznamSestav, &QTreeWidget::currentItemChanged, this,
            [this] { plat::Application().Guard([this] { SeznamSestavChange(); }); });

    // The right column starts at 280 and is 560 - 280 - 8 = 272 wide.
    const int x = 280, w = kWidth - x - 8;
    popisek(this, u8("Název sestavy:"), x, 8, w, true);
    La_Nazev = hodnota(this, "La_Nazev", x, 26, w, 18);
    popisek(this, u8("Autor sestavy:"), x, 52, w, true);
    La_Autor = hodnota(this, "La_Autor", x, 70, w, 18);
    popisek(this, u8("Jméno souboru:"), x, 96, w, true);
    La_Soubor = hodnota(this, "La_Soubor", x, 114, w, 18);
    popisek(this, u8("Popis sestavy:"), x, 140, w, true);
    La_Popis = hodnota(this, "La_Popis", x, 158, w, 140);
    La_Popis->setWordWrap(true);

    // The button rows sit at 378 - 70 = 308 and 378 - 36 = 342.
    Tl_Tisk = tlacitko(this, "Tl_Tisk", QStringLiteral("Tisk"), x, kHeight - 70);
    Tl_Nahled = tlacitko(this, "Tl_Nahled", u8("Náhled"), x + 110, kHeight - 70);
    Tl_Editace = tlacitko(this, "Tl_Editace", QStringLiteral("Editace"), x, kHeight - 36);
    Tl_Konec = tlacitko(this, "Tl_Konec", QStringLiteral("Storno"), x + 110, kHeight - 36);

    // Ties each command to its button. The button only triggers the action, the action runs the
    // member under the guard, and the action's enabled state is mirrored onto the button.
    auto akce = [this](const char* name, const QString& caption, QPushButton* button, void (TSestavyZazaDuzudi::*run)()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, run] { plat::Application().Guard([this, run] { (this->*run)(); }); });
        connect(button, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, button, [a, button] { button->setEnabled(a->isEnabled()); });
        addAction(a);
        return a;
    };
    Akce_Tisk = akce("Akce_Tisk", QStringLiteral("Tisk"), Tl_Tisk, &TSestavyZazaDuzudi::Akce_TiskExecute);
    Akce_Nahled = akce("Akce_Nahled", u8("Náhled"), Tl_Nahled, &TSestavyZazaDuzudi::Akce_NahledExecute);
    Akce_Editace = akce("Akce_Editace", QStringLiteral("Editace"), Tl_Editace, &TSestavyZazaDuzudi::Akce_EditaceExecute);
    // Storno is not routed through `akce`: it is never disabled and closes the dialog by rejecting
    // it.
    Akce_Storno = new QAction(QStringLiteral("Storno"), this);
    Akce_Storno->setObjectName(QStringLiteral("Akce_Storno"));
    connect(Akce_Storno, &QAction::triggered, this, &QDialog::reject);
    connect(Tl_Konec, &QPushButton::clicked, Akce_Storno, &QAction::trigger);
    addAction(Akce_Storno);
}

QString TSestavyZazaDuzudi::SlozkaSestav() const
{
    // Relies on the trailing separator of the program's folder: "prog/" gives "prog/Ses/".
    return m_adresarProgramu + QStringLiteral("Ses/");
}

QString TSestavyZazaDuzudi::NazevSestavy(const QString& Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        throw plat::Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(Path, f.errorString()));
    const QByteArray bytes = f.readAll();
    const QByteArray mark(kNameMark);
    const qsizetype at = bytes.indexOf(mark);
    if (at < 0)
        return {};
    const qsizetype from = at + mark.size();
    // Without a closing quote, the name runs to the end of the file.
    const qsizetype end = bytes.indexOf('"', from);
    const QByteArray value = bytes.mid(from, end < 0 ? -1 : end - from);
    // The attribute as the template's XML holds it: in the encoding its
    // declaration names (UTF-8 unless it says code page 1250), with its
    // references unescaped as the library reads them.
    return QString::fromUtf8(zdXMLUnescape(declaresCp1250(bytes) ? plat::cp1250ToUnicode(value).toUtf8() : value));
}

void TSestavyZazaDuzudi::NacistSeznam()
{
    SeznamSestav->clear();
    // Both are cleared together, because `Cislo` is matched against tree positions.
    m_predlohy.clear();
    // Sorted by the case-folded name, so that every listing numbers the
    // templates alike; the extension matched in any case.
    QDir dir(SlozkaSestav());
    QFileInfoList files = dir.entryInfoList({QStringLiteral("*.zd3")}, QDir::Files | QDir::Readable,
                                            QDir::NoSort);
    // The name filter's case handling depends on the platform. This pass keeps only visible files
    // whose suffix is "zd3" in any case.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [](const QFileInfo& fi) {
                                   return fi.isHidden() || !fi.isFile() || fi.suffix().toCaseFolded() != u"zd3";
                               }),
                files.end());
    // Compares case-folded names, so "b.zd3" and "A.zd3" list as "A.zd3", then "b.zd3". The stable
    // sort keeps the found order when two names fold alike.
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.fileName().toCaseFolded() < b.fileName().toCaseFolded();
    });
    for (const QFileInfo& fi : files) {
        TVlastnostPredlohy p;
        // Numbers follow the sorted order, 1-based, matching the tree child index plus one.
        p.Cislo = int(m_predlohy.size()) + 1;
        p.Soubor = fi.fileName();
        try {
            p.Nazev = NazevSestavy(fi.filePath());
        } catch (...) {
            // An unreadable template is listed without a name.
        }
        m_predlohy.push_back(p);
        // Lets the window repaint while many templates are read.
        plat::Application().ProcessMessages();
    }
    if (m_predlohy.empty())
        return;
    auto* skupina = new QTreeWidgetItem(SeznamSestav, {u8("Základní sestavy")});
    QFont bold = skupina->font(0);
    bold.setBold(true);
    skupina->setFont(0, bold);
    // The list's own strip: the group, then a template (image 1 for every
    // report, selected or not).
    const zd::ImageList images = zd::programImages(QStringLiteral("ReportList"), kImageSize, kImageSize);
    auto icon = [&images](int i) { return i < images.size() ? QIcon(QPixmap::fromImage(images[i])) : QIcon(); };
    skupina->setIcon(0, icon(kGroupImage));
    const QIcon templateIcon = icon(kTemplateImage);
    for (const TVlastnostPredlohy& p : m_predlohy) {
        // A template without a report name (or one the list cannot read, a
        // compressed or encrypted one) is known by its file name.
        auto* item = new QTreeWidgetItem(skupina, {p.Nazev.isEmpty() ? p.Soubor : p.Nazev});
        item->setIcon(0, templateIcon);
    }
    skupina->setExpanded(true);
    // Makes the first template current, which loads it through `SeznamSestavChange`.
    SeznamSestav->setCurrentItem(skupina->child(0));
}

void TSestavyZazaDuzudi::povolit(bool Value)
{
    // Storno is not among them and stays enabled.
    for (QAction* a : {Akce_Tisk, Akce_Nahled, Akce_Editace})
        a->setEnabled(Value);
}

void TSestavyZazaDuzudi::vycistit()
{
    // Reloads the report from an empty path before the labels are cleared and the commands
    // disabled.
    zdReport1->LoadFromFile(QString());
    for (QLabel* l : {La_Nazev, La_Autor, La_Soubor, La_Popis})
        l->clear();
    povolit(false);
}

void TSestavyZazaDuzudi::SeznamSestavChange()
{
    QTreeWidgetItem* item = SeznamSestav->currentItem();
    // The group node has no parent, so choosing it clears the display just like having no item.
    if (!item || !item->parent()) {
        vycistit();
        return;
    }
    const int cislo = item->parent()->indexOfChild(item) + 1;
    const auto it = std::find_if(m_predlohy.begin(), m_predlohy.end(),
                                 [cislo](const TVlastnostPredlohy& p) { return p.Cislo == cislo; });
    // A template deleted after the listing clears the display instead of loading.
    if (it == m_predlohy.end() || !QFileInfo::exists(SlozkaSestav() + it->Soubor)) {
        vycistit();
        return;
    }
    zdReport1->LoadFromFile(SlozkaSestav() + it->Soubor);
    TzdReportOptions* o = zdReport1->ReportOptions();
    La_Nazev->setText(o->Name);
    La_Autor->setText(o->Author);
    La_Soubor->setText(plat::ExtractFileName(zdReport1->FileName));
    QString popis;
    for (int i = 0; i < o->Description()->Count(); ++i)
        popis += o->Description()->Strings(i) + u'\n';
    La_Popis->setText(popis);
    // The commands are enabled whatever the load result; `nactena` checks it when a command runs.
    povolit(true);
}

bool TSestavyZazaDuzudi::vybrano()
{
    QTreeWidgetItem* item = SeznamSestav->currentItem();
    // Only a template node, one with a parent, counts as selected.
    if (item && item->parent())
        return true;
    ZpravaInfo(u8("Není vybrána žádná sestava"));
    return false;
}

// A template that did not load whole is read again for each command, so
// that its password is asked and its errors are shown every time; one that
// is refused again is not printed, shown or designed.
bool TSestavyZazaDuzudi::nactena()
{
    if (zdReport1->LastLoad() != zd::TemplateLoad::Whole)
        SeznamSestavChange();
    const zd::TemplateLoad nacteni = zdReport1->LastLoad();
    // A partly loaded template is still accepted.
    return nacteni == zd::TemplateLoad::Whole || nacteni == zd::TemplateLoad::Partly;
}

void TSestavyZazaDuzudi::Akce_TiskExecute()
{
    // `nactena` may reload the template, which asks for its password and shows its errors again.
    if (!vybrano() || !nactena())
        return;
    // A cancelled or failed preparation prints nothing.
    if (zdReport1->Prepare(true) && !zdReport1->Terminated)
        zdReport1->PrintPrepared();
}

void TSestavyZazaDuzudi::Akce_NahledExecute()
{
    if (!vybrano() || !nactena())
        return;
    // Declared before `ShowReport`, so the template's own settings are restored when this scope
    // ends.
    const VlastniNastaveni vlastni(*zdReport1);
    zdReport1->ShowReport(true);
}

void TSestavyZazaDuzudi::Akce_EditaceExecute()
{
    if (!vybrano())
        return;
    // Without a designer class there is no designer, so the template is not loaded.
    if (!zdDesignerClass) {
        ZpravaInfo(u8("Tato funkce zatím není k dispozici."));
        return;
    }
    if (nactena())
        zdReport1->Design(true, false);
}

void TSestavyZazaDuzudi::closeEvent(QCloseEvent* event)
{
    // After closing, a late current-item change finds no template and clears the display.
    m_predlohy.clear();
    QDialog::closeEvent(event);
}

void ShowSestavy(THlavni* Hlavni)
{
    // A failing print service is reported with its own message, checked before the empty-list
    // case.
    QString chyba; // a print service that does not answer is no missing printer
    const bool zadnaTiskarna = plat::ListPrinters(&chyba).empty();
    if (!chyba.isEmpty()) {
        ZpravaInfo(chyba);
        return;
    }
    if (zadnaTiskarna) {
        ZpravaInfo(u8("V systému není nainstalovaná žádná tiskárna."));
        return;
    }
    TSestavyZazaDuzudi dialog(Hlavni->ClientDataSet1, Hlavni->AdresarProgramu, Hlavni);
    // Declared after the dialog, so the table's controls resume before the dialog and its
    // components are destroyed.
    plat::TControlsSuspended suspended(*Hlavni->ClientDataSet1);
    plat::ExecModal(dialog);
}
