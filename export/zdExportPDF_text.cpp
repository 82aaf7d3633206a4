// Text objects as real text: laid out by the shared text layout, each line
// shaped into glyphs of a PDF font.

#include "zdExportPDF.h"
#include "zdExportPDF_p.h"
#include "zdPDFFont.h"

#include "Canvas.h"
#include "FontEngine.h"
#include "Graphics.h"
#include "zdBarcode2DView.h"
#include "zdBarcodeView.h"
#include "zdClass_fill.h"
#include "zdClass_highlight.h"
#include "zdClass_memo.h"
#include "zdClass_view.h"
#include "zdDrawText.h"
#include "zdWideStrings.h"

#include <QMutex>

#include <algorithm>
#include <cmath>

using zd::pdfNum;

namespace {

// The export's own lock, taken after the text layout's.
QMutex& pdfLock()
{
    static QMutex lock;
    return lock;
}

using zd::I;

// Four upper-case hex digits of a glyph id, appended in place.
void appendGlyphHex(QByteArray& out, quint16 g)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char digits[4] = {kHex[(g >> 12) & 0xF], kHex[(g >> 8) & 0xF], kHex[(g >> 4) & 0xF], kHex[g & 0xF]};
    out.append(digits, 4);
}

// A text string of a content stream: UTF-16BE with its byte order mark,
// in hex.
QByteArray spanText(const QString& Text)
{
    QByteArray out = "<FEFF";
    for (const QChar ch : Text)
        appendGlyphHex(out, ch.unicode());
    return out + '>';
}

// Whether the spacing between characters may be left to Tc, which spaces
// every glyph written: when each character of the line is one glyph.
bool spacedByEachGlyph(const TzdPDFShapedLine& line)
{
    return std::all_of(line.Characters.begin(), line.Characters.end(), [](int n) { return n > 0; });
}

// The spacing between characters as whole units of TJ, the fractions
// carried on so that the line ends where its characters' spacing does.
class SpacingUnits {
public:
    explicit SpacingUnits(long double each) : m_each(each) {}
    qint64 after(int characters)
    {
        m_exact += characters * m_each;
        const qint64 whole = std::llround(m_exact) - m_written;
        m_written += whole;
        return whole;
    }

private:
    long double m_each;
    long double m_exact = 0;
    qint64 m_written = 0;
};

// The text operators of one shaped line: its glyphs as strings, a font
// change wherever a glyph comes from another font, a tab's width after its
// blank, the room of characters left out, the spacing after each character
// (Spacing in 1/1000 em; where Tc spaces each glyph written, only that of
// the characters left out), and on a justified line the adjustment j
// after each blank (fractions carried over); a cluster that carries its
// own text goes in a marked span. Current is the font set last.
QByteArray glyphOperators(const TzdPDFShapedLine& line, const QString& text, bool justified, long double j,
                          TzdPDFFont*& current, const QByteArray& fontSize, long double Spacing = 0,
                          bool SpacedByTc = false)
{
    QByteArray out;
    QByteArray array; // the glyph strings and numbers of the font set last
    bool numbers = justified;
    SpacingUnits spacing(Spacing);
    const qint64 lead = -(line.Lead + spacing.after(line.LeadCharacters));
    if (!line.Glyphs.empty() && lead != 0) {
        array += QByteArray::number(lead);
        numbers = true;
    }
    auto flush = [&] {
        if (array.isEmpty())
            return;
        out += numbers ? "[" + array + "] TJ\r\n" : array + " Tj\r\n";
        array.clear();
        numbers = justified;
    };
    bool inString = false;
    long double carry = 0;
    const int c = int(text.size());
    bool inSpan = false;
    auto closeString = [&] {
        if (inString)
            array += '>';
        inString = false;
        flush();
    };
    for (size_t k = 0; k < line.Glyphs.size(); ++k) {
        if (!line.Spans[k].isEmpty()) {
            closeString();
            out += "/Span <</ActualText " + spanText(line.Spans[k]) + ">> BDC\r\n";
            inSpan = true;
        }
        if (line.Fonts[k] != current) {
            closeString();
            current = line.Fonts[k];
            out += current->ResourceName + ' ' + fontSize + " Tf\r\n";
        }
        if (!inString) {
            array += '<';
            inString = true;
        }
        appendGlyphHex(array, line.Glyphs[k]);
        long double adjust = -line.Extra[k] - spacing.after(line.Characters[k] - (SpacedByTc ? 1 : 0));
        const int cl = line.Clusters[k];
        const bool lastOfCluster = k + 1 == line.Glyphs.size() || line.Clusters[k + 1] != cl;
        if (justified && lastOfCluster && cl < c && text[cl].unicode() == ' ') {
            long double whole = std::trunc(j);
            carry += j - whole;
            if (std::fabs(carry) > 1) {
                whole += carry > 0 ? 1 : -1;
                carry -= carry > 0 ? 1 : -1;
            }
            adjust += whole;
        }
        if (adjust != 0) {
            array += '>' + QByteArray::number(qint64(adjust));
            inString = false;
            numbers = true;
        }
        if (inSpan && lastOfCluster) {
            closeString();
            out += "EMC\r\n";
            inSpan = false;
        }
    }
    if (inString)
        array += '>';
    flush();
    return out;
}

