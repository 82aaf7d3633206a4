// What a designer dialog shows once it is open, from the road a user takes
// to it. Cancel in a designer dialog changes nothing: whichever road opened it
// (a double click on an object, its context menu, the inspector's "...",
// a menu command, a toolbar button), Ctrl+S afterwards leaves the saved
// file as it was, the report is not modified and no undo step is taken.
// And what OK writes: a data band unbound with "[nepřiřazeno]" keeps the
// record count typed before.

#include "WindowFixture.h"

#include "zdClass_picture.h"
#include "zdEditMemo.h"
#include "zdUnicodeCtrls.h"
#include "zdDataSets.h"
#include "zdUndo.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QXmlStreamReader>

namespace {

QByteArray fileBytes(const QString& Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The attributes of the element named Name in a template's text.
std::map<QString, QString> savedAttributes(const QByteArray& Xml, const QString& Name)
{
    QXmlStreamReader reader(Xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.attributes().value(QStringLiteral("Name")) != Name)
            continue;
        std::map<QString, QString> out;
        for (const QXmlStreamAttribute& a : reader.attributes())
            out[a.name().toString()] = a.value().toString();
        return out;
    }
    return {};
}

struct CancelledDialogs : windowtest::Window {
    TzdUserDataSet orders{nullptr};
    TzdMasterData* band = nullptr;
    TzdMemoView* memo = nullptr;
    TzdSysMemoView* sysMemo = nullptr;
    TzdPictureView* picture = nullptr;
    TzdGroupHeader* group = nullptr;
    TzdBarCodeView* barcode = nullptr;
    QString file;
    QByteArray original;

    CancelledDialogs()
    {
        orders.SetUserName(QStringLiteral("Orders"));
        orders.Fields()->SetText(QStringLiteral("Amount\r\nName"));
        report.DataSets()->AddDataSet(&orders);
    }
    ~CancelledDialogs() override
    {
        form.reset();
        report.DataSets()->Clear();
    }

