// The service bases as the engine, preview, export and designer layers will
// implement them: each can be implemented outside the report core, and the
// operations the bases do themselves hold.

#include "Controls.h"
#include "TypeInfo.h"
#include "zdClass_picture.h"
#include "zdClass_services.h"
#include "zdClass_shape.h"
#include "zdDsgnIntf.h"
#include "zdModelFixture.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include "NullReportStore.h"

using zdtest::TzdTestReport;

namespace {

// Each pure operation is given an empty body. GetPageHeight returns PageHeight less 10, so a
// property read can be told apart from the raw field: 500 stored reads back as 490.
class TestEngine : public TzdCustomEngine {
public:
    using TzdCustomEngine::TzdCustomEngine;
    long double GetPageHeight() override { return PageHeight - 10; }
    void CompletePage() override {}
    void NewColumn() override {}
    void NewPage() override {}
    void ShowBand(TzdBand*) override {}
    void ShowBandOfClass(const plat::TClass*) override {}
    long double PageHeadersHeight() override { return 0; }
    long double PageFootersHeight() override { return 0; }
    long double FreeSpace() override { return 0; }
    plat::Variant EvaluateAggregate(const QString&, const QString&, TzdBand*, int) override { return {}; }
    bool Run(bool, bool, TzdPage*) override { return true; }
};

// A store whose picture cache only counts.
class TestPreviewPages : public zdtest::NullPreviewPages {
public:
    using NullPreviewPages::NullPreviewPages;
    // An empty picture gets index 0 and is not counted. Each other picture gets the next count, so
    // the first one cached gets 1.
    void CachePicture(TzdPictureView* Picture) override
    {
        Picture->ImageIndex = Picture->Picture()->Empty() ? 0 : ++Cached;
    }

