#include "Application.h"
#include "Modal.h"
#include "QtServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>
#include <memory>

using namespace plat;

namespace {

// Acts on the next modal dialog from inside its event loop, once it is shown
// and has the keyboard (a key sent before then is lost), so the real dialogs
// run without anyone waiting; a watchdog rejects whatever is still open after
// a generous while so a failing test can never hang.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> act) : m_act(std::move(act))
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || m_done || !modal->isVisible())
                return;
            if (!modal->isActiveWindow()) {
                // No window manager here: the test asks for the keyboard
                // as one would, and acts once the box has it.
                modal->activateWindow();
                return;
            }
            m_done = true;
            m_poll.stop();
            m_act(modal);
        });
        m_poll.start();
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->done(QDialog::Rejected);
        });
        m_watchdog.start(60000);
    }
    bool acted() const { return m_done; }

private:
    std::function<void(QWidget*)> m_act;
    QTimer m_poll, m_watchdog;
    bool m_done = false;
};

QStringList buttonTexts(QMessageBox* box)
{
    QStringList out;
    for (QAbstractButton* b : box->buttons())
        out << b->text();
    out.sort();
    return out;
}

} // namespace

TEST(QtServices, MessageBoxShowsThePlatformButtonsAndDefault)
{
    QtServices services;
    QStringList buttons;
    QString defaultText, title;
    bool escapeIgnored = false;
    ModalDriver driver([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        buttons = buttonTexts(box);
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        title = box->windowTitle();
        QTest::keyClick(box, Qt::Key_Escape); // no Cancel: must not close
        escapeIgnored = box->isVisible();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("&Ano"))
                b->click();
    });
    const int r = services.MessageBox(QStringLiteral("Smazat záznam?"), QStringLiteral("Dotaz"),
                                      MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_TRUE(driver.acted());
    EXPECT_EQ(r, IDYES);
    EXPECT_EQ(buttons, (QStringList{"&Ano", "&Ne"}));
    EXPECT_EQ(defaultText, QStringLiteral("&Ne"));
    EXPECT_EQ(title, QStringLiteral("Dotaz"));
    EXPECT_TRUE(escapeIgnored);
}