    // A template with a group, a data band bound to Orders and an object of
    // each kind that has a dialog, saved and loaded as a file is, then
    // opened in the designer.
    void openSavedTemplate()
    {
        TzdReportPage* page = templatePages();
        group = new TzdGroupHeader(page);
        group->SetParent(page);
        group->SetName(QStringLiteral("GroupHeader1"));
        group->SetBounds(0, 30, 700, 40);
        group->Condition = QStringLiteral("Orders.\"Name\"");
        band = new TzdMasterData(page);
        band->SetParent(page);
        band->SetName(QStringLiteral("MasterData1"));
        band->SetBounds(0, 110, 700, 120);
        band->SetDataSet(&orders);
        const auto put = [this](TzdView* View, const char* Name, long double Left, long double Top, long double Width,
                                long double Height) {
            View->SetParent(band);
            View->SetName(QString::fromLatin1(Name));
            View->SetBounds(Left, Top, Width, Height);
        };
        memo = new TzdMemoView(band);
        put(memo, "Memo1", 20, 10, 150, 20);
        memo->SetText(QStringLiteral("[Orders.\"Name\"]"));
        sysMemo = new TzdSysMemoView(band);
        put(sysMemo, "SysMemo1", 200, 10, 150, 20);
        sysMemo->SetText(QStringLiteral("[DATE]"));
        picture = new TzdPictureView(band);
        put(picture, "Picture1", 380, 10, 100, 60);
        barcode = new TzdBarCodeView(band);
        put(barcode, "BarCode1", 20, 50, 150, 50);
        file = path("sestava.zd3");
        report.SaveToFile(file);
        report.FileName = file;
        original = fileBytes(file);
        open();
        QCoreApplication::processEvents();
        group = dynamic_cast<TzdGroupHeader*>(report.FindObject(QStringLiteral("GroupHeader1")));
        band = dynamic_cast<TzdMasterData*>(report.FindObject(QStringLiteral("MasterData1")));
        memo = dynamic_cast<TzdMemoView*>(report.FindObject(QStringLiteral("Memo1")));
        sysMemo = dynamic_cast<TzdSysMemoView*>(report.FindObject(QStringLiteral("SysMemo1")));
        picture = dynamic_cast<TzdPictureView*>(report.FindObject(QStringLiteral("Picture1")));
        barcode = dynamic_cast<TzdBarCodeView*>(report.FindObject(QStringLiteral("BarCode1")));
        ASSERT_TRUE(group && band && memo && sysMemo && picture && barcode);
        ASSERT_EQ(band->DataSet(), &orders);
        ASSERT_FALSE(model().Modified);
    }
    QPoint at(TzdComponent* Obj, long double Dx = 5, long double Dy = 5)
    {
        const long double s = model().Scale();
        return QPoint(int(std::lround(double((Obj->GetAbsLeft() + Dx) * s))),
                      int(std::lround(double((Obj->GetAbsTop() + Dy) * s))));
    }
    // A band's caption strip, above the band.
    QPoint captionOf(TzdBand* Band)
    {
        const long double s = model().Scale();
        return QPoint(int(std::lround(double(300 * s))),
                      int(std::lround(double((Band->GetAbsTop() - model().workspace().BandCaptionHeight() / 2) * s))));
    }
    // A user's double click: the pointer comes to the place, the first
    // click of the pair (which QTest's double click leaves out), the second.
    void doubleClickAt(QPoint At)
    {
        QTest::mouseMove(form->Workspace(), At);
        QTest::mouseClick(form->Workspace(), Qt::LeftButton, {}, At);
        QTest::mouseDClick(form->Workspace(), Qt::LeftButton, {}, At);
    }
    void doubleClick(TzdComponent* Obj) { doubleClickAt(at(Obj)); }
    void select(TzdComponent* Obj)
    {
        clickPage(Obj->GetAbsLeft() + 5, Obj->GetAbsTop() + 5);
        ASSERT_EQ(model().Selection, std::vector<TzdComponent*>{Obj});
    }
    // The item of Obj's context menu whose object name is Item, clicked.
    void popupItem(TzdComponent* Obj, const char* Item)
    {
        QTest::mouseClick(form->Workspace(), Qt::RightButton, {}, at(Obj));
        auto* popup = child<QMenu>("PagePopup");
        ASSERT_TRUE(popup && popup->isVisible());
        QAction* item = nullptr;
        for (QAction* a : popup->actions())
            if (a->objectName() == QLatin1String(Item) && a->isVisible())
                item = a;
        ASSERT_NE(item, nullptr) << Item;
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item).center());
    }
    void menuCommand(const char* Menu, const char* Command)
    {
        clickMenus({child<QMenu>(Menu)->menuAction(), child<QAction>(Command)});
    }
    void inspectorDialog(TzdComponent* Obj, const char* Row)
    {
        select(Obj);
        clickInspectorValue(QString::fromLatin1(Row));
        auto* button = inspector()->findChild<QToolButton*>(QStringLiteral("EditBtn"));
        ASSERT_TRUE(button && button->isVisible()) << Row;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void toolButton(TzdComponent* Obj, const char* Button)
    {
        select(Obj);
        QTest::mouseClick(child<QToolButton>(Button), Qt::LeftButton);
    }
    // Ctrl+S in the designer, which has the keyboard again once a dialog
    // it opened has closed.
    void saveWithCtrlS()
    {
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), test::kStateTimeoutMs));
        QTest::keyClick(form->Workspace(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    QString boxes() const
    {
        QStringList texts;
        for (const plat::ServiceCall& c : messageBoxes())
            texts << c.text;
        return texts.join(u'\n');
    }
};

// The user's Cancel: the dialog shown, its Cancel button clicked (or the
// window closed where it has none).
int cancelAsAUser(QDialog& D)
{
    D.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&D)) << qPrintable(D.objectName());
    QAbstractButton* cancel = nullptr;
    for (const char* name : {"CancelB", "Cancel"})
        if (!cancel)
            cancel = D.findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (cancel && cancel->isVisible())
        QTest::mouseClick(cancel, Qt::LeftButton);
    if (D.isVisible())
        D.reject();
    D.hide();
    return D.result();
}