// Where a line Width pixels wide (its spacing between characters
// included) starts in a room of Room pixels, as the preview places it: a
// justified line fills the room from its start, and the last line of a
// justified paragraph stands where its reading direction begins.
long double alignedOffset(const TzdPDFTextParams& P, long double Room, long double Width, bool LastOfParagraph)
{
    switch (P.HAlign) {
    case haRight: return Room - Width;
    case haCenter: return (Room - Width) / 2;
    case haBlock: return LastOfParagraph && P.RTLReading ? Room - Width : 0;
    default: return 0;
    }
}

} // namespace

TzdPDFFont* TzdPDFExport::fallbackFont(const plat::FontFace& Face, bool Bold, bool Italic)
{
    auto& fonts = d->fonts;
    for (auto& f : fonts)
        if (f->IsFallbackFor(Face, Bold, Italic))
            return f.get();
    auto font = std::make_unique<TzdPDFFont>(Face, Bold, Italic);
    font->ResourceName = "/F" + QByteArray::number(qsizetype(fonts.size()));
    fonts.push_back(std::move(font));
    return fonts.back().get();
}

TzdPDFFont* TzdPDFExport::FindPdfFont(const plat::TFont& Font)
{
    auto& fonts = d->fonts;
    for (auto& f : fonts)
        if (f->Matches(Font))
            return f.get();
    auto font = std::make_unique<TzdPDFFont>(Font);
    font->ResourceName = "/F" + QByteArray::number(qsizetype(fonts.size()));
    fonts.push_back(std::move(font));
    return fonts.back().get();
}

TzdPDFShapedLine TzdPDFExport::shapeLine(TzdPDFFont* Font, const QString& Text, bool RightToLeft, TzdView* View)
{
    const TzdPDFFont::FallbackSource fallback = [this](const plat::FontFace& face, bool bold, bool italic) {
        return fallbackFont(face, bold, italic);
    };
    // PDF/A allows no missing glyph: a character no installed font has is
    // left out, and the user told which.
    TzdPDFShapedLine line = Font->ShapeLine(Text, RightToLeft, fallback, PdfA);
    if (!line.Missing.isEmpty()) {
        QStringList codes;
        for (const char32_t ch : line.Missing.toUcs4())
            codes << QStringLiteral("U+%1").arg(uint(ch), 4, 16, QLatin1Char('0')).toUpper();
        const QString text = codes.size() == 1
                                 ? QStringLiteral("%1: znak %2 nemá žádné nainstalované písmo, v souboru PDF/A byl vynechán")
                                 : QStringLiteral("%1: znaky %2 nemají žádné nainstalované písmo, v souboru PDF/A byly vynechány");
        addMessage(text.arg(View ? View->Name() : QString(), codes.join(QStringLiteral(", "))));
    }
    return line;
}

void TzdPDFExport::WriteTextObject(const TzdPDFTextParams& P)
{
    if (!P.View || !P.Font || !d->pageOpen)
        return;
    State& s = *d;
    std::swap(s.out, s.content);
    struct Restore {
        State& s;
        ~Restore() { std::swap(s.out, s.content); }
    } restore{s};

    if (const QString problem = zdPDFHyperlink(s, P.View, preparedPages(), preparedPageCount()); !problem.isEmpty())
        addMessage(P.View->Name() + QStringLiteral(": ") + problem);
    writeText(P);
}

