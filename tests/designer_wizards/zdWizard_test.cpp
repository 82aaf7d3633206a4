// The report wizards: column fitting, the list report built over the
// record table and prepared by the engine, the wizard form driven through
// its controls, and the new-report commands, which never lose the report
// being edited (the save question first, a cancelled wizard leaves the
// report byte for byte as it was).

#include "ClientDataSet.h"
#include "Modal.h"
#include "ScriptedServices.h"
#include "Services.h"
#include "Streams.h"
#include "StringList.h"
#include "zdBarcodeView.h"
#include "zdClass_band.h"
#include "zdClass_fill.h"
#include "zdClass_memo.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdClass_style.h"
#include "zdDBSet.h"
#include "zdDMPClass.h"
#include "zdDMPWizard.h"
#include "zdDesignerModel.h"
#include "zdDsgnIntf.h"
#include "zdEditors.h"
#include "zdEngine.h"
#include "zdPreviewPages.h"
#include "zdStdWizard.h"
#include "zdWizardModel.h"
#include "zdreport_prepare.h"
#include "zdreport_template.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Starts the library and the engine, dot-matrix, designer-editor and wizard units once per
// process. The function-local static runs its lambda on the first call only, so the fixture's
// Start member, its constructor and the style-sheet tests outside the fixture can all call this
// freely.
void startUnits()
{
    static const bool started = [] {
        zdtool::startLibrary();
        zd::startEngineUnit();
        zd::startDotMatrixUnit();
        zd::startDesignerEditorsUnit();
        zd::startWizardsUnit();
        return true;
    }();
    (void)started;
}

// The record table that every fixture opens into its client dataset and that the shell tool gets
// as --data. The list-report test counts 100 records in it.
const QString kRecords = QStringLiteral(SORVAMET_SOURCE_DIR "/tests/report_engine/data/records100.xml");

// The designer over a report, with the program's record table offered as
// "zdDBDataset1", as the report list sets it up.
struct Wizards : ::testing::Test {
    // The units start before the report exists: it makes its engine then.
    struct Start {
        // Start is declared before report, and members are built in declaration order. So the
        // units are already started when report is constructed.
        Start() { startUnits(); }
    } start;
    // Scripted answers for message boxes and file dialogs. ui.AnswerMessage queues a reply, and
    // ui.CallsOf and ui.Unexpected report what was asked.
    plat::ScriptedServices ui;
    // Declared after ui, so it is built from a finished ui and destroyed before it.
    plat::ScopedServices useUi{ui};
    // Owner passed to the table, the dataset and the report; it has no parent of its own.
    plat::TComponent host{nullptr};
    // Created with host as owner in the constructor. The fixture never deletes it itself.
    plat::TClientDataSet* table = nullptr;
    // The dataset the wizards offer. WithoutDatasetOnlyTheFrameOfTheReportIsBuilt deletes it and
    // resets this to nullptr.
    TzdDBDataset* records = nullptr;
    // Datasets live beside the report, as the program's record table does.
    TzdReport report{&host};
    // Declared after report, so it is destroyed before the report it points at.
    std::unique_ptr<zd::DesignerModel> d;
    // Every file a test writes goes here through path(). It is the last member, so it is destroyed
    // first.
    QTemporaryDir dir;

    // Opens the table from kRecords and wraps it in a dataset whose name and user name are both
    // zdDBDataset1. It then builds the designer model over the report and reloads it, so the model
    // starts from the report as constructed.
    Wizards()
    {
        startUnits();
        table = new plat::TClientDataSet(&host);
        table->SetFileName(kRecords);
        table->Open();
        records = new TzdDBDataset(&host);
        records->SetName(QStringLiteral("zdDBDataset1"));
        records->SetUserName(QStringLiteral("zdDBDataset1"));
        records->SetCloseDataSource(false);
        records->SetDataSet(table);
        d = std::make_unique<zd::DesignerModel>(nullptr, &report);
        d->ReloadFromReport();
    }

    // Joins a bare file name onto the temporary folder.
    QString path(const char* Name) const { return dir.filePath(QString::fromLatin1(Name)); }

    // Serialises the report to a memory stream. The bytes come back as std::string, so a failing
    // EXPECT_EQ prints both sides, and "before" and "after" can be compared byte for byte.
    std::string saved()
    {
        plat::TMemoryStream s;
        report.SaveToStream(s);
        return s.bytes().toStdString();
    }

