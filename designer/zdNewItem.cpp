/*
 * A dialog with two tabs offers ways to start a new item: the first lists every registered wizard
 * with its picture and caption, the second lists the designer's report templates with a check box
 * for inheriting the report. The constructor fills both lists, and a double click on an item
 * accepts the dialog just as OK does. After the dialog has run, Perform checks which tab is shown
 * and which row is current, then either runs that wizard class or builds a new report from that
 * template file.
 */
#include "zdNewItem.h"

#include "Exceptions.h"
#include "Streams.h"
#include "zdClass_report.h"
#include "zdClass_services.h"
#include "zdDesignerModel.h"
#include "zdDesignerImages.h"
#include "zdDlgUtils.h"
#include "zdDsgnIntf.h"
#include "zdRes.h"
#include "zdWizardModel.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

using zd::dlg::res;

namespace {

// The wizard's picture in the 32 x 32 wizard images: a wizard registered
// without an index brings a bitmap, which joins the list on first use.
int wizardImage(TzdWizardItem& Item)
{
    // A large bitmap is used in preference to the button bitmap; with neither one, the registered
    // index is returned as it is.
    plat::TBitmap* own = Item.LargeBmp ? Item.LargeBmp : Item.ButtonBmp;
    if (Item.ImageIndex < 0 && own) {
        TzdResources* res = zdGetResources();
        res->GetWizardButtonImages(); // the program's strip first
        res->SetWizardButtonImages(*own, false);
        // The bitmap was appended last, so its index is the new count minus one. Storing it in the
        // item means later calls skip the branch and never append the same bitmap twice.
        Item.ImageIndex = int(res->GetWizardButtonImages().size()) - 1;
    }
    return Item.ImageIndex;
}

} // namespace

TzdNewItemForm::TzdNewItemForm(zd::DesignerModel& Designer, QWidget* Parent) : QDialog(Parent), m_designer(Designer)
{
    setObjectName(QStringLiteral("TzdNewItemForm"));
    setWindowTitle(res(5300, "Nová položka"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs, 1);
    auto* itemsTab = new QWidget;
    itemsTab->setObjectName(QStringLiteral("ItemsTab"));
    auto* il = new QVBoxLayout(itemsTab);
    m_items = new QListWidget(itemsTab);
    m_items->setObjectName(QStringLiteral("ItemsLV"));
    m_items->setViewMode(QListView::IconMode);
    m_items->setIconSize(QSize(zd::kWizardImageSize, zd::kWizardImageSize));
    il->addWidget(m_items);
    m_tabs->addTab(itemsTab, res(5301, "Položky"));
    auto* templateTab = new QWidget;
    templateTab->setObjectName(QStringLiteral("TemplateTab"));
    auto* tl = new QVBoxLayout(templateTab);
    m_templateList = new QListWidget(templateTab);
    m_templateList->setObjectName(QStringLiteral("TemplateLV"));
    m_templateList->setViewMode(QListView::IconMode);
    m_templateList->setIconSize(QSize(zd::kWizardImageSize, zd::kWizardImageSize));
    tl->addWidget(m_templateList);
    m_inherit = new QCheckBox(res(5303, "Inherit the report"), templateTab);
    m_inherit->setObjectName(QStringLiteral("InheritCB"));
    tl->addWidget(m_inherit);
    m_tabs->addTab(templateTab, res(5302, "Šablony"));
    layout->addWidget(zd::dlg::okCancelRow(this, QStringLiteral("OkB"), QStringLiteral("CancelB")));

    TzdWizardCollection* wizards = zdGetWizardRegistry();
    for (int i = 0; i < wizards->Count(); ++i) {
        TzdWizardItem& item = wizards->GetItem(i);
        // The class name is the fallback caption; it is replaced only when an instance of the
        // class turns out to be a TzdCustomWizard.
        QString caption = item.ClassRef ? item.ClassRef->ClassName() : QString();
        if (item.ClassRef)
            zd::dlg::guard([&] {
                // The instance exists only to read its caption and is destroyed by the unique_ptr
                // when the lambda ends.
                std::unique_ptr<plat::TObject> object(item.ClassRef->CreateComponent(&m_designer));
                if (auto* wizard = dynamic_cast<TzdCustomWizard*>(object.get()))
                    caption = wizard->GetWizardCaption();
            });
        // Wizards are added in registry order, so a list row equals a registry index; Perform
        // relies on that to find the class.
        m_items->addItem(new QListWidgetItem(zd::wizardIcon(wizardImage(item)), caption));
    }
    // The designer's template list: the host's, or its template folder's.
    m_templates = m_designer.TemplateList();
    // The list is sorted before the items are added, so row n of the list shows m_templates[n],
    // which Perform reads back by row.
    m_templates.sort();
    for (const QString& file : m_templates)
        m_templateList->addItem(new QListWidgetItem(zd::wizardIcon(zd::kTemplateImage), QFileInfo(file).fileName()));
    connect(m_items, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(m_templateList, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

bool TzdNewItemForm::Perform()
{
    // A cancelled dialog creates nothing and reports false.
    if (result() != QDialog::Accepted)
        return false;
    bool done = false;
    zd::dlg::guard([&] {
        if (m_tabs->currentIndex() == 0) {
            const int row = m_items->currentRow();
            // currentRow is -1 when no item is current, and then nothing runs and done stays
            // false.
            if (row >= 0 && row < zdGetWizardRegistry()->Count())
                done = zd::runWizardClass(m_designer, zdGetWizardRegistry()->GetItem(row).ClassRef);
        } else {
            const int row = m_templateList->currentRow();
            // The same range check as for wizards; the inherit box is read only on this tab.
            if (row >= 0 && row < m_templates.size())
                done = zd::newReportFromTemplate(m_designer, m_templates.at(row), m_inherit->isChecked());
        }
    });
    return done;
}
