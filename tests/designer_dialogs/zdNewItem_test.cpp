// New item: a template or a wizard replaces the report only after the save
// question, and a failed load or a cancelled wizard gives the previous
// report back unchanged.

#include "DialogTestUtil.h"
#include "zdAbout.h"
#include "zdClass_services.h"
#include "zdDesignerModel.h"
#include "zdNewItem.h"
#include "zdWizardModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A wizard that clears the report and builds one page, then says what the
// test told it to.
class TestWizard : public TzdCustomWizard {
    PLAT_CLASS(TestWizard, TzdCustomWizard)
public:
    explicit TestWizard(plat::TComponent* AOwner) : TzdCustomWizard(AOwner) {}
    bool RunWizard() override
    {
        Target->Clear();
        auto* page = new TzdReportPage(Target);
        page->SetParent(Target);
        page->SetName(QStringLiteral("WizardPage"));
        return Accept;
    }
    static inline TzdReport* Target = nullptr;
    static inline bool Accept = false;
};

} // namespace

PLAT_DEFINE_CLASS(TestWizard, c) {}

namespace {

struct NewItem : dlgtest::ReportFixture {
    QTemporaryDir dir;
    std::unique_ptr<zd::DesignerModel> designer;
    QString templatePath;

    NewItem()
    {
        add<TzdMemoView>(page, "Current")->SetText(QStringLiteral("původní"));
        designer = std::make_unique<zd::DesignerModel>(nullptr, &report);
        designer->ReloadFromReport();
        TzdReport other;
        auto* p = new TzdReportPage(&other);
        p->SetParent(&other);
        p->SetName(QStringLiteral("Page1"));
        auto* memo = new TzdMemoView(&other);
        memo->SetParent(p);
        memo->SetName(QStringLiteral("FromTemplate"));
        templatePath = dir.filePath(QStringLiteral("faktura.zd3"));
        other.SaveToFile(templatePath);
        report.FileName = dir.filePath(QStringLiteral("current.zd3"));
        // A report the designer holds came from a load, after which a save
        // leaves out the values the host set for its runs.
        report.EngineOptions()->KeepHostValues();
        report.PreviewOptions()->KeepHostValues();
    }
};

TEST_F(NewItem, ATemplateReplacesTheReportAndForgetsItsFileName)
{
    ASSERT_TRUE(zd::newReportFromTemplate(*designer, templatePath, false));
    EXPECT_NE(report.FindObject(QStringLiteral("FromTemplate")), nullptr);
    EXPECT_EQ(report.FindObject(QStringLiteral("Current")), nullptr);
    EXPECT_TRUE(report.FileName.isEmpty());
}

TEST_F(NewItem, AModifiedReportIsAskedAboutFirst)
{
    designer->SetModifiedFlag(true);
    const QByteArray before = snapshot();
    ui.AnswerMessage(plat::IDCANCEL);
    EXPECT_FALSE(zd::newReportFromTemplate(*designer, templatePath, false));
    EXPECT_EQ(ui.CallsOf(QStringLiteral("MessageBox")).size(), 1u);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(NewItem, InheritingGivesTheTemplatesRelativePathAndNoFileName)
{
    ASSERT_TRUE(zd::newReportFromTemplate(*designer, templatePath, true));
    EXPECT_EQ(report.ParentReport(), QDir(TzdReport::ApplicationFolder()).relativeFilePath(templatePath));
    EXPECT_TRUE(report.FileName.isEmpty());
}

TEST_F(NewItem, ADamagedTemplateGivesThePreviousReportBack)
{
    const QString damaged = dir.filePath(QStringLiteral("damaged.zd3"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><zdReport><broken");
    file.close();
    const QByteArray before = snapshot();
    const QString fileName = report.FileName;
    ui.AnswerMessage(plat::IDOK);
    EXPECT_FALSE(zd::newReportFromTemplate(*designer, damaged, false));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(report.FileName, fileName);
    EXPECT_NE(report.FindObject(QStringLiteral("Current")), nullptr);
}

// A template goes as Open takes a file: one that names a dataset of the
// program's (which the designer on its own lacks) opens after the reader's
// warning; a damaged one gives the previous report back with the reader's
// one message, not a second one after it, also when it is to be inherited.
TEST_F(NewItem, ATemplateOpensOrIsRefusedAsOpenTakesItWithOneMessage)
{
    QFile source(templatePath);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray xml = source.readAll();
    source.close();
    QByteArray hostDataset = xml;
    hostDataset.replace("<TzdReportPage ",
                        "<Datasets><item DataSet=\"zdDBDataset1\" DataSetName=\"zdDBDataset1\"/></Datasets>"
                        "<TzdReportPage ");
    ASSERT_NE(hostDataset, xml);
    const struct {
        const char* what;
        QByteArray bytes;
        bool opens;
        bool inherit = false;
    } cases[] = {
        {"cut short", xml.left(xml.size() / 2), false},
        {"not a template", QByteArray("garbage"), false},
        {"not a template, inherited", QByteArray("garbage"), false, true},
        // Last: it replaces the report the cases before start from.
        {"a dataset of the program's", hostDataset, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QStringLiteral("sablona.zd3"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        ui.Reset();
        const QByteArray before = snapshot();
        const QString fileName = report.FileName;
        ui.AnswerMessage(plat::IDOK);
        EXPECT_EQ(zd::newReportFromTemplate(*designer, file, c.inherit), c.opens);
        const auto messages = ui.CallsOf(QStringLiteral("MessageBox"));
        ASSERT_EQ(messages.size(), 1u);
        if (c.opens) {
            EXPECT_TRUE(messages[0].text.contains(QStringLiteral("zdDBDataset1"))) << qPrintable(messages[0].text);
            EXPECT_NE(report.FindObject(QStringLiteral("FromTemplate")), nullptr);
            EXPECT_EQ(report.FindObject(QStringLiteral("Current")), nullptr);
            EXPECT_TRUE(report.FileName.isEmpty());
        } else {
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(report.FileName, fileName);
            EXPECT_NE(report.FindObject(QStringLiteral("Current")), nullptr);
        }
    }
}

TEST_F(NewItem, ACancelledWizardLeavesThePreviousReport)
{
    TestWizard::Target = &report;
    TestWizard::Accept = false;
    const QByteArray before = snapshot();
    EXPECT_FALSE(zd::runWizardClass(*designer, TestWizard::StaticClass()));
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(designer->Modified);
    TestWizard::Accept = true;
    EXPECT_TRUE(zd::runWizardClass(*designer, TestWizard::StaticClass()));
    EXPECT_NE(report.FindObject(QStringLiteral("WizardPage")), nullptr);
    EXPECT_TRUE(designer->Modified);
}

TEST(About, WebAndMailLinesOpenThroughTheShell)
{
    plat::ScriptedServices ui;
    plat::ScopedServices useUi{ui};
    ui.AnswerShellOpen(true);
    ui.AnswerShellOpen(true);
    EXPECT_TRUE(TzdAboutForm::OpenLine(1, QStringLiteral("https://example.org")));
    EXPECT_TRUE(TzdAboutForm::OpenLine(2, QStringLiteral("info@example.org")));
    EXPECT_FALSE(TzdAboutForm::OpenLine(0, QStringLiteral("text")));
    const auto calls = ui.CallsOf(QStringLiteral("ShellOpen"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].text, QStringLiteral("mailto:info@example.org"));
}

} // namespace