    // A report of the user's own, modified and with a file name.
    void userReport()
    {
        // Index 0 is the data page (see EmptyWizardsGiveAnEmptyReportOfTheirKind), so index 1 is
        // the first printable page.
        auto* page = dynamic_cast<TzdReportPage*>(report.GetPageByIndex(1));
        ASSERT_NE(page, nullptr);
        auto* band = new TzdMasterData(&report);
        band->SetParent(page);
        band->SetName(QStringLiteral("Zaznamy"));
        band->SetBounds(0, 100, 500, 30);
        band->SetDataSet(records);
        auto* memo = new TzdMemoView(&report);
        memo->SetParent(band);
        memo->SetName(QStringLiteral("Kod"));
        memo->SetBounds(10, 2, 200, 20);
        memo->SetText(QStringLiteral("[zdDBDataset1.\"kod\"] – Čáslav ✓"));
        report.DataSets()->AddDataSet(records);
        report.FileName = path("vlastni.zd3");
        // A report the designer holds came from a load, after which a save
        // leaves out the values the host set for its runs.
        report.EngineOptions()->KeepHostValues();
        // Same as the engine options above.
        report.PreviewOptions()->KeepHostValues();
        // As the designer shows it, then edited.
        d->ReloadFromReport();
        // A modified report makes each new-report command ask the save question first, which the
        // tests answer through ui.
        d->SetModifiedFlag(true);
    }

    // Prepares with a fixed clock string, so the dump is repeatable and matches the shell tool run
    // with the same --clock. Errors is optional and collects the engine's messages.
    bool prepare(QStringList* Errors = nullptr)
    {
        return zdtool::prepare(report, QStringLiteral("2024-05-06T07:08:09"), Errors);
    }
    // A text dump of the prepared pages from the report's store. The list-report test searches it
    // for quoted values.
    QString dump() { return zdtool::dumpPages(*zdtool::storeOf(report)); }
};

TzdComponent* find(TzdReport& Report, const QString& Name) { return Report.FindObject(Name); }

// Collects every object of the report that dynamic_casts to T, in AllObjects order, so subclasses
// of T are counted too.
template <class T>
std::vector<T*> objectsOf(TzdReport& Report)
{
    std::vector<T*> out;
    for (TzdComponent* c : Report.AllObjects())
        if (auto* t = dynamic_cast<T*>(c))
            out.push_back(t);
    return out;
}

// ---------------------------------------------------------------- fitting

struct FitCase {
    // Label shown by SCOPED_TRACE.
    const char* name;
    // Measured caption widths and data widths, one entry per chosen field, in the same order.
    std::vector<long double> header, data;
    // Printable width to fit into. Zero or negative means there is nothing to fit to.
    long double width;
    // Whether fitting is switched on.
    bool fit;
    // Expected column widths, compared within 0.0001.
    std::vector<long double> expected;
};

// Worked example for "excess shared": the wider of caption and data gives 60, 200 and 300, a sum
// of 560, which is 160 over 400. Only fields whose data is wider than their caption shrink, in
// proportion to that extra (140 and 240, sum 380). That gives 141.05 and 198.95, and the total
// becomes exactly 400.
TEST(WizardFit, ColumnsFollowTheirCaptionsAndDataAndFitThePage)
{
    // "captions scaled": the captions sum to 600, so every column is scaled by 400/600, giving
    // 200, 133.3 and 66.7. "empty captions": data alone, 300 + 300, each gives up 300/600 of the
    // 200 excess, giving 200 each.
    const FitCase cases[] = {
        // The overflow comes from the fields whose data is wider than their caption.
        {"excess shared", {60, 60, 60}, {40, 200, 300}, 400, true, {60, 200 - 140.0L / 380 * 160, 300 - 240.0L / 380 * 160}},
        {"captions scaled", {300, 200, 100}, {10, 10, 10}, 400, true, {200, 400.0L / 3, 200.0L / 3}},
        {"fits already", {50, 50}, {20, 80}, 400, true, {50, 80}},
        {"fitting off", {60, 60, 60}, {40, 200, 300}, 400, false, {60, 200, 300}},
        // Margins that take the whole paper leave nothing to fit to.
        {"no printable width", {60, 60}, {40, 200}, 0, true, {60, 200}},
        {"negative printable width", {60, 60}, {40, 200}, -50, true, {60, 200}},
        {"nothing chosen", {}, {}, 400, true, {}},
        {"nothing measured", {0, 0}, {0, 0}, 0, true, {0, 0}},
        {"empty captions", {0, 0}, {300, 300}, 400, true, {200, 200}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const zd::ColumnFit fit = zd::fitColumns(c.header, c.data, c.width, c.fit);
        ASSERT_EQ(fit.Column.size(), c.expected.size());
        long double sum = 0;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(double(fit.Column[i]), double(c.expected[i]), 0.0001) << i;
            EXPECT_TRUE(std::isfinite(double(fit.Column[i])));
            sum += fit.Column[i];
        }
        // The sum must equal the width only where shrinking happened: fitting is on, the width is
        // positive, fields are chosen and the expected values differ from the plain data. "fits
        // already" is excluded because 50 + 80 stays below 400.
        if (c.fit && c.width > 0 && !c.expected.empty() && c.expected != c.data && std::string(c.name) != "fits already") {
            EXPECT_NEAR(double(sum), double(c.width), 0.0001);
        }
    }
}

// ---------------------------------------------------------------- choices

