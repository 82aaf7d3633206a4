/*
 * Converts keys, shortcuts and cursors between the platform's codes, their names and Qt's values.
 * A shortcut packs a virtual key into its low byte, with modifier flag bits above it;
 * ShortCutToText spells it out through keyName. Key events reach a virtual key through
 * VirtualKeyOf. It trusts the layout for letters and, on X11 and Wayland, uses the physical place
 * given by the XKB key code for the rest. It asks the X server for the active layout only for the
 * three keys the Czech layouts move. Cursors map to Qt shapes through a built-in switch that
 * SetCursorShape and RemoveCursor can override.
 */
#include "Controls.h"

#include "CodePage.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>

namespace plat {

PLAT_DEFINE_ENUM(TMouseButton, "mbLeft", "mbRight", "mbMiddle")
PLAT_DEFINE_ENUM(TShiftStateFlag, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble")
PLAT_DEFINE_SET(TShiftState, TShiftStateFlag)
PLAT_DEFINE_ENUM(TAlign, "alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom")
PLAT_DEFINE_ENUM(TBorderStyle, "bsNone", "bsSingle")
PLAT_DEFINE_ENUM(TFormBorderStyle, "bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow",
                 "bsSizeToolWin")
PLAT_DEFINE_ENUM(TPosition, "poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                 "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter")
PLAT_DEFINE_ENUM(TWindowState, "wsNormal", "wsMinimized", "wsMaximized")

TShortCut ShortCut(int key, TShiftState shift)
{
    // Only codes that fit the low byte are accepted; anything else gives the empty shortcut 0.
    if (key < 0 || key > 255)
        return 0;
    // For example ShortCut('S', {ssCtrl}) is 'S' | scCtrl; the mouse and double-click flags of the
    // set are dropped.
    TShortCut result = TShortCut(key);
    if (shift.contains(ssShift))
        result |= scShift;
    if (shift.contains(ssCtrl))
        result |= scCtrl;
    if (shift.contains(ssAlt))
        result |= scAlt;
    return result;
}

void ShortCutToKey(TShortCut shortCut, int& key, TShiftState& shift)
{
    // The reverse of ShortCut: the low byte is the key, and each flag bit sets its modifier.
    key = shortCut & 0xFF;
    shift = TShiftState();
    shift.set(ssShift, shortCut & scShift);
    shift.set(ssCtrl, shortCut & scCtrl);
    shift.set(ssAlt, shortCut & scAlt);
}

namespace {
QString keyName(int key)
{
    // Named keys come first, then digits and letters as themselves, F1 to F12, the numeric pad,
    // and last a numbered fallback such as "Key 186".
    switch (key) {
    case VK_BACK: return QStringLiteral("BkSp");
    case VK_TAB: return QStringLiteral("Tab");
    case VK_RETURN: return QStringLiteral("Enter");
    case VK_ESCAPE: return QStringLiteral("Esc");
    case VK_SPACE: return QStringLiteral("Space");
    case VK_PRIOR: return QStringLiteral("PgUp");
    case VK_NEXT: return QStringLiteral("PgDn");
    case VK_END: return QStringLiteral("End");
    case VK_HOME: return QStringLiteral("Home");
    case VK_LEFT: return QStringLiteral("Left");
    case VK_UP: return QStringLiteral("Up");
    case VK_RIGHT: return QStringLiteral("Right");
    case VK_DOWN: return QStringLiteral("Down");
    case VK_INSERT: return QStringLiteral("Ins");
    case VK_DELETE: return QStringLiteral("Del");
    default: break;
    }
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return QString(QChar(key));
    // VK_F1 + 2 gives "F3"; F13 and beyond fall through to the numbered name.
    if (key >= VK_F1 && key <= VK_F1 + 11)
        return QStringLiteral("F%1").arg(key - VK_F1 + 1);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
        return QStringLiteral("Num %1").arg(key - VK_NUMPAD0);
    return QStringLiteral("Key %1").arg(key);
}
} // namespace

QString ShortCutToText(TShortCut shortCut)
{
    const int key = shortCut & 0xFF;
    // A shortcut without a key is shown as nothing, whatever its flags.
    if (key == 0)
        return {};
    QString text;
    // Modifiers are always written in the order Shift, Ctrl, Alt: 'S' | scShift | scCtrl gives
    // "Shift+Ctrl+S".
    if (shortCut & scShift)
        text += QStringLiteral("Shift+");
    if (shortCut & scCtrl)
        text += QStringLiteral("Ctrl+");
    if (shortCut & scAlt)
        text += QStringLiteral("Alt+");
    return text + keyName(key);
}

const std::vector<TCursorIdent>& CursorIdents()
{
    // Built once on first use and searched in order by IdentToCursor and CursorToString.
    static const std::vector<TCursorIdent> table = {
        {"crDefault", crDefault},   {"crNone", crNone},         {"crArrow", crArrow},
        {"crCross", crCross},       {"crIBeam", crIBeam},       {"crSize", crSize},
        {"crSizeNESW", crSizeNESW}, {"crSizeNS", crSizeNS},     {"crSizeNWSE", crSizeNWSE},
        {"crSizeWE", crSizeWE},     {"crUpArrow", crUpArrow},   {"crHourGlass", crHourGlass},
        {"crDrag", crDrag},         {"crNoDrop", crNoDrop},     {"crHSplit", crHSplit},
        {"crVSplit", crVSplit},     {"crMultiDrag", crMultiDrag}, {"crSQLWait", crSQLWait},
        {"crNo", crNo},             {"crAppStart", crAppStart}, {"crHelp", crHelp},
        {"crHandPoint", crHandPoint}, {"crSizeAll", crSizeAll},
    };
    return table;
}

bool IdentToCursor(const QString& ident, TCursor& cursor)
{
    // The first matching name wins; cursor is left untouched when none matches.
    for (const auto& e : CursorIdents())
        if (SameText(ident, QString::fromLatin1(e.name))) {
            cursor = e.value;
            return true;
        }
    return false;
}

QString CursorToString(TCursor cursor)
{
    // Answered ahead of the table, so the name crSizeAll comes back even if an earlier entry
    // carries the same value.
    if (cursor == crSizeAll)
        return QStringLiteral("crSizeAll");
    for (const auto& e : CursorIdents())
        if (e.value == cursor)
            return QString::fromLatin1(e.name);
    // A cursor with no name is written as its number.
    return QString::number(cursor);
}

namespace {
std::map<TCursor, Qt::CursorShape>& ownCursors()
{
    // Holds the overrides set by SetCursorShape; in CursorShape they take precedence over the
    // built-in mapping.
    static std::map<TCursor, Qt::CursorShape> table;
    return table;
}
} // namespace

void SetCursorShape(TCursor cursor, Qt::CursorShape shape)
{
    ownCursors()[cursor] = shape;
}

void RemoveCursor(TCursor cursor)
{
    ownCursors().erase(cursor);
}

Qt::CursorShape CursorShape(TCursor cursor)
{
    if (const auto it = ownCursors().find(cursor); it != ownCursors().end())
        return it->second;
    // Several cursors share one Qt shape, as both busy cursors give WaitCursor; crDefault, crArrow
    // and unknown values give the arrow.
    switch (cursor) {
    case crNone: return Qt::BlankCursor;
    case crCross: return Qt::CrossCursor;
    case crIBeam: return Qt::IBeamCursor;
    case crSizeAll: return Qt::SizeAllCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crUpArrow: return Qt::UpArrowCursor;
    case crHourGlass: case crSQLWait: return Qt::WaitCursor;
    case crDrag: case crMultiDrag: return Qt::DragCopyCursor;
    case crNoDrop: case crNo: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case crVSplit: return Qt::SplitVCursor;
    case crAppStart: return Qt::BusyCursor;
    case crHelp: return Qt::WhatsThisCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

const std::vector<TKeyIdent>& VirtualKeyIdents()
{
    // Built once by a lambda, so the numbered runs (VK_NUMPAD0 to 9, VK_F1 to VK_F12) are
    // generated rather than listed.
    static const std::vector<TKeyIdent> table = [] {
        std::vector<TKeyIdent> t = {
            {"VK_RBUTTON", VK_RBUTTON}, {"VK_CANCEL", VK_CANCEL},   {"VK_MBUTTON", VK_MBUTTON},
            {"VK_BACK", VK_BACK},       {"VK_TAB", VK_TAB},         {"VK_RETURN", VK_RETURN},
            {"VK_SHIFT", VK_SHIFT},     {"VK_CONTROL", VK_CONTROL}, {"VK_MENU", VK_MENU},
            {"VK_PAUSE", VK_PAUSE},     {"VK_CAPITAL", VK_CAPITAL}, {"VK_ESCAPE", VK_ESCAPE},
            {"VK_SPACE", VK_SPACE},     {"VK_PRIOR", VK_PRIOR},     {"VK_NEXT", VK_NEXT},
            {"VK_END", VK_END},         {"VK_HOME", VK_HOME},       {"VK_LEFT", VK_LEFT},
            {"VK_UP", VK_UP},           {"VK_RIGHT", VK_RIGHT},     {"VK_DOWN", VK_DOWN},
            {"VK_INSERT", VK_INSERT},   {"VK_DELETE", VK_DELETE},   {"VK_HELP", VK_HELP},
            {"VK_LWIN", VK_LWIN},       {"VK_RWIN", VK_RWIN},       {"VK_APPS", VK_APPS},
        };
        for (int i = 0; i <= 9; ++i)
            t.push_back({QStringLiteral("VK_NUMPAD%1").arg(i), VK_NUMPAD0 + i});
        t.insert(t.end(), {{"VK_MULTIPLY", VK_MULTIPLY}, {"VK_ADD", VK_ADD}, {"VK_SEPARATOR", VK_SEPARATOR},
                           {"VK_SUBTRACT", VK_SUBTRACT}, {"VK_DECIMAL", VK_DECIMAL}, {"VK_DIVIDE", VK_DIVIDE}});
        for (int i = 1; i <= 12; ++i)
            t.push_back({QStringLiteral("VK_F%1").arg(i), VK_F1 + i - 1});
        t.push_back({"VK_NUMLOCK", VK_NUMLOCK});
        t.push_back({"VK_SCROLL", VK_SCROLL});
        return t;
    }();
    return table;
}

int VirtualKeyFromQt(int key, Qt::KeyboardModifiers modifiers)
{
    // Keypad digits are checked before plain digits, so keypad 5 gives VK_NUMPAD5 rather than '5'.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9)
        return VK_NUMPAD0 + (key - Qt::Key_0);
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key; // same codes as the characters
    // F1 to F24 keep their order: Qt::Key_F3 gives VK_F1 + 2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Cancel: return VK_CANCEL;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // Operator keys count only on the numeric pad; the main keyboard's punctuation gives 0 here
    // and is left to the key-code table in VirtualKeyOf.
    case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : 0;
    case Qt::Key_Plus: return keypad ? VK_ADD : 0;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : 0;
    // Both the period and the comma from the pad give VK_DECIMAL.
    case Qt::Key_Period: case Qt::Key_Comma: return keypad ? VK_DECIMAL : 0;
    case Qt::Key_Slash: return keypad ? VK_DIVIDE : 0;
    default: return 0;
    }
}

namespace {

// The keys whose code is no character of theirs, with the Qt key each
// stands for (the punctuation as on a US keyboard).
struct QtKeyOfCode {
    int vk;
    int qtKey;
};
// Searched linearly by QtKeyFromVirtualKey; VK_LWIN and VK_RWIN both give Qt::Key_Meta, while
// VirtualKeyFromQt turns Key_Meta into VK_LWIN.
constexpr std::array<QtKeyOfCode, 40> kQtKeysOfCodes = {{
    {VK_CANCEL, Qt::Key_Cancel},       {VK_BACK, Qt::Key_Backspace},         {VK_TAB, Qt::Key_Tab},
    {VK_CLEAR, Qt::Key_Clear},         {VK_RETURN, Qt::Key_Return},          {VK_SHIFT, Qt::Key_Shift},
    {VK_CONTROL, Qt::Key_Control},     {VK_MENU, Qt::Key_Alt},               {VK_PAUSE, Qt::Key_Pause},
    {VK_CAPITAL, Qt::Key_CapsLock},    {VK_ESCAPE, Qt::Key_Escape},          {VK_SPACE, Qt::Key_Space},
    {VK_PRIOR, Qt::Key_PageUp},        {VK_NEXT, Qt::Key_PageDown},          {VK_END, Qt::Key_End},
    {VK_HOME, Qt::Key_Home},           {VK_LEFT, Qt::Key_Left},              {VK_UP, Qt::Key_Up},
    {VK_RIGHT, Qt::Key_Right},         {VK_DOWN, Qt::Key_Down},              {VK_INSERT, Qt::Key_Insert},
    {VK_DELETE, Qt::Key_Delete},       {VK_HELP, Qt::Key_Help},              {VK_LWIN, Qt::Key_Meta},
    {VK_RWIN, Qt::Key_Meta},           {VK_APPS, Qt::Key_Menu},              {VK_NUMLOCK, Qt::Key_NumLock},
    {VK_SCROLL, Qt::Key_ScrollLock},   {VK_OEM_1, Qt::Key_Semicolon},        {VK_OEM_PLUS, Qt::Key_Equal},
    {VK_OEM_COMMA, Qt::Key_Comma},     {VK_OEM_MINUS, Qt::Key_Minus},        {VK_OEM_PERIOD, Qt::Key_Period},
    {VK_OEM_2, Qt::Key_Slash},         {VK_OEM_3, Qt::Key_QuoteLeft},        {VK_OEM_4, Qt::Key_BracketLeft},
    {VK_OEM_5, Qt::Key_Backslash},     {VK_OEM_6, Qt::Key_BracketRight},     {VK_OEM_7, Qt::Key_Apostrophe},
    {VK_OEM_102, Qt::Key_Less},
}};

// The numeric pad's operators, keys of the pad.
constexpr std::array<QtKeyOfCode, 6> kQtPadKeysOfCodes = {{
    {VK_MULTIPLY, Qt::Key_Asterisk}, {VK_ADD, Qt::Key_Plus}, {VK_SUBTRACT, Qt::Key_Minus},
    {VK_DECIMAL, Qt::Key_Period},    {VK_DIVIDE, Qt::Key_Slash},     {VK_SEPARATOR, Qt::Key_Comma},
}};

} // namespace

int QtKeyFromVirtualKey(int key, bool& keypad)
{
    // keypad is always written, and stays false unless the key belongs to the numeric pad.
    keypad = false;
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return key; // same codes as the characters
    // F keys up to the 24th are mapped here, though keyName names only the first 12.
    if (key >= VK_F1 && key < VK_F1 + 24)
        return Qt::Key_F1 + (key - VK_F1);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) {
        keypad = true;
        return Qt::Key_0 + (key - VK_NUMPAD0);
    }
    // Pad operators set keypad, since VirtualKeyFromQt maps them back only with
    // Qt::KeypadModifier.
    for (const QtKeyOfCode& k : kQtPadKeysOfCodes)
        if (k.vk == key) {
            keypad = true;
            return k.qtKey;
        }
    for (const QtKeyOfCode& k : kQtKeysOfCodes)
        if (k.vk == key)
            return k.qtKey;
    return Qt::Key_unknown;
}

namespace {

// The main block of a PC keyboard by XKB key code, from the key 1 (10) to
// the key / (61), as the platform numbers it on a US keyboard; 0 where a
// key of its own (Backspace, Tab, Enter, Ctrl, Shift) sits in between.
constexpr quint32 kFirstMainKey = 10;
// Indexed by keycode - kFirstMainKey: keycode 24 is index 14, 'Q', and keycode 61 is index 51,
// VK_OEM_2.
constexpr std::array<std::uint8_t, 52> kMainBlock = {
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', VK_OEM_MINUS, VK_OEM_PLUS, // 10..21
    0, 0,                                                                     // Backspace, Tab
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', VK_OEM_4, VK_OEM_6,     // 24..35
    0, 0,                                                                     // Enter, left Ctrl
    'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', VK_OEM_1, VK_OEM_7, VK_OEM_3, // 38..49
    0,                                                                        // left Shift
    VK_OEM_5,                                                                 // 51
    'Z', 'X', 'C', 'V', 'B', 'N', 'M', VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2, // 52..61
};
// Key code 94 stands apart from the block and gives VK_OEM_102.
constexpr quint32 kKey102 = 94;

// X11 and Wayland report XKB key codes as the native scan code; other
// platforms (offscreen among them) report none that this table knows.
bool scanCodesAreXkb()
{
    // Decided on the first call and kept for the rest of the process.
    static const bool xkb = [] {
        const QString name = QGuiApplication::platformName();
        return name == QLatin1String("xcb") || name.startsWith(QLatin1String("wayland"));
    }();
    return xkb;
}

bool isLetterKey(int key) { return key >= 'A' && key <= 'Z'; }

// The keys the Czech layout numbers otherwise than their US place: its "="
// sits at the US "-", its "-" at the US "/", its dead ´ ˇ at the US "=".
struct LayoutKey {
    quint32 keycode;
    std::uint8_t vk;
};
// Keycodes 20, 21 and 61 are the US '-', '=' and '/' places in kMainBlock.
constexpr std::array<LayoutKey, 3> kCzechKeys = {{{20, VK_OEM_PLUS}, {21, VK_OEM_2}, {61, VK_OEM_MINUS}}};

// Only exact names match: "cz" with any other variant is not matched.
bool isCzechLayout(QStringView layout)
{
    // The variants that keep those keys: the plain one, QWERTY, and both
    // with the backslash moved.
    for (const char* l : {"cz", "cz(qwerty)", "cz(bksl)", "cz(qwerty_bksl)"})
        if (layout == QLatin1String(l))
            return true;
    return false;
}

// Lets VirtualKeyOf skip the server round trip for every other key.
bool layoutNumbersOtherwise(quint32 keycode)
{
    for (const LayoutKey& k : kCzechKeys)
        if (k.keycode == keycode)
            return true;
    return false;
}

// The X server's rules names as they are now: setxkbmap and the desktops'
// keyboard settings write them whenever they load another layout.
QByteArray xkbRulesNames()
{
    // Only an X11 connection can answer; elsewhere, or without a GUI application, the names are
    // empty and the US places apply.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    static const char name[] = "_XKB_RULES_NAMES";
    // only_if_exists is 1, so an atom nobody has set is reported as none rather than created; the
    // length leaves out the terminating NUL.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(sizeof name - 1), name), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return {};
    // Reads up to 1024 32-bit units of the root window's string property; xcb replies are released
    // with free, hence the deleters.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, screen->root, atom->atom, XCB_ATOM_STRING, 0, 1024), nullptr),
        &std::free);
    // Anything but 8-bit data is refused, since the names are NUL-separated byte strings.
    if (!reply || reply->format != 8)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

// The layout of the keyboard group the key came in: X11 puts the group in
// bits 13 and 14 of the event's state.
QString layoutOfKeyEvent(const QKeyEvent& event)
{
    // Wayland and other platforms give no layout, so the US places apply there.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    // The two group bits shifted down: a state of 0x2000 is group 1.
    return XkbLayoutFromRulesNames(xkbRulesNames(), int((event.nativeModifiers() >> 13) & 3));
}

} // namespace

QString XkbLayoutFromRulesNames(const QByteArray& names, int group)
{
    // Fields are NUL-separated; field 2 lists the layouts and field 3 the variants, each
    // comma-separated and indexed by group.
    const QList<QByteArray> fields = names.split('\0');
    if (fields.size() < 3 || group < 0)
        return {};
    const QList<QByteArray> layouts = fields[2].split(',');
    if (group >= layouts.size())
        return {};
    const QString layout = QString::fromLatin1(layouts[group]).trimmed();
    const QList<QByteArray> variants = fields.size() > 3 ? fields[3].split(',') : QList<QByteArray>{};
    const QString variant = group < variants.size() ? QString::fromLatin1(variants[group]).trimmed() : QString();
    // With the fields evdev, pc105, "us,cz" and ",qwerty", group 1 gives "cz(qwerty)", group 0
    // gives "us" because its variant is empty, and group 2 gives an empty string.
    if (layout.isEmpty() || variant.isEmpty())
        return layout;
    return layout + u'(' + variant + u')';
}

int VirtualKeyFromXkbKeycode(quint32 keycode, QStringView layout)
{
    // Only the listed Czech variants renumber the three keys; any other layout, the empty one
    // included, falls back to the US places.
    if (isCzechLayout(layout))
        for (const LayoutKey& k : kCzechKeys)
            if (k.keycode == keycode)
                return k.vk;
    return VirtualKeyFromXkbKeycode(keycode);
}

int VirtualKeyFromXkbKeycode(quint32 keycode)
{
    if (keycode == kKey102)
        return VK_OEM_102;
    // The lower bound is tested first, so the unsigned subtraction cannot wrap; keycode 62 is
    // index 52, past the end, and gives 0.
    if (keycode < kFirstMainKey || keycode - kFirstMainKey >= kMainBlock.size())
        return 0;
    // Zero entries, such as Backspace and Tab, also mean there is no place-based code.
    return kMainBlock[keycode - kFirstMainKey];
}

int VirtualKeyOf(const QKeyEvent& event)
{
    const int byLayout = VirtualKeyFromQt(event.key(), event.modifiers());
    // Letters follow the layout, so the key marked Z on a QWERTZ keyboard gives 'Z'.
    if (isLetterKey(byLayout))
        return byLayout;
    // Without XKB key codes, the layout's answer is all there is.
    if (!scanCodesAreXkb())
        return byLayout;
    const quint32 keycode = event.nativeScanCode();
    // Only the few keys a layout numbers otherwise ask the server which
    // layout is active.
    const int byPlace = layoutNumbersOtherwise(keycode) ? VirtualKeyFromXkbKeycode(keycode, layoutOfKeyEvent(event))
                                                        : VirtualKeyFromXkbKeycode(keycode);
    // Inside the block the place wins over the layout: keycode 10 gives '1' whatever the layout
    // types there. Outside it, as for arrows or F keys, the place is 0 and the layout's code
    // stays.
    return byPlace ? byPlace : byLayout;
}

QString TypedText(const QKeyEvent& event)
{
    QString text = event.text();
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // With Ctrl held, printable characters are dropped, so Ctrl+C types nothing while control
    // characters stay; when the group switch modifier is held too, the text is kept as typed.
    if (modifiers.testFlag(Qt::ControlModifier) && !modifiers.testFlag(Qt::GroupSwitchModifier))
        text.removeIf([](QChar c) { return c.unicode() >= u' '; });
    return text;
}

TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons, bool doubleClick)
{
    // Only Shift, Alt and Ctrl are read from the modifiers; Meta has no flag.
    TShiftState s;
    s.set(ssShift, modifiers.testFlag(Qt::ShiftModifier));
    s.set(ssAlt, modifiers.testFlag(Qt::AltModifier));
    s.set(ssCtrl, modifiers.testFlag(Qt::ControlModifier));
    s.set(ssLeft, buttons.testFlag(Qt::LeftButton));
    s.set(ssRight, buttons.testFlag(Qt::RightButton));
    s.set(ssMiddle, buttons.testFlag(Qt::MiddleButton));
    s.set(ssDouble, doubleClick);
    return s;
}

} // namespace plat