TzdPDFTextParams TzdPDFExport::TextParamsOf(TzdCustomMemoView* Memo, plat::TFont& HighlightFont)
{
    TzdPDFTextParams p;
    p.View = Memo;
    p.Font = Memo->Font();
    const zd::TWideStrings* lines = Memo->Memo();
    for (int i = 0; i < lines->Count(); ++i)
        p.Lines << lines->Get(i);
    p.HAlign = Memo->HAlign;
    p.VAlign = Memo->VAlign;
    p.GapX = Memo->GapX;
    p.GapY = Memo->GapY;
    p.CharSpacing = Memo->CharSpacing;
    p.LineSpacing = Memo->LineSpacing;
    p.ParagraphGap = Memo->ParagraphGap;
    p.WordWrap = Memo->WordWrap;
    p.AllowHTMLTags = Memo->AllowHTMLTags;
    p.RTLReading = Memo->RTLReading;
    p.WordBreak = Memo->WordBreak;
    p.Clipped = Memo->Clipped;
    p.Wysiwyg = Memo->Wysiwyg;
    p.Underlines = Memo->Underlines;
    // A memo keeps the sign of its angle; -90 is drawn as 270.
    p.Rotation = (Memo->Rotation() % 360 + 360) % 360;
    // Only the first highlight counts here. The memo itself is left as it
    // is: the export must not change the prepared pages it reads.
    TzdHighlightCollection* highlights = Memo->Highlights();
    if (highlights && highlights->Count() > 0) {
        TzdHighlight* h = highlights->GetItem(0);
        if (h && h->Active && h->Font()) {
            HighlightFont.AssignFont(*h->Font());
            p.Font = &HighlightFont;
            p.Color = h->Color();
        }
    }
    return p;
}

bool TzdPDFExport::IsPlainText(TzdCustomMemoView* Memo) const
{
    if (Memo->BrushStyle() > plat::bsClear)
        return false;
    if (Memo->AllowHTMLTags && HTMLTags) {
        const zd::TWideStrings* lines = Memo->Memo();
        for (int i = 0; i < lines->Count(); ++i)
            if (lines->Get(i).contains(u'<'))
                return false;
    }
    return true;
}