TEST_F(Wizards, FieldListsFollowTheWizardPages)
{
    // The second argument is false here and true in the dot-matrix tests, which then build a
    // dot-matrix report.
    zd::WizardModel m(*d, false);
    ASSERT_TRUE(m.Start());
    EXPECT_EQ(m.DataSetNames(), QStringList{QStringLiteral("zdDBDataset1")});
    EXPECT_EQ(m.DataSetIndex(), 0);
    const QStringList all{"id", "kod", "pole1", "pole2", "pole3", "pole4"};
    EXPECT_EQ(m.Fields, all);

    // Add moves the selected fields in list order and selects the next one.
    EXPECT_EQ(m.AddFields({2, 1}), 1);
    // Rows {2, 1} are added in list order as kod, pole1. The returned 1 is the new selection in
    // the remaining list id, pole2, pole3, pole4, i.e. pole2.
    EXPECT_EQ(m.Selected, (QStringList{"kod", "pole1"}));
    EXPECT_EQ(m.Fields, (QStringList{"id", "pole2", "pole3", "pole4"}));
    // At the end of the list the previous entry is selected.
    EXPECT_EQ(m.AddFields({3}), 2);
    // Row 3 was pole4, the last one. In the remaining id, pole2, pole3 the previous entry, row 2,
    // is selected. Available holds the chosen fields that are not yet groups.
    EXPECT_EQ(m.Available, (QStringList{"kod", "pole1", "pole4"}));

    // AddGroup(1) moves pole1 out of Available (kod, pole1, pole4) into Groups.
    EXPECT_EQ(m.AddGroup(1), 1);
    EXPECT_EQ(m.Groups, QStringList{"pole1"});
    EXPECT_EQ(m.Available, (QStringList{"kod", "pole4"}));
    // Reordering the chosen fields empties the groups.
    EXPECT_EQ(m.MoveField(2, -1), 2);
    // Row 2 moved by -1 changes places with the row above it.
    EXPECT_EQ(m.Selected, (QStringList{"kod", "pole4", "pole1"}));
    EXPECT_TRUE(m.Groups.isEmpty());
    // kod at row 0 moves down one, to row 1, which is also the returned row.
    EXPECT_EQ(m.MoveField(0, 1), 1);
    EXPECT_EQ(m.Selected, (QStringList{"pole4", "kod", "pole1"}));

    m.AddAllFields();
    EXPECT_EQ(m.Selected, all);
    EXPECT_TRUE(m.Fields.isEmpty());
    m.RemoveAllFields();
    EXPECT_EQ(m.Fields, all);
    EXPECT_TRUE(m.Selected.isEmpty());
    // Stray rows are ignored.
    EXPECT_EQ(m.AddFields({-1, 99}), 0);
    // Row -1 and row 99 are out of range: nothing is added and 0 comes back.
    EXPECT_TRUE(m.Selected.isEmpty());
    m.Cancel();
}

// ---------------------------------------------------------------- building

TEST_F(Wizards, ListReportOverTheRecordTablePreparesToItsPages)
{
    zd::WizardModel m(*d, false);
    ASSERT_TRUE(m.Start());
    // Rows 1, 2 and 3 of the full list are kod, pole1 and pole2.
    m.AddFields({1, 2, 3});
    // In Available (kod, pole1, pole2), row 1 is pole1.
    m.AddGroup(1); // pole1
    // indexOf gives -1 when no set has that name, which the next assertion catches.
    m.StyleIndex = m.StyleNames().indexOf(QStringLiteral("Standard"));
    ASSERT_GE(m.StyleIndex, 0);
    m.Finish();
    // Finishing the model directly leaves Modified false. Run through the form, as in
    // FormBuildsTheReportFromWhatIsClicked, the same report ends up modified.
    EXPECT_FALSE(d->Modified);

    // The bands in their order, the data bound to the record table.
    auto* page = dynamic_cast<TzdReportPage*>(report.GetPageByIndex(1));
    ASSERT_NE(page, nullptr);
    // Each entry is "class name" + space + "object name", in page child order.
    QStringList bands;
    for (TzdComponent* c : page->Children())
        bands << c->ClassName() + u' ' + c->Name();
    EXPECT_EQ(bands, (QStringList{"TzdReportTitle ReportTitle1", "TzdPageHeader PageHeader1",
                                  "TzdGroupHeader GroupHeader1", "TzdMasterData MasterData1",
                                  "TzdGroupFooter GroupFooter1", "TzdPageFooter PageFooter1"}));
    // Grouping by pole1 gives a condition that names the dataset and the quoted field.
    auto* group = dynamic_cast<TzdGroupHeader*>(find(report, QStringLiteral("GroupHeader1")));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Condition, QStringLiteral("zdDBDataset1.\"pole1\""));
    auto* master = dynamic_cast<TzdMasterData*>(find(report, QStringLiteral("MasterData1")));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->DataSet(), records);
    ASSERT_EQ(report.DataSets()->Count(), 1);
    EXPECT_EQ(report.DataSets()->GetItem(0)->DataSet(), records);
    // Two fields in the data band, fitted within the printable width.
    const long double w = (page->PaperWidth() - page->LeftMargin - page->RightMargin) * 96 / 25.4L;
    // w is the printable width converted from millimetres to pixels at 96 per inch; for example, a
    // 210 mm paper with 10 mm margins gives 190 * 96 / 25.4 ≈ 718.1. right tracks the rightmost
    // memo edge.
    long double right = 0;
    QStringList dataFields;
    // Every child of the data band must be a memo with the Data style.
    for (TzdComponent* c : master->Children()) {
        auto* memo = dynamic_cast<TzdMemoView*>(c);
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Style(), QStringLiteral("Data"));
        dataFields << memo->DataField();
        right = std::max(right, memo->Left() + memo->Width());
    }
    // pole1 became the group, so only kod and pole2 remain as data columns.
    EXPECT_EQ(dataFields, (QStringList{"kod", "pole2"}));
    EXPECT_LE(double(right), double(w) + 0.001);
    // The "Standard" set has six styles and a Title with no colour, unlike the "Corporate" set
    // picked in the form test.
    ASSERT_EQ(report.Styles()->Count(), 6);
    EXPECT_EQ(report.Styles()->Find(QStringLiteral("Title"))->Color(), plat::clNone);

    // On failure the engine's messages are printed, one per line.
    QStringList errors;
    ASSERT_TRUE(prepare(&errors)) << errors.join(u'\n').toStdString();
    const QString pages = dump();
    // Every record in table order, each group headed by its store.
    int at = 0;
    // Walks the table from its first record and looks for each kod, quoted, starting from the
    // previous hit, so records must appear in table order.
    table->First();
    int count = 0;
    while (!table->Eof()) {
        const QString kod = table->FieldByName(QStringLiteral("kod")).AsString();
        const int found = pages.indexOf(u'"' + kod + u'"', at);
        ASSERT_GE(found, 0) << kod.toStdString();
        at = found;
        ++count;
        table->Next();
    }
    // All 100 records were found.
    EXPECT_EQ(count, 100);
    EXPECT_TRUE(pages.contains(QStringLiteral("\"Sklad Čáslav\"")));
    // The report prepares to three pages, and each page shows its own "Page N" text.
    const int pageCount = zdtool::storeOf(report)->GetPageCount();
    EXPECT_EQ(pageCount, 3);
    for (int p = 1; p <= pageCount; ++p)
        EXPECT_TRUE(pages.contains(QStringLiteral("\"Page %1\"").arg(p))) << p;
}

