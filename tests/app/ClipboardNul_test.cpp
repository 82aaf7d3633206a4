// A NUL in text that another program put on the clipboard, or in a text
// handed to the record table: the clipboard's text ends at its first NUL,
// and a text field of the table ends there too, whoever sets it. Neither
// the table nor the saved data file ever holds a NUL, nor the '?' that the
// file would write in its place.

#include "Generator_f.h"
#include "Konfig_f.h"
#include "NovyEdit_f.h"
#include "PlainEdit.h"
#include "VlozeniDatExcel_f.h"

#include "Dialogs_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace dialogtest;

namespace {

const QString kHeld = QStringLiteral("12") + QChar(0) + QStringLiteral("3");

class ClipboardNul : public DialogTest {
protected:
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        DialogTest::TearDown();
    }
    // "Nový záznam" from the main window; the step fills the dialog, "OK" stores.
    void newRecord(std::function<void(TNovyEdit&)> fill)
    {
        bool shown = false;
        onModal([&](QDialog& d) {
            shown = true;
            auto& dialog = static_cast<TNovyEdit&>(d);
            fill(dialog);
            QTest::mouseClick(dialog.Tl_OK, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        window->Akce_NovyZaznam->trigger();
        ASSERT_TRUE(shown) << "no record dialog";
    }
    // "Vložení dat MS Excel" from the main window; the step puts the text in
    // the form's editor, the conversion and the transfer follow.
    void pasteForm(std::function<void(TVlozeniDatExcel&)> paste)
    {
        bool shown = false;
        ok();
        onModal([&](QDialog& d) {
            shown = true;
            auto& f = static_cast<TVlozeniDatExcel&>(d);
            paste(f);
            QTest::mouseClick(f.Tl_Konverze, Qt::LeftButton);
            QTest::mouseClick(f.Tl_PrenosDat, Qt::LeftButton);
            return int(QDialog::Rejected);
        });
        window->Akce_VlozeniDatExcel->trigger();
        ASSERT_TRUE(shown) << "no paste form";
    }
    static void ctrlV(QWidget* w)
    {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
    }
    // The box's context menu, and its "Paste".
    static void menuPaste(QLineEdit* e)
    {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), e->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(e, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "the box showed no context menu";
        QAction* paste = nullptr;
        for (QAction* a : menu->actions())
            if (a->text().startsWith(QLatin1String("&Paste")))
                paste = a;
        ASSERT_NE(paste, nullptr) << "no Paste in the context menu";
        paste->trigger();
        menu->close();
    }
};

// Every road by which text reaches the table: the paste form (its button
// and Ctrl+V in its editor), the record dialog's code and field 1 by Ctrl+V
// and by the context menu's "Paste" (with digits only on and off), the
// dialog's boxes set by the program, and the table's setter itself.
TEST_F(ClipboardNul, NoRoadStoresANulInTheTableOrTheDataFile)
{
    const QString rows = QStringLiteral("111\tA\r\n222\tB") + QChar(0) + QStringLiteral("X\tC\r\n333\tD\r\n");
    const QByteArray formRows = R"(<ROW id="1" kod="111" pole1="A"/><ROW id="2" kod="222" pole1="B"/>)";
    const QByteArray dialogRow = R"(<ROW id="1" kod="12" pole1="12"/>)";
    struct Road {
        const char* what;
        bool digitsOnly;
        std::function<void()> enter;
        QByteArray rows;
    };
    const Road roads[] = {
        {"the paste form's button", false,
         [&] {
             pasteForm([&](TVlozeniDatExcel& f) {
                 ui.SetClipboardText(rows);
                 QTest::mouseClick(f.Tl_Vlozit, Qt::LeftButton);
             });
         },
         formRows},
        {"Ctrl+V in the paste form's editor", false,
         [&] {
             pasteForm([&](TVlozeniDatExcel& f) {
                 ui.SetClipboardText(rows);
                 ctrlV(f.Memo1);
             });
         },
         formRows},
        {"Ctrl+V in the record dialog", false,
         [&] {
             newRecord([&](TNovyEdit& d) {
                 QGuiApplication::clipboard()->setText(kHeld);
                 ctrlV(d.Ed_kod);
                 ctrlV(d.Ed_pole1);
             });
         },
         dialogRow},
        {"Ctrl+V in the record dialog, digits only", true,
         [&] {
             newRecord([&](TNovyEdit& d) {
                 QGuiApplication::clipboard()->setText(kHeld);
                 ctrlV(d.Ed_kod);
                 ctrlV(d.Ed_pole1);
             });
         },
         dialogRow},
        {"the record dialog's context menu", false,
         [&] {
             newRecord([&](TNovyEdit& d) {
                 QGuiApplication::clipboard()->setText(kHeld);
                 menuPaste(d.Ed_kod);
                 menuPaste(d.Ed_pole1);
             });
         },
         dialogRow},
        {"the record dialog's context menu, digits only", true,
         [&] {
             newRecord([&](TNovyEdit& d) {
                 QGuiApplication::clipboard()->setText(kHeld);
                 menuPaste(d.Ed_kod);
                 menuPaste(d.Ed_pole1);
             });
         },
         dialogRow},
        {"the record dialog's boxes set by the program", false,
         [&] {
             newRecord([&](TNovyEdit& d) {
                 d.Ed_kod->setText(kHeld);
                 d.Ed_pole1->setText(kHeld);
             });
         },
         dialogRow},
        {"the table's setter", false,
         [&] {
             table().Append();
             table().FieldByName(QStringLiteral("kod")).SetAsString(kHeld);
             table().FieldByName(QStringLiteral("pole1")).SetAsString(kHeld);
             table().Post();
         },
         dialogRow},
    };
    int n = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        const QByteArray name = "road" + QByteArray::number(++n) + ".xml";
        newFile(name.constData());
        window->PouzeCisla = road.digitsOnly;
        const int beepsBefore = beeps();
        road.enter();
        EXPECT_EQ(beeps(), beepsBefore) << "nothing pasted was refused";
        for (const char* field : {"kod", "pole1", "pole2"})
            for (const QString& value : column(field))
                EXPECT_FALSE(value.contains(QChar(0))) << field;
        window->Akce_UlozitSoubor->trigger();
        const QByteArray file = readAll(path(name.constData()));
        const qsizetype at = file.indexOf("<ROWDATA>");
        ASSERT_GE(at, 0) << file.toStdString();
        EXPECT_EQ(file.mid(at).toStdString(), ("<ROWDATA>" + road.rows + "</ROWDATA></DATAPACKET>").toStdString());
        EXPECT_FALSE(file.contains('\0'));
    }
}

// Every other one-line box of the program takes a paste up to the NUL too:
// the generator's prefix by Ctrl+V (the series is made of "12", not cut
// short in the table to codes that are all alike), a caption of
// "Konfigurace" by Ctrl+V and by its context menu (the settings file holds
// no NUL), and the record dialog's field by what a middle-button paste or
// a drop puts in; what the box held around the cursor stays.
TEST_F(ClipboardNul, EveryOneLineBoxTakesAPasteUpToTheNul)
{
    newFile("boxes.xml");
    QGuiApplication::clipboard()->setText(kHeld);
    QString prefix;
    onModal([&](QDialog& d) {
        auto& g = static_cast<TGenerator&>(d);
        g.Ed_Prefix->clear();
        g.Ed_VychoziHodnota->setText(QStringLiteral("1"));
        g.ChB_DoplnovatNuly->setChecked(false);
        g.Ed_PocetCyklu->setText(QStringLiteral("3"));
        ctrlV(g.Ed_Prefix);
        prefix = g.Ed_Prefix->text();
        QTest::mouseClick(g.Tl_Spustit, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    window->Akce_Generator->trigger();
    EXPECT_EQ(prefix, QStringLiteral("12"));
    EXPECT_EQ(column("kod"), (QStringList{"121", "122", "123"}));

    QStringList captions;
    onModal([&](QDialog& d) {
        auto& k = static_cast<TKonfig&>(d);
        k.Ed_pole1->setText(QStringLiteral("Pole 1"));
        k.Ed_pole1->setCursorPosition(4);
        ctrlV(k.Ed_pole1);
        k.Ed_pole2->setText(QStringLiteral("Pole 2"));
        k.Ed_pole2->setCursorPosition(6);
        menuPaste(k.Ed_pole2);
        captions << k.Ed_pole1->text() << k.Ed_pole2->text();
        QTest::mouseClick(k.Tl_Ok, Qt::LeftButton);
        return k.result();
    });
    window->Akce_Konfig->trigger();
    EXPECT_EQ(captions, (QStringList{"Pole12 1", "Pole 212"}));
    EXPECT_EQ(window->Popiska_pole1, QStringLiteral("Pole12 1"));
    const QByteArray settings = readAll(ini());
    EXPECT_TRUE(settings.contains("Popiska_pole1=Pole12 1")) << settings.constData();
    EXPECT_FALSE(settings.contains('\0'));

    QString field;
    newRecord([&](TNovyEdit& d) {
        d.Ed_kod->setText(QStringLiteral("77"));
        d.Ed_pole1->setText(QStringLiteral("ab"));
        d.Ed_pole1->setCursorPosition(1);
        // What a middle-button paste and a drop do: put the text in at the cursor.
        d.Ed_pole1->insert(QStringLiteral("45") + QChar(0) + QStringLiteral("6"));
        field = d.Ed_pole1->text();
    });
    EXPECT_EQ(field, QStringLiteral("a45b"));
    EXPECT_TRUE(column("pole1").contains(QStringLiteral("a45b"))) << column("pole1").join(u' ').toStdString();
}

} // namespace
