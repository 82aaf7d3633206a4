// From the program to the designer: the report list ("Sestavy") with a
// template chosen, "Editace" opens the designer window on that template;
// closing it with changes asks to save, and the answer decides what is
// left in the file.

#include "Sestavy_f.h"

#include "CupsSandbox.h"
#include "Dialogs_fixture.h"
#include "../InkPicture.h"
#include "LabelTemplate_fixture.h"
#include "Canvas.h"
#include "Metafile.h"
#include "zdBarcodeEditorForm.h"
#include "zdBarcodeView.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_report.h"
#include "zdCodePage.h"
#include "zdDMPClass.h"
#include "zdDesgnForm.h"
#include "zdDesgnWorkspace.h"
#include "zdDesignerModel.h"
#include "zdEditors.h"
#include "zdEngine.h"
#include "zdInspector.h"
#include "zdPreviewForm.h"
#include "zdReportWindows.h"
#include "zdRes.h"
#include "zdSyntaxMemo.h"
#include "../DialogPageTemplate.h"
#include "../EventWait.h"
#include "../core/zdToolRunner.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QXmlStreamReader>

#include <map>

using namespace dialogtest;

namespace {

class ReportListDesigner : public DialogTest {
protected:
    void SetUp() override
    {
        static const bool started = [] {
            zd::startReportUnit();
            zd::startBarcodeViewRTTIUnit();
            zd::startBarcodeViewUnit();
            zd::startDotMatrixUnit();
            zd::startDesignerEditorsUnit();
            zd::startEngineUnit();
            return true;
        }();
        (void)started;
        // The program's own report windows and designer, as it starts them;
        // put back afterwards for the other tests of the program.
        previousClass = zdDesignerClass;
        previousWindows = zdReportWindows();
        zd::startDesignerFormUnit();
        DialogTest::SetUp();
    }
    void TearDown() override
    {
        DialogTest::TearDown();
        zdDesignerClass = previousClass;
        zdSetReportWindows(previousWindows);
    }

    QString ses() const { return dir.filePath(QStringLiteral("Ses/")); }

    // A template with one page holding a master data band and a memo.
    void writeTemplate(const QString& File, const QString& Name)
    {
        TzdReport r;
        r.ReportOptions()->Name = Name;
        auto* page = new TzdReportPage(&r);
        page->SetParent(&r);
        page->SetName(QStringLiteral("Page1"));
        auto* band = new TzdMasterData(page);
        band->SetParent(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 20, 200, 30);
        auto* memo = new TzdMemoView(band);
        memo->SetParent(band);
        memo->SetName(QStringLiteral("Kod"));
        memo->SetBounds(0, 0, 200, 30);
        memo->SetText(Name);
        QDir().mkpath(ses());
        r.SaveToFile(ses() + File);
    }

    // Opens the list, chooses the second template and presses "Editace";
    // Inside runs in the designer window while it is shown.
    void editSecondTemplate(const std::function<void(QDialog&, TzdDesignerForm&)>& Inside)
    {
        writeTemplate(QStringLiteral("A_ean.zd3"), QStringLiteral("EAN"));
        writeTemplate(QStringLiteral("b_kody.zd3"), QStringLiteral("Kody"));
        TSestavyZazaDuzudi list(window->ClientDataSet1, window->AdresarProgramu);
        list.show();
        QTreeWidgetItem* group = list.SeznamSestav->topLevelItem(0);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->childCount(), 2);
        list.SeznamSestav->setCurrentItem(group->child(1));
        ASSERT_TRUE(list.Tl_Editace->isEnabled());
        bool shown = false;
        onModal([&](QDialog& d) {
            shown = true;
            EXPECT_EQ(d.objectName(), QStringLiteral("zdDesignerDialog"));
            auto* form = d.findChild<TzdDesignerForm*>();
            EXPECT_NE(form, nullptr);
            if (form)
                Inside(d, *form);
            return int(d.result());
        });
        QTest::mouseClick(list.Tl_Editace, Qt::LeftButton);
        EXPECT_TRUE(shown);
    }

    QString question() const
    {
        return QString::fromUtf8("Uložit změny do b_kody.zd3?");
    }
    QStringList questions() const
    {
        QStringList out;
        for (const QString& m : messages())
            if (m == question())
                out << m;
        return out;
    }
    // The saved template's bands by class name.
    QStringList savedPageHeaders() const
    {
        TzdReport r;
        EXPECT_TRUE(r.LoadFromFile(ses() + QStringLiteral("b_kody.zd3")));
        QStringList out;
        for (TzdComponent* c : r.AllObjects())
            if (dynamic_cast<TzdPageHeader*>(c))
                out << c->Name();
        return out;
    }