// Each road to a dialog, cancelled there.
TEST_F(CancelledDialogs, CancelInAnyDialogLeavesTheFileTheModifiedStateAndTheUndoListAsTheyWere)
{
    struct Road {
        const char* what;
        const char* dialog; // the first window it opens
        std::function<void()> open;
    };
    const std::vector<Road> roads = {
        {"a double click on a memo", "TzdMemoEditorForm", [this] { doubleClick(memo); }},
        {"a double click on a system memo", "zdSysMemoEditorForm", [this] { doubleClick(sysMemo); }},
        {"a double click on a picture", "zdPictureEditorForm", [this] { doubleClick(picture); }},
        {"a double click on a barcode", "zdBarcodeEditorForm", [this] { doubleClick(barcode); }},
        {"a double click on a data band", "zdDataBandEditorForm",
         [this] { doubleClickAt(captionOf(band)); }},
        {"a double click on a group header", "zdGroupEditorForm",
         [this] { doubleClickAt(captionOf(group)); }},
        {"a memo's \"Formát zobrazení...\"", "zdFormatEditorForm", [this] { popupItem(memo, "EditorItem1"); }},
        {"a memo's \"Hyperlink...\"", "zdHyperlinkEditorForm", [this] { popupItem(memo, "EditorItem50"); }},
        {"a system memo's \"Hyperlink...\"", "zdHyperlinkEditorForm", [this] { popupItem(sysMemo, "EditorItem50"); }},
        {"\"Upravit...\" of the page popup", "TzdMemoEditorForm", [this] { popupItem(memo, "EditCmd"); }},
        {"the inspector's Memo", "TzdMemoEditorForm", [this] { inspectorDialog(memo, "Memo"); }},
        {"the inspector's Frame", "TzdFrameEditorForm", [this] { inspectorDialog(memo, "Frame"); }},
        {"the inspector's Fill", "TzdFillEditorForm", [this] { inspectorDialog(memo, "Fill"); }},
        {"the inspector's DisplayFormat", "zdFormatEditorForm", [this] { inspectorDialog(memo, "DisplayFormat"); }},
        {"the inspector's Picture", "zdPictureEditorForm", [this] { inspectorDialog(picture, "Picture"); }},
        {"the frame button", "TzdFrameEditorForm", [this] { toolButton(memo, "FrameEditB"); }},
        {"the fill button", "TzdFillEditorForm", [this] { toolButton(memo, "FillEditB"); }},
        {"the highlight button", "TzdHighlightEditorForm", [this] { toolButton(memo, "HighlightB"); }},
        {"\"Nastavení stránky...\"", "TzdPageEditorForm", [this] { menuCommand("FileMenu", "PageSettingsCmd"); }},
        {"\"Nový...\"", "TzdNewItemForm", [this] { menuCommand("FileMenu", "NewItemCmd"); }},
        {"Report › \"Data...\"", "zdReportDataForm", [this] { menuCommand("ReportMenu", "ReportDataCmd"); }},
        {"Report › \"Proměnné...\"", "TzdVarEditorForm", [this] { menuCommand("ReportMenu", "VariablesCmd"); }},
        {"Report › \"Styly...\"", "TzdStyleEditorForm", [this] { menuCommand("ReportMenu", "ReportStylesCmd"); }},
        {"Report › \"Nastavení...\"", "TzdReportEditorForm", [this] { menuCommand("ReportMenu", "ReportOptionsCmd"); }},
        {"Zobrazit › \"Nastavení...\"", "TzdOptionsEditor", [this] { menuCommand("ViewMenu", "OptionsCmd"); }},
        {"Nápověda › \"O ZazaDuzudiu...\"", "TzdAboutForm", [this] { menuCommand("HelpMenu", "AboutCmd"); }},
    };
    openSavedTemplate();
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const int undo = model().undoBuffer().UndoCount();
        QStringList opened;
        plat::ScopedModalRunner runner([&](QDialog& d) {
            opened << d.objectName();
            return cancelAsAUser(d);
        });
        road.open();
        ASSERT_FALSE(opened.isEmpty()) << "no dialog";
        EXPECT_EQ(opened.front(), QString::fromLatin1(road.dialog));
        EXPECT_FALSE(model().Modified);
        EXPECT_EQ(model().undoBuffer().UndoCount(), undo);
        EXPECT_FALSE(child<QAction>("SaveCmd")->isEnabled());
        saveWithCtrlS();
        EXPECT_EQ(fileBytes(file), original);
        EXPECT_TRUE(messageBoxes().isEmpty()) << qPrintable(boxes());
        if (model().Modified || !messageBoxes().isEmpty() || fileBytes(file) != original) {
            // The next road starts from the saved template again.
            ui.AnswerMessage(plat::IDNO);
            form->close();
            ui.Reset();
            form.reset();
            report.Clear();
            report.DataSets()->AddDataSet(&orders);
            openSavedTemplate();
        }
    }
    // Closing asks nothing: there is nothing to save.
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(messageBoxes().isEmpty()) << qPrintable(boxes());
}

