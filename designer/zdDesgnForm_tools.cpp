// The designer window's tool windows (object inspector, data tree, report
// tree), its code page and the commands that open the editor dialogs.

#include "zdDesgnForm.h"

#include "Handles.h"
#include "Modal.h"
#include "Services.h"
#include "StringList.h"
#include "zdAbout.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdCodePage.h"
#include "zdDataDrop.h"
#include "zdDataSets.h"
#include "zdDataTree.h"
#include "zdDesgnWorkspace.h"
#include "zdDesignerDialogsQt.h"
#include "zdDesignerModel.h"
#include "zdDialogsSecondHalf.h"
#include "zdDock.h"
#include "zdDsgnDialogs.h"
#include "zdEditExpr.h"
#include "zdEditOptions.h"
#include "zdEditReportSettings.h"
#include "zdEditStyle.h"
#include "zdEditVariables.h"
#include "zdInspector.h"
#include "zdNewItem.h"
#include "zdRes.h"
#include "zdReportComponent.h"
#include "zdReportTree.h"
#include "zdScriptDebugger.h"
#include "zdSyntaxMemo.h"

#include <QAction>
#include <QDialog>
#include <QDropEvent>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QMenu>
#include <QToolBar>

void TzdDesignerForm::attachTools()
{
    // Every editor dialog opened while this window lives is a window of ours.
    m_dialogs = std::make_unique<TzdQtDesignerDialogs>(this);
    m_dialogs->Units = m_model->UserUnits;
    m_dialogs->EditExpression = [this](const QString& Expr) {
        return zd::editExpressionDialog(this, Expr, m_model->report());
    };
    // The dialogs that ask the designer for an expression get the same editor.
    m_model->ExpressionEditor = m_dialogs->EditExpression;
    // Editors that read or write the script (event handlers) see the code
    // page's lines, and show the code page where they want the caret.
    m_model->OnScriptLines = [this] { commitCode(); };
    m_model->CodeToScript = [this] {
        if (m_codePage && m_codeEditor == m_codePage)
            m_codePage->SaveToReport();
    };
    m_model->ScriptToCode = [this] {
        if (m_codePage)
            m_codePage->LoadFromReport();
    };
    m_model->OnShowCodeAt = [this](int Line, int Column, bool Focus) { showCodeAt(Line, Column, Focus); };
    // Double click and Enter on an object open its editor.
    m_model->workspace().OnEditObject = [this] { m_model->EditSelected(); };
    m_dialogsScope = std::make_unique<TzdScopedDesignerDialogs>(*m_dialogs);

    m_inspector = new TzdObjectInspector(m_model);
    m_inspector->setObjectName(QStringLiteral("ObjectInspector"));
    m_inspector->OnModify = [this] {
        m_model->SetModifiedFlag(true);
        m_workspace->update();
        inspectorChanged();
    };
    // A key typed in the inspector that no shortcut of the window took: a
    // redo key with nothing typed left to redo redoes the designer's last
    // undone change, as Ctrl+Z there undoes it.
    m_inspector->OnKeyPreview = [this](int Key, Qt::KeyboardModifiers Modifiers) {
        if (!TzdObjectInspector::IsRedoKey(Key, Modifiers))
            return false;
        if (QAction* redo = m_actions["RedoCmd"]; redo->isEnabled())
            redo->trigger();
        return true;
    };
    m_inspector->OnSelectionChange = [this] {
        if (m_reportTree)
            m_reportTree->SelectDesignerSelection();
        m_workspace->update();
    };
    setToolWindow(QStringLiteral("zdObjectInspector"), m_inspector);

    m_dataTree = new TzdDataTreeForm;
    m_dataTree->setObjectName(QStringLiteral("DataTreeForm"));
    m_dataTree->SetReport(m_model->report());
    m_dataTree->Hosted = true;
    m_dataTree->ShowCheckBoxes(true);
    setToolWindow(QStringLiteral("zdDataTreeForm"), m_dataTree);
    m_model->DataTreeRefresher = [this] {
        if (m_dataTree)
            m_dataTree->UpdateItems();
    };

    m_reportTree = new TzdReportTreeForm(m_model);
    m_reportTree->setObjectName(QStringLiteral("ReportTreeForm"));
    m_reportTree->SetPopupMenu(m_pagePopup);
    m_reportTree->OnSelectionChange = [this] { syncFromModel(); };
    setToolWindow(QStringLiteral("zdReportTreeForm"), m_reportTree);

    // Fields dragged from the data tree become memos where they are dropped;
    // over the page they show the outline of what they make.
    m_workspace->OnDragOutside = [this](QObject* Source, QPoint At) {
        TzdDataTreeForm* source = TzdDataTreeForm::FromDragSource(Source);
        return source && zd::dataDragOver(*m_model, *source, At.x(), At.y());
    };
    m_workspace->OnDropOutside = [this](QObject* Source, QPoint At) {
        TzdDataTreeForm* source = TzdDataTreeForm::FromDragSource(Source);
        if (!source || !zd::dataDragOver(*m_model, *source, At.x(), At.y()))
            return false;
        zd::dataDrop(*m_model, *source, At.x(), At.y());
        return true;
    };

    m_codePage = new TzdCodePage(*m_model);
    m_codePage->setObjectName(QStringLiteral("CodePage"));
    // The watch window is one of the window's tool windows, at home in the
    // code page's dock site.
    m_codePage->CodeDockSite()->SetHostForm(this);
    zd::SetDockOwner(m_codePage->WatchDock(), this);
    m_codePage->OnShowCodePage = [this] {
        m_model->ShowCodePage();
        syncFromModel();
    };
    m_codePage->OnModified = [this] { updateToolbars(); };
    m_codePage->OnRunStateChanged = [this] { updateToolbars(); };
    m_codePage->OnStatusText = [this](const QString& Text) { m_statusPos->setText(Text); };
    m_codePage->Debugger().BeforeRun = [this] { return commitPendingEdits(); };
    m_codePage->Debugger().Preview = [this] { m_model->Preview(); };
    // The code page brings its own language choice.
    if (auto* codeTB = m_codePanel->findChild<QToolBar*>(QStringLiteral("CodeTB")))
        codeTB->hide();
    setCodeEditor(m_codePage);
    m_codePage->LoadFromReport();
    attachCodeKeys();

    // Commands that put another report in place: the tools show it.
    for (const char* name : {"NewReportCmd", "OpenCmd", "NewItemCmd"})
        connect(m_actions[QString::fromLatin1(name)], &QAction::triggered, this, [this] { reportChanged(); });

    RefreshListeners.push_back([this] { refreshTools(); });
    attachDialogCommands();
    attachMenuCommands();
    reportChanged();
}

