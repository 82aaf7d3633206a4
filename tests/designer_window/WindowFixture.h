#pragma once
// The designer window over a designer model on an empty report, with
// scripted UI services and a temporary folder for its files, shared by the
// window's tests.

#include "../DesignerTestUnits.h"
#include "../EventWait.h"
#include "Canvas.h"
#include "Metafile.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "zdBarcodeView.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdDMPClass.h"
#include "zdDesgnForm.h"
#include "zdDesgnWorkspace.h"
#include "zdDesignerModel.h"
#include "zdEditors.h"
#include "zdInspector.h"

#include <QDialog>
#include <QDockWidget>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace windowtest {

inline void startUnits()
{
    testunits::startDesignerUnits();
}

// A run's preview beside the designer, as the script debugger shows it,
// until the test closes it; its result.
inline int showPreviewBeside(QDialog& Preview)
{
    Preview.setWindowModality(Qt::NonModal);
    Preview.show();
    QEventLoop loop;
    QObject::connect(&Preview, &QDialog::finished, &loop, &QEventLoop::quit);
    if (Preview.isVisible())
        loop.exec();
    return Preview.result();
}

struct Window : ::testing::Test {
    plat::ScriptedServices ui;
    plat::ScopedServices useUi{ui};
    QTemporaryDir dir;
    TzdReport report;
    // A dialog that a test does not answer with a runner of its own (an
    // object's editor after inserting it, as the designer's option has it)
    // is cancelled: no test waits for a user. A preview stays open beside
    // the designer until the test closes it, as the script debugger shows
    // it.
    QStringList unansweredDialogs;
    plat::ScopedModalRunner cancelUnanswered{[this](QDialog& d) {
        if (d.objectName() == u"zdPreviewDialog")
            return showPreviewBeside(d);
        unansweredDialogs << d.objectName();
        return int(QDialog::Rejected);
    }};
    std::unique_ptr<TzdDesignerForm> form;

    Window()
    {
        startUnits();
        report.IniFile = path("ZazaDuzudi.ini");
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // The pages of a template as it comes from a file, before the window
    // opens: the data page "Data" and the report page "Page1".
    TzdReportPage* templatePages()
    {
        auto* data = new TzdDataPage(&report);
        data->SetName(QStringLiteral("Data"));
        data->SetParent(&report);
        auto* page = new TzdReportPage(&report);
        page->SetName(QStringLiteral("Page1"));
        page->SetParent(&report);
        return page;
    }
    void open()
    {
        form = std::make_unique<TzdDesignerForm>(new zd::DesignerModel(nullptr, &report, false), nullptr, true);
        form->resize(1000, 700);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        // Keys and shortcuts the tests press go to the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), test::kStateTimeoutMs));
    }
    zd::DesignerModel& model() { return form->Model(); }
    // Clicks through the menus as a user does: the first item is a menu of
    // the menu bar, each next one an item of the menu that opened before it
    // (a submenu opens, a command runs).
    void clickMenus(const std::vector<QAction*>& Path)
    {
        QWidget* from = form->menuBar();
        for (QAction* item : Path) {
            ASSERT_NE(item, nullptr);
            auto* bar = qobject_cast<QMenuBar*>(from);
            const QRect place = bar ? bar->actionGeometry(item) : static_cast<QMenu*>(from)->actionGeometry(item);
            ASSERT_TRUE(from->isVisible() && place.isValid()) << qPrintable(item->objectName());
            QTest::mouseClick(from, Qt::LeftButton, {}, place.center());
            if (QMenu* sub = item->menu()) {
                ASSERT_TRUE(test::eventsUntil([sub] { return sub->isVisible(); })) << qPrintable(sub->objectName());
                from = sub;
            }
        }
    }
    QList<plat::ServiceCall> messageBoxes() const
    {
        QList<plat::ServiceCall> boxes;
        for (const plat::ServiceCall& c : ui.Calls())
            if (c.kind == u"MessageBox")
                boxes << c;
        return boxes;
    }
    template <class T = QWidget> T* child(const char* name)
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The texts a paint of the whole workspace draws, joined by '|'; the
    // paint itself never raises.
    QString paintedTexts()
    {
        plat::TMetafile mf;
        {
            plat::TMetafileCanvas canvas(mf);
            EXPECT_NO_THROW(form->Workspace()->PaintTo(canvas, form->Workspace()->rect()));
        }
        QStringList texts;
        for (const plat::TMetafileTextItem& t : mf.TextItems())
            texts << t.text;
        return texts.join(u'|');
    }
    // The object inspector of the window.
    TzdObjectInspector* inspector()
    {
        auto* dock = form->findChild<QDockWidget*>(QStringLiteral("zdObjectInspector"));
        return dock ? dynamic_cast<TzdObjectInspector*>(dock->widget()) : nullptr;
    }
    // The grid of the inspector and the middle of the value cell of its row
    // Name (at any level), scrolled into view as the user would.
    std::pair<QWidget*, QPoint> inspectorValue(const QString& Name)
    {
        TzdObjectInspector* insp = inspector();
        const int row = insp ? insp->FindRow(Name) : -1;
        EXPECT_GE(row, 0) << qPrintable(Name);
        auto* grid = insp->findChild<QWidget*>(QStringLiteral("PB"));
        const QPoint value(insp->DividerOffset() + 20, std::max(row, 0) * insp->RowHeight() + insp->RowHeight() / 2);
        insp->findChild<QScrollArea*>(QStringLiteral("Box"))->ensureVisible(value.x(), value.y(), 0, insp->RowHeight());
        return {grid, value};
    }
    // A click on the value of row Name: its editing line, with the focus.
    QLineEdit* clickInspectorValue(const QString& Name)
    {
        auto [grid, value] = inspectorValue(Name);
        QTest::mouseClick(grid, Qt::LeftButton, {}, value);
        auto* edit = inspector()->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        EXPECT_TRUE(edit->isVisible()) << qPrintable(Name);
        return edit;
    }
    // A click on the workspace at page units (x, y).
    void clickPage(long double x, long double y, Qt::KeyboardModifiers mods = {})
    {
        TDesignerWorkspace* ws = form->Workspace();
        const long double s = model().Scale();
        const QPoint p(int(std::lround(double(x * s))), int(std::lround(double(y * s))));
        QTest::mouseMove(ws, p);
        QTest::mousePress(ws, Qt::LeftButton, mods, p);
        QTest::mouseRelease(ws, Qt::LeftButton, mods, p);
    }
};

} // namespace windowtest
