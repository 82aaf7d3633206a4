/*
 * Builds a text snapshot of the designer window's page tab, data tree, script debugger, shown
 * windows and code editor, and rewrites a file whenever that snapshot changes. watchCodeState
 * starts a timer owned by the window. Each tick calls codeState, which writes the tab line, then
 * the dataTreeState and debugState lines, then the editor's geometry, caret, lines, breakpoints,
 * bookmarks and completion list. Rectangles are given in global screen coordinates so a script can
 * click them. The last text written is kept between ticks, so the file is replaced only when
 * something changed.
 */
#include "codestate.h"

#include "zdClass_report.h"
#include "zdCodePage.h"
#include "zdDataTree.h"
#include "zdDesgnForm.h"
#include "zdDesignerModel.h"
#include "zdEvaluate.h"
#include "zdScriptDebugger.h"
#include "zdSyntaxMemo.h"
#include "zdWatches.h"

#include <QApplication>

#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTabBar>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

constexpr int kPollMs = 100;

// The widget of class T (a class without its own meta-object, so found by
// its C++ type).
template <class T>
T* findWidget(QWidget* Window)
{
    // findChildren searches the whole subtree, and the first match in its order is returned, so
    // only one widget of type T is ever reported.
    for (QWidget* w : Window->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w))
            return t;
    return nullptr;
}

QString rectText(const QWidget* W)
{
    const QPoint at = W->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(W->width()).arg(W->height());
}

// R is in W's own coordinates; only its corner is mapped to the screen, and its size is kept.
QString rectText(const QWidget* W, QRect R)
{
    const QPoint at = W->mapToGlobal(R.topLeft());
    return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(R.width()).arg(R.height());
}

// The data tree's tabs and the nodes of its shown tree that are in view.
void dataTreeState(QWidget* Window, QTextStream& out)
{
    auto* form = findWidget<TzdDataTreeForm>(Window);
    if (!form || !form->isVisible())
        return;
    out << "datatree " << form->ActiveTab() << '\n';
    if (auto* tabs = form->findChild<QTabBar*>())
        for (int i = 0; i < tabs->count(); ++i)
            out << "datatab " << i << ' ' << rectText(tabs, tabs->tabRect(i)) << '\n';
    QTreeWidget* tree = form->Tree(form->ActiveTab());
    if (!tree || !tree->isVisible())
        return;
    QWidget* view = tree->viewport();
    // The iterator visits every item, including collapsed ones. The center test keeps only items
    // whose middle lies inside the viewport, so a row half scrolled off may still be listed.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QRect r = tree->visualItemRect(*it);
        if (r.isValid() && view->rect().contains(r.center()))
            out << "node " << rectText(view, r) << ' ' << (*it)->text(0) << '\n';
    }
}

// The debugger's run, the watches, and the windows shown while it runs.
void debugState(QWidget* Window, QTextStream& out)
{
    auto* form = dynamic_cast<TzdDesignerForm*>(Window);
    if (auto* page = findWidget<TzdCodePage>(Window)) {
        const zd::ScriptDebugger& d = page->Debugger();
        out << "debug ";
        TzdReport* report = form ? form->Model().report() : nullptr;
        TzdCustomPreviewPages* pages = report ? report->ActivePreviewPages() : nullptr;
        // Paused is tested first, so a paused run never reads as running. "shown" needs the
        // debugger still running while the report engine has stopped and its preview already has
        // at least one page.
        if (d.Paused())
            out << "paused " << d.PausedLine();
        else if (!d.Running())
            out << "idle";
        else if (report && !report->EngineRunning() && pages && pages->GetPageCount() > 0)
            out << "shown";
        else
            out << "running";
        out << '\n';
        QListWidget* watches = page->WatchForm()->WatchLB();
        for (int i = 0; i < watches->count(); ++i)
            out << "watch " << watches->item(i)->text() << '\n';
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        // A name is never empty, so the name stays one space-free field and the title, which may
        // hold spaces, is the rest of the line.
        const QString name = top->objectName().isEmpty() ? QStringLiteral("-") : top->objectName();
        out << "window " << top->winId() << ' ' << name << ' ' << top->windowTitle() << '\n';
        if (auto* evaluate = dynamic_cast<TzdEvaluateForm*>(top))
            out << "result " << evaluate->ResultM()->toPlainText() << '\n';
        if (auto* box = qobject_cast<QMessageBox*>(top))
            out << "message " << box->text() << '\n';
    }
}

QString codeState(QWidget* Window)
{
    QString text;
    QTextStream out(&text);
    if (auto* form = dynamic_cast<TzdDesignerForm*>(Window))
        out << "tab " << form->PageTabs()->currentIndex() << '\n';
    dataTreeState(Window, out);
    debugState(Window, out);
    auto* memo = findWidget<TzdSyntaxMemo>(Window);
    if (!memo)
        return text;
    const zd::SyntaxMemoModel& m = memo->Model();
    if (memo->isVisible())
        out << "codewindow " << rectText(memo->viewport()) << '\n';
    out << "cells " << memo->CellWidth() << ' ' << memo->CellHeight() << " gutter " << memo->GutterWidth()
        << " top " << m.TopLine << " left " << m.LeftColumn << '\n';
    out << "caret " << m.CaretPos().column << ' ' << m.CaretPos().line << '\n';
    for (int i = 1; i <= m.LineCount(); ++i)
        out << "line " << i << ' ' << m.Line(i) << '\n';
    out << "breakpoints";
    for (int line : m.BreakpointLines())
        out << ' ' << line;
    out << '\n';
    out << "bookmarks";
    for (int n = 0; n < zd::SyntaxMemoModel::kBookmarkCount; ++n)
        if (m.Bookmark(n) >= 0)
            out << ' ' << n << ':' << m.Bookmark(n) + 1;
    out << '\n';
    QListWidget* list = memo->CompletionList();
    // The list is judged by the visibility of its top-level window, and that window's rectangle is
    // the one reported.
    const bool shown = list && list->window()->isVisible();
    out << "completion " << (shown ? "shown " + rectText(list->window()) : QStringLiteral("hidden")) << '\n';
    if (shown)
        for (int i = 0; i < list->count(); ++i)
            out << "item " << list->item(i)->text() << '\n';
    return text;
}

} // namespace

namespace zddesign {

void watchCodeState(QWidget* Window, const QString& FileName)
{
    // The timer and the connection both belong to Window, so polling stops when the window is
    // destroyed.
    auto* timer = new QTimer(Window);
    // The string is shared by every copy of the lambda and starts empty, so a snapshot with no
    // text is never written.
    auto last = std::make_shared<QString>();
    QObject::connect(timer, &QTimer::timeout, Window, [Window, FileName, last] {
        const QString state = codeState(Window);
        if (state == *last)
            return;
        QSaveFile file(FileName);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
            return;
        file.write(state.toUtf8());
        // The text is remembered only after a successful commit, so a failed write is tried again
        // on the next tick.
        if (file.commit())
            *last = state;
    });
    timer->start(kPollMs);
}

} // namespace zddesign
