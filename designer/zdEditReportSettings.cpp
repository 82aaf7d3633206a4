/*
 * Moves a report's printer, engine, password, inheritance, description and version settings
 * between TzdReport and a plain ReportSettingsFields value, and provides TzdReportEditorForm, the
 * dialog that edits that value. reportSettingsOf reads the report into fields, the form fills its
 * widgets from them, Fields reads the widgets back, and on OK applyReportSettings writes them into
 * the report. The copies count is parsed before anything is written, so a bad number raises with
 * the report untouched. Inheritance changes go through changeInheritance, which locks the designer
 * and reloads it afterwards. The template folder is stored in both the designer model and the
 * current TzdDesigner, so the chosen folder is kept for them.
 */
#include "zdEditReportSettings.h"

#include "DateUtils.h"
#include "ErrorText.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Services.h"
#include "StringList.h"
#include "TextBox.h"
#include "zdClass_options.h"
#include "zdClass_report.h"
#include "zdDesignerModel.h"
#include "zdDialogsSecondHalf.h"
#include "zdDesignerImages.h"
#include "zdDlgUtils.h"
#include "zdDsgnIntf.h"
#include "zdPrinter.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zd {

ReportSettingsFields reportSettingsOf(TzdReport* Report, const QStringList& Printers)
{
    ReportSettingsFields f;
    // Index 0 is the default entry and installed printers follow, so a printer index i above 0 is
    // installed printer i-1.
    f.Printers = QStringList{dlg::key("prDefault")} + Printers;
    const QString printer = Report->PrintOptions()->Printer;
    // A printer name missing from the list gives -1: the form then selects no row and apply leaves
    // the report's printer alone.
    f.PrinterIndex = f.Printers.indexOf(printer);
    f.Copies = QString::number(Report->PrintOptions()->Copies);
    f.Collate = Report->PrintOptions()->Collate;
    f.DoublePass = Report->EngineOptions()->DoublePass;
    f.PrintIfEmpty = Report->EngineOptions()->PrintIfEmpty;
    TzdReportOptions* o = Report->ReportOptions();
    f.Password = o->Password;
    f.Name = o->Name;
    f.Author = o->Author;
    for (int i = 0; i < o->Description()->Count(); ++i)
        f.Description << o->Description()->Strings(i);
    // The fields hold their own TPicture, assigned from the report's; the form edits this one, not
    // the report's.
    f.Picture = std::make_shared<plat::TPicture>();
    f.Picture->Assign(o->Picture());
    f.VersionMajor = o->VersionMajor;
    f.VersionMinor = o->VersionMinor;
    f.VersionRelease = o->VersionRelease;
    f.VersionBuild = o->VersionBuild;
    return f;
}

namespace {
void changeInheritance(TzdReport* Report, const ReportSettingsFields& F, TzdCustomDesigner* Designer)
{
    // Don't change returns before the designer is locked or reloaded.
    if (F.Inherit == icDontChange)
        return;
    if (Designer)
        Designer->LockDesigner();
    try {
        // Detach clears the parent; inherit clears it and then loads the chosen template; inherit
        // with no template selected changes nothing but still reloads the designer.
        if (F.Inherit == icDetach) {
            Report->SetParentReport(QString());
        } else if (!F.Template.isEmpty()) {
            Report->SetParentReport(QString());
            Report->InheritTemplateFile(F.Template, 0);
        }
    } catch (const plat::Exception& e) {
        // Errors are shown, not rethrown, so applyReportSettings goes on with the remaining
        // fields.
        dlg::showError(plat::ErrorText(e));
    }
    // The reload runs after success and after a shown error alike, so the designer shows whatever
    // state the report was left in.
    if (Designer)
        Designer->ReloadFromReport();
}
} // namespace

