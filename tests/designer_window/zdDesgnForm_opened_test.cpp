// What the designer's dialogs show when they open, measured once they are
// shown and laid out: the picture dialog shows a picture that fits at its
// size, centred, and shrinks a larger one into its picture area, from each
// road that opens it; the report settings show the report's picture so;
// the template tab of "Nový..." and the report settings' inheritance list
// hold the templates of the designer's template folder (the program's
// folder when none is set), and a double click on one opens it.

#include "WindowFixture.h"
#include "../InkPicture.h"

#include "zdClass_options.h"
#include "zdClass_picture.h"
#include "zdDesignerModel.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {


QString rectText(const QRect& R)
{
    return QStringLiteral("%1,%2 %3x%4").arg(R.x()).arg(R.y()).arg(R.width()).arg(R.height());
}

// What a shown picture dialog held on the screen.
struct PictureShown {
    QString status;
    QSize area;  // the picture area
    QRect drawn; // where the picture is drawn in it
};

// The picture dialog run by a user: shown, read, closed with its Cancel.
PictureShown readPictureDialog(QDialog& D)
{
    PictureShown seen;
    D.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&D));
    auto* box = D.findChild<QScrollArea*>(QStringLiteral("ScrollBox"));
    auto* status = D.findChild<QStatusBar*>(QStringLiteral("StatusBar"));
    EXPECT_TRUE(box && status);
    if (box && status) {
        seen.status = status->currentMessage();
        seen.area = box->viewport()->size();
        seen.drawn = inkBox(box->viewport());
    }
    if (auto* cancel = D.findChild<QToolButton*>(QStringLiteral("CancelB")))
        QTest::mouseClick(cancel, Qt::LeftButton);
    D.hide();
    return seen;
}

// A picture that fits is drawn at its size in the middle of the area; a
// larger one fills the area exactly.
void expectShownAsAUserSeesIt(const PictureShown& Seen, QSize Picture, const std::string& What)
{
    EXPECT_EQ(Seen.status, QStringLiteral("%1 x %2").arg(Picture.width()).arg(Picture.height())) << What;
    // The dialog's 400 x 300 less its tool and status bars.
    EXPECT_GE(Seen.area.width(), 380) << What;
    EXPECT_GE(Seen.area.height(), 200) << What;
    const bool fits = Picture.width() <= Seen.area.width() && Picture.height() <= Seen.area.height();
    if (fits) {
        const QRect centred(QPoint((Seen.area.width() - Picture.width()) / 2, (Seen.area.height() - Picture.height()) / 2),
                            Picture);
        EXPECT_EQ(Seen.drawn.size(), Picture) << What << ": drawn at " << rectText(Seen.drawn).toStdString();
        EXPECT_LE(std::abs(Seen.drawn.x() - centred.x()), 1) << What << ": drawn at " << rectText(Seen.drawn).toStdString();
        EXPECT_LE(std::abs(Seen.drawn.y() - centred.y()), 1) << What << ": drawn at " << rectText(Seen.drawn).toStdString();
    } else {
        EXPECT_EQ(Seen.drawn, QRect(QPoint(0, 0), Seen.area))
            << What << ": drawn at " << rectText(Seen.drawn).toStdString() << " in an area of "
            << Seen.area.width() << "x" << Seen.area.height();
    }
}

struct OpenedDialogs : windowtest::Window {
    TzdPictureView* picture = nullptr;

    // Page1 with a master data band holding the picture object "Obrazek1".
    void openOnPicture(QSize Size)
    {
        TzdReportPage* page = templatePages();
        auto* band = new TzdMasterData(page);
        band->SetParent(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 40, 600, 200);
        picture = new TzdPictureView(band);
        picture->SetParent(band);
        picture->SetName(QStringLiteral("Obrazek1"));
        picture->SetBounds(20, 10, 300, 160);
        picture->Picture()->LoadFromBytes(inkPicture(Size));
        open();
        QCoreApplication::processEvents();
    }
    QPoint middleOf(TzdComponent* Obj)
    {
        const long double s = model().Scale();
        return QPoint(int(std::lround(double((Obj->GetAbsLeft() + Obj->Width() / 2) * s))),
                      int(std::lround(double((Obj->GetAbsTop() + Obj->Height() / 2) * s))));
    }
    // The command of a menu of the menu bar, clicked as a user does.
    void menuCommand(const char* Menu, const char* Command)
    {
        clickMenus({child<QMenu>(Menu)->menuAction(), child<QAction>(Command)});
    }
    // A click on the tab of a tab widget that holds the page Name.
    static void clickTab(QTabWidget* Tabs, const char* Name)
    {
        ASSERT_NE(Tabs, nullptr);
        QWidget* page = Tabs->findChild<QWidget*>(QString::fromLatin1(Name));
        ASSERT_NE(page, nullptr) << Name;
        QTabBar* bar = Tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Tabs->indexOf(page)).center());
        ASSERT_EQ(Tabs->currentWidget(), page) << Name;
    }
};

