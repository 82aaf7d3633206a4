// The colours: system colours, their identifiers and their text form. Apart
// from the drawing code, so that a program without windows (a script
// runner) links them without the window system's libraries.

#include "Graphics.h"

#include "CodePage.h"
#include "Exceptions.h"

#include <array>

namespace plat {

namespace {

// A colour whose whole top byte is 0xFF is a system colour, and its low byte indexes
// kSystemColors.
constexpr TColor kSystemFlag = TColor(0xFF000000);

// A classic light desktop scheme, by system colour index.
constexpr std::array<TColor, 31> kSystemColors = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
    RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
    RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255), RGB(240, 240, 240),
    RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
    RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
    RGB(215, 228, 242), RGB(0, 120, 215),   RGB(240, 240, 240),
};

} // namespace

const std::vector<TColorIdent>& ColorIdents()
{
    // Built once, on the first call. Both lookups walk this table in order and stop at the first
    // match.
    static const std::vector<TColorIdent> table = {
        {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
        {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
        {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
        {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
        {"clMoneyGreen", clMoneyGreen}, {"clSkyBlue", clSkyBlue}, {"clCream", clCream},
        {"clMedGray", clMedGray}, {"clActiveBorder", clActiveBorder}, {"clActiveCaption", clActiveCaption},
        {"clAppWorkSpace", clAppWorkSpace}, {"clBackground", clBackground}, {"clBtnFace", clBtnFace},
        {"clBtnHighlight", clBtnHighlight}, {"clBtnShadow", clBtnShadow}, {"clBtnText", clBtnText},
        {"clCaptionText", clCaptionText}, {"clDefault", clDefault},
        {"clGradientActiveCaption", clGradientActiveCaption},
        {"clGradientInactiveCaption", clGradientInactiveCaption}, {"clGrayText", clGrayText},
        {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText}, {"clHotLight", clHotLight},
        {"clInactiveBorder", clInactiveBorder}, {"clInactiveCaption", clInactiveCaption},
        {"clInactiveCaptionText", clInactiveCaptionText}, {"clInfoBk", clInfoBk}, {"clInfoText", clInfoText},
        {"clMenu", clMenu}, {"clMenuBar", clMenuBar}, {"clMenuHighlight", clMenuHighlight},
        {"clMenuText", clMenuText}, {"clNone", clNone}, {"clScrollBar", clScrollBar},
        {"cl3DDkShadow", cl3DDkShadow}, {"cl3DLight", cl3DLight}, {"clWindow", clWindow},
        {"clWindowFrame", clWindowFrame}, {"clWindowText", clWindowText},
    };
    return table;
}

TColor ColorToRGB(TColor color)
{
    if ((color & kSystemFlag) == kSystemFlag) {
        // Only the low byte counts. Index 5 gives RGB(255, 255, 255); any index from 31 to 255
        // falls outside the table and gives clBlack.
        const int index = color & 0xFF;
        return index < int(kSystemColors.size()) ? kSystemColors[size_t(index)] : clBlack;
    }
    // Every other colour is already plain RGB and is returned unchanged.
    return color;
}

bool ColorToIdent(TColor color, QString& ident)
{
    // The values are compared exactly, and the earliest entry with that value supplies the name.
    for (const auto& e : ColorIdents())
        if (e.value == color) {
            ident = QString::fromLatin1(e.name);
            return true;
        }
    return false;
}

bool IdentToColor(const QString& ident, TColor& color)
{
    // Names match without regard to case; surrounding spaces are not removed here, so
    // StringToColor trims them first.
    for (const auto& e : ColorIdents())
        if (SameText(ident, QString::fromLatin1(e.name))) {
            color = e.value;
            return true;
        }
    return false;
}

QString ColorToString(TColor color)
{
    QString ident;
    if (ColorToIdent(color, ident))
        return ident;
    // Colours without a name print as eight unsigned hex digits, for example $00FF8000, a form
    // StringToColor reads back.
    return QStringLiteral("$%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString& text)
{
    // Stays 0 unless a name matches.
    TColor c = 0;
    // Names are tried first, so "clRed" never reaches the number parsing.
    if (IdentToColor(text.trimmed(), c))
        return c;
    const QString t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    // "$" or "0x" (in either case) mean hex; anything else is parsed as decimal. The qint64 result
    // leaves room for the range check below.
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Both the signed and the unsigned 32-bit ranges are accepted, so "-1" and "$FFFFFFFF" both
    // pass. Empty or non-numeric text fails to parse and throws.
    if (!ok || v < INT32_MIN || v > UINT32_MAX)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    // The quint32 cast wraps negative values: -1 becomes 0xFFFFFFFF.
    return TColor(quint32(v));
}

} // namespace plat