void applyReportSettings(TzdReport* Report, const ReportSettingsFields& F, TzdCustomDesigner* Designer)
{
    int copies = 0;
    QString error;
    // Parsing comes first: an invalid count throws EConvertError before any report field is
    // written.
    if (!dlg::parseInteger(F.Copies, copies, &error))
        throw plat::EConvertError(error);

    // No selected row (-1) or an index outside the list leaves the printer as it was and skips
    // ApplyPrinterOption.
    if (F.PrinterIndex >= 0 && F.PrinterIndex < F.Printers.size()) {
        Report->PrintOptions()->Printer = F.Printers.at(F.PrinterIndex);
        Report->ApplyPrinterOption();
    }
    Report->PrintOptions()->Collate = F.Collate;
    Report->PrintOptions()->Copies = copies;
    Report->EngineOptions()->DoublePass = F.DoublePass;
    Report->EngineOptions()->PrintIfEmpty = F.PrintIfEmpty;
    Report->ReportOptions()->Password = F.Password;
    // Name, author, description, picture and version are written after the inheritance change, so
    // the typed values are what the report ends with.
    changeInheritance(Report, F, Designer);
    TzdReportOptions* o = Report->ReportOptions();
    o->Name = F.Name;
    o->Author = F.Author;
    zd::TStringList description;
    for (const QString& line : F.Description)
        description.Add(line);
    // The description is rebuilt from the lines; an empty list gives an empty description.
    o->SetDescription(&description);
    // A null picture leaves the report's picture as it was.
    if (F.Picture)
        o->Picture()->Assign(F.Picture.get());
    o->VersionMajor = F.VersionMajor;
    o->VersionMinor = F.VersionMinor;
    o->VersionRelease = F.VersionRelease;
    o->VersionBuild = F.VersionBuild;
}

QString printerItemText(const QString& Name, const QString& Port)
{
    // With no port the entry is just the name; for example Name "Office" and Port "COM2" give
    // "Office", the rePrnOnPort text and "COM2", joined by spaces.
    if (Port.isEmpty())
        return Name;
    return Name + u' ' + dlg::key("rePrnOnPort") + u' ' + Port;
}

} // namespace zd

using zd::dlg::key;
using zd::dlg::res;