// The same wizard report, saved and prepared by the zdreport tool in a child process, must dump
// exactly as it does in process.
TEST_F(Wizards, SavedWizardReportPreparesTheSameFromTheShell)
{
    const QString tool = QStringLiteral(SORVAMET_BIN_DIR "/zdreport");
    // The test is skipped, not failed, when the tool has not been built.
    if (!QFile::exists(tool))
        GTEST_SKIP() << "zdreport is not built";
    zd::WizardModel m(*d, false);
    ASSERT_TRUE(m.Start());
    m.AddAllFields();
    m.Landscape = true;
    m.Finish();
    ASSERT_TRUE(prepare());
    const QString here = dump();
    report.SaveToFile(path("wizard.zd3"));

    QProcess p;
    // Same data file and same clock as prepare() above; "-" sends the dump to standard output.
    p.start(tool, {QStringLiteral("prepare"), path("wizard.zd3"), QStringLiteral("--data"), kRecords,
                   QStringLiteral("--clock"), QStringLiteral("2024-05-06T07:08:09"), QStringLiteral("--dump"),
                   QStringLiteral("-")});
    // -1 waits with no timeout.
    ASSERT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // The tool ends its dump with the number of pages.
    const QString shell = QString::fromUtf8(p.readAllStandardOutput());
    const int pages = zdtool::storeOf(report)->GetPageCount();
    // The shell output must be the in-process dump followed by a page-count line.
    EXPECT_EQ(shell.toStdString(), (here + QStringLiteral("pages: %1\n").arg(pages)).toStdString());
    EXPECT_TRUE(here.startsWith(QStringLiteral("page 1")));
    EXPECT_TRUE(here.contains(QStringLiteral("\"8597648724587\"")));
}

TEST_F(Wizards, ColumnarDotMatrixReportHasNoCaptionsRowNorStyle)
{
    // The dot-matrix variant of the model; Columnar lays out each field as caption and data on one
    // row.
    zd::WizardModel m(*d, true);
    ASSERT_TRUE(m.Start());
    m.AddFields({1, 2});
    m.Columnar = true;
    m.Finish();
    // Both the report flag and the page class change to dot-matrix, and no page header, memo or
    // style is built.
    EXPECT_TRUE(report.DotMatrixReport);
    EXPECT_NE(dynamic_cast<TzdDMPPage*>(report.GetPageByIndex(1)), nullptr);
    EXPECT_TRUE(objectsOf<TzdPageHeader>(report).empty());
    EXPECT_TRUE(objectsOf<TzdMemoView>(report).empty());
    EXPECT_EQ(report.Styles()->Count(), 0);
    auto* master = objectsOf<TzdMasterData>(report).at(0);
    // Caption and data per field, one row each.
    ASSERT_EQ(master->Children().size(), 4u);
    // Children 0 and 1 are kod's caption and data; children 2 and 3 are pole1's, on the row below.
    auto* caption = dynamic_cast<TzdDMPMemoView*>(master->Children()[0]);
    auto* data = dynamic_cast<TzdDMPMemoView*>(master->Children()[1]);
    ASSERT_TRUE(caption && data);
    EXPECT_EQ(caption->Text().trimmed(), QStringLiteral("kod"));
    EXPECT_EQ(data->DataField(), QStringLiteral("kod"));
    EXPECT_GT(data->Left(), caption->Left());
    EXPECT_GT(master->Children()[2]->Top(), caption->Top());
    ASSERT_TRUE(prepare());
    EXPECT_TRUE(dump().contains(QStringLiteral("\"8597648724587\"")));
}