void TzdPDFExport::writeText(const TzdPDFTextParams& P)
{
    State& s = *d;
    TzdView* v = P.View;
    TzdFrame* frame = v->Frame();
    const long double L = v->GetAbsLeft(), T = v->GetAbsTop(), W = v->Width(), H = v->Height();
    const long double fw = frame->Width();
    s.line("q");
    s.put(pdfNum(s.X(L - fw)) + ' ' + pdfNum(s.Y(T + H + fw)) + ' ' + pdfNum((2 * fw + W) * 0.75L) + ' ' +
          pdfNum((2 * fw + H) * 0.75L) + " re\r\nW\r\nn\r\n");
    long double boxW = W, boxH = H;
    if (frame->DropShadow) {
        const long double sw = frame->ShadowWidth;
        const QByteArray sc = s.colorText(frame->ShadowColor);
        s.put(sc + " rg\r\n" + sc + " RG\r\n" + pdfNum(s.X(L + W - sw)) + ' ' + pdfNum(s.Y(T + H)) + ' ' +
              pdfNum(sw * 0.75L) + ' ' + pdfNum((H - sw) * 0.75L) + " re\r\nB\r\n" + pdfNum(s.X(L + sw)) + ' ' +
              pdfNum(s.Y(T + H)) + ' ' + pdfNum((W - sw) * 0.75L) + ' ' + pdfNum(sw * 0.75L) + " re\r\nB\r\n");
        boxW -= sw;
        boxH -= sw;
    }

    TzdDrawText& layout = zdSharedDrawText();
    TzdDrawText::Locker layoutLock(layout);
    QMutexLocker ownLock(&pdfLock());

    TzdDrawTextOptions options;
    options.WordWrap = P.WordWrap;
    options.HTMLTags = P.AllowHTMLTags;
    options.RTLReading = P.RTLReading;
    options.WordBreak = P.WordBreak;
    options.Clipped = P.Clipped;
    options.Wysiwyg = P.Wysiwyg;
    options.Rotation = P.Rotation;
    layout.SetFont(*P.Font);
    layout.SetOptions(options);
    layout.SetSpacings(P.ParagraphGap, P.CharSpacing, P.LineSpacing);
    plat::TRect r(I(L) + I(P.GapX), I(T) + I(P.GapY), I(I(L) + W) - I(P.GapX) + 1, I(I(T) + H) - I(P.GapY) + 1);
    if (frame->Typ.contains(ftLeft))
        r.Left += I((fw - 1) / 2);
    if (frame->Typ.contains(ftTop))
        r.Top += I((fw - 1) / 2);
    if (frame->Typ.contains(ftRight))
        r.Right -= I(fw / 2);
    if (frame->Typ.contains(ftBottom))
        r.Bottom -= I(fw / 2);
    layout.SetDimensions(r, r, 1, 1, 1);
    TzdWideStrings source;
    for (const QString& l : P.Lines)
        source.Add(l);
    layout.SetText(source);
    const long double lh = layout.GetLineHeight();

    const plat::TColor background = P.Color ? *P.Color : v->Color();
    const bool ownFill = !P.Color && !dynamic_cast<TzdBrushFill*>(v->Fill());
    if (ownFill)
        fillImage(v, L, T, boxW, boxH); // a gradient or glass, as the preview paints it
    else if (background != plat::clNone)
        s.put(s.colorText(background) + " rg\r\n" + pdfNum(s.X(L)) + ' ' + pdfNum(s.Y(T + boxH)) + ' ' +
              pdfNum(boxW * 0.75L) + ' ' + pdfNum(boxH * 0.75L) + " re\r\nf\r\n");
    zdPDFDrawFrameLines(s, v);
    // The fill and the frame keep to the box; the text only when the memo
    // asks for it, as on the screen and the printout.
    if (!P.Clipped) {
        s.line("Q");
        s.line("q");
    }

    const long double z = P.Font->Size();
    const int rot = ((P.Rotation % 360) + 360) % 360;
    // Rotated lines go where the preview draws them: from the layout's start
    // point, along its direction, each below the one before.
    TzdTextOrigin origin;
    if (rot > 0) {
        origin = layout.TextOrigin(TzdVAlign(P.VAlign));
        const long double sn = origin.Sin, cs = origin.Cos;
        s.line(pdfNum(cs) + ' ' + pdfNum(sn) + ' ' + pdfNum(-sn) + ' ' + pdfNum(cs) + ' ' + pdfNum(s.X(origin.X)) + ' ' +
               pdfNum(s.Y(origin.Y)) + " cm");
    }
    // Ruled lines go with unrotated text only, as on the screen.
    if (P.Underlines && lh > 0 && rot == 0) {
        const int n = int(H / lh);
        for (int i = 0; i < n; ++i) {
            const long double y = s.Y(T + P.GapY + 1 + (i + 1) * lh - P.LineSpacing);
            s.put(s.colorText(frame->Color()) + " RG\r\n" + pdfNum(fw * 0.75L) + " w\r\n" + pdfNum(s.X(L)) + ' ' +
                  pdfNum(y) + " m\r\n" + pdfNum(s.X(L + boxW)) + ' ' + pdfNum(y) + " l\r\nS\r\n");
        }
    }

    const int n = layout.LineCount();
    const bool wholeParagraphs = n == P.Lines.size();
    TzdPDFFont* font = FindPdfFont(*P.Font);
    TzdPDFFont* current = font;
    const long double tf = std::trunc((z - z * 0.00357L) * 10) / 10;
    const QByteArray fontSize = pdfNum(tf);
    const bool special = TzdPDFFont::IsSpecialFont(P.Font->Name());
    const bool fakeBold = special && P.Font->Style().contains(plat::fsBold);
    const bool fakeItalic = special && P.Font->Style().contains(plat::fsItalic);
    // An italic the resolved face lacks leans as on the screen.
    const bool oblique = !special && P.Font->Style().contains(plat::fsItalic) && font->Face().SyntheticItalic();
    s.put(font->ResourceName + ' ' + fontSize + " Tf\r\n");
    const plat::TColor fontColor = P.Font->Color() == plat::clNone ? plat::clBlack : P.Font->Color();
    const QByteArray textColor = s.colorText(fontColor);
    s.put(textColor + " rg\r\n");
    const long double cs = P.CharSpacing * 0.75L;
    // The spacing between characters in the units of TJ, for the lines whose
    // characters are not one glyph each (a letter with its marks) and for
    // characters left out; Tc spaces the others, set as the lines need it.
    const long double spacingUnits = tf > 0 ? cs * 1000 / tf : 0;
    long double tc = 0;
    layout.SetSpacings(0, P.CharSpacing, P.LineSpacing);

    for (int i = 0; i < n; ++i) {
        const QString text = layout.Line(i);
        if (text.isEmpty())
            continue;
        const int flags = wholeParagraphs ? (kzdFirstLine | kzdLastLine) : layout.LineFlags(i);
        const bool lastOfParagraph = flags & kzdLastLine;
        // Only a line that starts at its reading edge is indented, as on
        // the screen: a centred or right-aligned first line stands where
        // any other line of its alignment does.
        const bool indented = (flags & kzdFirstLine) && (P.HAlign == haLeft || P.HAlign == haBlock);
        const long double e = indented ? P.ParagraphGap : 0;
        const TzdPDFShapedLine shaped = shapeLine(font, text, P.RTLReading, v);
        long double wpx = z * shaped.Total / 0.75L / 1000;
        // The spacing between characters follows each character once, a
        // letter with its marks, a character of two code units or a
        // ligature being one, and each character left out, whose room
        // keeps its spacing.
        int c = shaped.LeadCharacters;
        for (const int k : shaped.Characters)
            c += k;
        const bool byTc = spacedByEachGlyph(shaped);
        if (const long double lineTc = byTc ? cs : 0; lineTc != tc) {
            s.put(pdfNum(lineTc) + " Tc\r\n");
            tc = lineTc;
        }
        // What the line covers: its glyphs and the spacing between them.
        const long double spanned = wpx + std::max(c - 1, 0) * P.CharSpacing;
        long double x, y, A;
        if (rot == 0) {
            A = boxW - 2 * P.GapX - e;
            x = s.X(L + P.GapX + e + alignedOffset(P, A, spanned, lastOfParagraph));
            const long double top = T + P.GapY;
            const long double C = boxH - 2 * P.GapY;
            long double base;
            switch (P.VAlign) {
            case vaBottom: base = C + top - (n - i - 1) * lh; break;
            case vaCenter: base = top + (C - n * lh) / 2 + (i + 1) * lh; break;
            default: base = top + (i + 1) * lh; break;
            }
            y = s.Y(base - 0.1L * z - P.LineSpacing);
        } else {
            // In the rotated frame: x along the line from the start point,
            // y up from it (the vertical alignment is in the start point).
            A = origin.Width - e;
            x = 0.75L * (e + alignedOffset(P, A, spanned, lastOfParagraph));
            // The baseline as far below the line's top as unrotated.
            y = -0.75L * ((i + 1) * lh - 0.1L * z - P.LineSpacing);
        }
        s.put("BT\r\n" + pdfNum(x) + ' ' + pdfNum(y) + " Td\r\n");
        if (fakeItalic)
            s.put("1 0 0.3333 1 " + pdfNum(x) + ' ' + pdfNum(y) + " Tm\r\n");
        else if (oblique)
            s.put("1 0 " + pdfNum(plat::kSyntheticItalicSlant) + " 1 " + pdfNum(x) + ' ' + pdfNum(y) + " Tm\r\n");
        if (fakeBold)
            s.put("2 Tr " + pdfNum(z / 35) + " w " + textColor + " RG\r\n");
        const bool justified = P.HAlign == haBlock && !lastOfParagraph && shaped.Blanks > 0;
        long double j = 0;
        if (justified) {
            // An unrotated line keeps the gaps out once more; a rotated
            // one fills the room the preview gives it.
            const long double room = rot == 0 ? A - 2 * P.GapX : A;
            const long double target = (room - (c - 1) * P.CharSpacing) * 0.75L * 1000 / z;
            j = (shaped.Total - target) / shaped.Blanks;
            wpx = A;
        } else if (c > 0) {
            // The underline and strike-out run, as the preview's, under
            // every character and the spacing after it.
            wpx = spanned + P.CharSpacing;
        }
        s.put(glyphOperators(shaped, text, justified, j, current, fontSize, spacingUnits, byTc));
        s.put("ET\r\n");
        if (fakeBold)
            s.put("0 Tr\r\n");
        if (P.Font->Style().contains(plat::fsUnderline)) {
            s.line("[] 0 d");
            s.line(textColor + " RG");
            s.line(pdfNum(z * 0.08L) + " w");
            s.line(pdfNum(x) + ' ' + pdfNum(y - 0.12L * z) + " m");
            s.line(pdfNum(wpx * 0.75L + x) + ' ' + pdfNum(y - 0.12L * z) + " l");
            s.line("S");
        }
        if (P.Font->Style().contains(plat::fsStrikeOut))
            s.put(textColor + " RG\r\n" + pdfNum(z * 0.08L) + " w\r\n" + pdfNum(x) + ' ' + pdfNum(y + 0.28L * z) +
                  " m\r\n" + pdfNum(wpx * 0.75L + x) + ' ' + pdfNum(y + 0.28L * z) + " l\r\nS\r\n");
    }
    s.line("Q");
}