// Builds three tabs (general, inheritance, description), adds an OK/Cancel row whose OK applies
// Fields(), then fills the widgets from reportSettingsOf and lists the templates of the designer's
// folder.
TzdReportEditorForm::TzdReportEditorForm(TzdReport* Report, TzdCustomDesigner* Designer, QWidget* Parent)
    : QDialog(Parent), m_report(Report), m_designer(Designer)
{
    setObjectName(QStringLiteral("TzdReportEditorForm"));
    setWindowTitle(res(4700, "Nastavení Reportu"));
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    m_tabs = tabs;
    layout->addWidget(tabs, 1);
    const auto edit = &zd::dlg::namedEdit;
    const auto check = &zd::dlg::namedCheck;

    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("GeneralTS"));
    tabs->addTab(general, res(4701, "Všeobecné"));
    auto* gl = new QVBoxLayout(general);
    auto* printerGB = new QGroupBox(res(4702, "Nastavení tiskárny"), general);
    printerGB->setObjectName(QStringLiteral("ReportSettingsL"));
    auto* pl = new QFormLayout(printerGB);
    m_printerList = new QListWidget(printerGB);
    m_printerList->setObjectName(QStringLiteral("PrintersLB"));
    m_copies = edit(printerGB, "CopiesE");
    m_collate = check(printerGB, "CollateCB", res(4706, "Seřadit kopie"));
    pl->addRow(m_printerList);
    pl->addRow(res(4703, "Kopií"), m_copies);
    pl->addRow(m_collate);
    gl->addWidget(printerGB);
    auto* generalGB = new QGroupBox(res(4704, "Všeobecné"), general);
    generalGB->setObjectName(QStringLiteral("GeneralL"));
    auto* ol = new QFormLayout(generalGB);
    m_doublePass = check(generalGB, "DoublePassCB", res(4707, "Dvojí průchod"));
    m_printIfEmpty = check(generalGB, "PrintIfEmptyCB", res(4708, "Tisknout i prázdné"));
    m_password = edit(generalGB, "PasswordE");
    m_password->setEchoMode(QLineEdit::Password);
    ol->addRow(m_doublePass);
    ol->addRow(m_printIfEmpty);
    ol->addRow(res(4705, "Heslo"), m_password);
    gl->addWidget(generalGB);

    auto* inherit = new QWidget;
    m_inheritTab = inherit;
    inherit->setObjectName(QStringLiteral("InheritTS"));
    tabs->addTab(inherit, res(4728, "Inheritance"));
    auto* inheritGB = new QGroupBox(res(4723, "Inheritance settings"), inherit);
    inheritGB->setObjectName(QStringLiteral("InheritGB"));
    (new QVBoxLayout(inherit))->addWidget(inheritGB);
    auto* il = new QVBoxLayout(inheritGB);
    auto* state = new QLabel(inherit);
    state->setObjectName(QStringLiteral("InheritStateL"));
    // The inherited text has its %s replaced by the parent report's name.
    state->setText(Report->ParentReport().trimmed().isEmpty()
                       ? key("riNotInherited")
                       : key("riInherited").replace(QStringLiteral("%s"), Report->ParentReport()));
    il->addWidget(state);
    il->addWidget(new QLabel(res(4724, "Select the option:"), inherit));
    m_dontChange = new QRadioButton(res(4725, "Don't change"), inherit);
    m_dontChange->setObjectName(QStringLiteral("DontChangeRB"));
    m_detach = new QRadioButton(res(4726, "Detach the base report"), inherit);
    m_detach->setObjectName(QStringLiteral("DetachRB"));
    // Detach is only offered when the report has a parent; a parent name of only spaces counts as
    // none.
    m_detach->setEnabled(!Report->ParentReport().trimmed().isEmpty());
    m_inherit = new QRadioButton(res(4727, "Inherit from base report:"), inherit);
    m_inherit->setObjectName(QStringLiteral("InheritRB"));
    // Don't change is preselected, so OK without touching this tab leaves the inheritance alone.
    m_dontChange->setChecked(true);
    il->addWidget(m_dontChange);
    il->addWidget(m_detach);
    il->addWidget(m_inherit);
    m_templateList = new QListWidget(inherit);
    m_templateList->setObjectName(QStringLiteral("InheritLV"));
    m_templateList->setViewMode(QListView::IconMode);
    m_templateList->setIconSize(QSize(zd::kWizardImageSize, zd::kWizardImageSize));
    il->addWidget(m_templateList, 1);
    auto* pathLabel = new QLabel(res(4729, "Templates path :"), inherit);
    pathLabel->setObjectName(QStringLiteral("PathLB"));
    il->addWidget(pathLabel);
    auto* pathRow = new QHBoxLayout;
    m_path = edit(inherit, "PathE");
    auto* browse = new QPushButton(QStringLiteral("..."), inherit);
    browse->setObjectName(QStringLiteral("BrowseB"));
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(browse);
    il->addLayout(pathRow);

    auto* description = new QWidget;
    description->setObjectName(QStringLiteral("DescriptionTS"));
    tabs->addTab(description, res(4709, "Popis"));
    auto* dl = new QVBoxLayout(description);
    auto* descGB = new QGroupBox(res(4720, "Popis"), description);
    descGB->setObjectName(QStringLiteral("DescriptionL"));
    auto* fl = new QFormLayout(descGB);
    m_name = edit(descGB, "NameE");
    m_description = new plat::PlainTextBox(descGB);
    m_description->setObjectName(QStringLiteral("DescriptionE"));
    m_author = edit(descGB, "AuthorE");
    fl->addRow(res(4710, "Název"), m_name);
    fl->addRow(res(4711, "Popis"), m_description);
    auto* pictureRow = new QHBoxLayout;
    m_pictureImg = new QLabel(descGB);
    m_pictureImg->setObjectName(QStringLiteral("PictureImg"));
    m_pictureImg->setFixedSize(64, 64);
    m_pictureImg->setFrameShape(QFrame::StyledPanel);
    m_pictureImg->setAlignment(Qt::AlignCenter);
    auto* pictureB = new QPushButton(res(4722, "Procházet..."), descGB);
    pictureB->setObjectName(QStringLiteral("PictureB"));
    pictureRow->addWidget(m_pictureImg);
    pictureRow->addWidget(pictureB, 0, Qt::AlignBottom);
    pictureRow->addStretch(1);
    fl->addRow(res(4712, "Obrázek"), pictureRow);
    fl->addRow(res(4713, "Autor"), m_author);
    dl->addWidget(descGB);
    auto* versionGB = new QGroupBox(res(4721, "Verze"), description);
    versionGB->setObjectName(QStringLiteral("VersionL"));
    auto* vl = new QFormLayout(versionGB);
    m_major = edit(versionGB, "MajorE");
    m_minor = edit(versionGB, "MinorE");
    m_release = edit(versionGB, "ReleaseE");
    m_build = edit(versionGB, "BuildE");
    vl->addRow(res(4714, "Major"), m_major);
    vl->addRow(res(4715, "Minor"), m_minor);
    vl->addRow(res(4716, "Vydání"), m_release);
    vl->addRow(res(4717, "Sestav."), m_build);
    // The dates are the report's own record: shown, never edited.
    const auto date = [versionGB](const char* Name, plat::TDateTime When) {
        // A zero date shows as empty text.
        auto* l = new QLabel(When != 0 ? plat::DateTimeToStr(When) : QString(), versionGB);
        l->setObjectName(QString::fromLatin1(Name));
        return l;
    };
    vl->addRow(res(4718, "Vytvořeno"), date("Created1L", Report->ReportOptions()->CreateDate));
    vl->addRow(res(4719, "Upraveno"), date("Modified1L", Report->ReportOptions()->LastChange));
    dl->addWidget(versionGB);

    layout->addWidget(zd::dlg::okCancelRow(this, QStringLiteral("OkB"), QStringLiteral("CancelB"), [this] {
        // A bad copies count raises out of applyReportSettings before anything is written.
        zd::applyReportSettings(m_report, Fields(), m_designer);
        return true;
    }));
    // okCancelRow builds the buttons itself, so OK is found by its object name.
    m_ok = findChild<QPushButton*>(QStringLiteral("OkB"));
    // Enter on the inheritance tab belongs to the folder field, not to OK.
    connect(tabs, &QTabWidget::currentChanged, this,
            [this](int Index) { m_ok->setDefault(m_tabs->widget(Index) != m_inheritTab); });

    // Fill the fields.
    const zd::ReportSettingsFields f = zd::reportSettingsOf(Report, zdPrinters()->Printers());
    // Kept so Fields returns the same list the selected row indexes into.
    m_printers = f.Printers;
    for (int i = 0; i < f.Printers.size(); ++i) {
        // The entries after the default one are the installed printers, in order.
        const TzdCustomPrinter* installed = i > 0 ? zdPrinters()->Items(i - 1) : nullptr;
        const QString text = installed ? zd::printerItemText(f.Printers[i], installed->Port()) : f.Printers[i];
        m_printerList->addItem(new QListWidgetItem(zd::printerIcon(), text));
    }
    // An index of -1 leaves no row selected.
    m_printerList->setCurrentRow(f.PrinterIndex);
    m_copies->setText(f.Copies);
    m_collate->setChecked(f.Collate);
    m_doublePass->setChecked(f.DoublePass);
    m_printIfEmpty->setChecked(f.PrintIfEmpty);
    m_password->setText(f.Password);
    m_name->setText(f.Name);
    m_author->setText(f.Author);
    m_description->setPlainText(f.Description.join(u'\n'));
    // The form shares the fields' picture; EditPicture changes it in place and showPicture redraws
    // it.
    m_picture = f.Picture;
    showPicture();
    m_major->setText(f.VersionMajor);
    m_minor->setText(f.VersionMinor);
    m_release->setText(f.VersionRelease);
    m_build->setText(f.VersionBuild);
    {
        // The designer's template folder, which its window took from the host.
        auto* model = dynamic_cast<zd::DesignerModel*>(m_designer);
        TzdDesigner* host = TzdDesigner::Current();
        // The folder comes from the designer model when the designer is one, else from the current
        // host designer, else it is empty.
        showTemplates(model ? model->TemplateDir : host ? host->TemplateDir : QString());
    }

    connect(pictureB, &QPushButton::clicked, this, [this] { zd::dlg::guard([this] { EditPicture(); }); });
    connect(browse, &QPushButton::clicked, this, [this] {
        zd::dlg::guard([this] {
            // A cancelled folder dialog returns nothing and the folder stays as it was.
            if (const auto folder = plat::Services().FolderDialog(QStringLiteral("Select folder"), m_path->text()))
                SetTemplateFolder(*folder);
        });
    });
    connect(m_path, &QLineEdit::returnPressed, this, [this] {
        // Only an existing folder is taken; otherwise Enter does nothing, since keyPressEvent
        // swallows it on this tab.
        if (QDir(m_path->text()).exists())
            SetTemplateFolder(m_path->text());
    });
}