TEST_F(Wizards, MarginsTakingTheWholePaperOrNoFieldsBuildWithoutFitting)
{
    // Default margins of 150 on each side leave no positive printable width, the "no printable
    // width" fitting case.
    TzdDesigner component(nullptr);
    component.DefaultLeftMargin = 150;
    component.DefaultRightMargin = 150;
    // The second run, without fields, builds over the report left by the first run.
    for (bool withFields : {true, false}) {
        SCOPED_TRACE(withFields);
        zd::WizardModel m(*d, false);
        ASSERT_TRUE(m.Start());
        if (withFields)
            m.AddAllFields();
        m.Finish();
        // Fitted columns must stay finite and positive even with nothing to fit to.
        for (long double c : m.LastFit().Column)
            EXPECT_TRUE(std::isfinite(double(c)) && c > 0);
        auto* title = objectsOf<TzdReportTitle>(report).at(0);
        // The title band gets zero width, and preparing must still not throw.
        EXPECT_EQ(title->Width(), 0);
        EXPECT_EQ(objectsOf<TzdMasterData>(report).size(), 1u);
        EXPECT_EQ(objectsOf<TzdPageFooter>(report).size(), 1u);
        EXPECT_NO_THROW(prepare());
    }
}

TEST_F(Wizards, WithoutDatasetOnlyTheFrameOfTheReportIsBuilt)
{
    // The table is detached before the dataset is deleted, and the pointer is cleared, so the
    // model and the report see no dataset at all.
    records->SetDataSet(nullptr);
    delete records;
    records = nullptr;
    zd::WizardModel m(*d, false);
    ASSERT_TRUE(m.Start());
    EXPECT_TRUE(m.DataSetNames().isEmpty());
    EXPECT_TRUE(m.Fields.isEmpty());
    m.Finish();
    auto* master = objectsOf<TzdMasterData>(report).at(0);
    EXPECT_EQ(master->DataSet(), nullptr);
    EXPECT_TRUE(master->Children().empty());
    EXPECT_EQ(report.DataSets()->Count(), 0);
    EXPECT_EQ(objectsOf<TzdPageHeader>(report).size(), 1u);
}

// ---------------------------------------------------------------- the form

// Runs Action on the wizard form when it is shown and returns what it ends with.
plat::ModalRunner driveForm(std::function<void(TzdStdWizardForm&)> Action, bool* Shown = nullptr)
{
    // Any dialog other than the wizard form is rejected. The form is shown so that clicks and
    // grabs act on a visible form, and its result is what the modal call returns.
    return [Action, Shown](QDialog& Dialog) {
        auto* form = dynamic_cast<TzdStdWizardForm*>(&Dialog);
        if (!form)
            return int(QDialog::Rejected);
        if (Shown)
            *Shown = true;
        form->show();
        Action(*form);
        form->hide();
        return form->result();
    };
}

// Finds a child by object name, records a non-fatal failure when it is missing, and returns
// nullptr in that case.
template <class T>
T* named(QWidget& Form, const char* Name)
{
    T* w = Form.findChild<T*>(QString::fromLatin1(Name));
    EXPECT_NE(w, nullptr) << Name;
    return w;
}

