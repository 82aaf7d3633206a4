/*
 * Tests the platform's application object and the keyboard and cursor helpers that controls use:
 * the one hook every ProcessMessages call goes through, the program's file and folder, Guard
 * turning exceptions into error boxes, the nesting hourglass cursor, timers, and the tables that
 * map Qt keys, XKB key codes and layouts to the key codes and shift states handlers see.
 * ScriptedServices stands in for the user interface for the scope of a test, so each box or busy
 * cursor is recorded in Calls() instead of shown. Application() is shared by every test, so a test
 * that changes its hook or OnException puts it back.
 */
#include "Application.h"
#include "Controls.h"
#include "Exceptions.h"
#include "ScriptedServices.h"
#include "../EventWait.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace plat;

TEST(Application, ProcessMessagesGoesThroughTheOneHook)
{
    int calls = 0;
    bool inside = false;
    // The hook takes the place of ProcessMessages' own work and the old one is returned; it is set
    // back at the end because this lambda refers to the test's locals.
    auto previous = Application().SetProcessMessagesHook([&] {
        ++calls;
        // Read inside the hook: the flag is true while the hook runs and false again once
        // ProcessMessages returns.
        inside = Application().InProcessMessages();
    });
    Application().ProcessMessages();
    Application().ProcessMessages();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(inside);
    EXPECT_FALSE(Application().InProcessMessages());
    Application().SetProcessMessagesHook(previous);
}

TEST(Application, ProgramFileAndFolder)
{
    // ExeName is the full path of the test binary; ProgramFolder ends in a slash and is its
    // prefix, so folder plus a file name makes a path beside the program.
    EXPECT_TRUE(Application().ExeName().endsWith(QStringLiteral("/ui_tests")));
    EXPECT_TRUE(Application().ProgramFolder().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(Application().ExeName().startsWith(Application().ProgramFolder()));
}

TEST(Application, ErrorBoxAddsAFullStopUnlessTheTextEndsInPunctuation)
{
    ScriptedServices ui;
    ScopedServices use(ui);
    Application().SetTitle(QStringLiteral("T"));
    // Guard catches each throw, so all five boxes are shown: "Bad value" gets a full stop, "Bad
    // value." and "Done!" end in punctuation, the quoted name ends in a quote and is kept, "Chyba
    // 5" ends in a digit and gets one.
    for (const char* msg : {"Bad value", "Bad value.", "Done!", "Soubor \"a.xml\"", "Chyba 5"})
        Application().Guard([&] { throw EConvertError(QString::fromUtf8(msg)); });
    ASSERT_EQ(ui.Calls().size(), 5u);
    EXPECT_EQ(ui.Calls()[0].text, QStringLiteral("Bad value."));
    EXPECT_EQ(ui.Calls()[1].text, QStringLiteral("Bad value."));
    EXPECT_EQ(ui.Calls()[2].text, QStringLiteral("Done!"));
    EXPECT_EQ(ui.Calls()[3].text, QStringLiteral("Soubor \"a.xml\""));
    EXPECT_EQ(ui.Calls()[4].text, QStringLiteral("Chyba 5."));
}

TEST(Application, GuardHandlesEveryKindOfExceptionAndAbortIsSilent)
{
    ScriptedServices ui;
    ScopedServices use(ui);
    // Guard returns true when the function returns and false when it throws; EAbort is false as
    // well but shows no box.
    EXPECT_TRUE(Application().Guard([] {}));
    EXPECT_FALSE(Application().Guard([] { throw EAbort(QStringLiteral("stop")); }));
    EXPECT_TRUE(ui.Calls().empty());
    // Exceptions outside the platform's hierarchy are caught too: a std::runtime_error shows its
    // what() with a full stop, and even a thrown int shows a box, making two.
    EXPECT_FALSE(Application().Guard([] { throw std::runtime_error("low level"); }));
    EXPECT_FALSE(Application().Guard([] { throw 42; }));
    ASSERT_EQ(ui.Calls().size(), 2u);
    EXPECT_EQ(ui.Calls()[0].text, QStringLiteral("low level."));
    QString seen;
    // With OnException set, the exception goes to the handler and no box is shown, so the count
    // stays at 2; clearing it lets later Guards show boxes again.
    Application().OnException = [&](const Exception& e) { seen = e.className(); };
    Application().Guard([] { throw EZeroDivide(QStringLiteral("Floating point division by zero")); });
    Application().OnException = nullptr;
    EXPECT_EQ(seen, QStringLiteral("EZeroDivide"));
    EXPECT_EQ(ui.Calls().size(), 2u);
}

TEST(Application, HourglassNestsAndRestoresOnEveryPath)
{
    ScriptedServices ui;
    ScopedServices use(ui);
    try {
        // The inner hourglass nests in the outer one: the BusyCursor service is turned on by the
        // first and off only when the last ends, here by the exception leaving the scope, so it
        // sees two calls and the cursor is back to crDefault.
        THourglass outer;
        EXPECT_EQ(Application().Cursor(), crHourGlass);
        {
            THourglass inner;
            EXPECT_TRUE(ui.BusyCursor());
        }
        EXPECT_EQ(Application().Cursor(), crHourGlass);
        throw EAbort(QString());
    } catch (const EAbort&) {
    }
    EXPECT_EQ(Application().Cursor(), crDefault);
    EXPECT_FALSE(ui.BusyCursor());
    EXPECT_EQ(ui.CallsOf(QStringLiteral("BusyCursor")).size(), 2u); // on once, off once
}

TEST(Timer, FiresWhileEnabledAndGuardsItsHandler)
{
    ScriptedServices ui;
    ScopedServices use(ui);
    TTimer timer(nullptr);
    int ticks = 0;
    // A 5 ms interval; the second tick throws and the timer guards its handler, so the error shows
    // as a box and ticks go on to the third.
    timer.SetInterval(5);
    timer.SetOnTimer(TNotifyEvent([&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        if (++ticks == 2)
            throw EConvertError(QStringLiteral("tick failed"));
    }, &timer, nullptr));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, test::kStateTimeoutMs));
    EXPECT_GE(ticks, 3);
    ASSERT_GE(ui.Calls().size(), 1u);
    EXPECT_EQ(ui.Calls()[0].text, QStringLiteral("tick failed."));
    // After disabling, 30 ms is six intervals without a tick.
    timer.SetEnabled(false);
    const int stopped = ticks;
    QTest::qWait(30);
    EXPECT_EQ(ticks, stopped);
}