    // How many pictures have been given an index, read by the tests to see that a picture was
    // cached only once.
    int Cached = 0;
};

// Counts inspector refreshes. The fill test expects a single refresh from one real change made
// while designing.
class TestDesigner : public TzdCustomDesigner {
public:
    using TzdCustomDesigner::TzdCustomDesigner;
    void CodeLines() override {}
    QString EditExpression(const QString& Expr) override { return Expr; }
    void LockDesigner() override {}
    void RebuildPageTabs(int) override {}
    void ReloadFromReport() override {}
    void RefreshDataTree() override {}
    void RepaintPage() override {}
    void RefreshInspector() override { ++Refreshes; }
    void SuspendInspector() override {}
    void ResumeInspector() override {}
    int Refreshes = 0;
};

// RunWizard always succeeds. The test checks only what the base takes from its designer.
class TestWizard : public TzdCustomWizard {
public:
    using TzdCustomWizard::TzdCustomWizard;
    bool RunWizard() override { return true; }
};

// Adds nothing, so the test sees the base's own defaults and registration.
class TestExportFilter : public TzdCustomExportFilter {
public:
    using TzdCustomExportFilter::TzdCustomExportFilter;
};

// Walks the global export registry and compares each entry's Filter pointer, so it also works with
// a filter that has been deleted: the address is compared, never dereferenced.
bool registered(TzdCustomExportFilter* filter)
{
    TzdExportFilterCollection* filters = zdGetExportFilterRegistry();
    for (int i = 0; i < filters->Count(); ++i)
        if (filters->GetItem(i).Filter == filter)
            return true;
    return false;
}

// Encodes a filled 4 x 4 image in memory, giving a picture that is not empty and so gets a cache
// index above 0.
QByteArray png()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Constructing the filter adds it to the global export registry and deleting it removes it. In
// between, the base's defaults are checked: dialog, file cache and progress on, overwrite prompt
// off, settings dialog result 1, StartExport true and an empty menu caption.
TEST(ServiceBases, ExportFiltersAreRegisteredWhileTheyLive)
{
    // The owner is null, so the filter's lifetime is set only by the delete below.
    auto* filter = new TestExportFilter(nullptr);
    EXPECT_TRUE(registered(filter));
    EXPECT_TRUE(filter->ShowDialog);
    EXPECT_TRUE(filter->UseFileCache);
    EXPECT_TRUE(filter->ShowProgress);
    EXPECT_FALSE(filter->OverwritePrompt);
    EXPECT_EQ(filter->ShowSettingsDialog(), 1);
    EXPECT_TRUE(filter->StartExport());
    EXPECT_TRUE(filter->GetMenuCaption().isEmpty());
    delete filter;
    EXPECT_FALSE(registered(filter));
}

TEST(ServiceBases, TheEngineAsksTheReport)
{
    TzdTestReport report;
    TestEngine engine(&report);
    // DoublePass reads the report's option, and StopReport sets the report's Terminated flag.
    report.DoublePassOption = true;
    EXPECT_TRUE(engine.DoublePass());
    engine.StopReport();
    EXPECT_TRUE(report.Terminated);
    engine.PageHeight = 500;
    // The property read goes through the GetPageHeight override, so 500 stored reads as 490. The
    // write below stores 300 unchanged.
    EXPECT_EQ(plat::GetFloatProp(&engine, u"PageHeight"), 490);
    plat::SetFloatProp(&engine, u"PageHeight", 300);
    EXPECT_EQ(engine.PageHeight, 300);
}

TEST(ServiceBases, PicturesGoToThePreparedPagesCacheWhenTheyChanged)
{
    // The report library is started before any picture is made.
    zdtest::startReportLibrary();
    TzdTestReport report;
    TestPreviewPages pages(&report);
    TestEngine engine(&report);
    // The engine is set on the pages so their outline can reach it through GetEngine.
    pages.Engine = &engine;
    EXPECT_EQ(pages.Outline()->GetEngine(), &engine);
    // DiffAttributes reaches the cache through the report's PreviewPages, so the pages must be
    // hooked in first.
    report.PreviewPages = &pages;
    auto* reference = new TzdPictureView(&report);
    auto* picture = new TzdPictureView(&report);
    picture->Picture()->LoadFromBytes(png());
    // The first diff caches the changed picture: Cached becomes 1, ImageIndex becomes 1 and
    // PictureChanged is cleared.
    EXPECT_EQ(picture->DiffAttributes(reference), QStringLiteral(" ImageIndex=\"1\""));
    EXPECT_FALSE(picture->PictureChanged);
    // Unchanged since: not cached again.
    EXPECT_EQ(picture->DiffAttributes(reference), QStringLiteral(" ImageIndex=\"1\""));
    // The second diff found PictureChanged false and did not call CachePicture.
    EXPECT_EQ(pages.Cached, 1);
}

TEST(ServiceBases, TheDesignerMarksTheReportAndHearsOfFillChanges)
{
    TzdTestReport report;
    TestDesigner designer(nullptr, &report, false);
    report.OpenDesigner = &designer;
    // SetModifiedFlag writes through to both the report and the designer.
    designer.SetModifiedFlag(false);
    EXPECT_FALSE(report.Modified);
    designer.SetModifiedFlag(true);
    EXPECT_TRUE(report.Modified);
    EXPECT_TRUE(designer.Modified);
    auto* shape = new TzdShapeView(&report);
    designer.SelectPage(shape);
    EXPECT_EQ(designer.CurrentPage, shape);
    // With DesignMode off, a fill change does not refresh the inspector.
    shape->SetFillType(ftGlass); // not designing
    EXPECT_EQ(designer.Refreshes, 0);
    shape->DesignMode = true;
    shape->SetFillType(ftGradient);
    // Setting the fill type it already has does not refresh, so the count stays at 1.
    shape->SetFillType(ftGradient); // no change
    EXPECT_EQ(designer.Refreshes, 1);
    // The wizard takes its report from the designer it is given.
    TestWizard wizard(&designer);
    EXPECT_EQ(wizard.OwnerDesigner, &designer);
    EXPECT_EQ(wizard.Report, &report);
    EXPECT_TRUE(wizard.GetWizardCaption().isEmpty());
    EXPECT_EQ(zdDesignerClass, nullptr);
}

TEST(ReportUnit, StartMakesTheReportClassesAndCursorsKnown)
{
    // Starting the unit twice must leave the classes and the cursor map as one start does.
    zd::startReportUnit();
    zd::startReportUnit(); // twice does no harm
    for (const char* name : {"TzdFrame", "TzdHighlight", "TzdLineView", "TzdPictureView", "TzdShapeView",
                             "TzdCustomLineView"})
        EXPECT_NE(plat::GetClass(QString::fromLatin1(name)), nullptr) << name;
    // Cursor 150 maps to a pointing hand while the unit is started. After endReportUnit it falls
    // back to the arrow.
    EXPECT_EQ(plat::CursorShape(150), Qt::PointingHandCursor);
    EXPECT_NE(plat::CursorShape(151), Qt::ArrowCursor);
    zd::endReportUnit();
    EXPECT_EQ(plat::CursorShape(150), Qt::ArrowCursor);
    // Restarted so that later tests in the same process still find the classes and cursors.
    zd::startReportUnit();
}