// The picture object's picture, 200 x 150 and others, in the picture
// dialog from each road that opens it: a double click on the object, the
// inspector's "..." on its Picture, and the picture button of the report
// settings (on the report's own picture).
TEST_F(OpenedDialogs, ThePictureDialogShowsAPictureThatFitsAtItsSizeAndShrinksALargerOne)
{
    const QSize sizes[] = {{200, 150}, {20, 10}, {380, 180}, {900, 700}, {600, 40}};
    enum Road { DoubleClick, Inspector, ReportSettings };
    for (const QSize size : sizes) {
        openOnPicture(size);
        report.ReportOptions()->Picture()->LoadFromBytes(inkPicture(size));
        for (const Road road : {DoubleClick, Inspector, ReportSettings}) {
            const std::string what = std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                                     (road == DoubleClick ? " by a double click"
                                                          : road == Inspector ? " from the inspector"
                                                                              : " from the report settings");
            QStringList opened;
            PictureShown seen;
            plat::ScopedModalRunner runner([&](QDialog& d) {
                opened << d.objectName();
                if (d.objectName() == u"zdPictureEditorForm") {
                    seen = readPictureDialog(d);
                    return d.result();
                }
                if (d.objectName() != u"TzdReportEditorForm")
                    return int(QDialog::Rejected);
                d.show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
                clickTab(d.findChild<QTabWidget*>(), "DescriptionTS");
                QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("PictureB")), Qt::LeftButton);
                QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("CancelB")), Qt::LeftButton);
                d.hide();
                return d.result();
            });
            if (road == DoubleClick) {
                // A user's double click: the pointer comes to the picture, the
                // first click of the pair (which QTest's double click leaves
                // out), the second.
                QTest::mouseMove(form->Workspace(), middleOf(picture));
                QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, middleOf(picture));
                QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, middleOf(picture));
            } else if (road == Inspector) {
                clickPage(picture->GetAbsLeft() + 5, picture->GetAbsTop() + 5);
                ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{picture});
                clickInspectorValue(QStringLiteral("Picture"));
                QTest::mouseClick(inspector()->findChild<QToolButton*>(QStringLiteral("EditBtn")), Qt::LeftButton);
            } else {
                menuCommand("ReportMenu", "ReportOptionsCmd");
            }
            const QStringList expected = road == ReportSettings
                                             ? QStringList{QStringLiteral("TzdReportEditorForm"),
                                                           QStringLiteral("zdPictureEditorForm")}
                                             : QStringList{QStringLiteral("zdPictureEditorForm")};
            EXPECT_EQ(opened, expected) << what;
            expectShownAsAUserSeesIt(seen, size, what);
            EXPECT_FALSE(model().Modified) << what;
        }
        form.reset();
        report.Clear();
    }
}

// The report settings show the report's picture in their picture box: one
// that fits at its size in the middle, a larger one filling the box.
TEST_F(OpenedDialogs, TheReportSettingsShowTheReportsPictureInItsBox)
{
    templatePages();
    open();
    for (const QSize size : {QSize(40, 30), QSize(200, 150), QSize(64, 20)}) {
        const std::string what = std::to_string(size.width()) + "x" + std::to_string(size.height());
        report.ReportOptions()->Picture()->LoadFromBytes(inkPicture(size));
        QRect drawn;
        QSize box;
        plat::ScopedModalRunner runner([&](QDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            clickTab(d.findChild<QTabWidget*>(), "DescriptionTS");
            auto* image = d.findChild<QLabel*>(QStringLiteral("PictureImg"));
            EXPECT_NE(image, nullptr);
            if (image) {
                box = image->contentsRect().size();
                drawn = inkBox(image).translated(-image->contentsRect().topLeft());
            }
            QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("CancelB")), Qt::LeftButton);
            d.hide();
            return d.result();
        });
        menuCommand("ReportMenu", "ReportOptionsCmd");
        ASSERT_FALSE(box.isEmpty()) << what;
        if (size.width() <= box.width() && size.height() <= box.height()) {
            EXPECT_EQ(drawn.size(), size) << what << ": drawn at " << rectText(drawn).toStdString();
            EXPECT_LE(std::abs(drawn.center().x() - QRect(QPoint(0, 0), box).center().x()), 1) << what;
        } else {
            EXPECT_EQ(drawn, QRect(QPoint(0, 0), box)) << what << ": drawn at " << rectText(drawn).toStdString();
        }
        EXPECT_FALSE(model().Modified) << what;
    }
}

// ---------------------------------------------------------------- templates