void TzdDesignerForm::attachCodeKeys()
{
    const auto key = [this](const char* Sequence, std::function<void()> Command) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(Sequence)), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, Command] { runCommand(Command); });
    };
    key("Ctrl+E", [this] {
        m_codePage->Debugger().OnShowCodePage();
        m_codePage->CodeWindow()->setFocus();
    });
    key("F9", [this] { m_codePage->Debugger().Run(); });
    key("Ctrl+F2", [this] { m_codePage->Debugger().Stop(); });
    // On the code page the edit commands are the editor's own (the
    // designer's leave the code page alone).
    const auto editorCommand = [this](const char* Action, void (zd::SyntaxMemoModel::*Command)()) {
        connect(m_actions[QString::fromLatin1(Action)], &QAction::triggered, this, [this, Command] {
            if (m_model->CurrentTab() == 0)
                runCommand([this, Command] { (m_codePage->CodeWindow()->Model().*Command)(); });
        });
    };
    editorCommand("UndoCmd", &zd::SyntaxMemoModel::Undo);
    editorCommand("CutCmd", &zd::SyntaxMemoModel::CutToClipboard);
    editorCommand("CopyCmd", &zd::SyntaxMemoModel::CopyToClipboard);
    editorCommand("PasteCmd", &zd::SyntaxMemoModel::PasteFromClipboard);
    editorCommand("SelectAllCmd", &zd::SyntaxMemoModel::SelectAll);

    m_codePage->AttachDataTree(m_dataTree);
    m_dataTree->OnDblClick = [this] {
        if (m_model->CurrentTab() == 0) {
            const QString text = m_dataTree->InsertionText(-1);
            if (!text.isEmpty())
                m_codePage->InsertText(text);
            return;
        }
        TzdReport* report = m_model->report();
        if (m_dataTree->Tree(TzdDataTreeForm::tabData)->topLevelItemCount() == 0 && report &&
            report->DataSets()->Count() == 0)
            runCommand([this] { reportDataCmd(); });
    };
}

