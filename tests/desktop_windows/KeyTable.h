#pragma once
// The keys of a US and of a Czech keyboard as the user presses them (by X
// key code, whatever the layout makes of them) and the key code each gives
// a script's OnKeyDown and OnKeyUp, as the platform gives it:
// - letters follow the layout (the Czech Z sits where the US Y does);
// - the digit row gives its digits' codes on both layouts, its national
//   letters (ě š č ř ž ý á í é) and the Czech + among them;
// - the other keys of the main block keep their place's code (the US
//   names: "." 190, "," 188, ...), on the Czech layout too, except the two
//   keys the Czech layout swaps with its own: its "=" (the US "-") gives
//   187 and its "-" (the US "/") 189, its dead ´ ˇ (the US "=") 191;
// - the numeric pad (Num Lock on) gives the pad's codes on both layouts.
// The Czech layout's dead keys (´ ˇ beside the digits, ¨ ' at the
// backslash, ° beside the 1) are typed through the input method, which
// keeps their press from the program; they are heard all the same, each
// with its code, though they type nothing by themselves.
//
// The expected lines of one key on one control: the form's before the
// control's with KeyPreview, a Shift press around the key when shifted.

#include <QString>
#include <QStringList>

#include <vector>

namespace desktoptest {

struct KeyRow {
    int keycode;     // X key code of the physical key
    const char* us;  // what it types on a US layout (for the reader)
    const char* cz;  // and on a Czech one; nullptr: a dead key there
    int usCode;      // the key code it gives, US layout
    int czCode;      // and Czech layout
};

inline constexpr int kShiftKeycode = 50;
inline constexpr int kF2Keycode = 68;
inline constexpr int kNumLockKeycode = 77;

inline const std::vector<KeyRow>& mainBlockKeys()
{
    static const std::vector<KeyRow> rows = {
        {10, "1 !", "+ 1", '1', '1'},        {11, "2 @", "ě 2", '2', '2'},
        {12, "3 #", "š 3", '3', '3'},        {13, "4 $", "č 4", '4', '4'},
        {14, "5 %", "ř 5", '5', '5'},        {15, "6 ^", "ž 6", '6', '6'},
        {16, "7 &", "ý 7", '7', '7'},        {17, "8 *", "á 8", '8', '8'},
        {18, "9 (", "í 9", '9', '9'},        {19, "0 )", "é 0", '0', '0'},
        {20, "- _", "= %", 189, 187},        {21, "= +", nullptr, 187, 191},
        {24, "q", "q", 'Q', 'Q'},            {25, "w", "w", 'W', 'W'},
        {26, "e", "e", 'E', 'E'},            {27, "r", "r", 'R', 'R'},
        {28, "t", "t", 'T', 'T'},            {29, "y", "z", 'Y', 'Z'},
        {30, "u", "u", 'U', 'U'},            {31, "i", "i", 'I', 'I'},
        {32, "o", "o", 'O', 'O'},            {33, "p", "p", 'P', 'P'},
        {34, "[ {", "ú /", 219, 219},        {35, "] }", ") (", 221, 221},
        {38, "a", "a", 'A', 'A'},            {39, "s", "s", 'S', 'S'},
        {40, "d", "d", 'D', 'D'},            {41, "f", "f", 'F', 'F'},
        {42, "g", "g", 'G', 'G'},            {43, "h", "h", 'H', 'H'},
        {44, "j", "j", 'J', 'J'},            {45, "k", "k", 'K', 'K'},
        {46, "l", "l", 'L', 'L'},            {47, "; :", "ů \"", 186, 186},
        {48, "' \"", "§ !", 222, 222},       {49, "` ~", nullptr, 192, 192},
        {51, "\\ |", nullptr, 220, 220},     {52, "z", "y", 'Z', 'Y'},
        {53, "x", "x", 'X', 'X'},            {54, "c", "c", 'C', 'C'},
        {55, "v", "v", 'V', 'V'},            {56, "b", "b", 'B', 'B'},
        {57, "n", "n", 'N', 'N'},            {58, "m", "m", 'M', 'M'},
        {59, ", <", ", ?", 188, 188},        {60, ". >", ". :", 190, 190},
        {61, "/ ?", "- _", 191, 189},        {94, "< >", "\\ |", 226, 226},
    };
    return rows;
}

// Num Lock on; typed without Shift.
inline const std::vector<KeyRow>& numericPadKeys()
{
    static const std::vector<KeyRow> rows = {
        {90, "0", "0", 96, 96},    {87, "1", "1", 97, 97},    {88, "2", "2", 98, 98},    {89, "3", "3", 99, 99},
        {83, "4", "4", 100, 100},  {84, "5", "5", 101, 101},  {85, "6", "6", 102, 102},  {79, "7", "7", 103, 103},
        {80, "8", "8", 104, 104},  {81, "9", "9", 105, 105},  {63, "*", "*", 106, 106},  {86, "+", "+", 107, 107},
        {82, "-", "-", 109, 109},  {91, ".", ",", 110, 110},  {106, "/", "/", 111, 111},
    };
    return rows;
}

// The lines of a key's press (kd) or release (ku) heard by the control,
// and by the form first with KeyPreview: "kd:NAME:CODE:SHIFT".
inline QString heard(const char* What, const QString& Form, const QString& Control, bool Preview, int Code, int Shift)
{
    const QString tail = QStringLiteral(":%1:%2\n").arg(Code).arg(Shift);
    QString out;
    if (Preview)
        out += QLatin1String(What) + u':' + Form + tail;
    return out + QLatin1String(What) + u':' + Control + tail;
}

inline QString heardKey(const QString& Form, const QString& Control, bool Preview, int Code, int Shift)
{
    return heard("kd", Form, Control, Preview, Code, Shift) + heard("ku", Form, Control, Preview, Code, Shift);
}

// What the rows typed plainly (and then with Shift held) are heard as;
// the xdotool keys that type them.
struct TypedRows {
    QStringList keys;
    QString heard;
};

inline TypedRows typeRows(const std::vector<KeyRow>& Rows, bool Czech, bool WithShift, const QString& Form,
                          const QString& Control, bool Preview)
{
    TypedRows t;
    for (const KeyRow& r : Rows) {
        const int code = Czech ? r.czCode : r.usCode;
        if (code == 0)
            continue;
        t.keys << QString::number(r.keycode);
        t.heard += heardKey(Form, Control, Preview, code, 0);
        if (!WithShift)
            continue;
        // The Shift key's press has the Shift state; its release no more.
        t.keys << QStringLiteral("shift+%1").arg(r.keycode);
        // xdotool lets go of Shift first: the key's release has no Shift.
        t.heard += heard("kd", Form, Control, Preview, 16, 1) + heard("kd", Form, Control, Preview, code, 1) +
                   heard("ku", Form, Control, Preview, 16, 0) + heard("ku", Form, Control, Preview, code, 0);
    }
    return t;
}

} // namespace desktoptest