// A template in the program's folder while a test runs, under a name of
// this run's own, so that runs side by side do not meet.
struct ProgramFolderTemplate {
    QString name, path;
    explicit ProgramFolderTemplate(const char* Stem)
    {
        name = QStringLiteral("%1_%2.zd3").arg(QString::fromLatin1(Stem)).arg(QCoreApplication::applicationPid());
        path = TzdReport::ApplicationFolder() + name;
        TzdReport t;
        auto* page = new TzdReportPage(&t);
        page->SetParent(&t);
        page->SetName(QStringLiteral("Page1"));
        auto* memo = new TzdMemoView(page);
        memo->SetParent(page);
        memo->SetName(QStringLiteral("ZeSablony"));
        memo->SetBounds(10, 10, 100, 20);
        t.SaveToFile(path);
    }
    ~ProgramFolderTemplate() { QFile::remove(path); }
    ProgramFolderTemplate(const ProgramFolderTemplate&) = delete;
    ProgramFolderTemplate& operator=(const ProgramFolderTemplate&) = delete;
};

QStringList itemTexts(QListWidget* List)
{
    QStringList texts;
    for (int i = 0; List && i < List->count(); ++i)
        texts << List->item(i)->text();
    return texts;
}

// "Soubor" › "Nový...", tab "Šablony": the templates of the designer's
// template folder, the program's folder when the designer component names
// none (or names "."), or when there is no component at all; a double
// click on one closes the dialog and opens it as the new report, without a
// file name.
TEST_F(OpenedDialogs, TheTemplateTabListsTheTemplateFolderAndADoubleClickOpensOne)
{
    ProgramFolderTemplate vzor("vzor");
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::copy(vzor.path, elsewhere.filePath(QStringLiteral("jinde.zd3"))));
    struct Case {
        const char* what;
        bool component;
        QString folder;
        QString listed;
    };
    const Case cases[] = {
        {"no designer component", false, {}, vzor.name},
        {"a component without a folder", true, {}, vzor.name},
        {"a component with the folder \".\"", true, QStringLiteral("."), vzor.name},
        {"a component with a folder", true, elsewhere.path(), QStringLiteral("jinde.zd3")},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TzdDesigner> component;
        if (c.component) {
            component = std::make_unique<TzdDesigner>(nullptr);
            component->TemplateDir = c.folder;
        }
        templatePages();
        report.FileName = path("puvodni.zd3");
        open();
        QStringList listed;
        int result = -1;
        plat::ScopedModalRunner runner([&](QDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            clickTab(d.findChild<QTabWidget*>(), "TemplateTab");
            auto* list = d.findChild<QListWidget*>(QStringLiteral("TemplateLV"));
            listed = itemTexts(list);
            const auto found = list ? list->findItems(c.listed, Qt::MatchExactly) : QList<QListWidgetItem*>();
            if (!found.isEmpty()) {
                const QRect place = list->visualItemRect(found.front());
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place.center());
            }
            if (d.isVisible())
                d.reject();
            result = d.result();
            return result;
        });
        menuCommand("FileMenu", "NewItemCmd");
        EXPECT_TRUE(listed.contains(c.listed)) << c.what << ": " << listed.join(u' ').toStdString();
        EXPECT_EQ(result, int(QDialog::Accepted)) << c.what;
        EXPECT_NE(report.FindObject(QStringLiteral("ZeSablony")), nullptr) << c.what;
        EXPECT_TRUE(report.FileName.isEmpty()) << c.what;
        EXPECT_EQ(form->windowTitle(), QStringLiteral("ZazaDuzudi - Untitled.zd3")) << c.what;
        form.reset();
        report.Clear();
    }
}

// The report settings' inheritance tab shows the designer's template
// folder and lists its templates: the program's folder when none is set.
TEST_F(OpenedDialogs, TheInheritanceTabListsTheDesignersTemplateFolder)
{
    ProgramFolderTemplate zaklad("zaklad");
    for (const bool component : {false, true}) {
        std::unique_ptr<TzdDesigner> designer;
        if (component)
            designer = std::make_unique<TzdDesigner>(nullptr);
        templatePages();
        open();
        QStringList listed;
        QString folder;
        plat::ScopedModalRunner runner([&](QDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            clickTab(d.findChild<QTabWidget*>(), "InheritTS");
            listed = itemTexts(d.findChild<QListWidget*>(QStringLiteral("InheritLV")));
            if (auto* path = d.findChild<QLineEdit*>(QStringLiteral("PathE")))
                folder = path->text();
            QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("CancelB")), Qt::LeftButton);
            d.hide();
            return d.result();
        });
        menuCommand("ReportMenu", "ReportOptionsCmd");
        EXPECT_TRUE(listed.contains(zaklad.name)) << component << ": " << listed.join(u' ').toStdString();
        EXPECT_EQ(QDir(folder).canonicalPath(), QDir(TzdReport::ApplicationFolder()).canonicalPath()) << component;
        form.reset();
        report.Clear();
    }
}

} // namespace