TEST(Timer, PublishesItsProperties)
{
    TTimer timer(nullptr);
    // The properties are found by name through the class's RTTI; SetOrdProp then writes Interval
    // through its property info, as a script does.
    for (const char* name : {"Enabled", "Interval", "OnTimer"})
        EXPECT_NE(GetPropInfo(TTimer::StaticClass(), QString::fromLatin1(name)), nullptr) << name;
    SetOrdProp(&timer, FindPropInfo(&timer, u"Interval"), 250);
    EXPECT_EQ(timer.Interval(), 250);
}

TEST(Controls, CursorTable)
{
    const auto& t = CursorIdents();
    // crSize at index 5 has the value -22, the same as crSizeAll at the end, and
    // CursorToString(-22) gives "crSizeAll"; IdentToCursor ignores case.
    ASSERT_EQ(t.size(), 23u);
    EXPECT_STREQ(t[0].name, "crDefault");
    EXPECT_STREQ(t[5].name, "crSize");
    EXPECT_EQ(t[5].value, -22);
    EXPECT_STREQ(t.back().name, "crSizeAll");
    for (const auto& e : t)
        EXPECT_NE(e.value, -5);
    TCursor c = 0;
    EXPECT_TRUE(IdentToCursor(QStringLiteral("CRHANDPOINT"), c));
    EXPECT_EQ(c, crHandPoint);
    EXPECT_EQ(CursorToString(-22), QStringLiteral("crSizeAll"));
    EXPECT_EQ(CursorShape(crHourGlass), Qt::WaitCursor);
}