TEST_F(Wizards, FormBuildsTheReportFromWhatIsClicked)
{
    bool shown = false;
    plat::ScopedModalRunner runner(driveForm(
        [](TzdStdWizardForm& f) {
            // The standard form has five pages, and Back is off on the first one.
            auto* pages = named<QTabWidget>(f, "Pages");
            EXPECT_EQ(pages->count(), 5);
            EXPECT_FALSE(named<QPushButton>(f, "BackB")->isEnabled());
            EXPECT_EQ(named<QComboBox>(f, "DatasetsCB")->currentText(), QStringLiteral("zdDBDataset1"));
            named<QPushButton>(f, "NextB")->click();
            auto* fields = named<QListWidget>(f, "FieldsLB");
            fields->clearSelection();
            // Rows 1 and 2 are kod and pole1, in table field order.
            fields->item(1)->setSelected(true); // kod
            fields->item(2)->setSelected(true); // pole1
            named<QPushButton>(f, "AddFieldB")->click();
            EXPECT_EQ(named<QListWidget>(f, "SelectedFieldsLB")->count(), 2);
            named<QPushButton>(f, "NextB")->click();
            auto* available = named<QListWidget>(f, "AvailableFieldsLB");
            // Available now holds kod and pole1, so row 1 groups by pole1.
            available->setCurrentRow(1);
            named<QPushButton>(f, "AddGroupB")->click();
            EXPECT_EQ(named<QListWidget>(f, "GroupsLB")->count(), 1);
            named<QPushButton>(f, "NextB")->click();
            named<QRadioButton>(f, "LandscapeRB")->click();
            // The click switches width fitting on or off, whichever it was.
            named<QCheckBox>(f, "FitWidthCB")->click();
            named<QPushButton>(f, "NextB")->click();
            // Next is off on the last page, the style page.
            EXPECT_FALSE(named<QPushButton>(f, "NextB")->isEnabled());
            // The previews draw the samples; another style set shows another look.
            EXPECT_FALSE(named<QWidget>(f, "LayoutPB")->grab().isNull());
            const QImage first = named<QWidget>(f, "StylePB")->grab().toImage();
            // Row 3 is the "Corporate" set, checked below by its Title colour.
            named<QListWidget>(f, "StyleLB")->setCurrentRow(3);
            EXPECT_NE(named<QWidget>(f, "StylePB")->grab().toImage(), first);
            named<QPushButton>(f, "FinishB")->click();
        },
        &shown));
    // runWizardClass returns true when the form ends through Finish.
    EXPECT_TRUE(zd::runWizardClass(*d, TzdStdWizard::StaticClass()));
    EXPECT_TRUE(shown);
    // Through the form the new report is marked modified.
    EXPECT_TRUE(d->Modified);
    auto* page = dynamic_cast<TzdReportPage*>(report.GetPageByIndex(1));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Orientation(), plat::poLandscape);
    // The "Corporate" set: a black title.
    ASSERT_EQ(report.Styles()->Count(), 6);
    // Colour 0 here against clNone for "Standard".
    EXPECT_EQ(report.Styles()->Find(QStringLiteral("Title"))->Color(), 0);
    auto* group = objectsOf<TzdGroupHeader>(report).at(0);
    EXPECT_EQ(group->Condition, QStringLiteral("zdDBDataset1.\"pole1\""));
    auto* master = objectsOf<TzdMasterData>(report).at(0);
    // pole1 is the group, so the data band holds only kod.
    ASSERT_EQ(master->Children().size(), 1u);
    EXPECT_EQ(dynamic_cast<TzdView*>(master->Children()[0])->DataField(), QStringLiteral("kod"));
    // The report was not modified, so no save question was asked and nothing unexpected reached
    // ui.
    EXPECT_TRUE(ui.Unexpected().isEmpty()) << ui.Unexpected().join(u'\n').toStdString();
}

TEST_F(Wizards, DotMatrixFormHasNoStylePage)
{
    // The dot-matrix form has four pages, no style page, and Next is off on page 3, the last.
    plat::ScopedModalRunner runner(driveForm([](TzdStdWizardForm& f) {
        auto* pages = named<QTabWidget>(f, "Pages");
        EXPECT_EQ(pages->count(), 4);
        EXPECT_EQ(pages->indexOf(f.StyleTab), -1);
        pages->setCurrentIndex(3);
        EXPECT_FALSE(named<QPushButton>(f, "NextB")->isEnabled());
        named<QPushButton>(f, "AddAllFieldsB")->click();
        named<QPushButton>(f, "FinishB")->click();
    }));
    EXPECT_TRUE(zd::runWizardClass(*d, TzdDotMatrixWizard::StaticClass()));
    EXPECT_TRUE(report.DotMatrixReport);
    EXPECT_FALSE(objectsOf<TzdDMPMemoView>(report).empty());
}

// ---------------------------------------------------------------- keeping the report

TEST_F(Wizards, CancelledWizardLeavesTheReportByteIdentical)
{
    // A modified report with a file name, saved to before.zd3 and kept as stream bytes to compare
    // after the cancel.
    userReport();
    report.SaveToFile(path("before.zd3"));
    const std::string before = saved();
    // IDNO answers the save question: the report is not saved and the wizard goes on to show its
    // form.
    ui.AnswerMessage(plat::IDNO); // do not save, go on
    plat::ScopedModalRunner runner(driveForm([](TzdStdWizardForm& f) {
        named<QPushButton>(f, "AddAllFieldsB")->click();
        // Fields are added on the form and then it is rejected, so runWizardClass returns false.
        f.reject();
    }));
    EXPECT_FALSE(zd::runWizardClass(*d, TzdStdWizard::StaticClass()));
    report.SaveToFile(path("after.zd3"));
    // Both the file and the stream bytes must match, and the file name, the modified flag and the
    // user's band must be kept.
    QFile a(path("before.zd3")), b(path("after.zd3"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll().toStdString(), b.readAll().toStdString());
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(report.FileName, path("vlastni.zd3"));
    EXPECT_TRUE(d->Modified);
    EXPECT_NE(find(report, QStringLiteral("Zaznamy")), nullptr);
    // The one message box is the save question; a rejected form adds none.
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 1u);
}