TEST(QtServices, EscapePressesCancel)
{
    QtServices services;
    ModalDriver driver([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_EQ(services.MessageBox(QStringLiteral("Pokračovat?"), {}, MB_YESNOCANCEL), IDCANCEL);
    ModalDriver driver2([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    EXPECT_EQ(services.MessageDlg(QStringLiteral("Uložit?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel}),
              mrYes);
}

// Yes and No have accelerators: their letter alone or with Alt answers the
// box, whatever button has the focus.
TEST(QtServices, YesAndNoAnswerToTheirLetters)
{
    struct Case {
        unsigned flags;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int expected;
    };
    const Case cases[] = {
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, Qt::Key_A, Qt::NoModifier, IDYES},
        {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1, Qt::Key_N, Qt::NoModifier, IDNO},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, Qt::Key_A, Qt::AltModifier, IDYES},
        {MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON1, Qt::Key_N, Qt::AltModifier, IDNO},
    };
    QtServices services;
    for (const Case& c : cases) {
        QStringList names;
        ModalDriver driver([&](QWidget* w) {
            for (QAbstractButton* b : static_cast<QMessageBox*>(w)->buttons())
                names << b->objectName();
            QTest::keyClick(w, c.key, c.mods);
        });
        EXPECT_EQ(services.MessageBox(QStringLiteral("Pokračovat?"), {}, c.flags), c.expected) << c.flags;
        EXPECT_TRUE(names.contains(QStringLiteral("Ano")) && names.contains(QStringLiteral("Ne"))) << c.flags;
    }
    ModalDriver driver([](QWidget* w) { QTest::keyClick(w, Qt::Key_N); });
    EXPECT_EQ(services.MessageDlg(QStringLiteral("Uložit?"), mtConfirmation, TMsgDlgButtons{mbYes, mbNo, mbCancel}),
              mrNo);
}

// A question with buttons of its own: their captions in order, their
// letters, Enter for the default and Escape for the cancelling one.
TEST(QtServices, AChoiceBoxAnswersWithTheIndexOfItsButton)
{
    const QStringList captions{QString::fromUtf8("&Přepsat"), QString::fromUtf8("&Uložit jako..."),
                               QString::fromUtf8("&Zrušit")};
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int expected;
    };
    const Case cases[] = {
        {Qt::Key_P, Qt::AltModifier, 0},
        {Qt::Key_U, Qt::AltModifier, 1},
        {Qt::Key_Return, Qt::NoModifier, 2},
        {Qt::Key_Escape, Qt::NoModifier, 2},
    };
    QtServices services;
    for (const Case& c : cases) {
        QStringList names;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ModalDriver driver([&](QWidget* w) {
            auto* box = static_cast<QMessageBox*>(w);
            for (QAbstractButton* b : box->buttons())
                names << b->objectName();
            title = box->windowTitle();
            icon = box->icon();
            QTest::keyClick(w, c.key, c.mods);
        });
        EXPECT_EQ(services.ChoiceBox(QStringLiteral("Přepsat?"), QString::fromUtf8("Varování"), MB_ICONWARNING,
                                     captions, 2, 2),
                  c.expected)
            << c.key;
        names.sort();
        EXPECT_EQ(names, (QStringList{QString::fromUtf8("Přepsat"), QString::fromUtf8("Uložit jako..."),
                                      QString::fromUtf8("Zrušit")}));
        EXPECT_EQ(title, QString::fromUtf8("Varování"));
        EXPECT_EQ(icon, QMessageBox::Warning);
    }
}

TEST(QtServices, InputQueryReturnsTheEnteredText)
{
    QtServices services;
    ModalDriver driver([](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->labelText(), QStringLiteral("Počet kopií:"));
        dlg->setTextValue(QStringLiteral("7"));
        dlg->accept();
    });
    QString value = QStringLiteral("1");
    EXPECT_TRUE(services.InputQuery(QStringLiteral("Tisk"), QStringLiteral("Počet kopií:"), value));
    EXPECT_EQ(value, QStringLiteral("7"));
}

TEST(QtServices, SaveDialogUsesFiltersAndDefaultExtension)
{
    QtServices services;
    QTemporaryDir dir;
    QStringList filters;
    ModalDriver driver([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        filters = dlg->nameFilters();
        EXPECT_EQ(dlg->selectedNameFilter(), filters.value(1));
        // The user types the name into the box that has the keyboard and
        // presses Enter.
        auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        EXPECT_TRUE(name->hasFocus());
        QTest::keyClicks(name, QStringLiteral("kody"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    FileDialogRequest req;
    req.kind = FileDialogRequest::Save;
    req.filter = QStringLiteral("Data (*.xml)|*.xml|Text|*.csv;*.txt");
    req.filterIndex = 2;
    req.defaultExt = QStringLiteral("xml");
    req.initialDir = dir.path();
    const FileDialogResult r = services.FileDialog(req);
    ASSERT_TRUE(r.accepted);
    EXPECT_EQ(filters, (QStringList{"Data (*.xml)", "Text (*.csv *.txt)"}));
    EXPECT_EQ(r.FileName(), dir.filePath(QStringLiteral("kody.xml")));
    EXPECT_EQ(r.filterIndex, 2);
}

// Qt's own file dialog deletes the selected file or folder (a folder with
// all it holds) on the Delete key and from its context menu. The dialogs
// the services make have neither: the key's shortcuts are off and the
// menu's item is hidden and does nothing when triggered.
TEST(QtServices, FileDialogsDeleteNothing)
{
    QtServices services;
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("slozka/vnitrni"))));
    const auto inspect = [&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->testOption(QFileDialog::DontUseNativeDialog));
        const QList<QKeySequence> deleteKeys = QKeySequence::keyBindings(QKeySequence::Delete);
        int deleteShortcuts = 0;
        for (QShortcut* shortcut : dlg->findChildren<QShortcut*>())
            for (const QKeySequence& key : shortcut->keys())
                if (deleteKeys.contains(key)) {
                    ++deleteShortcuts;
                    EXPECT_FALSE(shortcut->isEnabled());
                    emit shortcut->activated(); // as the key would
                }
        EXPECT_GT(deleteShortcuts, 0) << "Qt's dialog no longer has the key: this test looks for nothing";
        auto* del = dlg->findChild<QAction*>(QStringLiteral("qt_delete_action"));
        ASSERT_NE(del, nullptr);
        EXPECT_FALSE(del->isVisible());
        del->setEnabled(true); // as the context menu makes it
        del->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), dlg) << "a question came up";
        dlg->reject();
    };
    {
        ModalDriver driver([&](QWidget* w) {
            auto* dlg = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dlg, nullptr);
            dlg->selectFile(dir.filePath(QStringLiteral("slozka")));
            inspect(w);
        });
        FileDialogRequest req;
        req.initialDir = dir.path();
        EXPECT_FALSE(services.FileDialog(req).accepted);
        EXPECT_TRUE(driver.acted());
    }
    {
        ModalDriver driver(inspect);
        EXPECT_FALSE(services.FolderDialog(QStringLiteral("Složka"), dir.path()).has_value());
        EXPECT_TRUE(driver.acted());
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("slozka/vnitrni"))));
}

