// The designer window after a language change: View, "Jazyk", a language
// item clicked in the menu loads a language file that renames every text
// the window shows; each caption, hint and file filter is then read back
// by its control's name, also once the commands' states have changed.

#include "WindowFixture.h"

#include "Files.h"
#include "zdClass_memo.h"
#include "zdClass_services.h"
#include "zdRes.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

#include <unistd.h>

namespace {

// Where a text shows: an action's caption, a menu's title, a control's
// hint, a toolbar's or tool window's caption, a label.
enum class Shows { Caption, MenuTitle, Hint, WindowTitle, Label };

// One text to check: the resource key whose renamed text the control must show, how the control
// shows it, and the control's object name; untranslated() looks the control up by that name and
// compares the text it finds with renamed(key).
struct Place {
    // A key may appear in more than one place, as "2394" does for InspectorTBCmd's caption and
    // zdObjectInspector's title; allKeys() writes it to the language file once, and every place
    // that uses it is checked against the same renamed text.
    const char* key;
    Shows shows;
    const char* name;
};

// Every text the window sets when it localises, with the control that shows it.
constexpr Place kPlaces[] = {
    // Commands.
    {"2418", Shows::Caption, "NewItemCmd"},
    {"2419", Shows::Caption, "NewReportCmd"},
    {"2420", Shows::Caption, "NewPageCmd"},
    {"2421", Shows::Caption, "NewDialogCmd"},
    {"2422", Shows::Caption, "OpenCmd"},
    {"2423", Shows::Caption, "SaveCmd"},
    {"2424", Shows::Caption, "SaveAsCmd"},
    {"2427", Shows::Caption, "PreviewCmd"},
    {"2426", Shows::Caption, "PageSettingsCmd"},
    {"2428", Shows::Caption, "ExitCmd"},
    {"2405", Shows::Caption, "UndoCmd"},
    {"2406", Shows::Caption, "RedoCmd"},
    {"2407", Shows::Caption, "CutCmd"},
    {"2408", Shows::Caption, "CopyCmd"},
    {"2409", Shows::Caption, "PasteCmd"},
    {"2412", Shows::Caption, "DeleteCmd"},
    {"2413", Shows::Caption, "DeletePageCmd"},
    {"2414", Shows::Caption, "SelectAllCmd"},
    {"2410", Shows::Caption, "GroupCmd"},
    {"2411", Shows::Caption, "UngroupCmd"},
    {"2415", Shows::Caption, "EditCmd"},
    {"2380", Shows::Caption, "FindCmd"},
    {"2382", Shows::Caption, "ReplaceCmd"},
    {"2381", Shows::Caption, "FindNextCmd"},
    {"2416", Shows::Caption, "BringToFrontCmd"},
    {"2417", Shows::Caption, "SendToBackCmd"},
    {"2384", Shows::Caption, "ReportDataCmd"},
    {"2425", Shows::Caption, "VariablesCmd"},
    {"2386", Shows::Caption, "ReportStylesCmd"},
    {"2385", Shows::Caption, "ReportOptionsCmd"},
    {"2389", Shows::Caption, "StandardTBCmd"},
    {"2390", Shows::Caption, "TextTBCmd"},
    {"2391", Shows::Caption, "FrameTBCmd"},
    {"2392", Shows::Caption, "AlignTBCmd"},
    {"2393", Shows::Caption, "ExtraToolsTBCmd"},
    {"2394", Shows::Caption, "InspectorTBCmd"},
    {"2395", Shows::Caption, "DataTreeTBCmd"},
    {"2396", Shows::Caption, "ReportTreeTBCmd"},
    {"2397", Shows::Caption, "ShowRulersCmd"},
    {"2398", Shows::Caption, "ShowGuidesCmd"},
    {"2399", Shows::Caption, "DeleteGuidesCmd"},
    {"2400", Shows::Caption, "OptionsCmd"},
    {"2402", Shows::Caption, "HelpContentsCmd"},
    {"2403", Shows::Caption, "AboutCmd"},
    {"2474", Shows::Caption, "ConnectionsCmd"},
    // The page popup's own items.
    {"2478", Shows::Caption, "AddChildBandCmd"},
    {"6300", Shows::Caption, "SelectAllOfTypeCmd"},
    {"6301", Shows::Caption, "SelectAllOfTypeOnPageCmd"},
    {"2404", Shows::Caption, "TabOrderCmd"},
    {"6302", Shows::Caption, "ResetToParentCmd"},
    {"6303", Shows::Caption, "ResetToParentWithChildsCmd"},
    // Menus.
    {"2378", Shows::MenuTitle, "FileMenu"},
    {"2379", Shows::MenuTitle, "EditMenu"},
    {"2383", Shows::MenuTitle, "ReportMenu"},
    {"2387", Shows::MenuTitle, "ViewMenu"},
    {"2401", Shows::MenuTitle, "HelpMenu"},
    {"2388", Shows::MenuTitle, "ToolbarsMenu"},
    {"2475", Shows::MenuTitle, "LanguageMenu"},
    {"2447", Shows::MenuTitle, "VerticalBandsMenu"},
    // The band menu, the rotation and dot-matrix font menus.
    {"2429", Shows::Caption, "BandItem0"},
    {"2430", Shows::Caption, "BandItem1"},
    {"2431", Shows::Caption, "BandItem2"},
    {"2432", Shows::Caption, "BandItem3"},
    {"2433", Shows::Caption, "BandItem4"},
    {"2434", Shows::Caption, "BandItem5"},
    {"2435", Shows::Caption, "BandItem6"},
    {"2436", Shows::Caption, "BandItem7"},
    {"2437", Shows::Caption, "BandItem8"},
    {"2438", Shows::Caption, "BandItem9"},
    {"2439", Shows::Caption, "BandItem10"},
    {"2440", Shows::Caption, "BandItem11"},
    {"2441", Shows::Caption, "BandItem12"},
    {"2442", Shows::Caption, "BandItem13"},
    {"2443", Shows::Caption, "BandItem14"},
    {"2444", Shows::Caption, "BandItem15"},
    {"2445", Shows::Caption, "BandItem16"},
    {"2446", Shows::Caption, "BandItem17"},
    {"2448", Shows::Caption, "BandItem104"},
    {"2449", Shows::Caption, "BandItem105"},
    {"2450", Shows::Caption, "BandItem106"},
    {"2451", Shows::Caption, "BandItem107"},
    {"2452", Shows::Caption, "BandItem108"},
    {"2453", Shows::Caption, "BandItem112"},
    {"2454", Shows::Caption, "BandItem113"},
    {"2455", Shows::Caption, "BandItem114"},
    {"2456", Shows::Caption, "Rotation0"},
    {"2457", Shows::Caption, "Rotation45"},
    {"2458", Shows::Caption, "Rotation90"},
    {"2459", Shows::Caption, "Rotation180"},
    {"2460", Shows::Caption, "Rotation270"},
    {"2462", Shows::Caption, "DMPItem34"},
    {"2463", Shows::Caption, "DMPItem35"},
    {"2464", Shows::Caption, "DMPItem36"},
    {"2465", Shows::Caption, "DMPItem37"},
    {"2466", Shows::Caption, "DMPItem38"},
    {"2467", Shows::Caption, "DMPItem39"},
    {"2468", Shows::Caption, "DMPItem40"},
    {"2469", Shows::Caption, "DMPItem41"},
    {"2470", Shows::Caption, "DMPItem42"},
    // Toolbars and tool windows.
    {"2349", Shows::WindowTitle, "StandardTB"},
    {"2320", Shows::WindowTitle, "TextTB"},
    {"2337", Shows::WindowTitle, "FrameTB"},
    {"2307", Shows::WindowTitle, "AlignTB"},
    {"2371", Shows::WindowTitle, "ExtraToolsTB"},
    {"2394", Shows::WindowTitle, "zdObjectInspector"},
    {"2395", Shows::WindowTitle, "zdDataTreeForm"},
    {"2396", Shows::WindowTitle, "zdReportTreeForm"},
    // The standard toolbar's hints (most buttons carry a command).
    {"2350", Shows::Hint, "NewB"},
    {"2351", Shows::Hint, "OpenB"},
    {"2352", Shows::Hint, "SaveB"},
    {"2353", Shows::Hint, "PreviewB"},
    {"2354", Shows::Hint, "NewPageB"},
    {"2355", Shows::Hint, "NewDialogB"},
    {"2356", Shows::Hint, "DeletePageB"},
    {"2357", Shows::Hint, "PageSettingsB"},
    {"2359", Shows::Hint, "CutB"},
    {"2360", Shows::Hint, "CopyB"},
    {"2361", Shows::Hint, "PasteB"},
    {"2363", Shows::Hint, "UndoB"},
    {"2364", Shows::Hint, "RedoB"},
    {"2365", Shows::Hint, "GroupB"},
    {"2366", Shows::Hint, "UngroupB"},
    {"2370", Shows::Hint, "ScaleCB"},
    // The text toolbar.
    {"2321", Shows::Hint, "StyleCB"},
    {"2322", Shows::Hint, "FontNameCB"},
    {"2323", Shows::Hint, "FontSizeCB"},
    {"2324", Shows::Hint, "BoldB"},
    {"2325", Shows::Hint, "ItalicB"},
    {"2326", Shows::Hint, "UnderlineB"},
    {"2461", Shows::Hint, "FontB"},
    {"2327", Shows::Hint, "FontColorB"},
    {"2328", Shows::Hint, "HighlightB"},
    {"2329", Shows::Hint, "RotateB"},
    {"2330", Shows::Hint, "TextAlignLeftB"},
    {"2331", Shows::Hint, "TextAlignCenterB"},
    {"2332", Shows::Hint, "TextAlignRightB"},
    {"2333", Shows::Hint, "TextAlignBlockB"},
    {"2334", Shows::Hint, "TextAlignTopB"},
    {"2335", Shows::Hint, "TextAlignMiddleB"},
    {"2336", Shows::Hint, "TextAlignBottomB"},
    // The frame toolbar.
    {"2338", Shows::Hint, "FrameTopB"},
    {"2339", Shows::Hint, "FrameBottomB"},
    {"2340", Shows::Hint, "FrameLeftB"},
    {"2341", Shows::Hint, "FrameRightB"},
    {"2342", Shows::Hint, "FrameAllB"},
    {"2343", Shows::Hint, "FrameNoB"},
    {"2344", Shows::Hint, "FrameEditB"},
    {"2345", Shows::Hint, "FillColorB"},
    {"2479", Shows::Hint, "FillEditB"},
    {"2346", Shows::Hint, "FrameColorB"},
    {"2347", Shows::Hint, "FrameStyleB"},
    {"2348", Shows::Hint, "FrameWidthCB"},
    // The alignment palette.
    {"2367", Shows::Hint, "ShowGridB"},
    {"2368", Shows::Hint, "AlignToGridB"},
    {"2369", Shows::Hint, "SetToGridB"},
    {"2308", Shows::Hint, "AlignLeftsB"},
    {"2309", Shows::Hint, "AlignHorzCentersB"},
    {"2310", Shows::Hint, "AlignRightsB"},
    {"2311", Shows::Hint, "AlignTopsB"},
    {"2312", Shows::Hint, "AlignVertCentersB"},
    {"2313", Shows::Hint, "AlignBottomsB"},
    {"2314", Shows::Hint, "SpaceHorzB"},
    {"2315", Shows::Hint, "SpaceVertB"},
    {"2316", Shows::Hint, "CenterHorzB"},
    {"2317", Shows::Hint, "CenterVertB"},
    {"2318", Shows::Hint, "SameWidthB"},
    {"2319", Shows::Hint, "SameHeightB"},
    // The object palette's tools.
    {"2372", Shows::Hint, "SelectToolB"},
    {"2373", Shows::Hint, "HandToolB"},
    {"2374", Shows::Hint, "ZoomToolB"},
    {"2375", Shows::Hint, "TextToolB"},
    {"2376", Shows::Hint, "FormatToolB"},
    {"2377", Shows::Hint, "BandsB"},
    {"obText", Shows::Hint, "Obj_TzdMemoView"}, // an object's own description
    // The code page's toolbar.
    {"2306", Shows::Label, "LangL"},
    {"2300", Shows::Hint, "OpenScriptB"},
    {"2301", Shows::Hint, "SaveScriptB"},
    {"2302", Shows::Hint, "RunScriptB"},
    {"2303", Shows::Hint, "StepScriptB"},
    {"2304", Shows::Hint, "StopScriptB"},
    {"2305", Shows::Hint, "EvaluateB"},
    {"2476", Shows::Hint, "BreakPointB"},
    {"2477", Shows::Hint, "RunToCursorB"},
};

// Texts shown elsewhere: the file dialogs' filters, the page tabs, the
// zoom items, the units and the style combo's first item.
constexpr const char* kFilterKeys[] = {"2471", "2472", "2473", "dsRepFilter", "dsComprRepFilter"};
// These keys are not in kPlaces, so untranslated() never reads them; the test checks each of them
// on its own, on the page tabs, the scale combo, the units label and the style combo.
constexpr const char* kOtherKeys[] = {"dsCode", "dsData", "zmPageWidth", "zmWholePage", "dsCm", "dsNoStyle"};

// The renamed text of a key; filters stay filters.
QString renamed(const QString& Key)
{
    // Each key maps to a text built from the key itself, so a mismatch shows which key a control
    // missed; for example "2418" becomes "Ĺ-2418", and no built-in text or "(none)" placeholder
    // starts with this prefix.
    const QString text = QStringLiteral("Ĺ-") + Key;
    // Filter keys get a file pattern as well, because the dialogs take them as filters: "2471"
    // becomes "Ĺ-2471 (*.x)|*.x".
    for (const char* k : kFilterKeys)
        if (Key == QLatin1String(k))
            return text + QStringLiteral(" (*.x)|*.x");
    return text;
}

// Collects the keys of kPlaces, then the filter keys, then the other keys; keys and the fixture's
// saved texts are later paired by index, so the order must stay the same between the constructor
// and the destructor.
QStringList allKeys()
{
    QStringList keys;
    for (const Place& p : kPlaces)
        keys << QString::fromLatin1(p.key);
    for (const char* k : kFilterKeys)
        keys << QString::fromLatin1(k);
    for (const char* k : kOtherKeys)
        keys << QString::fromLatin1(k);
    // Keeps the first copy of each repeated key, so the language file holds one StrRes per name
    // and restoring writes each key once.
    keys.removeDuplicates();
    return keys;
}

// The fixture for a language test: it saves the current text of every key, writes and lists a
// language file that renames them all, and restores the texts when the test ends.
struct Language : windowtest::Window {
    // The language's name as the View menu lists it, of this process alone.
    const QString name = QStringLiteral("Jazyk") + QString::number(::getpid());
    // Members are initialised in declaration order, so keys is filled before the constructor body
    // reads it.
    QStringList keys = allKeys();
    QStringList saved;