    // The shipped templates in the program's "Ses".
    void copyShippedTemplates()
    {
        QDir().mkpath(ses());
        const QString shipped = QStringLiteral(SORVAMET_BIN_DIR "/Ses/");
        for (const QString& f : QDir(shipped).entryList({QStringLiteral("*.zd3")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped + f, ses() + f));
    }

    // Opens the list, chooses File and presses "Editace"; Inside runs in the
    // designer window once it is shown and painted.
    void editTemplate(const QString& File, const std::function<void(QDialog&, TzdDesignerForm&)>& Inside)
    {
        TSestavyZazaDuzudi list(window->ClientDataSet1, window->AdresarProgramu);
        list.show();
        const auto& found = list.Predlohy();
        const auto it = std::find_if(found.begin(), found.end(),
                                     [&](const TVlastnostPredlohy& p) { return p.Soubor == File; });
        ASSERT_NE(it, found.end()) << File.toStdString();
        list.SeznamSestav->setCurrentItem(list.SeznamSestav->topLevelItem(0)->child(it->Cislo - 1));
        ASSERT_TRUE(list.Tl_Editace->isEnabled());
        // The template as the list loaded it, written by the report itself:
        // what the designer must give back for what the user leaves alone.
        list.zdReport1->SaveToFile(path("loaded.zd3"));
        bool shown = false;
        onModal([&](QDialog& d) {
            shown = true;
            auto* form = d.findChild<TzdDesignerForm*>();
            EXPECT_NE(form, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            // The workspace draws its page (and measures what it draws).
            if (form)
                form->Workspace()->grab();
            QCoreApplication::processEvents();
            if (form)
                Inside(d, *form);
            return int(d.result());
        });
        QTest::mouseClick(list.Tl_Editace, Qt::LeftButton);
        EXPECT_TRUE(shown);
    }

    TzdDesignerClass previousClass = nullptr;
    TzdReportWindows* previousWindows = nullptr;
};

// The elements of a template read by a second parser: for each object (by
// its Name; the report and the nested items by their place) its class and
// its attributes.
using TemplateObjects = std::map<QString, std::map<QString, QString>>;

TemplateObjects templateObjects(const QByteArray& xml)
{
    TemplateObjects out;
    QXmlStreamReader reader(xml);
    QStringList path;
    std::map<QString, int> counts;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            path.removeLast();
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const QString tag = reader.name().toString();
        QString key = reader.attributes().value(QStringLiteral("Name")).toString();
        if (key.isEmpty()) {
            const QString place = (path.isEmpty() ? QString() : path.last() + u'/') + tag;
            key = place + u'#' + QString::number(counts[place]++);
        }
        path << key;
        auto& attrs = out[key];
        attrs[QStringLiteral("(class)")] = tag;
        for (const QXmlStreamAttribute& a : reader.attributes())
            attrs[a.name().toString()] = a.value().toString();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return out;
}

bool sameValue(const QString& a, const QString& b)
{
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    return okA && okB ? std::abs(x - y) < 1e-4 : a == b;
}

// "object.attribute: old -> new" for every value that differs; with All
// also for every value only one of the two has. The report's creation and
// change dates aside.
QStringList differences(const TemplateObjects& Before, const TemplateObjects& After, bool All)
{
    QStringList out;
    auto dated = [](const QString& name) {
        return name == u"ReportOptions.CreateDate" || name == u"ReportOptions.LastChange";
    };
    for (const auto& [object, attrs] : Before) {
        const auto it = After.find(object);
        if (it == After.end()) {
            out << object + QStringLiteral(": gone");
            continue;
        }
        for (const auto& [name, value] : attrs) {
            const auto v = it->second.find(name);
            if (dated(name))
                continue;
            if (v == it->second.end()) {
                if (All)
                    out << object + u'.' + name + QStringLiteral(": ") + value + QStringLiteral(" -> (none)");
            }
            else if (!sameValue(value, v->second))
                out << object + u'.' + name + QStringLiteral(": ") + value + QStringLiteral(" -> ") + v->second;
        }
        if (All)
            for (const auto& [name, value] : it->second)
                if (!attrs.count(name) && !dated(name))
                    out << object + u'.' + name + QStringLiteral(": (none) -> ") + value;
    }
    if (All)
        for (const auto& [object, attrs] : After)
            if (!Before.count(object))
                out << object + QStringLiteral(": new");
    return out;
}

// The object named Name clicked on the workspace and moved one unit with
// Ctrl and the arrow key (to the right unless said).
void moveOneUnit(TzdDesignerForm& Form, const QString& Name, Qt::Key Arrow = Qt::Key_Right)
{
    TzdComponent* obj = Form.Model().report()->FindObject(Name);
    ASSERT_NE(obj, nullptr);
    const long double s = Form.Model().Scale();
    QTest::mouseClick(Form.Workspace(), Qt::LeftButton, {},
                      QPoint(int(std::lround(double((obj->GetAbsLeft() + obj->Width() / 2) * s))),
                             int(std::lround(double((obj->GetAbsTop() + obj->Height() / 2) * s)))));
    ASSERT_EQ(Form.Model().Selection, std::vector<TzdComponent*>{obj});
    QTest::keyClick(Form.Workspace(), Arrow, Qt::ControlModifier);
}

void insertPageHeader(TzdDesignerForm& Form)
{
    QAction* item = Form.BandsPopup()->findChild<QAction*>(QStringLiteral("BandItem2"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(Form.Model().Modified);
}

} // namespace

TEST_F(ReportListDesigner, EditaceOpensTheChosenTemplateAndYesSavesTheChanges)
{
    editSecondTemplate([&](QDialog& d, TzdDesignerForm& form) {
        EXPECT_TRUE(form.Model().report()->FileName.endsWith(QStringLiteral("b_kody.zd3")));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("ZazaDuzudi - b_kody.zd3"));
        EXPECT_NE(form.Model().report()->FindObject(QStringLiteral("MasterData1")), nullptr);
        insertPageHeader(form);
        ui.AnswerMessage(plat::IDYES);
        d.reject();
        EXPECT_FALSE(d.isVisible() && form.isVisible());
    });
    EXPECT_EQ(questions().size(), 1);
    EXPECT_EQ(savedPageHeaders(), QStringList{QStringLiteral("PageHeader1")});
}

TEST_F(ReportListDesigner, CancelKeepsTheDesignerOpenAndNoLeavesTheFileAsItWas)
{
    const QString file = ses() + QStringLiteral("b_kody.zd3");
    QByteArray before;
    editSecondTemplate([&](QDialog& d, TzdDesignerForm& form) {
        before = readAll(file);
        insertPageHeader(form);
        ui.AnswerMessage(plat::IDCANCEL);
        d.reject();
        EXPECT_TRUE(form.isVisible()) << "Cancel keeps the window";
        ui.AnswerMessage(plat::IDNO);
        d.reject();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(questions().size(), 2);
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(readAll(file), before);
}

TEST_F(ReportListDesigner, ClosingWithoutChangesAsksNothing)
{
    editSecondTemplate([&](QDialog& d, TzdDesignerForm&) { d.reject(); });
    EXPECT_TRUE(questions().isEmpty());
}

// A shipped template opened from the list and saved at once: every object
// keeps every value the file holds (one equal to its default may be left
// out, as the loaded template leaves it out), has no other value than the
// loaded template, and no path of this machine goes into the file.
TEST_F(ReportListDesigner, SavingWithoutChangesKeepsEveryValueOfTheShippedTemplates)
{
    copyShippedTemplates();
    for (const char* name : {"Code128.zd3", "EAN13.zd3", "QR.zd3"}) {
        const QString file = ses() + QString::fromLatin1(name);
        const QByteArray original = readAll(file);
        editTemplate(QString::fromLatin1(name), [&](QDialog& d, TzdDesignerForm& form) {
            QAction* save = form.findChild<QAction*>(QStringLiteral("SaveCmd"));
            ASSERT_NE(save, nullptr);
            save->setEnabled(true);
            save->trigger();
            d.reject();
        });
        const QByteArray saved = readAll(file);
        ASSERT_NE(saved, original) << name << ": not saved";
        EXPECT_EQ(differences(templateObjects(original), templateObjects(saved), false).join(u'\n').toStdString(), "")
            << name;
        EXPECT_EQ(differences(templateObjects(readAll(path("loaded.zd3"))), templateObjects(saved), true)
                      .join(u'\n')
                      .toStdString(),
                  "")
            << name;
        EXPECT_FALSE(saved.contains(QDir(dir.path()).canonicalPath().toUtf8())) << name;
        EXPECT_FALSE(saved.contains(dir.path().toUtf8())) << name;
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
}

// One memo moved one unit to the right with Ctrl+Right and the template
// saved: the file differs from the shipped one in that memo's Left alone.
TEST_F(ReportListDesigner, SavingAfterOneChangeChangesOnlyThat)
{
    copyShippedTemplates();
    const QString file = ses() + QStringLiteral("Code128.zd3");
    const QByteArray original = readAll(file);
    editTemplate(QStringLiteral("Code128.zd3"), [&](QDialog& d, TzdDesignerForm& form) {
        moveOneUnit(form, QStringLiteral("Pole1"));
        form.Workspace()->grab();
        ui.AnswerMessage(plat::IDYES);
        d.reject();
    });
    const QString asked = QString::fromUtf8("Uložit změny do Code128.zd3?");
    EXPECT_EQ(messages(), QStringList{asked});
    const QByteArray saved = readAll(file);
    EXPECT_EQ(differences(templateObjects(original), templateObjects(saved), false).join(u'\n').toStdString(),
              "Pole1.Left: 10 -> 11");
    EXPECT_EQ(differences(templateObjects(readAll(path("loaded.zd3"))), templateObjects(saved), true)
                  .join(u'\n')
                  .toStdString(),
              "Pole1.Left: 10 -> 11");
}

// A shipped template opened from the list, changed and saved with Ctrl+S:
// the report list's own run settings (its preview buttons and zoom, the
// text of the default printer) do not go into the file.
TEST_F(ReportListDesigner, SavingWritesNoValueOfTheReportListsRuns)
{
    copyShippedTemplates();
    const QString file = ses() + QStringLiteral("Code128.zd3");
    const QByteArray original = readAll(file);
    editTemplate(QStringLiteral("Code128.zd3"), [&](QDialog& d, TzdDesignerForm& form) {
        moveOneUnit(form, QStringLiteral("Pole1"));
        QTest::keyClick(form.Workspace(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(form.Model().Modified);
        d.reject();
    });
    const QByteArray saved = readAll(file);
    ASSERT_NE(saved, original);
    for (const char* never : {"PreviewOptions.", "EngineOptions.", "PrintOptions.Printer"})
        EXPECT_FALSE(saved.contains(never)) << never << "\n" << saved.constData();
    EXPECT_EQ(differences(templateObjects(original), templateObjects(saved), false).join(u'\n').toStdString(),
              "Pole1.Left: 10 -> 11");
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
}

// Pole1 moved and saved with Ctrl+S, then Ctrl+Z: Save is enabled again,
// closing asks, and "Ano" writes the template back with every value it was
// shipped with.
TEST_F(ReportListDesigner, AnUndoAfterCtrlSIsAskedAboutAndSaved)
{
    copyShippedTemplates();
    const QString file = ses() + QStringLiteral("Code128.zd3");
    const QByteArray original = readAll(file);
    editTemplate(QStringLiteral("Code128.zd3"), [&](QDialog& d, TzdDesignerForm& form) {
        moveOneUnit(form, QStringLiteral("Pole1"));
        QTest::keyClick(form.Workspace(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(differences(templateObjects(original), templateObjects(readAll(file)), false)
                      .join(u'\n')
                      .toStdString(),
                  "Pole1.Left: 10 -> 11");
        QAction* save = form.findChild<QAction*>(QStringLiteral("SaveCmd"));
        ASSERT_NE(save, nullptr);
        EXPECT_FALSE(save->isEnabled());
        QTest::keyClick(form.Workspace(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(save->isEnabled());
        ui.AnswerMessage(plat::IDYES);
        d.reject();
    });
    EXPECT_EQ(messages(), QStringList{QString::fromUtf8("Uložit změny do Code128.zd3?")});
    const QByteArray saved = readAll(file);
    EXPECT_EQ(differences(templateObjects(original), templateObjects(saved), false).join(u'\n').toStdString(), "");
    EXPECT_EQ(differences(templateObjects(readAll(path("loaded.zd3"))), templateObjects(saved), true)
                  .join(u'\n')
                  .toStdString(),
              "");
}

// A template whose dialog page holds Button1 (Left 10, Top 100) in the
// list's folder: Button1 clicked on its page and moved down with
// Ctrl+Down, then 33 typed into its Left in the object inspector, not
// entered. Ctrl+S saves the 33 with the move, and so does "Ano" to the
// question of Alt+X; the file differs from what was shipped in these two
// values alone.
TEST_F(ReportListDesigner, AValueStillTypedInTheInspectorIsSavedWithTheTemplate)
{
    const QString file = ses() + QStringLiteral("dialog.zd3");
    {
        TzdReport r;
        r.ReportOptions()->Name = QStringLiteral("Dialog");
        dialogtemplate::addDialogPage(r);
        QDir().mkpath(ses());
        r.SaveToFile(file);
    }
    const QByteArray original = readAll(file);
    for (const bool byQuestion : {false, true}) {
        SCOPED_TRACE(byQuestion ? "Alt+X, Ano" : "Ctrl+S");
        QFile::remove(file);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(original);
        }
        const qsizetype asked = messages().size();
        editTemplate(QStringLiteral("dialog.zd3"), [&](QDialog& d, TzdDesignerForm& form) {
            ASSERT_NE(dynamic_cast<TzdDialogPage*>(form.Model().CurrentPage), nullptr);
            moveOneUnit(form, QStringLiteral("Button1"), Qt::Key_Down);
            auto* dock = form.findChild<QDockWidget*>(QStringLiteral("zdObjectInspector"));
            auto* insp = dock ? dynamic_cast<TzdObjectInspector*>(dock->widget()) : nullptr;
            ASSERT_NE(insp, nullptr);
            const int row = insp->FindRow(QStringLiteral("Left"));
            ASSERT_GE(row, 0);
            QTest::mouseClick(insp->findChild<QWidget*>(QStringLiteral("PB")), Qt::LeftButton, {},
                              QPoint(insp->DividerOffset() + 20, row * insp->RowHeight() + insp->RowHeight() / 2));
            auto* edit = insp->findChild<QLineEdit*>(QStringLiteral("Edit1"));
            ASSERT_TRUE(edit->hasFocus());
            QTest::keyClicks(edit, QStringLiteral("33"));
            if (byQuestion) {
                ui.AnswerMessage(plat::IDYES);
                QTest::keyClick(edit, Qt::Key_X, Qt::AltModifier);
                EXPECT_FALSE(d.isVisible() && form.isVisible());
                return;
            }
            QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(form.Model().Modified);
            EXPECT_EQ(edit->text(), QStringLiteral("33"));
            d.reject();
        });
        EXPECT_EQ(messages().mid(asked),
                  byQuestion ? QStringList{QString::fromUtf8("Uložit změny do dialog.zd3?")} : QStringList());
        EXPECT_EQ(differences(templateObjects(original), templateObjects(readAll(file)), false)
                      .join(u'\n')
                      .toStdString(),
                  "Button1.Left: 10 -> 33\nButton1.Top: 100 -> 101");
    }
}

namespace {

// An attribute of the dialog page's element in a template's text.
QString pageAttribute(const QByteArray& Template, const char* Name)
{
    const QString text = QString::fromUtf8(Template);
    const QRegularExpressionMatch element = QRegularExpression(QStringLiteral("<TzdDialogPage [^>]*")).match(text);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(" %1=\"([^\"]*)\"").arg(QLatin1String(Name))).match(element.captured(0));
    return m.captured(1);
}

} // namespace

// A template whose dialog page holds Width 500 and ClientWidth 300: the
// designer shows the page as wide as it runs from the list's "Tisk"; 600
// typed into its Width in the inspector and saved, the page runs 600 wide,
// and the file holds that Width with the client width that goes with it.
TEST_F(ReportListDesigner, ADialogPageRunsAsWideAsTheDesignerShowsAndTheInspectorSets)
{
    const QString file = ses() + QStringLiteral("dialog.zd3");
    {
        TzdReport r;
        r.ReportOptions()->Name = QStringLiteral("Dialog");
        dialogtemplate::addDialogPage(r);
        QDir().mkpath(ses());
        r.SaveToFile(file);
    }
    QString text = QString::fromUtf8(readAll(file));
    const QRegularExpression pageElement(QStringLiteral("<TzdDialogPage [^>]*"));
    QString element = pageElement.match(text).captured(0);
    ASSERT_FALSE(element.isEmpty());
    QString changed = element;
    changed.replace(QRegularExpression(QStringLiteral(" Width=\"[^\"]*\"")), QStringLiteral(" Width=\"500\""));
    changed.replace(QRegularExpression(QStringLiteral(" ClientWidth=\"[^\"]*\"")), QString());
    changed += QStringLiteral(" ClientWidth=\"300\"");
    text.replace(element, changed);
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // The width the page's window runs at, outside and inside.
    struct Widths {
        int outer = 0;
        int inside = 0;
    };
    const auto runWidths = [&] {
        TSestavyZazaDuzudi list(window->ClientDataSet1, window->AdresarProgramu);
        list.show();
        Widths widths;
        onModal([&](QDialog& page) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
            auto* dp = dynamic_cast<TzdDialogPage*>(list.zdReport1->FindObject(QStringLiteral("DialogPage1")));
            if (dp)
                widths = {dp->Form()->Width(), dp->Form()->ClientWidth()};
            return 2; // mrCancel: nothing prints
        });
        list.Akce_TiskExecute();
        return widths;
    };
    const Widths first = runWidths();
    EXPECT_EQ(first.inside, 300);
    long double shown = 0;
    editTemplate(QStringLiteral("dialog.zd3"), [&](QDialog& d, TzdDesignerForm& form) {
        auto* page = dynamic_cast<TzdDialogPage*>(form.Model().CurrentPage);
        ASSERT_NE(page, nullptr);
        shown = page->Width();
        auto* dock = form.findChild<QDockWidget*>(QStringLiteral("zdObjectInspector"));
        auto* insp = dock ? dynamic_cast<TzdObjectInspector*>(dock->widget()) : nullptr;
        ASSERT_NE(insp, nullptr);
        const int row = insp->FindRow(QStringLiteral("Width"));
        ASSERT_GE(row, 0);
        QTest::mouseClick(insp->findChild<QWidget*>(QStringLiteral("PB")), Qt::LeftButton, {},
                          QPoint(insp->DividerOffset() + 20, row * insp->RowHeight() + insp->RowHeight() / 2));
        auto* edit = insp->findChild<QLineEdit*>(QStringLiteral("Edit1"));
        ASSERT_TRUE(edit->hasFocus());
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("600"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(form.Workspace(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(form.Model().Modified);
        d.reject();
    });
    EXPECT_EQ(double(shown), double(first.outer));
    const Widths second = runWidths();
    EXPECT_EQ(second.outer, 600);
    const QByteArray saved = readAll(file);
    EXPECT_EQ(pageAttribute(saved, "Width").toStdString(), "600");
    EXPECT_EQ(pageAttribute(saved, "ClientWidth").toStdString(), QString::number(second.inside).toStdString());
}

namespace {

// The same road begun where a user begins it: Ctrl+P in the main window,
// with the print tests' private scheduler as the installed printer (the
// list opens only where there is one).
class ReportListFromProgram : public ReportListDesigner {
protected:
    void SetUp() override
    {
        QString error;
        if (!printtest::StartSandbox(error)) {
            if (qgetenv("CI") == "true")
                FAIL() << "This test needs cupsd (cups-daemon): " << error.toStdString();
            GTEST_SKIP() << "No private CUPS scheduler: " << error.toStdString();
        }
        ReportListDesigner::SetUp();
        // Each window runs modal, as in the program, so that the keys go to
        // the window last opened.
        plat::SetModalRunner([this](QDialog& d) {
            d.setWindowModality(Qt::ApplicationModal);
            return runStep(d);
        });
        // Printing needs an open data file.
        newFile();
    }

    // Ctrl+P; the windows the list opens, the list itself among them, run
    // the steps queued before.
    void openTheList()
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
    }

    // The "Heslo" box: Typed, then OK (or Storno).
    Step password(const QString& Typed, bool Confirm = true)
    {
        return [this, Typed, Confirm](QDialog& d) {
            ++passwordsAsked;
            EXPECT_EQ(d.objectName(), QStringLiteral("zdPasswordForm"));
            if (auto* edit = d.findChild<QLineEdit*>(QStringLiteral("PasswordE")))
                QTest::keyClicks(edit, Typed);
            if (auto* b = d.findChild<QPushButton*>(Confirm ? QStringLiteral("OkB") : QStringLiteral("CancelB")))
                QTest::mouseClick(b, Qt::LeftButton);
            return d.result();
        };
    }

    // The list's step: Inside runs in the list, which is then closed.
    Step inTheList(const std::function<void(TSestavyZazaDuzudi&)>& Inside)
    {
        return [Inside](QDialog& d) {
            auto* list = dynamic_cast<TSestavyZazaDuzudi*>(&d);
            EXPECT_NE(list, nullptr) << d.objectName().toStdString();
            if (list)
                Inside(*list);
            return int(QDialog::Rejected);
        };
    }

    // The designer's step: Inside runs in the designer window.
    Step inTheDesigner(const std::function<void(QDialog&, TzdDesignerForm&)>& Inside)
    {
        return [Inside](QDialog& d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("zdDesignerDialog"));
            auto* form = d.findChild<TzdDesignerForm*>();
            EXPECT_NE(form, nullptr);
            // Its shortcuts reach it once it is the active window.
            EXPECT_TRUE(test::eventsUntil([&d] { return QApplication::activeWindow() == &d; }));
            if (form)
                Inside(d, *form);
            return int(d.result());
        };
    }

    QStringList messagesSince(qsizetype Count) const { return messages().mid(Count); }

    int passwordsAsked = 0;
};

const char kErrors[] = "Nastala(y) následující chyba(y):\r\n";

} // namespace

// An encrypted template opened with a wrong password is not the list's to
// print, preview or design: each of "Tisk", "Náhled" and "Editace" asks the
// password again and, refused again, says so and opens nothing; the right
// one opens the designer on the template under its own name. The file is
// as it was.
TEST_F(ReportListFromProgram, EveryCommandOnARefusedTemplateAsksItsPasswordAgain)
{
    const QString file = ses() + QStringLiteral("tajna.zd3");
    writeLabelTemplate(file, QStringLiteral("Tajna"), true, QStringLiteral("heslo"));
    const QByteArray before = readAll(file);
    ASSERT_FALSE(before.isEmpty());
    const QString refused = u8(kErrors) + u8("Neplatné heslo");
    onModal(password(QStringLiteral("spatne")));
    ok();
    onModal(inTheList([&](TSestavyZazaDuzudi& list) {
        EXPECT_EQ(messages(), QStringList{refused});
        EXPECT_TRUE(list.La_Nazev->text().isEmpty());
        const struct {
            QPushButton* button;
            QString typed;
            bool confirm;
        } refusals[] = {
            {list.Tl_Tisk, QStringLiteral("spatne"), true},
            {list.Tl_Nahled, QStringLiteral("spatne"), true},
            {list.Tl_Editace, QStringLiteral("spatne"), true},
            {list.Tl_Editace, QString(), false},
        };
        for (const auto& r : refusals) {
            const int asked = passwordsAsked;
            const qsizetype said = messages().size();
            onModal(password(r.typed, r.confirm));
            ok();
            QTest::mouseClick(r.button, Qt::LeftButton);
            EXPECT_EQ(passwordsAsked, asked + 1) << r.button->objectName().toStdString();
            EXPECT_EQ(messagesSince(said), QStringList{refused}) << r.button->objectName().toStdString();
        }
        onModal(password(QStringLiteral("heslo")));
        onModal(inTheDesigner([](QDialog& d, TzdDesignerForm& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("ZazaDuzudi - tajna.zd3"));
            EXPECT_NE(form.Model().report()->FindObject(QStringLiteral("MasterData1")), nullptr);
            d.reject();
        }));
        QTest::mouseClick(list.Tl_Editace, Qt::LeftButton);
        EXPECT_EQ(list.La_Nazev->text(), QStringLiteral("Tajna"));
    }));
    openTheList();
    EXPECT_EQ(passwordsAsked, 6);
    EXPECT_EQ(readAll(file), before);
}

// A template read only in part (an object of a class the program does not
// know) says so at every "Editace", which opens what was read. Saving that
// over the file is the user's choice: Ctrl+S asks first, "Ne" (the default)
// leaves the file as it was, and only "Ano" writes it.
TEST_F(ReportListFromProgram, APartlyReadTemplateIsSavedOverOnlyWhenTheUserSaysSo)
{
    writeTemplate(QStringLiteral("b_kody.zd3"), QStringLiteral("Kody"));
    const QString file = ses() + QStringLiteral("b_kody.zd3");
    QByteArray xml = readAll(file);
    ASSERT_TRUE(xml.contains("</TzdReportPage>"));
    xml.replace("</TzdReportPage>", "<TzdNeznamyObjekt Name=\"Cizi1\"/></TzdReportPage>");
    ASSERT_TRUE(writeAll(file, xml));
    const QString partly = u8(kErrors) + u8("Nelze nalézt třídu TzdNeznamyObjekt");
    const QString overwrite = u8("Šablona b_kody.zd3 se při otevření nenačetla celá. Uložením se z ní ztratí vše, "
                                 "co se nenačetlo. Přesto ji uložit?");
    ok();
    onModal(inTheList([&](TSestavyZazaDuzudi& list) {
        EXPECT_EQ(messages(), QStringList{partly});
        EXPECT_EQ(list.La_Nazev->text(), QStringLiteral("Kody"));
        qsizetype said = messages().size();
        ok(); // the errors again, as "Editace" reads the template again
        onModal(inTheDesigner([&](QDialog& d, TzdDesignerForm& form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("ZazaDuzudi - b_kody.zd3"));
            EXPECT_NE(form.Model().report()->FindObject(QStringLiteral("MasterData1")), nullptr);
            moveOneUnit(form, QStringLiteral("Kod"));
            // "Ne" to saving over the file, then "Ne" to the closing question.
            ui.AnswerMessage(plat::IDNO);
            QTest::keyClick(form.Workspace(), Qt::Key_S, Qt::ControlModifier);
            EXPECT_TRUE(form.Model().Modified);
            EXPECT_EQ(readAll(file), xml);
            ui.AnswerMessage(plat::IDNO);
            d.reject();
        }));
        QTest::mouseClick(list.Tl_Editace, Qt::LeftButton);
        EXPECT_EQ(messagesSince(said), (QStringList{partly, overwrite, question()}));
        const auto asked = ui.CallsOf(QStringLiteral("MessageBox"));
        ASSERT_GE(asked.size(), 2u);
        EXPECT_EQ(asked[asked.size() - 2].buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No*")}));
        EXPECT_EQ(readAll(file), xml);
        // The next time "Ano": the file holds what was read, and the change.
        said = messages().size();
        ok();
        onModal(inTheDesigner([&](QDialog& d, TzdDesignerForm& form) {
            EXPECT_DOUBLE_EQ(double(form.Model().report()->FindObject(QStringLiteral("Kod"))->Left()), 0);
            moveOneUnit(form, QStringLiteral("Kod"));
            ui.AnswerMessage(plat::IDYES);
            QTest::keyClick(form.Workspace(), Qt::Key_S, Qt::ControlModifier);
            EXPECT_FALSE(form.Model().Modified);
            d.reject();
        }));
        QTest::mouseClick(list.Tl_Editace, Qt::LeftButton);
        EXPECT_EQ(messagesSince(said), (QStringList{partly, overwrite}));
    }));
    openTheList();
    TzdReport saved;
    ASSERT_TRUE(saved.LoadFromFile(file));
    EXPECT_EQ(saved.LastLoad(), zd::TemplateLoad::Whole);
    ASSERT_NE(saved.FindObject(QStringLiteral("Kod")), nullptr);
    EXPECT_DOUBLE_EQ(double(saved.FindObject(QStringLiteral("Kod"))->Left()), 1);
}

// The shipped EAN-13 template opened from the list and its code
// double-clicked: the barcode editor's sample of "12345678", with the
// check digit computed as the template has it, is that number padded to
// thirteen digits with its check digit, and both readers read it so.
TEST_F(ReportListDesigner, TheBarcodeEditorsSampleOfAShortEan13CodeReads)
{
    for (const char* reader : {"zbarimg", "ZXingReader"})
        if (!zdtest::toolAvailable(QString::fromLatin1(reader))) {
            if (qgetenv("CI") == "true")
                FAIL() << reader << " is missing";
            GTEST_SKIP() << reader << " is missing";
        }
    copyShippedTemplates();
    const QString sample = path("sample.png");
    editTemplate(QStringLiteral("EAN13.zd3"), [&](QDialog& d, TzdDesignerForm& form) {
        TzdComponent* code = form.Model().report()->FindObject(QStringLiteral("Kod"));
        ASSERT_NE(code, nullptr);
        bool edited = false;
        onModal([&](QDialog& e) {
            edited = true;
            auto* editor = dynamic_cast<TzdBarcodeEditorForm*>(&e);
            EXPECT_NE(editor, nullptr) << e.objectName().toStdString();
            if (editor) {
                EXPECT_EQ(editor->TypeCB->currentText(), QStringLiteral("EAN13"));
                EXPECT_TRUE(editor->CalcCheckSumCB->isChecked());
                EXPECT_TRUE(editor->ExamplePB->pixmap().toImage().save(sample));
            }
            return int(QDialog::Rejected);
        });
        const long double s = form.Model().Scale();
        const QPoint middle(int(std::lround(double((code->GetAbsLeft() + code->Width() / 2) * s))),
                            int(std::lround(double((code->GetAbsTop() + code->Height() / 2) * s))));
        QTest::mouseClick(form.Workspace(), Qt::LeftButton, {}, middle);
        ASSERT_EQ(form.Model().Selection, std::vector<TzdComponent*>{code})
            << double(code->GetAbsLeft()) << " " << double(code->GetAbsTop()) << " " << double(code->Width());
        QTest::mouseDClick(form.Workspace(), Qt::LeftButton, {}, middle);
        EXPECT_TRUE(edited);
        d.reject();
    });
    ASSERT_TRUE(QFile::exists(sample));
    // A reader may give an EAN-13 that starts with 0 as the UPC-A without it.
    auto thirteen = [](QString read) { return read.trimmed().rightJustified(13, u'0'); };
    const zdtest::ToolResult zbar =
        zdtest::runTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), sample});
    EXPECT_EQ(thirteen(QString::fromUtf8(zbar.out)), QStringLiteral("0000123456784"));
    const zdtest::ToolResult zxing = zdtest::runTool(QStringLiteral("ZXingReader"), {QStringLiteral("-1"), sample});
    const QString line = QString::fromUtf8(zxing.out).trimmed();
    EXPECT_EQ(thirteen(line.section(u'"', 1, 1)), QStringLiteral("0000123456784")) << line.toStdString();
}

// ---------------------------------------------------------------- the designer's dialogs from "Editace"

namespace {


QPoint middleOf(TzdDesignerForm& Form, TzdComponent* Obj)
{
    const long double s = Form.Model().Scale();
    return QPoint(int(std::lround(double((Obj->GetAbsLeft() + Obj->Width() / 2) * s))),
                  int(std::lround(double((Obj->GetAbsTop() + Obj->Height() / 2) * s))));
}

// A menu of the designer's menu bar and one of its commands, clicked.
void menuCommand(TzdDesignerForm& Form, const char* Menu, const char* Command)
{
    auto* menu = Form.findChild<QMenu*>(QString::fromLatin1(Menu));
    auto* action = Form.findChild<QAction*>(QString::fromLatin1(Command));
    ASSERT_TRUE(menu && action) << Menu << " " << Command;
    QMenuBar* bar = Form.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(test::eventsUntil([menu] { return menu->isVisible(); }));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

// A click on the tab of Tabs that holds the page Name.
void clickTab(QTabWidget* Tabs, const char* Name)
{
    ASSERT_NE(Tabs, nullptr);
    QWidget* page = Tabs->findChild<QWidget*>(QString::fromLatin1(Name));
    ASSERT_NE(page, nullptr) << Name;
    QTest::mouseClick(Tabs->tabBar(), Qt::LeftButton, {}, Tabs->tabBar()->tabRect(Tabs->indexOf(page)).center());
    ASSERT_EQ(Tabs->currentWidget(), page);
}

// The attributes of the element named Name in a template's text.
std::map<QString, QString> elementNamed(const QByteArray& Xml, const QString& Name)
{
    const TemplateObjects objects = templateObjects(Xml);
    const auto it = objects.find(Name);
    return it == objects.end() ? std::map<QString, QString>{} : it->second;
}

} // namespace

// A picture object holding a 200 x 150 picture, double-clicked in the
// designer opened with "Editace": "Obrázek" shows it at its size in the
// middle of its picture area, and says so in its status.
TEST_F(ReportListDesigner, ThePictureDialogShowsThePictureItOpensOnAtItsSize)
{
    writeTemplate(QStringLiteral("obrazek.zd3"), QStringLiteral("Obrazek"));
    {
        TzdReport r;
        ASSERT_TRUE(r.LoadFromFile(ses() + QStringLiteral("obrazek.zd3")));
        auto* band = r.FindObject(QStringLiteral("MasterData1"));
        band->SetBounds(0, 20, 600, 200);
        auto* picture = new TzdPictureView(band);
        picture->SetParent(band);
        picture->SetName(QStringLiteral("Obrazek1"));
        picture->SetBounds(250, 10, 300, 160);
        picture->Picture()->LoadFromBytes(inkPicture(QSize(200, 150)));
        r.SaveToFile(ses() + QStringLiteral("obrazek.zd3"));
    }
    QString status;
    QSize area;
    QRect drawn;
    editTemplate(QStringLiteral("obrazek.zd3"), [&](QDialog& d, TzdDesignerForm& form) {
        TzdComponent* picture = form.Model().report()->FindObject(QStringLiteral("Obrazek1"));
        ASSERT_NE(picture, nullptr);
        onModal([&](QDialog& p) {
            EXPECT_EQ(p.objectName(), QStringLiteral("zdPictureEditorForm"));
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&p));
            auto* box = p.findChild<QScrollArea*>(QStringLiteral("ScrollBox"));
            EXPECT_NE(box, nullptr);
            if (box) {
                area = box->viewport()->size();
                drawn = inkBox(box->viewport());
            }
            if (auto* bar = p.findChild<QStatusBar*>(QStringLiteral("StatusBar")))
                status = bar->currentMessage();
            QTest::mouseClick(p.findChild<QToolButton*>(QStringLiteral("CancelB")), Qt::LeftButton);
            return p.result();
        });
        // The first click of the pair too, which QTest's double click leaves out.
        QTest::mouseMove(form.Workspace(), middleOf(form, picture));
        QTest::mouseClick(form.Workspace(), Qt::LeftButton, {}, middleOf(form, picture));
        QTest::mouseDClick(form.Workspace(), Qt::LeftButton, {}, middleOf(form, picture));
        EXPECT_FALSE(form.Model().Modified);
        d.reject();
    });
    EXPECT_EQ(status, QStringLiteral("200 x 150"));
    EXPECT_GE(area.width(), 380);
    EXPECT_GE(area.height(), 200);
    EXPECT_EQ(drawn.size(), QSize(200, 150));
    EXPECT_LE(std::abs(drawn.center().x() - QRect(QPoint(0, 0), area).center().x()), 1);
    EXPECT_LE(std::abs(drawn.center().y() - QRect(QPoint(0, 0), area).center().y()), 1);
}

// "Soubor" › "Nový...", tab "Šablony", in the designer opened with
// "Editace": the templates of the program's folder are listed, and a
// double click on one opens it as the new, unnamed report.
TEST_F(ReportListDesigner, TheTemplateTabListsTheProgramsTemplatesAndADoubleClickOpensOne)
{
    writeTemplate(QStringLiteral("sablona.zd3"), QStringLiteral("Sablona"));
    const QString name = QStringLiteral("vzor_%1.zd3").arg(QCoreApplication::applicationPid());
    const QString beside = TzdReport::ApplicationFolder() + name;
    ASSERT_TRUE(QFile::copy(ses() + QStringLiteral("sablona.zd3"), beside));
    const std::unique_ptr<void, std::function<void(void*)>> removed(reinterpret_cast<void*>(1),
                                                                     [beside](void*) { QFile::remove(beside); });
    writeTemplate(QStringLiteral("puvodni.zd3"), QStringLiteral("Puvodni"));
    QStringList listed;
    int result = -1;
    QString fileName = QStringLiteral("(not opened)"), title;
    editTemplate(QStringLiteral("puvodni.zd3"), [&](QDialog& d, TzdDesignerForm& form) {
        onModal([&](QDialog& n) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&n));
            clickTab(n.findChild<QTabWidget*>(), "TemplateTab");
            auto* list = n.findChild<QListWidget*>(QStringLiteral("TemplateLV"));
            for (int i = 0; list && i < list->count(); ++i)
                listed << list->item(i)->text();
            const auto found = list ? list->findItems(name, Qt::MatchExactly) : QList<QListWidgetItem*>();
            if (!found.isEmpty()) {
                const QPoint at = list->visualItemRect(found.front()).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
            }
            if (n.isVisible())
                n.reject();
            result = n.result();
            return result;
        });
        menuCommand(form, "FileMenu", "NewItemCmd");
        fileName = form.Model().report()->FileName;
        title = form.windowTitle();
        EXPECT_NE(form.Model().report()->FindObject(QStringLiteral("Kod")), nullptr);
        EXPECT_EQ(form.Model().report()->ReportOptions()->Name, QStringLiteral("Sablona"));
        d.reject();
    });
    EXPECT_TRUE(listed.contains(name)) << listed.join(u' ').toStdString();
    EXPECT_EQ(result, int(QDialog::Accepted));
    EXPECT_TRUE(fileName.isEmpty()) << fileName.toStdString();
    EXPECT_EQ(title, QStringLiteral("ZazaDuzudi - Untitled.zd3"));
}

// "Soubor" › "Nový...", tab "Šablony", a template of the program's folder
// with "Inherit the report" ticked, the designer closed: the list's report
// now inherits that template, and each "Náhled" (and the designer's own
// preview, each time) runs the template's script again.
TEST_F(ReportListDesigner, AReportThatInheritsATemplatePreviewsEachTime)
{
    const QString name = QStringLiteral("vzor_%1.zd3").arg(QCoreApplication::applicationPid());
    const QString beside = TzdReport::ApplicationFolder() + name;
    {
        TzdReport vzor;
        vzor.ReportOptions()->Name = QString::fromUtf8("Vzor šablony");
        auto* page = new TzdReportPage(&vzor);
        page->SetParent(&vzor);
        page->SetName(QStringLiteral("Page1"));
        auto* title = new TzdReportTitle(page);
        title->SetParent(page);
        title->SetName(QStringLiteral("ReportTitle1"));
        title->SetBounds(0, 20, 200, 30);
        auto* memo = new TzdMemoView(title);
        memo->SetParent(title);
        memo->SetName(QStringLiteral("Vzor"));
        memo->SetBounds(0, 0, 200, 30);
        memo->SetText(QStringLiteral("[Pozdrav]"));
        vzor.ScriptText()->SetText(
            QStringLiteral("function Pozdrav: String;\nbegin\n  Result := 'Ahoj';\nend;\nbegin\nend."));
        vzor.SaveToFile(beside);
    }
    const std::unique_ptr<void, std::function<void(void*)>> removed(reinterpret_cast<void*>(1),
                                                                     [beside](void*) { QFile::remove(beside); });
    writeTemplate(QStringLiteral("puvodni.zd3"), QStringLiteral("Puvodni"));
    TSestavyZazaDuzudi list(window->ClientDataSet1, window->AdresarProgramu);
    list.show();
    const auto& found = list.Predlohy();
    const auto it = std::find_if(found.begin(), found.end(),
                                 [](const TVlastnostPredlohy& p) { return p.Soubor == u"puvodni.zd3"; });
    ASSERT_NE(it, found.end());
    list.SeznamSestav->setCurrentItem(list.SeznamSestav->topLevelItem(0)->child(it->Cislo - 1));

    // What a preview shows: its title and the template's memo.
    QStringList seen;
    auto previewStep = [&](TzdReport& Report) {
        return [&seen, &Report](QDialog& d) {
            if (TzdPreviewForm* form = d.findChild<TzdPreviewForm*>()) {
                EXPECT_TRUE(test::eventsUntil([&] {
                    return form->Button(QStringLiteral("PrintB"))->isEnabled() && !Report.EngineRunning();
                }));
                QStringList texts;
                TzdCustomPreviewPages* pages = Report.ActivePreviewPages();
                for (int p = 0; pages && p < pages->GetPageCount(); ++p)
                    for (TzdComponent* c : pages->GetPage(p)->AllObjects())
                        if (auto* m = dynamic_cast<TzdCustomMemoView*>(c); m && m->Name() == u"Vzor")
                            texts << m->Text().trimmed();
                seen << d.windowTitle() + QStringLiteral(": ") + texts.join(u'|');
            } else {
                ADD_FAILURE() << "no preview in " << d.objectName().toStdString();
            }
            return int(QDialog::Rejected);
        };
    };
    bool inherited = false;
    onModal([&](QDialog& d) {
        auto* form = d.findChild<TzdDesignerForm*>();
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        onModal([&](QDialog& n) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&n));
            clickTab(n.findChild<QTabWidget*>(), "TemplateTab");
            auto* templates = n.findChild<QListWidget*>(QStringLiteral("TemplateLV"));
            const auto items = templates ? templates->findItems(name, Qt::MatchExactly) : QList<QListWidgetItem*>();
            EXPECT_FALSE(items.isEmpty()) << name.toStdString();
            if (!items.isEmpty())
                QTest::mouseClick(templates->viewport(), Qt::LeftButton, {},
                                  templates->visualItemRect(items.front()).center());
            auto* inherit = n.findChild<QCheckBox*>(QStringLiteral("InheritCB"));
            EXPECT_NE(inherit, nullptr);
            if (inherit)
                QTest::mouseClick(inherit, Qt::LeftButton, {}, QPoint(5, inherit->height() / 2));
            EXPECT_TRUE(inherit && inherit->isChecked());
            if (auto* ok = n.findChild<QPushButton*>(QStringLiteral("OkB")))
                QTest::mouseClick(ok, Qt::LeftButton);
            if (n.isVisible())
                n.reject();
            return n.result();
        });
        menuCommand(*form, "FileMenu", "NewItemCmd");
        EXPECT_EQ(form->windowTitle(), QStringLiteral("ZazaDuzudi - Untitled.zd3"));
        inherited = !form->Model().report()->ParentReport().isEmpty();
        // The designer's own preview, twice.
        for (int i = 0; i < 2; ++i) {
            onModal(previewStep(*form->Model().report()));
            menuCommand(*form, "FileMenu", "PreviewCmd");
        }
        ui.AnswerMessage(plat::IDNO);
        d.reject();
        return int(d.result());
    });
    QTest::mouseClick(list.Tl_Editace, Qt::LeftButton);
    ASSERT_TRUE(inherited);
    for (int i = 0; i < 2; ++i) {
        onModal(previewStep(*list.zdReport1));
        QTest::mouseClick(list.Tl_Nahled, Qt::LeftButton);
    }
    const QString shown = QString::fromUtf8("Vzor šablony: Ahoj");
    EXPECT_EQ(seen, (QStringList{shown, shown, shown, shown}));
}