void TzdDesignerForm::helpCmd()
{
    // The code page, a dialog page and a selected dialog component have
    // pages of their own; everything else is the designer's page.
    QString topic = QStringLiteral("TzdDesignerForm");
    TzdComponent* page = m_model->CurrentPage;
    if (m_model->CurrentTab() == 0 || !page)
        topic = QStringLiteral("TzdSyntaxMemo");
    else if (dynamic_cast<TzdDialogPage*>(page))
        topic = QStringLiteral("TzdDialogPage");
    else if (!m_model->Selection.empty() && dynamic_cast<TzdDialogComponent*>(m_model->Selection.front()))
        topic = QStringLiteral("TzdDialogComponent");
    zdGetResources()->ShowHelpForClass(topic);
}

void TzdDesignerForm::attachDialogCommands()
{
    auto add = [this](const char* Name, const char* CaptionKey, void (TzdDesignerForm::*Handler)()) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(Name));
        a->setProperty("captionKey", QString::fromLatin1(CaptionKey));
        connect(a, &QAction::triggered, this, [this, Handler] { runCommand([this, Handler] { (this->*Handler)(); }); });
        addAction(a);
        m_actions[QString::fromLatin1(Name)] = a;
        return a;
    };
    QAction* tabOrder = add("TabOrderCmd", "2404", &TzdDesignerForm::tabOrderCmd);
    m_pagePopup->addAction(tabOrder);
    QAction* connections = add("ConnectionsCmd", "2474", &TzdDesignerForm::connectionsCmd);
    m_menus["View"]->addAction(connections);
    // Tab order only on dialog pages; connections only in the standalone designer.
    const auto showFitting = [this, tabOrder, connections] {
        tabOrder->setVisible(m_model->CurrentPage && m_model->ShownPageKind() == fpkDialogPage);
        TzdDesigner* designer = TzdDesigner::Current();
        connections->setVisible(designer && designer->Standalone);
    };
    connect(m_pagePopup, &QMenu::aboutToShow, this, showFitting);
    connect(m_menus["View"], &QMenu::aboutToShow, this, showFitting);
    RefreshListeners.push_back(showFitting);
    showFitting();
}

void TzdDesignerForm::inspectorChanged()
{
    // A name may have changed: the report tree, the page tabs and the
    // status bar show names. The inspector keeps its rows (it is where the
    // change comes from).
    if (m_syncing || m_closing)
        return;
    m_syncing = true;
    rebuildTabs();
    m_syncing = false;
    updateToolbars();
    updateStatus();
    if (m_reportTree) {
        m_reportTree->UpdateItems();
        m_toolsVersion = m_model->ObjectsVersion();
    }
}

void TzdDesignerForm::refreshTools()
{
    // The report changed: the trees show its objects again, so that none of
    // their nodes stands for an object that was freed.
    if (m_model->ObjectsVersion() != m_toolsVersion) {
        m_toolsVersion = m_model->ObjectsVersion();
        if (m_reportTree)
            m_reportTree->UpdateItems();
        if (datasetsOfReport() != m_dataTreeDatasets)
            refreshDataTree();
    }
    if (m_inspector) {
        m_inspector->UpdateObjectsList(m_model->PageObjects);
        m_inspector->SetSelectedObjects(m_model->Selection);
    }
    if (m_reportTree)
        m_reportTree->SelectDesignerSelection();
    if (m_codePage)
        m_codePage->UpdateControls();
}

