// Drop-down lists of the program's windows as they open on a desktop: the
// designer's font box holds every installed family with the recently used
// on top, and the preview's zoom list shows its eight items whole.

#include "DesktopFixture.h"
#include "DesktopTestUtil.h"
#include "IniFiles.h"
#include "zdCtrls.h"
#include "zdDesgnForm.h"
#include "zdDesignerModel.h"
#include "zdPreviewForm.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QTest>

using namespace dialogtest;
using namespace desktoptest;

namespace {

using DropDowns = ProgramOnDesktop;

// Where a list row lies on the open list, for a click.
QPoint rowMiddle(QComboBox& Combo, int Row)
{
    QAbstractItemView* view = Combo.view();
    view->scrollTo(Combo.model()->index(Row, 0));
    return view->visualRect(Combo.model()->index(Row, 0)).center();
}

} // namespace

// The recent fonts of the settings file stand on top (one no longer
// installed is dropped and its slot cleared); below them every family
// fontconfig lists. A font chosen from the open list goes to the top,
// into the settings and onto the selected memo.
TEST_F(DropDowns, TheDesignersFontBoxListsTheInstalledFamiliesWithTheRecentOnTop)
{
    auto d = list();
    const QString ini = d->zdReport1->IniFile;
    QDir().mkpath(QFileInfo(ini).absolutePath());
    {
        plat::TIniFile settings(ini);
        settings.WriteString(QStringLiteral("MRUFont"), QStringLiteral("Font0"), QStringLiteral("Liberation Mono"));
        settings.WriteInteger(QStringLiteral("MRUFont"), QStringLiteral("FontType0"), 4);
        settings.WriteString(QStringLiteral("MRUFont"), QStringLiteral("Font1"), QStringLiteral("Odstraněné Písmo"));
        settings.WriteString(QStringLiteral("MRUFont"), QStringLiteral("Font2"), QStringLiteral("DejaVu Serif"));
        settings.WriteInteger(QStringLiteral("MRUFont"), QStringLiteral("FontType2"), 4);
    }
    const QSet<QString> installed = installedFamilies({QStringLiteral("/usr/share/wine/fonts")});
    ASSERT_FALSE(installed.isEmpty());
    QStringList listed;
    int recent = -2;
    bool sampleShown = false;
    QString memoFont, chosen;
    onModal([&](QDialog& designer) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&designer));
        auto* form = designer.findChild<TzdDesignerForm*>();
        // The classes have no meta-object of their own: found as combo boxes.
        auto* box = dynamic_cast<TzdFontComboBox*>(designer.findChild<QComboBox*>(QStringLiteral("FontNameCB")));
        if (!form || !box) {
            ADD_FAILURE() << "no font box";
            return int(QDialog::Rejected);
        }
        for (int i = 0; i < box->count(); ++i)
            listed << box->itemText(i);
        recent = box->MRULast();

        // The memo selected, the list opened and a font clicked in it.
        TzdComponent* memo = form->Model().report()->FindObject(QStringLiteral("Kod"));
        form->Model().SetSelection({memo});
        form->syncFromModel();
        box->showPopup();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box->view()->window()));
        sampleShown = box->Preview()->isVisible();
        const int row = box->count() - 1;
        chosen = box->itemText(row);
        QTest::mouseClick(box->view()->viewport(), Qt::LeftButton, {}, rowMiddle(*box, row));
        QTest::qWait(50);
        memoFont = memo->Font()->Name();
        ui.AnswerMessage(plat::IDNO); // the changed memo is not saved
        designer.reject();
        return designer.result();
    });
    d->Akce_EditaceExecute();

    ASSERT_EQ(recent, 1) << listed.mid(0, 3).join(u", ").toStdString();
    EXPECT_EQ(listed.mid(0, 2), (QStringList{QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Serif")}));
    QSet<QString> below;
    for (const QString& name : listed.mid(recent + 1))
        below << name.toCaseFolded();
    EXPECT_EQ(below.size(), listed.size() - recent - 1) << "a family is listed twice";
    EXPECT_EQ(below, installed);
    EXPECT_TRUE(sampleShown);
    EXPECT_EQ(memoFont, chosen);
    plat::TIniFile settings(ini);
    EXPECT_EQ(settings.ReadString(QStringLiteral("MRUFont"), QStringLiteral("Font0"), QString()), chosen);
    EXPECT_EQ(settings.ReadString(QStringLiteral("MRUFont"), QStringLiteral("Font1"), QString()),
              QStringLiteral("Liberation Mono"));
    EXPECT_EQ(settings.ReadString(QStringLiteral("MRUFont"), QStringLiteral("Font2"), QString()),
              QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(settings.ReadString(QStringLiteral("MRUFont"), QStringLiteral("Font3"), QStringLiteral("x")), QString());
}

// The preview's zoom list opens with its eight items whole and no scroll bar.
TEST_F(DropDowns, ThePreviewsZoomListShowsItsEightItemsWithoutAScrollBar)
{
    auto d = list();
    int count = 0;
    bool scrollBar = true;
    QStringList unseen;
    onModal([&](QDialog& preview) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&preview));
        auto* zoom = dynamic_cast<TzdComboBox*>(preview.findChild<QComboBox*>(QStringLiteral("ZoomCB")));
        if (!zoom) {
            ADD_FAILURE() << "no zoom list";
            return int(QDialog::Rejected);
        }
        zoom->showPopup();
        QAbstractItemView* view = zoom->view();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        QTest::qWait(100);
        count = zoom->count();
        scrollBar = view->verticalScrollBar()->isVisible();
        const QRect shown = view->viewport()->rect();
        for (int row = 0; row < count; ++row)
            if (!shown.contains(view->visualRect(zoom->model()->index(row, 0))))
                unseen << zoom->itemText(row);
        zoom->hidePopup();
        return int(QDialog::Rejected);
    });
    d->Akce_NahledExecute();
    EXPECT_EQ(count, 8);
    EXPECT_FALSE(scrollBar);
    EXPECT_TRUE(unseen.isEmpty()) << unseen.join(u", ").toStdString();
}