// The shipped Code 128 template from "Editace": its data band, bound to the
// program's table, double-clicked; 7 typed into "Number of records:",
// "[nepřiřazeno]" clicked, OK, Ctrl+S: the band is saved unbound with
// RowCount 7.
TEST_F(ReportListDesigner, NotAssignedKeepsTheTypedRecordCountInTheSavedTemplate)
{
    copyShippedTemplates();
    const QString file = ses() + QStringLiteral("Code128.zd3");
    int shown = -1;
    editTemplate(QStringLiteral("Code128.zd3"), [&](QDialog& d, TzdDesignerForm& form) {
        auto* band = dynamic_cast<TzdDataBand*>(form.Model().report()->FindObject(QStringLiteral("MasterData1")));
        ASSERT_NE(band, nullptr);
        ASSERT_NE(band->DataSet(), nullptr);
        onModal([&](QDialog& b) {
            EXPECT_EQ(b.objectName(), QStringLiteral("zdDataBandEditorForm"));
            auto* records = b.findChild<QLineEdit*>(QStringLiteral("RecordsE"));
            auto* list = b.findChild<QListWidget*>(QStringLiteral("DatasetsLB"));
            EXPECT_TRUE(records && list);
            if (records && list) {
                QTest::mouseClick(records, Qt::LeftButton);
                records->selectAll();
                QTest::keyClick(records, Qt::Key_7);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
                shown = records->text().toInt();
            }
            QTest::mouseClick(b.findChild<QPushButton*>(QStringLiteral("OkB")), Qt::LeftButton);
            return b.result();
        });
        const long double s = form.Model().Scale();
        const QPoint caption(int(std::lround(double(100 * s))),
                             int(std::lround(double((band->GetAbsTop() -
                                                     form.Model().workspace().BandCaptionHeight() / 2) * s))));
        QTest::mouseMove(form.Workspace(), caption);
        QTest::mouseClick(form.Workspace(), Qt::LeftButton, {}, caption);
        QTest::mouseDClick(form.Workspace(), Qt::LeftButton, {}, caption);
        QTest::keyClick(form.Workspace(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(form.Model().Modified);
        d.reject();
    });
    EXPECT_EQ(shown, 7);
    std::map<QString, QString> saved = elementNamed(readAll(file), QStringLiteral("MasterData1"));
    EXPECT_EQ(saved[QStringLiteral("RowCount")], QStringLiteral("7"));
    EXPECT_EQ(saved.count(QStringLiteral("DataSetName")), 0u);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
}

// The shipped Code 128 template from "Editace": a memo's popup
// "Hyperlink...", a URL typed, "Modify the object's appearance" ticked,
// "Zrušit", Ctrl+S: the file is as it was, and closing asks nothing.
TEST_F(ReportListDesigner, CancelInTheHyperlinkDialogLeavesTheTemplateUnchanged)
{
    copyShippedTemplates();
    const QString file = ses() + QStringLiteral("Code128.zd3");
    const QByteArray original = readAll(file);
    bool modified = true;
    editTemplate(QStringLiteral("Code128.zd3"), [&](QDialog& d, TzdDesignerForm& form) {
        TzdComponent* memo = form.Model().report()->FindObject(QStringLiteral("Pole1"));
        ASSERT_NE(memo, nullptr);
        onModal([&](QDialog& h) {
            EXPECT_EQ(h.objectName(), QStringLiteral("zdHyperlinkEditorForm"));
            auto* url = h.findChild<QLineEdit*>(QStringLiteral("UrlE"));
            auto* look = h.findChild<QCheckBox*>(QStringLiteral("ModifyAppearanceCB"));
            EXPECT_TRUE(url && look);
            if (url && look) {
                QTest::mouseClick(url, Qt::LeftButton);
                QTest::keyClicks(url, QStringLiteral("https://sorvamet.example/"));
                QTest::mouseClick(look, Qt::LeftButton, {}, QPoint(8, look->height() / 2));
            }
            QTest::mouseClick(h.findChild<QPushButton*>(QStringLiteral("CancelB")), Qt::LeftButton);
            return h.result();
        });
        QTest::mouseClick(form.Workspace(), Qt::RightButton, {}, middleOf(form, memo));
        auto* popup = form.findChild<QMenu*>(QStringLiteral("PagePopup"));
        ASSERT_TRUE(popup && popup->isVisible());
        QAction* item = popup->findChild<QAction*>(QStringLiteral("EditorItem50"));
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item).center());
        modified = form.Model().Modified;
        QTest::keyClick(form.Workspace(), Qt::Key_S, Qt::ControlModifier);
        d.reject();
    });
    EXPECT_FALSE(modified);
    EXPECT_EQ(readAll(file), original);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
}