TEST_F(Wizards, ModifiedReportIsAskedAboutFirst)
{
    struct Case {
        const char* name;
        const plat::TClass* wizard;
    };
    const Case cases[] = {{"standard", TzdStdWizard::StaticClass()},
                          {"dot-matrix", TzdDotMatrixWizard::StaticClass()},
                          {"empty", TzdStdEmptyWizard::StaticClass()},
                          {"empty dot-matrix", TzdDMPEmptyWizard::StaticClass()}};
    // The same modified report serves every case; IDCANCEL on the save question must stop each
    // wizard before its form appears.
    userReport();
    const std::string before = saved();
    bool shown = false;
    plat::ScopedModalRunner runner(driveForm([](TzdStdWizardForm&) {}, &shown));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset clears the recorded calls, so each case counts its own message box.
        ui.Reset();
        ui.AnswerMessage(plat::IDCANCEL);
        EXPECT_FALSE(zd::runWizardClass(*d, c.wizard));
        EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 1u);
        EXPECT_EQ(saved(), before);
        EXPECT_TRUE(d->Modified);
    }
    // No wizard form was shown in any case.
    EXPECT_FALSE(shown);
    ui.Reset();
    ui.AnswerMessage(plat::IDCANCEL);
    // Loading a template is stopped by the same cancelled question.
    EXPECT_FALSE(zd::newReportFromTemplate(*d, path("any.zd3"), false));
    EXPECT_EQ(saved(), before);
}

TEST_F(Wizards, EmptyWizardsGiveAnEmptyReportOfTheirKind)
{
    for (bool dotMatrix : {false, true}) {
        SCOPED_TRACE(dotMatrix);
        // Rebuilt on each pass, so both kinds start from a modified, named report; IDNO lets the
        // wizard replace it.
        userReport();
        ui.AnswerMessage(plat::IDNO);
        EXPECT_TRUE(zd::runWizardClass(
            *d, dotMatrix ? TzdDMPEmptyWizard::StaticClass() : TzdStdEmptyWizard::StaticClass()));
        EXPECT_EQ(report.DotMatrixReport, dotMatrix);
        EXPECT_TRUE(report.FileName.isEmpty());
        ASSERT_EQ(report.GetPageCount(), 2);
        EXPECT_NE(dynamic_cast<TzdDataPage*>(report.GetPageByIndex(0)), nullptr);
        TzdComponent* page = report.GetPageByIndex(1);
        EXPECT_EQ(page->Name(), QStringLiteral("Page1"));
        EXPECT_EQ(dynamic_cast<TzdDMPPage*>(page) != nullptr, dotMatrix);
        EXPECT_TRUE(page->Children().empty());
        EXPECT_TRUE(d->Modified);
    }
}

TEST_F(Wizards, RegistryListsTheFourWizardsInOrder)
{
    // Each registered class is created with the designer model as owner and deleted by the
    // unique_ptr once its caption is read.
    TzdWizardCollection* w = zdGetWizardRegistry();
    QStringList captions;
    for (int i = 0; i < w->Count(); ++i) {
        std::unique_ptr<plat::TComponent> wizard(w->GetItem(i).ClassRef->CreateComponent(d.get()));
        captions << dynamic_cast<TzdCustomWizard*>(wizard.get())->GetWizardCaption();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Standardní průvodce reportem"),
                                     QStringLiteral("Standardní report"),
                                     QStringLiteral("Průvodce reportem pro jehl. tisk."),
                                     QStringLiteral("Report pro jehl. tisk.")}));
}

// ---------------------------------------------------------------- templates

TEST_F(Wizards, TemplateBecomesTheNewUnnamedReport)
{
    // The user's report is saved as the template and its stream bytes are kept.
    userReport();
    report.SaveToFile(path("sablona.zd3"));
    const std::string templateBytes = saved();
    // Something else is being edited meanwhile.
    ui.AnswerMessage(plat::IDNO);
    // An empty report, then marked modified, so loading the template asks the save question again.
    ASSERT_TRUE(zd::makeEmptyWizardReport(*d, false));
    d->SetModifiedFlag(true);
    ui.AnswerMessage(plat::IDNO);
    ASSERT_TRUE(zd::newReportFromTemplate(*d, path("sablona.zd3"), false));
    EXPECT_TRUE(report.FileName.isEmpty());
    EXPECT_NE(find(report, QStringLiteral("Kod")), nullptr);
    // The loaded template serialises to the template's bytes, has no file name, and is not
    // modified.
    EXPECT_EQ(saved(), templateBytes);
    EXPECT_FALSE(d->Modified);
}