TEST(QtServices, ClipboardRoundTrip)
{
    QtServices services;
    services.SetClipboardText(QStringLiteral("Žluťoučký kůň"));
    EXPECT_EQ(services.ClipboardText(), QStringLiteral("Žluťoučký kůň"));
    services.SetClipboardData(QStringLiteral("PlainEditBlock"), QByteArray("\x01\x00z", 3), QStringLiteral("z"));
    EXPECT_TRUE(services.ClipboardHasFormat(QStringLiteral("PlainEditBlock")));
    EXPECT_EQ(services.ClipboardData(QStringLiteral("PlainEditBlock")), QByteArray("\x01\x00z", 3));
    EXPECT_EQ(services.ClipboardText(), QStringLiteral("z"));
}

// Text another program put on the clipboard ends at its first NUL.
TEST(QtServices, ClipboardTextEndsAtItsFirstNul)
{
    QtServices services;
    QGuiApplication::clipboard()->setText(QStringLiteral("12") + QChar(0) + QStringLiteral("3"));
    EXPECT_EQ(services.ClipboardText(), QStringLiteral("12"));
    QGuiApplication::clipboard()->clear();
}

TEST(QtServices, NameFiltersAppendThePatternsOnlyWhereTheDescriptionLacksThem)
{
    struct Case {
        const char* filter;
        QStringList names;
    };
    const Case cases[] = {
        {"Databáze pro čárové kódy (*.xml)|*.xml", {"Databáze pro čárové kódy (*.xml)"}},
        {"Databáze csv (oddělovač \"čára\")(*.csv)|*.csv", {"Databáze csv (oddělovač \"čára\")(*.csv)"}},
        {"Obrázky (*.png *.bmp)|*.bmp;*.png", {"Obrázky (*.png *.bmp)"}},
        // Qt reads the patterns at blanks only, so these are given again.
        {"Obrázky (*.png;*.bmp)|*.bmp;*.png", {"Obrázky (*.png;*.bmp) (*.bmp *.png)"}},
        {"Text|*.txt|Vše|*.*", {"Text (*.txt)", "Vše (*.*)"}},
        // Parentheses that are not the patterns.
        {"Data (staré)|*.dat", {"Data (staré) (*.dat)"}},
        {"Text (*.txt)|*.txt;*.text", {"Text (*.txt) (*.txt *.text)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtServices::NameFilters(QString::fromUtf8(c.filter)), c.names) << c.filter;
}

TEST(QtServices, QtsOwnTextsSpeakCzechOnceTheTranslationIsInstalled)
{
    QTranslator* translator = QtServices::InstallQtTranslation();
    ASSERT_NE(translator, nullptr) << "Qt's Czech translation (qt6-translations-l10n) is not installed";
    QMessageBox box(QMessageBox::Question, QStringLiteral("Dotaz"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Ano"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Ne"));
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(dialog.labelText(QFileDialog::LookIn), QStringLiteral("Hledat v:"));
    QCoreApplication::removeTranslator(translator);
    delete translator;
}

TEST(QtServices, ShellOpenRefusesALocalDocumentThatIsNotThere)
{
    QtServices services;
    QTemporaryDir dir;
    EXPECT_FALSE(services.ShellOpen(dir.filePath(QStringLiteral("napoveda/chybi.htm"))));
}

// A window that stays on top (the report list) keeps every window opened
// from it above it: its own dialogs, those of the library run through the
// modal runner, and the message boxes of the services become transient for
// it and stay on top as it does.
TEST(QtServices, WindowsOpenedFromAStayOnTopWindowStayAboveIt)
{
    QDialog list;
    list.setWindowFlag(Qt::WindowStaysOnTopHint);
    list.setModal(true);
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    const auto expectAbove = [&list](QWidget* w) {
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << w->objectName().toStdString();
        ASSERT_NE(w->windowHandle(), nullptr);
        EXPECT_EQ(w->windowHandle()->transientParent(), list.windowHandle()) << w->objectName().toStdString();
    };

    QDialog child; // no parent, as the preview's and the designer's windows
    child.setObjectName(QStringLiteral("child"));
    ModalDriver closeChild([&](QWidget* w) {
        expectAbove(w);
        static_cast<QDialog*>(w)->reject();
    });
    plat::ExecModal(child);
    EXPECT_TRUE(closeChild.acted());

    QtServices services;
    ModalDriver closeBox([&](QWidget* w) {
        expectAbove(w);
        static_cast<QDialog*>(w)->reject();
    });
    services.MessageBox(QStringLiteral("Text"), QStringLiteral("Titulek"), MB_OK);
    EXPECT_TRUE(closeBox.acted());
}

// With the program's main window set, the services' dialogs still belong to
// the window they are opened from: each kind opens above the stay-on-top
// window that is active (not beneath it, above the main window) and gives
// it the focus back when it closes. With no window active they belong to
// the main window.
TEST(QtServices, DialogsOpenAboveTheActiveWindowAndGiveItTheFocusBack)
{
    QWidget main;
    main.setObjectName(QStringLiteral("main"));
    main.show();
    QtServices services;
    ScopedServices use(services);
    services.SetMainWindow(&main);
    QDialog list(&main);
    list.setObjectName(QStringLiteral("list"));
    list.setWindowFlag(Qt::WindowStaysOnTopHint);
    list.setModal(true);
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));

    const std::vector<std::pair<const char*, std::function<void()>>> kinds{
        {"message box", [&] { services.MessageBox(QStringLiteral("Text"), {}, MB_OK); }},
        {"file dialog", [&] { services.FileDialog(FileDialogRequest{}); }},
        {"input query",
         [&] {
             QString value;
             services.InputQuery(QStringLiteral("Tisk"), QStringLiteral("Počet kopií:"), value);
         }},
    };
    for (const auto& [kind, open] : kinds) {
        QWidget* opener = nullptr;
        bool onTop = false;
        ModalDriver close([&](QWidget* w) {
            opener = w->parentWidget() ? w->parentWidget()->window() : nullptr;
            onTop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            static_cast<QDialog*>(w)->reject();
        });
        open();
        EXPECT_TRUE(close.acted()) << kind;
        EXPECT_EQ(opener, &list) << kind;
        EXPECT_TRUE(onTop) << kind;
        EXPECT_TRUE(QTest::qWaitForWindowActive(&list)) << kind;
    }

    list.hide();
    QApplication::setActiveWindow(nullptr);
    QWidget* opener = nullptr;
    ModalDriver close([&](QWidget* w) {
        opener = w->parentWidget() ? w->parentWidget()->window() : nullptr;
        static_cast<QDialog*>(w)->reject();
    });
    services.MessageBox(QStringLiteral("Text"), {}, MB_OK);
    EXPECT_EQ(opener, &main);
}