// "Zobrazit" › "Nastavení..." in the designer opened with "Editace": band
// captions turned off and the code window's size 10 changed to 20, OK: the
// bands show no captions and the script is drawn larger, at once and when
// "Editace" opens the designer again.
TEST_F(ReportListDesigner, TheOptionsTakeEffectOnOkAndAtTheNextOpening)
{
    copyShippedTemplates();
    const auto codeLineHeight = [](TzdDesignerForm& Form) {
        QTabBar* tabs = Form.PageTabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        auto* page = dynamic_cast<TzdCodePage*>(Form.findChild<QWidget*>(QStringLiteral("CodePage")));
        EXPECT_NE(page, nullptr);
        int first = -1, last = -1;
        if (page) {
            const QImage shot = page->CodeWindow()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < shot.height(); ++y) {
                bool ink = false;
                for (int x = 32; x < shot.width() && !ink; ++x)
                    ink = qGray(shot.pixel(x, y)) < 100;
                if (ink) {
                    if (first < 0)
                        first = y;
                    last = y;
                } else if (first >= 0) {
                    break;
                }
            }
        }
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        return first < 0 ? 0 : last - first + 1;
    };
    const auto captionsShown = [](TzdDesignerForm& Form) {
        plat::TMetafile mf;
        {
            plat::TMetafileCanvas canvas(mf);
            Form.Workspace()->PaintTo(canvas, Form.Workspace()->rect());
        }
        for (const plat::TMetafileTextItem& t : mf.TextItems())
            if (t.text.contains(QStringLiteral("MasterData1")))
                return true;
        return false;
    };
    int at10 = 0, afterOk = 0, afterReopening = 0;
    bool captionsBefore = false, captionsAfterOk = true, captionsAfterReopening = true;
    editTemplate(QStringLiteral("Code128.zd3"), [&](QDialog& d, TzdDesignerForm& form) {
        at10 = codeLineHeight(form);
        captionsBefore = captionsShown(form);
        onModal([&](QDialog& o) {
            EXPECT_EQ(o.objectName(), QStringLiteral("TzdOptionsEditor"));
            auto* captions = o.findChild<QCheckBox*>(QStringLiteral("BandsCaptionsCB"));
            auto* size = o.findChild<QComboBox*>(QStringLiteral("CodeWindowSizeCB"));
            EXPECT_TRUE(captions && size);
            if (captions && size) {
                QTest::mouseClick(captions, Qt::LeftButton, {}, QPoint(8, captions->height() / 2));
                QTest::mouseClick(size->lineEdit(), Qt::LeftButton);
                size->lineEdit()->selectAll();
                QTest::keyClicks(size->lineEdit(), QStringLiteral("20"));
            }
            QTest::mouseClick(o.findChild<QPushButton*>(QStringLiteral("OkB")), Qt::LeftButton);
            return o.result();
        });
        menuCommand(form, "ViewMenu", "OptionsCmd");
        afterOk = codeLineHeight(form);
        captionsAfterOk = captionsShown(form);
        d.reject();
    });
    editTemplate(QStringLiteral("Code128.zd3"), [&](QDialog& d, TzdDesignerForm& form) {
        afterReopening = codeLineHeight(form);
        captionsAfterReopening = captionsShown(form);
        d.reject();
    });
    EXPECT_TRUE(captionsBefore);
    EXPECT_FALSE(captionsAfterOk);
    EXPECT_FALSE(captionsAfterReopening);
    ASSERT_GT(at10, 4);
    EXPECT_GE(afterOk * 10, at10 * 17) << at10 << " -> " << afterOk;
    EXPECT_GE(afterReopening * 10, at10 * 17) << at10 << " -> " << afterReopening;
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'\n').toStdString();
}