    // Reads every key's text before anything renames it; saved[i] is the text of keys[i].
    Language()
    {
        for (const QString& k : keys)
            saved << zdGetResources()->GetText(k);
    }
    // The window is destroyed before its texts are put back.
    ~Language() override
    {
        // The next tests of this program meet the built-in texts again, and
        // no language beside the program.
        form.reset();
        // Writes each saved text back under its own key, index by index, undoing what the chosen
        // language loaded.
        for (qsizetype i = 0; i < keys.size(); ++i)
            zdGetResources()->SetWideText(keys[i], saved[i]);
        // The copy in the program folder was removed in writeLanguageFile, so this scan no longer
        // lists this process's language.
        zdGetResources()->ScanLanguageFiles();
    }

    // The language file renaming every key, in the test's folder; the
    // resources list it as a file beside the program does at start.
    void writeLanguageFile()
    {
        // Each key and its renamed text hold only digits, letters, "Ĺ-", spaces, parentheses, "*",
        // "." and "|", so they go into the attributes without XML escaping.
        QByteArray xml = "<?xml version=\"1.1\" encoding=\"utf-8\"?><Resources CodePage=\"1250\">";
        for (const QString& k : keys)
            xml += "<StrRes Name=\"" + k.toUtf8() + "\" Text=\"" + renamed(k).toUtf8() + "\"/>";
        xml += "</Resources>";
        // The file stays in the test's folder for the whole test, because the window later loads
        // it from form->LanguageFolder, which the test sets to this folder.
        QFile file(dir.filePath(name + QStringLiteral(".zdc")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
        file.close();
        // Listed from the program's folder: there only while it is scanned.
        const QString listed = plat::ProgramFolder() + name + QStringLiteral(".zdc");
        ASSERT_TRUE(QFile::copy(file.fileName(), listed));
        zdGetResources()->ScanLanguageFiles();
        QFile::remove(listed);
        // If any step here fails, a fatal assertion returns from this helper only, so the test
        // then fails later when the menu item is missing.
        ASSERT_TRUE(zdGetResources()->Languages().contains(name));
    }

    // View, "Jazyk", the language: clicked as a user clicks them.
    void chooseInMenu()
    {
        // Both menus must exist: View is opened first, because the language submenu can only be
        // reached through it.
        auto* view = child<QMenu>("ViewMenu");
        auto* languages = child<QMenu>("LanguageMenu");
        ASSERT_TRUE(view && languages);
        QAction* item = nullptr;
        // Finds the item whose text is this process's language name; the pid makes that name
        // unique, so at most one item matches.
        for (QAction* a : languages->actions())
            if (a->text() == name)
                item = a;
        ASSERT_NE(item, nullptr);
        // Opens View, then the language submenu, then clicks the item, in the order a user would,
        // so the window's own menu handling loads the language.
        clickMenus({view->menuAction(), languages->menuAction(), item});
        // Waits until both menus have closed, which shows the click has been handled before the
        // texts are read.
        ASSERT_TRUE(test::eventsUntil([&] { return !view->isVisible() && !languages->isVisible(); }));
        // The chosen language is shown as checked in the menu.
        EXPECT_TRUE(item->isChecked());
    }

    // The places whose text is not the language file's, as "key name: text".
    QStringList untranslated()
    {
        QStringList wrong;
        // Records each mismatch as "key name: text"; a control that is not found reports "(none)",
        // as in "2418 NewItemCmd: (none)".
        const auto check = [&](const Place& p, const QString& shown) {
            if (shown != renamed(QString::fromLatin1(p.key)))
                wrong << QStringLiteral("%1 %2: %3").arg(QLatin1String(p.key), QLatin1String(p.name), shown);
        };
        for (const Place& p : kPlaces) {
            const QString objectName = QString::fromLatin1(p.name);
            switch (p.shows) {
            case Shows::Caption: {
                // findChild searches the whole window and returns the first object with this name.
                auto* a = form->findChild<QAction*>(objectName);
                check(p, a ? a->text() : QStringLiteral("(none)"));
                break;
            }
            case Shows::MenuTitle: {
                auto* m = form->findChild<QMenu*>(objectName);
                check(p, m ? m->title() : QStringLiteral("(none)"));
                break;
            }
            case Shows::WindowTitle: {
                // Toolbars and tool windows both show a window title, so the name is looked up
                // first as a toolbar and then as a dock widget.
                QWidget* w = form->findChild<QToolBar*>(objectName);
                if (!w)
                    w = form->findChild<QDockWidget*>(objectName);
                check(p, w ? w->windowTitle() : QStringLiteral("(none)"));
                break;
            }
            case Shows::Hint: {
                // The controls of the window's toolbars and of the code
                // page's (the watch window has buttons of these names too).
                bool found = false;
                // Every widget with this name is considered, but only those inside a toolbar or
                // the code page's CodeTB are checked, so same-named buttons elsewhere do not
                // decide the result.
                for (QWidget* w : form->findChildren<QWidget*>(objectName)) {
                    QWidget* bar = w->parentWidget();
                    if (qobject_cast<QToolBar*>(bar) || bar->objectName() == u"CodeTB") {
                        check(p, w->toolTip());
                        found = true;
                    }
                }
                // A hint with no matching control in any toolbar counts as untranslated.
                if (!found)
                    check(p, QStringLiteral("(none)"));
                break;
            }
            case Shows::Label: {
                // The window's own code toolbar and the code page's.
                const QList<QLabel*> labels = form->findChildren<QLabel*>(objectName);
                // Every label with this name must show the renamed text; if there is no such
                // label, the place is reported as "(none)".
                if (labels.isEmpty())
                    check(p, QStringLiteral("(none)"));
                for (QLabel* l : labels)
                    check(p, l->text());
                break;
            }
            }
        }
        return wrong;
    }
};

} // namespace

// Checks that choosing the language in the menu renames every caption, hint and filter, and that
// the hints stay renamed after a selection changes which commands are enabled.
TEST_F(Language, ALanguageChosenInTheMenuRenamesEveryCaptionHintAndFilter)
{
    // The memo is added to the template before the window opens, so the window shows it and it can
    // be selected later.
    TzdReportPage* page = templatePages();
    auto* memo = new TzdMemoView(page);
    memo->SetParent(page);
    memo->SetName(QStringLiteral("Memo1"));
    memo->SetBounds(20, 20, 120, 24);
    // The file must be listed before open(), because the language menu is filled from the
    // resources' list.
    writeLanguageFile();
    open();
    // Set after open() and before the click, so the language is loaded from the test's folder,
    // where the file still exists.
    form->LanguageFolder = dir.path();
    chooseInMenu();

    QStringList wrong = untranslated();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
    // Tab 0 is the code page and tab 1 the data page, each named by its own key.
    QTabBar* tabs = form->PageTabs();
    EXPECT_EQ(tabs->tabText(0), renamed(QStringLiteral("dsCode")));
    EXPECT_EQ(tabs->tabText(1), renamed(QStringLiteral("dsData")));
    auto* scale = child<QComboBox>("ScaleCB");
    // findText returns -1 when no item matches, so a value of 0 or more means the renamed zoom
    // item is present.
    EXPECT_GE(scale->findText(renamed(QStringLiteral("zmPageWidth"))), 0);
    EXPECT_GE(scale->findText(renamed(QStringLiteral("zmWholePage"))), 0);
    EXPECT_EQ(child<QLabel>("StatusUnits")->text(), renamed(QStringLiteral("dsCm")));
    EXPECT_EQ(child<QComboBox>("StyleCB")->itemText(0), renamed(QStringLiteral("dsNoStyle")));

    // Selecting the memo and then the page again enables and disables the
    // commands: their buttons keep their own hints.
    model().SelectTab(2);
    // Applies the model's tab choice to the window before the clicks, so they land on the report
    // page that holds the memo.
    form->syncFromModel();
    // The memo's bounds are 20,20 with a size of 120 by 24, so a point 5 to the right and 5 down
    // falls inside it.
    clickPage(memo->GetAbsLeft() + 5, memo->GetAbsTop() + 5);
    ASSERT_EQ(model().Selection, (std::vector<TzdComponent*>{memo}));
    // A point 200 to the right and 80 down lies past the memo's 120 width and 24 height, so the
    // click falls outside it and the selection changes.
    clickPage(memo->GetAbsLeft() + 200, memo->GetAbsTop() + 80);
    ASSERT_NE(model().Selection, (std::vector<TzdComponent*>{memo}));
    // The same check as before, now after the commands' enabled states have changed.
    wrong = untranslated();
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();

    // The file dialogs: Open, the script's open and save, Save As.
    form->findChild<QAction*>(QStringLiteral("OpenCmd"))->trigger();
    // The code page holds the script toolbar, whose buttons become visible only once that tab is
    // current.
    tabs->setCurrentIndex(0);
    // Waits until the button is visible, so the mouse clicks reach it.
    ASSERT_TRUE(test::eventsUntil([&] { return child<QToolButton>("OpenScriptB")->isVisible(); }));
    QTest::mouseClick(child<QToolButton>("OpenScriptB"), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>("SaveScriptB"), Qt::LeftButton);
    form->findChild<QAction*>(QStringLiteral("SaveAsCmd"))->trigger();
    // The ui service records each dialog call in order; details[0] holds the filter the dialog was
    // given.
    QStringList filters;
    for (const plat::ServiceCall& c : ui.Calls())
        if (c.kind == u"OpenDialog" || c.kind == u"SaveDialog")
            filters << c.details.value(0);
    // With a compressor present, Save As offers both formats joined by "|", for example
    // "Ĺ-dsRepFilter (*.x)|*.x|Ĺ-dsComprRepFilter (*.x)|*.x".
    QString saveFilter = renamed(QStringLiteral("dsRepFilter"));
    if (zdCompressorClass)
        saveFilter += u'|' + renamed(QStringLiteral("dsComprRepFilter"));
    // The filters must match in call order: Open, then the script's open, then its save, then Save
    // As.
    EXPECT_EQ(filters, (QStringList{renamed(QStringLiteral("2471")), renamed(QStringLiteral("2472")),
                                    renamed(QStringLiteral("2473")), saveFilter}));
}