void TzdDesignerForm::refreshDataTree()
{
    if (!m_dataTree)
        return;
    m_dataTree->UpdateItems();
    m_dataTreeDatasets = datasetsOfReport();
}

std::vector<quint32> TzdDesignerForm::datasetsOfReport() const
{
    QStringList names;
    std::vector<TzdDataSet*> objects;
    m_model->report()->ListReportDatasets(names, objects, false);
    std::vector<quint32> handles;
    for (TzdDataSet* ds : objects)
        handles.push_back(plat::ObjectToHandle(ds));
    return handles;
}

void TzdDesignerForm::reportChanged()
{
    if (m_codePage)
        m_codePage->LoadFromReport();
    refreshDataTree();
    if (m_reportTree)
        m_reportTree->UpdateItems();
    m_toolsVersion = m_model->ObjectsVersion();
    refreshTools();
}

// ---------------------------------------------------------------- commands

void TzdDesignerForm::previewCmd()
{
    if (m_codePage && m_codePage->Debugger().Paused()) {
        m_codePage->Debugger().Run();
        return;
    }
    m_model->Preview();
}

void TzdDesignerForm::newItemCmd()
{
    TzdNewItemForm form(*m_model, this);
    if (plat::ExecModal(form) == QDialog::Accepted)
        form.Perform();
}

void TzdDesignerForm::showCodeAt(int Line, int Column, bool Focus)
{
    // Called from inside an editor (the inspector's, the workspace's): the
    // windows are brought up to date once it has returned.
    QTimer::singleShot(0, this, [this, Line, Column, Focus] {
        if (m_model->CurrentPage)
            m_model->SelectPage(nullptr);
        syncFromModel();
        if (!m_codePage)
            return;
        QStringList script;
        const zd::TStringList* text = m_model->report()->ScriptText();
        for (int i = 0; i < text->Count(); ++i)
            script << text->Strings(i);
        if (m_codePage->CodeWindow()->Lines() != script)
            m_codePage->LoadFromReport();
        // Positions count UTF-16 units (the script engine's); the editor
        // counts characters.
        zd::SyntaxMemoModel& editor = m_codePage->CodeWindow()->Model();
        editor.SetCaretPos(editor.ColumnOfUnit(Line, Column), Line);
        if (Focus)
            m_codePage->CodeWindow()->setFocus();
    });
}

void TzdDesignerForm::pageSettingsCmd()
{
    if (!m_model->IsEnabled(QStringLiteral("PageSettingsCmd")) || !m_model->CurrentPage)
        return;
    m_dialogs->Units = m_model->UserUnits;
    if (!zdDesignerDialogs().EditPage(m_model->CurrentPage))
        return;
    m_model->SetModifiedFlag(true);
    m_model->FitWorkspaceToPaper();
}

void TzdDesignerForm::reportDataCmd()
{
    if (!m_model->IsEnabled(QStringLiteral("ReportDataCmd")))
        return;
    if (!zd::dialogs::EditReportData(m_model->report()))
        return;
    m_model->SetModifiedFlag(true);
    refreshDataTree();
}

void TzdDesignerForm::variablesCmd()
{
    if (!m_model->IsEnabled(QStringLiteral("VariablesCmd")))
        return;
    TzdVarEditorForm form(m_model->report(), this);
    if (plat::ExecModal(form) != QDialog::Accepted)
        return;
    m_model->SetModifiedFlag(true);
    refreshDataTree();
}

void TzdDesignerForm::reportStylesCmd()
{
    if (!m_model->IsEnabled(QStringLiteral("ReportStylesCmd")))
        return;
    TzdStyleEditorForm form(m_model->report(), this);
    if (plat::ExecModal(form) != QDialog::Accepted)
        return;
    m_model->SetModifiedFlag(true);
    m_workspace->update();
}