// Each dialog shows what it opens on once it is shown: the data band its
// dataset and count, the group its field, the system memo its variable, the
// hyperlink its address, the barcode editor a sample with bars, the report
// data the report's dataset ticked, the memo editor the memo's text.
TEST_F(CancelledDialogs, EachDialogShowsWhatItOpensOn)
{
    openSavedTemplate();
    band->SetRowCount(0);
    memo->Hyperlink()->Value = QStringLiteral("https://sorvamet.example/");
    using Shows = std::function<QString(QDialog&)>;
    const auto text = [](const char* Name) {
        return [Name](QDialog& d) -> QString {
            QWidget* w = d.findChild<QWidget*>(QString::fromLatin1(Name));
            if (auto* e = qobject_cast<QLineEdit*>(w))
                return e->text();
            if (auto* c = qobject_cast<QComboBox*>(w))
                return c->currentText();
            if (auto* l = qobject_cast<QListWidget*>(w))
                return l->currentItem() ? l->currentItem()->text() : QString();
            return QStringLiteral("(no %1)").arg(QString::fromLatin1(Name));
        };
    };
    struct Road {
        const char* what;
        std::function<void()> open;
        Shows shows;
        QString expected;
    };
    const std::vector<Road> roads = {
        {"the data band's dataset", [this] { doubleClickAt(captionOf(band)); }, text("DatasetsLB"),
         QStringLiteral("Orders")},
        {"the data band's count", [this] { doubleClickAt(captionOf(band)); }, text("RecordsE"), QStringLiteral("0")},
        {"the group's dataset", [this] { doubleClickAt(captionOf(group)); }, text("DataSetCB"),
         QStringLiteral("Orders")},
        {"the group's field", [this] { doubleClickAt(captionOf(group)); }, text("DataFieldCB"), QStringLiteral("Name")},
        {"the system memo's variable", [this] { doubleClick(sysMemo); }, text("SysVariableCB"),
         QStringLiteral("[DATE]")},
        {"the memo's hyperlink", [this] { popupItem(memo, "EditorItem50"); }, text("UrlE"),
         QStringLiteral("https://sorvamet.example/")},
        {"the memo's text", [this] { doubleClick(memo); },
         [](QDialog& d) {
             auto* editor = dynamic_cast<TzdMemoEditorForm*>(&d);
             return editor ? editor->Memo()->WideText().trimmed() : QString();
         },
         QStringLiteral("[Orders.\"Name\"]")},
        {"the barcode's sample", [this] { doubleClick(barcode); },
         [](QDialog& d) {
             auto* sample = d.findChild<QLabel*>(QStringLiteral("ExamplePB"));
             if (!sample)
                 return QStringLiteral("(no sample)");
             const QImage shot = sample->grab().toImage().convertToFormat(QImage::Format_RGB32);
             int dark = 0;
             for (int y = 0; y < shot.height(); ++y)
                 for (int x = 0; x < shot.width(); ++x)
                     dark += qGray(shot.pixel(x, y)) < 64;
             return dark > 200 ? QStringLiteral("bars") : QStringLiteral("%1 dark pixels").arg(dark);
         },
         QStringLiteral("bars")},
        {"the report's datasets", [this] { menuCommand("ReportMenu", "ReportDataCmd"); },
         [](QDialog& d) {
             auto* list = d.findChild<QListWidget*>(QStringLiteral("DatasetsLB"));
             QStringList ticked;
             for (int i = 0; list && i < list->count(); ++i)
                 if (list->item(i)->checkState() == Qt::Checked)
                     ticked << list->item(i)->text();
             return ticked.join(u' ');
         },
         QStringLiteral("Orders")},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        QString shown = QStringLiteral("(not opened)");
        plat::ScopedModalRunner runner([&](QDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            shown = road.shows(d);
            return cancelAsAUser(d);
        });
        road.open();
        EXPECT_EQ(shown, road.expected);
        EXPECT_FALSE(model().Modified);
    }
}