// A barcode whose data it cannot encode, or that cannot be printed as
// small as its label needs, shows a message in its place: it is written as
// text, broken into the lines a printer of 600 dpi breaks it into, and
// searchable, where the preview has it, however far past the object's box
// it runs (a box of no width or height has its first line all the same).
// As a picture its lines broke elsewhere than on the printout, and it was
// cut off at the box that holds a code's image. A linear code paints its
// background behind the message, a 2D symbol none.
bool TzdPDFExport::writeBarcodeMessage(TzdView* View)
{
    auto* symbol = dynamic_cast<TzdBarcode2DView*>(View);
    auto* linear = dynamic_cast<TzdBarCodeView*>(View);
    if (!symbol && !linear)
        return false;
    State& s = *d;
    constexpr long double kScale = 600 / 96.0L;
    plat::TCanvas& canvas = s.layoutCanvas();
    const zd::BarcodeMessage message =
        symbol ? symbol->Message(canvas, kScale, kScale, 0, 0) : linear->Message(canvas, kScale, kScale, 0, 0);
    if (message.Text.isEmpty())
        return false;
    if (linear) {
        const long double L = View->GetAbsLeft(), T = View->GetAbsTop(), W = View->Width(), H = View->Height();
        if (W > 0 && H > 0) {
            if (!dynamic_cast<TzdBrushFill*>(View->Fill()) || View->BrushStyle() > plat::bsClear)
                fillImage(View, L, T, W, H);
            else if (View->Color() != plat::clNone)
                s.put(s.colorText(View->Color()) + " rg\r\n" + pdfNum(s.X(L)) + ' ' + pdfNum(s.Y(T + H)) + ' ' +
                      pdfNum(W * 0.75L) + ' ' + pdfNum(H * 0.75L) + " re\r\nf\r\n");
        }
    }
    if (message.Lines.isEmpty())
        return true; // an empty message: nothing shows, as on the screen
    const plat::TFont& font = canvas.Font();
    TzdDrawText::Locker layoutLock(zdSharedDrawText());
    QMutexLocker ownLock(&pdfLock());
    TzdPDFFont* pdfFont = FindPdfFont(font);
    TzdPDFFont* current = pdfFont;
    const QByteArray fontSize = pdfNum(std::abs(font.Height()) * 72.0L / font.PixelsPerInch() / kScale);
    s.line("q");
    s.put(pdfFont->ResourceName + ' ' + fontSize + " Tf\r\n" + s.colorText(font.Color()) + " rg\r\n");
    for (int i = 0; i < message.Lines.size(); ++i) {
        const QString& text = message.Lines[i];
        const long double x = s.X(message.Left / kScale);
        const long double y = s.Y((message.Top + i * message.LineHeight + message.Ascent) / kScale);
        s.put("BT\r\n" + pdfNum(x) + ' ' + pdfNum(y) + " Td\r\n");
        s.put(glyphOperators(shapeLine(pdfFont, text, false, View), text, false, 0, current, fontSize));
        s.put("ET\r\n");
    }
    s.line("Q");
    return true;
}