void TzdDesignerForm::reportOptionsCmd()
{
    if (!m_model->IsEnabled(QStringLiteral("ReportOptionsCmd")))
        return;
    TzdReportEditorForm form(m_model->report(), m_model, this);
    if (plat::ExecModal(form) != QDialog::Accepted)
        return;
    // The dialog reloads the designer itself when the base report changed.
    m_model->SetModifiedFlag(true);
}

void TzdDesignerForm::optionsCmd()
{
    zd::DesignerOptions o;
    o.Units = int(m_model->UserUnits);
    o.Grid1 = m_model->Grid1;
    o.Grid2 = m_model->Grid2;
    o.Grid3 = m_model->Grid3;
    o.Grid4 = m_model->Grid4;
    // No unit choice on a dialog page or in characters.
    o.GridKind = m_model->workspace().GridKind();
    o.ShowGrid = m_showGrid;
    o.GridAlign = GridAlign();
    o.EditAfterInsert = m_model->EditAfterInsert;
    o.ShowBandCaptions = ShowBandCaptions;
    o.DropFields = DropFields;
    o.ShowStartup = ShowStartup;
    o.StartupOffered = TzdDesigner::Current() && TzdDesigner::Current()->Standalone;
    o.FreeBands = FreeBands;
    o.BandsGap = BandsGap;
    o.CodeFontName = ScriptFontName;
    o.CodeFontSize = ScriptFontSize;
    o.MemoFontName = MemoFontName;
    o.MemoFontSize = MemoFontSize;
    o.UseObjectFont = UseObjectFont;
    o.WorkspaceColor = WorkspaceColor;
    o.ToolsColor = ToolsColor;
    o.GridLCD = GridLCD;
    TzdOptionsEditor form(o, this);
    form.RestoreDefaults = [this] { ReadSettings(true); };
    if (plat::ExecModal(form) != QDialog::Accepted)
        return;
    // The defaults were read and applied as they were restored.
    if (form.DefaultsRestored())
        return;
    if (o.Units != int(m_model->UserUnits)) {
        m_model->UserUnits = TzdRulerUnits(o.Units);
        m_model->SetUnits(m_model->UserUnits);
    }
    m_model->SetGrid(1, o.Grid1);
    m_model->SetGrid(2, o.Grid2);
    m_model->SetGrid(3, o.Grid3);
    m_model->SetGrid(4, o.Grid4);
    m_model->EditAfterInsert = o.EditAfterInsert;
    SetShowGrid(o.ShowGrid);
    SetGridAlign(o.GridAlign);
    ShowBandCaptions = o.ShowBandCaptions;
    DropFields = o.DropFields;
    ShowStartup = o.ShowStartup;
    FreeBands = o.FreeBands;
    BandsGap = o.BandsGap;
    ScriptFontName = o.CodeFontName;
    ScriptFontSize = o.CodeFontSize;
    MemoFontName = o.MemoFontName;
    MemoFontSize = o.MemoFontSize;
    UseObjectFont = o.UseObjectFont;
    WorkspaceColor = o.WorkspaceColor;
    ToolsColor = o.ToolsColor;
    GridLCD = o.GridLCD;
    ApplySettings();
}

void TzdDesignerForm::tabOrderCmd()
{
    if (!m_model->CurrentPage || m_model->ShownPageKind() != fpkDialogPage)
        return;
    if (zd::dialogs::EditTabOrder(m_model))
        m_model->SetModifiedFlag(true);
    // The object lists follow the new (or restored) child order either way.
    m_model->RebuildObjects();
}

void TzdDesignerForm::connectionsCmd()
{
    TzdDesigner* designer = TzdDesigner::Current();
    if (!designer || !designer->Standalone)
        return;
    zd::dialogs::EditConnections(m_model->report());
}

void TzdDesignerForm::aboutCmd()
{
    TzdAboutForm form(this);
    plat::ExecModal(form);
}