// A saved report, a memo's popup "Hyperlink...", a URL typed and "Modify
// the object's appearance" ticked, then "Zrušit": the memo keeps its link
// and look, nothing is modified, Ctrl+S writes nothing and closing asks
// nothing.
TEST_F(CancelledDialogs, CancelInTheHyperlinkDialogModifiesNothing)
{
    openSavedTemplate();
    const int undo = model().undoBuffer().UndoCount();
    const plat::TColor color = memo->Font()->Color();
    QStringList opened;
    plat::ScopedModalRunner runner([&](QDialog& d) {
        opened << d.objectName();
        d.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
        auto* url = d.findChild<QLineEdit*>(QStringLiteral("UrlE"));
        auto* look = d.findChild<QCheckBox*>(QStringLiteral("ModifyAppearanceCB"));
        EXPECT_TRUE(url && look);
        if (url && look) {
            QTest::mouseClick(url, Qt::LeftButton);
            QTest::keyClicks(url, QStringLiteral("https://sorvamet.example/"));
            QTest::mouseClick(look, Qt::LeftButton, {}, QPoint(8, look->height() / 2));
            EXPECT_TRUE(look->isChecked());
        }
        QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("CancelB")), Qt::LeftButton);
        d.hide();
        return d.result();
    });
    popupItem(memo, "EditorItem50");
    EXPECT_EQ(opened, QStringList{QStringLiteral("zdHyperlinkEditorForm")});
    EXPECT_TRUE(memo->Hyperlink()->Value.isEmpty());
    EXPECT_EQ(memo->Font()->Color(), color);
    EXPECT_FALSE(model().Modified);
    EXPECT_EQ(model().undoBuffer().UndoCount(), undo);
    saveWithCtrlS();
    EXPECT_EQ(fileBytes(file), original);
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(messageBoxes().isEmpty());
}

// A data band bound to a dataset, double-clicked: 7 typed into "Number of
// records:", "[nepřiřazeno]" clicked, OK, Ctrl+S: the band is saved
// unbound with its 7 records; choosing a dataset afterwards resets the
// count, as choosing a dataset does.
TEST_F(CancelledDialogs, NotAssignedKeepsTheRecordCountTypedBefore)
{
    openSavedTemplate();
    const auto typeCountThenChoose = [](int Row, int* CountShown) {
        return [Row, CountShown](QDialog& d) {
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            auto* records = d.findChild<QLineEdit*>(QStringLiteral("RecordsE"));
            auto* list = d.findChild<QListWidget*>(QStringLiteral("DatasetsLB"));
            EXPECT_TRUE(records && list);
            if (records && list) {
                QTest::mouseClick(records, Qt::LeftButton);
                records->selectAll();
                QTest::keyClick(records, Qt::Key_7);
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(Row)).center());
                EXPECT_EQ(list->currentRow(), Row);
                *CountShown = records->text().toInt();
            }
            QTest::mouseClick(d.findChild<QAbstractButton*>(QStringLiteral("OkB")), Qt::LeftButton);
            d.hide();
            return d.result();
        };
    };
    int shown = -1;
    {
        plat::ScopedModalRunner runner(typeCountThenChoose(0, &shown));
        doubleClickAt(captionOf(band));
    }
    EXPECT_EQ(shown, 7);
    EXPECT_EQ(band->DataSet(), nullptr);
    EXPECT_EQ(band->RowCount(), 7);
    EXPECT_TRUE(model().Modified);
    saveWithCtrlS();
    EXPECT_FALSE(model().Modified);
    std::map<QString, QString> saved = savedAttributes(fileBytes(file), QStringLiteral("MasterData1"));
    EXPECT_EQ(saved[QStringLiteral("RowCount")], QStringLiteral("7"));
    EXPECT_EQ(saved.count(QStringLiteral("DataSetName")), 0u);

    // A dataset chosen after the count: the count is 0 again.
    {
        plat::ScopedModalRunner runner(typeCountThenChoose(1, &shown));
        doubleClickAt(captionOf(band));
    }
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(band->DataSet(), &orders);
    EXPECT_EQ(band->RowCount(), 0);
}

} // namespace