TEST(Controls, VirtualKeyTableAndMapping)
{
    const auto& t = VirtualKeyIdents();
    // The table leaves out VK_LBUTTON, starts at VK_RBUTTON and ends at VK_SCROLL, 145.
    EXPECT_EQ(t.front().name, QStringLiteral("VK_RBUTTON"));
    EXPECT_EQ(t.back().name, QStringLiteral("VK_SCROLL"));
    EXPECT_EQ(t.back().value, 145);
    for (const auto& e : t)
        EXPECT_NE(e.name, QStringLiteral("VK_LBUTTON"));
    struct Case {
        int qt;
        Qt::KeyboardModifiers mods;
        int vk;
    };
    // Letters and main-block digits map to their character; the keypad modifier turns 5 into
    // VK_NUMPAD0 + 5 and Plus into VK_ADD, while Plus without it gives 0.
    const Case cases[] = {{Qt::Key_A, {}, 'A'},        {Qt::Key_5, {}, '5'},
                          {Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD0 + 5},
                          {Qt::Key_F12, {}, 123},      {Qt::Key_Return, {}, VK_RETURN},
                          {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
                          {Qt::Key_PageUp, {}, VK_PRIOR}, {Qt::Key_Delete, {}, VK_DELETE},
                          {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD}, {Qt::Key_Plus, {}, 0},
                          // The pad's 5 with Num Lock off.
                          {Qt::Key_Clear, Qt::KeypadModifier, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromQt(c.qt, c.mods), c.vk) << c.qt;
}

// A key code a handler gives in place of the key pressed is acted on as
// the Qt key of that code: every code of the table but the mouse buttons,
// the letters and digits, and the punctuation of a US keyboard.
TEST(Controls, EveryKeyCodeAHandlerGivesHasItsQtKey)
{
    // Codes that Qt knows by another: both Windows keys are Meta, the
    // pad's separator is its decimal key.
    const std::map<int, int> sameAs = {{VK_RWIN, VK_LWIN}, {VK_SEPARATOR, VK_DECIMAL}};
    // Mouse button codes are left out: they have no Qt key.
    std::vector<int> codes;
    for (const auto& e : VirtualKeyIdents())
        if (e.value != VK_RBUTTON && e.value != VK_MBUTTON)
            codes.push_back(e.value);
    for (int c = 'A'; c <= 'Z'; ++c)
        codes.push_back(c);
    for (int c = '0'; c <= '9'; ++c)
        codes.push_back(c);
    for (int vk : codes) {
        SCOPED_TRACE(vk);
        // Set to true first so each call must set the flag; the Qt key and flag map back to the
        // same code, or to the code sameAs names.
        bool keypad = true;
        const int qt = QtKeyFromVirtualKey(vk, keypad);
        EXPECT_NE(qt, int(Qt::Key_unknown));
        const auto back = sameAs.find(vk);
        EXPECT_EQ(VirtualKeyFromQt(qt, keypad ? Qt::KeypadModifier : Qt::NoModifier),
                  back == sameAs.end() ? vk : back->second);
    }
    const std::pair<int, int> punctuation[] = {
        {VK_OEM_1, Qt::Key_Semicolon},  {VK_OEM_PLUS, Qt::Key_Equal},      {VK_OEM_COMMA, Qt::Key_Comma},
        {VK_OEM_MINUS, Qt::Key_Minus},  {VK_OEM_PERIOD, Qt::Key_Period},   {VK_OEM_2, Qt::Key_Slash},
        {VK_OEM_3, Qt::Key_QuoteLeft},  {VK_OEM_4, Qt::Key_BracketLeft},   {VK_OEM_5, Qt::Key_Backslash},
        {VK_OEM_6, Qt::Key_BracketRight}, {VK_OEM_7, Qt::Key_Apostrophe}, {VK_OEM_102, Qt::Key_Less}};
    // Each punctuation code maps to the Qt key of its US key and clears the keypad flag.
    for (const auto& [vk, qt] : punctuation) {
        bool keypad = true;
        EXPECT_EQ(QtKeyFromVirtualKey(vk, keypad), qt) << vk;
        EXPECT_FALSE(keypad);
    }
    bool keypad = true;
    // Codes that are in neither the table nor the letters, digits or punctuation give
    // Qt::Key_unknown.
    for (int none : {0, 1, 255, 1000})
        EXPECT_EQ(QtKeyFromVirtualKey(none, keypad), int(Qt::Key_unknown)) << none;
}

TEST(Controls, MainBlockKeysByTheirPlace)
{
    struct Case {
        quint32 keycode;
        int vk;
    };
    // XKB key codes of a PC keyboard: the key 1 is 10, the key / is 61.
    const Case cases[] = {{10, '1'},          {18, '9'},          {19, '0'},          {20, VK_OEM_MINUS},
                          {21, VK_OEM_PLUS},  {22, 0},            {23, 0},            {24, 'Q'},
                          {33, 'P'},          {34, VK_OEM_4},     {35, VK_OEM_6},     {36, 0},
                          {37, 0},            {38, 'A'},          {46, 'L'},          {47, VK_OEM_1},
                          {48, VK_OEM_7},     {49, VK_OEM_3},     {50, 0},            {51, VK_OEM_5},
                          {52, 'Z'},          {58, 'M'},          {59, VK_OEM_COMMA}, {60, VK_OEM_PERIOD},
                          {61, VK_OEM_2},     {62, 0},            {94, VK_OEM_102},   {0, 0},
                          {9, 0},             {87, 0},            {0xFFFFFFFFu, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromXkbKeycode(c.keycode), c.vk) << c.keycode;
}

TEST(Controls, TheCzechLayoutNumbersItsOwnKeys)
{
    struct Case {
        const char* layout;
        quint32 keycode;
        int vk;
    };
    // Only "cz" and its listed variants renumber keys; "cz(prog)" and "czech" are taken by place
    // like "us", so the layout is matched whole and not by prefix.
    const Case cases[] = {
        // The Czech "=" at the US "-", its dead ´ ˇ at the US "=", its "-"
        // at the US "/"; the QWERTY variant and those with the backslash
        // moved the same.
        {"cz", 20, VK_OEM_PLUS},
        {"cz", 21, VK_OEM_2},
        {"cz", 61, VK_OEM_MINUS},
        {"cz(qwerty)", 20, VK_OEM_PLUS},
        {"cz(qwerty)", 21, VK_OEM_2},
        {"cz(qwerty)", 61, VK_OEM_MINUS},
        {"cz(bksl)", 61, VK_OEM_MINUS},
        {"cz(qwerty_bksl)", 20, VK_OEM_PLUS},
        // Its other keys keep their place's codes.
        {"cz", 10, '1'},
        {"cz", 34, VK_OEM_4},
        {"cz", 35, VK_OEM_6},
        {"cz", 47, VK_OEM_1},
        {"cz", 48, VK_OEM_7},
        {"cz", 49, VK_OEM_3},
        {"cz", 51, VK_OEM_5},
        {"cz", 59, VK_OEM_COMMA},
        {"cz", 60, VK_OEM_PERIOD},
        {"cz", 94, VK_OEM_102},
        {"cz", 22, 0},
        // Other layouts (and none known) by place.
        {"us", 20, VK_OEM_MINUS},
        {"us", 21, VK_OEM_PLUS},
        {"us", 61, VK_OEM_2},
        {"de", 20, VK_OEM_MINUS},
        {"cz(prog)", 61, VK_OEM_2},
        {"", 21, VK_OEM_PLUS},
        {"czech", 20, VK_OEM_MINUS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromXkbKeycode(c.keycode, QString::fromLatin1(c.layout)), c.vk)
            << c.layout << " " << c.keycode;
}

TEST(Controls, TheLayoutOfAKeyboardGroupComesFromTheRulesNames)
{
    struct Case {
        QByteArray names;
        int group;
        const char* layout;
    };
    using namespace Qt::StringLiterals;
    // The names are NUL-separated rules, model, layouts, variants and options; the group picks the
    // nth comma-separated layout and variant, joined as layout(variant): "us,cz" with ",qwerty"
    // gives "us" for group 0 and "cz(qwerty)" for group 1.
    const Case cases[] = {
        {"evdev\0pc105\0cz\0\0\0"_ba, 0, "cz"},
        {"evdev\0pc105\0cz\0qwerty\0\0"_ba, 0, "cz(qwerty)"},
        {"evdev\0pc105\0us,cz\0,qwerty\0grp:alt_shift_toggle\0"_ba, 0, "us"},
        {"evdev\0pc105\0us,cz\0,qwerty\0grp:alt_shift_toggle\0"_ba, 1, "cz(qwerty)"},
        {"evdev\0pc105\0us,cz\0\0\0"_ba, 1, "cz"},
        // A group the names do not cover, no names at all, or cut short.
        {"evdev\0pc105\0us,cz\0\0\0"_ba, 2, ""},
        {""_ba, 0, ""},
        {"evdev\0pc105"_ba, 0, ""},
        {"evdev\0pc105\0cz"_ba, 0, "cz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XkbLayoutFromRulesNames(c.names, c.group), QString::fromLatin1(c.layout))
            << c.names.toStdString() << " " << c.group;
}

TEST(Controls, KeyEventsWithoutXkbScanCodesKeepTheirQtKey)
{
    // Offscreen reports no native scan codes: a scan code that would be the
    // key 1 under X11 is not taken as one.
    const QKeyEvent exclam(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 10, 0x21, 0, QStringLiteral("!"));
    EXPECT_EQ(VirtualKeyOf(exclam), 0);
    const QKeyEvent letter(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, 29, 0x7a, 0, QStringLiteral("\x1a"));
    EXPECT_EQ(VirtualKeyOf(letter), 'Z');
}

TEST(Controls, CtrlLeavesOnlyControlCharactersToType)
{
    struct Case {
        Qt::KeyboardModifiers mods;
        QString text;
        QString typed;
    };
    // With Ctrl but no AltGr, printable text is dropped and control characters such as 0x19 kept;
    // Ctrl with Alt drops it too, while AltGr, alone or with Ctrl, and Alt alone keep it.
    const Case cases[] = {
        {{}, QStringLiteral(";"), QStringLiteral(";")},
        {Qt::ShiftModifier, QStringLiteral("%"), QStringLiteral("%")},
        {Qt::ControlModifier, QStringLiteral(";"), QString()},
        {Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("!"), QString()},
        {Qt::ControlModifier, QStringLiteral("\x19"), QStringLiteral("\x19")},
        {Qt::ControlModifier | Qt::AltModifier, QStringLiteral("x"), QString()},
        // AltGr types what the layout puts on it, also with Ctrl held.
        {Qt::GroupSwitchModifier, QStringLiteral("@"), QStringLiteral("@")},
        {Qt::GroupSwitchModifier | Qt::ControlModifier, QStringLiteral("@"), QStringLiteral("@")},
        {Qt::AltModifier, QStringLiteral("x"), QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        const QKeyEvent e(QEvent::KeyPress, Qt::Key_unknown, c.mods, c.text);
        EXPECT_EQ(TypedText(e), c.typed) << c.text.toStdString() << ' ' << int(c.mods);
    }
}

TEST(Controls, ShiftStateBits)
{
    // Shift, Alt and Ctrl are bits 1, 2 and 4; left, right and middle buttons 8, 16 and 32; the
    // third argument sets 64.
    EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier).mask(), 1u);
    EXPECT_EQ(ShiftStateFromQt(Qt::AltModifier).mask(), 2u);
    EXPECT_EQ(ShiftStateFromQt(Qt::ControlModifier).mask(), 4u);
    EXPECT_EQ(ShiftStateFromQt({}, Qt::LeftButton).mask(), 8u);
    EXPECT_EQ(ShiftStateFromQt({}, Qt::RightButton).mask(), 16u);
    EXPECT_EQ(ShiftStateFromQt({}, Qt::MiddleButton).mask(), 32u);
    EXPECT_EQ(ShiftStateFromQt({}, {}, true).mask(), 64u);
}