TzdReportEditorForm::~TzdReportEditorForm() = default;

void TzdReportEditorForm::keyPressEvent(QKeyEvent* Event)
{
    // The inheritance tab has no default button: Enter there does only what
    // its own control does with it (the folder field takes its folder).
    const bool enter = Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter;
    // The keypad modifier is masked out so keypad Enter counts too; Enter with Shift, Ctrl or Alt
    // still goes to QDialog.
    if (enter && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        m_tabs->currentWidget() == m_inheritTab) {
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TzdReportEditorForm::SetTemplateFolder(const QString& Folder)
{
    // The host keeps the folder for the designer's next opening too.
    if (auto* model = dynamic_cast<zd::DesignerModel*>(m_designer))
        model->TemplateDir = Folder;
    if (TzdDesigner* d = TzdDesigner::Current())
        d->TemplateDir = Folder;
    showTemplates(Folder);
}

void TzdReportEditorForm::showTemplates(const QString& Folder)
{
    m_path->setText(Folder);
    auto* model = dynamic_cast<zd::DesignerModel*>(m_designer);
    // Extension from the designer model, else the current host designer, else "zd3".
    const QString ext = model                     ? model->TemplatesExt
                        : TzdDesigner::Current() ? TzdDesigner::Current()->TemplatesExt
                                                 : QStringLiteral("zd3");
    m_templates = zd::DesignerModel::TemplateList(Folder, ext);
    // m_templates is sorted and the list rows are added in the same order, so a row number is an
    // index into m_templates, which Fields relies on.
    m_templates.sort();
    m_templateList->clear();
    for (const QString& file : m_templates)
        m_templateList->addItem(new QListWidgetItem(zd::wizardIcon(zd::kTemplateImage), QFileInfo(file).fileName()));
}

void TzdReportEditorForm::EditPicture()
{
    // The dialog works on its own copy: a damaged file or a Cancel leaves
    // the shown picture as it was.
    if (zd::dialogs::EditPicture(*m_picture))
        showPicture();
}

void TzdReportEditorForm::showPicture()
{
    // No picture or an empty one clears the box.
    if (!m_picture || m_picture->Empty()) {
        m_pictureImg->setPixmap(QPixmap());
        return;
    }
    QImage image = m_picture->Graphic()->ToImage();
    // Larger than the box inside its frame: shrunk into it.
    const QSize room = m_pictureImg->contentsRect().size();
    if (image.width() > room.width() || image.height() > room.height())
        image = image.scaled(room, Qt::IgnoreAspectRatio);
    m_pictureImg->setPixmap(QPixmap::fromImage(image));
}

zd::ReportSettingsFields TzdReportEditorForm::Fields() const
{
    zd::ReportSettingsFields f;
    f.Printers = m_printers;
    f.PrinterIndex = m_printerList->currentRow();
    f.Copies = m_copies->text();
    f.Collate = m_collate->isChecked();
    f.DoublePass = m_doublePass->isChecked();
    f.PrintIfEmpty = m_printIfEmpty->isChecked();
    f.Password = m_password->text();
    f.Inherit = m_detach->isChecked() ? zd::icDetach : m_inherit->isChecked() ? zd::icInherit : zd::icDontChange;
    // value(-1) gives an empty string when no template is selected, which changeInheritance treats
    // as nothing to inherit.
    f.Template = m_templates.value(m_templateList->currentRow());
    f.Name = m_name->text();
    f.Author = m_author->text();
    f.Picture = m_picture;
    f.Description = m_description->toPlainText().split(u'\n');
    // Splitting empty text gives one empty line; it is cleared so an empty box writes no
    // description lines at all.
    if (f.Description == QStringList{QString()})
        f.Description.clear();
    f.VersionMajor = m_major->text();
    f.VersionMinor = m_minor->text();
    f.VersionRelease = m_release->text();
    f.VersionBuild = m_build->text();
    return f;
}
