// The designer window's menu items that follow the selection or the
// settings: the page popup's child band, same-type selection and reset
// items, the page tabs' popup, and the File menu's recent files.

#include "zdDesgnForm.h"
#include "zdDesignerModel.h"

#include <QAction>
#include <QMenu>
#include <QTabBar>

namespace {

// The most recent files the File menu lists.
constexpr int kMaxRecentFiles = 8;

} // namespace

void TzdDesignerForm::attachMenuCommands()
{
    auto add = [this](const char* Name, const char* CaptionKey, std::function<void()> Command) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(Name));
        a->setProperty("captionKey", QString::fromLatin1(CaptionKey));
        connect(a, &QAction::triggered, this, [this, Command] { runCommand(Command); });
        addAction(a);
        m_actions[QString::fromLatin1(Name)] = a;
        return a;
    };
    zd::DesignerModel* m = m_model;
    QAction* childBand = add("AddChildBandCmd", "2478", [m] { m->AddChildBand(); });
    QAction* sameOnParent = add("SelectAllOfTypeCmd", "6300", [m] { m->SelectSameType(false); });
    QAction* sameOnPage = add("SelectAllOfTypeOnPageCmd", "6301", [m] { m->SelectSameType(true); });
    QAction* reset = add("ResetToParentCmd", "6302", [m] { m->ResetToParent(false); });
    QAction* resetAll = add("ResetToParentWithChildsCmd", "6303", [m] { m->ResetToParent(true); });

    // Edit..., Add child band, the editor's items, the clipboard commands
    // and Select All followed by the two same-type items, the z-order, Tab
    // Order... and the two reset items last.
    m_pagePopup->insertAction(m_editorSeparator, childBand);
    const QList<QAction*> items = m_pagePopup->actions();
    const qsizetype selectAll = items.indexOf(m_actions["SelectAllCmd"]);
    QAction* afterSelectAll = selectAll >= 0 && selectAll + 1 < items.size() ? items[selectAll + 1] : nullptr;
    m_pagePopup->insertActions(afterSelectAll, {sameOnParent, sameOnPage});
    m_pagePopup->addActions({reset, resetAll});
    connect(m_pagePopup, &QMenu::aboutToShow, this, [this, childBand, reset, resetAll] {
        childBand->setVisible(m_model->IsEnabled(QStringLiteral("AddChildBandCmd")));
        reset->setVisible(m_model->ResetToParentVisible());
        resetAll->setVisible(reset->isVisible());
    });

    // The page tabs' popup, at the mouse.
    auto* tabPopup = new QMenu(this);
    tabPopup->setObjectName(QStringLiteral("TabPopup"));
    for (const QString& name : zd::DesignerModel::TabPopupActions())
        tabPopup->addAction(m_actions[name]);
    connect(tabPopup, &QMenu::aboutToShow, this, [this] { updateToolbars(); });
    connect(m_tabs, &QWidget::customContextMenuRequested, this,
            [this, tabPopup](const QPoint& At) { tabPopup->popup(m_tabs->mapToGlobal(At)); });

    connect(m_menus["File"], &QMenu::aboutToShow, this, [this] { fillRecentFiles(); });
}

void TzdDesignerForm::fillRecentFiles()
{
    QMenu* file = m_menus["File"];
    for (QAction* a : m_recentItems) {
        file->removeAction(a);
        a->deleteLater();
    }
    m_recentItems.clear();
    if (!TzdDesigner::Allowed(drDontShowRecentFiles) || m_model->RecentFiles.isEmpty())
        return;
    // Between Page Settings... and the separator above Exit, newest first,
    // behind a separator of their own.
    QAction* exitSeparator = nullptr;
    const QList<QAction*> items = file->actions();
    const qsizetype exit = items.indexOf(m_actions["ExitCmd"]);
    if (exit > 0)
        exitSeparator = items[exit - 1];
    auto* separator = new QAction(file);
    separator->setSeparator(true);
    file->insertAction(exitSeparator, separator);
    m_recentItems.push_back(separator);
    const QStringList& recent = m_model->RecentFiles;
    for (qsizetype i = recent.size() - 1; i >= 0 && recent.size() - i <= kMaxRecentFiles; --i) {
        const QString name = recent[i];
        auto* a = new QAction(name, file);
        a->setObjectName(QStringLiteral("RecentFile") + QString::number(recent.size() - 1 - i));
        connect(a, &QAction::triggered, this, [this, name] { openRecent(name); });
        file->insertAction(exitSeparator, a);
        m_recentItems.push_back(a);
    }
}

void TzdDesignerForm::openRecent(const QString& FileName)
{
    runCommand([this, FileName] { m_model->Open(FileName); });
    reportChanged();
}
