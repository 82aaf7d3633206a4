// The editor dialogs show the designer's pictures at the indexes their
// tool bars and lists ask for.

#include "DialogTestUtil.h"
#include "zdDesignerImages.h"
#include "zdDesignerModel.h"
#include "zdDsgnIntf.h"
#include "zdEditFrame.h"
#include "zdEditHighlight.h"
#include "zdEditMemo.h"
#include "zdEditReportSettings.h"
#include "zdEditStrings.h"
#include "zdEditStyle.h"
#include "zdEditVariables.h"
#include "zdNewItem.h"
#include "zdRes.h"
#include "zdStdWizard.h"
#include "zdWatches.h"

#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace {

using Named = std::vector<std::pair<const char*, int>>;

// Renders the icon at 16×16 and converts it to ARGB32, so comparing it with a designer picture
// checks pixels and not whichever pixel format the pixmap came back in.
QImage picture(const QIcon& Icon)
{
    return Icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Converted to the same ARGB32 format as picture(), so that QImage equality between the two
// compares only their pixels.
QImage designerImage(int Index)
{
    return zdGetResources()->GetDesignerButtonImages().value(Index).convertToFormat(QImage::Format_ARGB32);
}

// The icon of the button or tool-bar action named Name.
QIcon iconOf(QObject& Dialog, const char* Name)
{
    // Buttons are searched first, then actions, because tool-bar entries are QActions rather than
    // buttons. An object name that matches neither falls through to the failure below.
    const QString name = QString::fromLatin1(Name);
    if (auto* b = Dialog.findChild<QAbstractButton*>(name))
        return b->icon();
    if (auto* a = Dialog.findChild<QAction*>(name))
        return a->icon();
    // ADD_FAILURE records a failure without ending the test. The empty icon then renders as a null
    // image, so the caller's isNull check fails for that name too.
    ADD_FAILURE() << "no " << Name;
    return {};
}

void expectImages(QObject& Dialog, const Named& Buttons)
{
    // Each pair is an object name and the index of the designer button picture that the named
    // control must show.
    for (const auto& [name, image] : Buttons) {
        const QImage shown = picture(iconOf(Dialog, name));
        // Checked apart from equality, so a control with no icon at all is reported on its own and
        // not only as a mismatch.
        EXPECT_FALSE(shown.isNull()) << name;
        EXPECT_EQ(shown, designerImage(image)) << name;
    }
}

struct DialogImages : dlgtest::ReportFixture {};

} // namespace

// Each form is built in its own block, so it is destroyed before the next editor is created.
TEST_F(DialogImages, EditorToolBarsShowTheirDesignerPictures)
{
    {
        TzdVarEditorForm f(&report);
        expectImages(f, {{"NewCategoryB", 65}, {"NewVarB", 67}, {"EditB", 68}, {"DeleteB", 81}, {"EditListB", 69},
                         {"LoadB", 1}, {"SaveB", 2}, {"CancelB", 55}, {"OkB", 56}});
    }
    {
        TzdStyleEditorForm f(&report);
        expectImages(f, {{"AddB", 89}, {"DeleteB", 88}, {"EditB", 68}, {"LoadB", 1}, {"SaveB", 2}, {"CancelB", 55},
                         {"OkB", 56}});
    }
    {
        TzdWatchForm f;
        expectImages(f, {{"AddB", 97}, {"DeleteB", 98}, {"EditB", 68}, {"CopyB", 6}});
    }
    {
        TzdMemoEditorForm f;
        expectImages(f, {{"ExprB", 70}, {"AggregateB", 85}, {"WordWrapB", 25}});
    }
    {
        TzdStringsEditorForm f;
        expectImages(f, {{"CancelB", 55}, {"OkB", 56}});
    }
    {
        TzdFrameEditorForm f;
        expectImages(f, {{"FrameTopB", 32}, {"FrameBottomB", 33}, {"FrameLeftB", 34}, {"FrameRightB", 35},
                         {"FrameAllB", 36}, {"FrameNoB", 37}});
    }
    {
        TzdHighlightEditorForm f;
        expectImages(f, {{"UpB", 100}, {"DownB", 101}, {"FrameB", 36}, {"FillB", 38}, {"FontB", 59}});
    }
}

TEST_F(DialogImages, TemplatesAndWizardsShowTheirLargePictures)
{
    // The folder holds a single template file written from the report's snapshot(). This is why
    // both template lists below must have exactly one entry.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("base.zd3")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(snapshot());
    file.close();
    // The host's component with its template folder, which the designer
    // takes when it is made.
    TzdDesigner component(nullptr);
    component.TemplateDir = folder.path();
    // Built only after TemplateDir is set, which lets the model pick up the folder.
    zd::DesignerModel designer(nullptr, &report);
    const zd::ImageList& large = zdGetResources()->GetWizardButtonImages();
    // Large pictures are compared at 32×32, not at the 16×16 that picture() uses.
    auto largePicture = [](const QIcon& icon) {
        return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    {
        TzdReportEditorForm f(&report, &designer);
        auto* templates = f.findChild<QListWidget*>(QStringLiteral("InheritLV"));
        ASSERT_NE(templates, nullptr);
        ASSERT_EQ(templates->count(), 1);
        // The single template shows wizard picture 5. TemplateLV on the new-item form is held to
        // the same index below.
        EXPECT_EQ(largePicture(templates->item(0)->icon()), large[5].convertToFormat(QImage::Format_ARGB32));
        // Each printer beside the preview's printer.
        auto* printers = f.findChild<QListWidget*>(QStringLiteral("PrintersLB"));
        ASSERT_GT(printers->count(), 0);
        // Only the first printer entry is compared, and it is held to preview picture 2.
        EXPECT_EQ(picture(printers->item(0)->icon()),
                  zdGetResources()->GetPreviewButtonImages()[2].convertToFormat(QImage::Format_ARGB32));
    }
    {
        // Must run before TzdNewItemForm is built, so that its ItemsLV is filled from the
        // registry.
        zd::startWizardsUnit(); // the four wizards, as the program registers them
        TzdNewItemForm f(designer);
        auto* wizards = f.findChild<QListWidget*>(QStringLiteral("ItemsLV"));
        ASSERT_NE(wizards, nullptr);
        // Each registered wizard with the picture of its index.
        TzdWizardCollection* registry = zdGetWizardRegistry();
        // Equal counts let list item i be paired with registry entry i. The loop depends on the
        // list keeping the registry's order.
        ASSERT_EQ(wizards->count(), registry->Count());
        ASSERT_GE(registry->Count(), 4);
        for (int i = 0; i < registry->Count(); ++i)
            EXPECT_EQ(largePicture(wizards->item(i)->icon()),
                      large.value(registry->GetItem(i).ImageIndex).convertToFormat(QImage::Format_ARGB32))
                << i;
        auto* templates = f.findChild<QListWidget*>(QStringLiteral("TemplateLV"));
        ASSERT_EQ(templates->count(), 1);
        EXPECT_EQ(largePicture(templates->item(0)->icon()), large[5].convertToFormat(QImage::Format_ARGB32));
    }
}