TEST_F(Wizards, InheritedTemplateIsNamedRelativeToTheProgram)
{
    // The handler records each name it is asked for and adds a page, so the test sees the handler
    // was used.
    QStringList asked;
    report.OnLoadTemplate = TzdLoadTemplateEvent(
        [&asked](TzdReport* Report, const QString& Name) {
            asked << Name;
            auto* page = new TzdReportPage(Report);
            page->SetParent(Report);
            page->SetName(QStringLiteral("ZeSablony"));
        },
        &asked, nullptr);
    const QString folder = TzdReport::ApplicationFolder();
    // true makes the new report inherit the template: a path under the program folder is stored
    // and requested relative to it.
    ASSERT_TRUE(zd::newReportFromTemplate(*d, folder + QStringLiteral("sablony/faktura.zd3"), true));
    EXPECT_EQ(report.ParentReport(), QStringLiteral("sablony/faktura.zd3"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("sablony/faktura.zd3")});
    EXPECT_NE(find(report, QStringLiteral("ZeSablony")), nullptr);
    EXPECT_TRUE(report.FileName.isEmpty());
    // Cleared because the handler holds a reference to asked, a local of this test.
    report.OnLoadTemplate = {};
}

TEST_F(Wizards, TemplateThatCannotBeReadKeepsTheReport)
{
    userReport();
    const std::string before = saved();
    // A missing file, and a folder where a file is expected.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("slozka")));
    // A missing file and a folder given as a file both fail to load.
    for (const QString& name : {path("chybi.zd3"), path("slozka")}) {
        SCOPED_TRACE(name.toStdString());
        ui.Reset();
        // IDNO answers the save question; IDOK closes the error box that follows, so two message
        // boxes are counted.
        ui.AnswerMessage(plat::IDNO);
        ui.AnswerMessage(plat::IDOK);
        EXPECT_FALSE(zd::newReportFromTemplate(*d, name, false));
        EXPECT_EQ(saved(), before);
        EXPECT_EQ(report.FileName, path("vlastni.zd3"));
        EXPECT_TRUE(d->Modified);
        EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 2u);
    }
}

TEST_F(Wizards, TemplateHandlerOfTheReportLoadsTheTemplate)
{
    QString asked;
    report.OnLoadTemplate = TzdLoadTemplateEvent(
        [&asked](TzdReport* Report, const QString& Name) {
            asked = Name;
            auto* page = new TzdReportPage(Report);
            page->SetParent(Report);
            page->SetName(QStringLiteral("ZHandleru"));
        },
        &asked, nullptr);
    // x.zd3 is never written, yet the load succeeds, because the handler is asked for the full
    // path instead of reading the file.
    ASSERT_TRUE(zd::newReportFromTemplate(*d, path("x.zd3"), false));
    EXPECT_EQ(asked, path("x.zd3"));
    EXPECT_NE(find(report, QStringLiteral("ZHandleru")), nullptr);
    // Cleared because the handler holds a reference to asked.
    report.OnLoadTemplate = {};
}

} // namespace

namespace {

// ---------------------------------------------------------------- style sheet

TEST(WizardStyles, SheetBesideTheProgramWinsUnlessItHasNoSet)
{
    // Outside the fixture, so the units are started here.
    startUnits();
    QTemporaryDir folder;
    TzdStyleSheet sheet;
    // With no wizstyle.xml in the folder the built-in sheet is loaded, with four sets.
    zd::loadWizardStyleSheet(sheet, folder.path());
    plat::TStringList names;
    sheet.GetList(names);
    ASSERT_EQ(names.Count(), 4);
    EXPECT_EQ(names.Strings(0), QStringLiteral("ZazaDuzudi"));
    EXPECT_EQ(names.Strings(3), QStringLiteral("Corporate"));
    TzdStyles* soft = sheet.Find(QStringLiteral("Soft gray"));
    ASSERT_NE(soft, nullptr);
    ASSERT_EQ(soft->Count(), 6);
    EXPECT_EQ(soft->Find(QStringLiteral("Title"))->Color(), 14211288);
    EXPECT_EQ(soft->Find(QStringLiteral("Header line"))->Frame()->Width(), 2);

    struct Case {
        const char* name;
        QByteArray xml;
        int sets;
    };
    // A file with a set of its own replaces the built-in sheet; one with no set, or damaged XML,
    // leaves the four built-in sets.
    const Case cases[] = {
        {"own set", "<?xml version=\"1.0\"?><stylesheet><style Name=\"Moje\"><item Name=\"Data\"/></style></stylesheet>", 1},
        {"no set", "<?xml version=\"1.0\"?><stylesheet/>", 4},
        {"damaged", "<?xml version=\"1.0\"?><stylesheet><style Name=\"", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Truncate, so each case replaces the previous case's file.
        QFile f(QDir(folder.path()).filePath(QStringLiteral("wizstyle.xml")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.xml);
        f.close();
        TzdStyleSheet s;
        zd::loadWizardStyleSheet(s, folder.path());
        EXPECT_EQ(s.Count(), c.sets);
    }
}

TEST(WizardStyles, BuiltInSheetIsWellFormedXml)
{
    // Skipped, not failed, where xmllint is not installed.
    const QString xmllint = QStringLiteral("/usr/bin/xmllint");
    if (!QFile::exists(xmllint))
        GTEST_SKIP() << "xmllint is not installed";
    QProcess p;
    // "-" makes xmllint read the sheet from standard input; --noout prints nothing, and exit code
    // 0 means the XML is well formed.
    p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("-")});
    p.write(zd::builtInWizardStyleSheet());
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

} // namespace
