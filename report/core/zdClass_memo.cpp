/*
 * Text report objects: this registers the properties each kind of text object streams, keeps the
 * text lines, formats and highlights, lays the text out, draws it, measures it and splits it
 * across pages. Drawing runs Draw, then PrepareTextLayout, which calls configureLayout,
 * applyAutoWidth when needed, and BeginDraw twice before the layout is given its rectangle and
 * text. The layout engine may be one object shared by every memo, so each user holds a
 * TzdDrawText::Locker for as long as it configures and reads it. Splitting needs InitPart first:
 * it loads RemainingText, which then feeds every FitNextPart call and HasNextPart check.
 */
#include "zdClass_memo.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Graphics.h"
#include "PropStream.h"
#include "SysUtils.h"
#include "DateUtils.h"
#include "zdClass_highlight.h"
#include "zdClass_style.h"
#include "zdCollections.h"
#include "zdDataSets.h"
#include "zdRes.h"
#include "zdUtils.h"
#include "zdVariables.h"
#include "zdXML.h"
#include "zdXMLSerializer.h"

#include <QImage>

#include <cmath>

// TWideStrings publishes no properties of its own.
PLAT_DEFINE_CLASS(zd::TWideStrings, c) { (void)c; }

PLAT_DEFINE_CLASS(TzdCustomMemoView, c)
{
    zd::ViewProperties<TzdCustomMemoView> v{c};
    // Both paragraph-break flags are published on the base class, so both memo kinds stream them.
    c.property("FirstParaBreak", &TzdCustomMemoView::FirstParaBreak).defaultValue(false);
    c.property("LastParaBreak", &TzdCustomMemoView::LastParaBreak).defaultValue(false);
    v.Cursor();
    v.TagStr();
    v.URL();
}

namespace {

using Memo = TzdCustomMemoView;

// The properties of text objects, each declared once; TzdMemoView and
// TzdSysMemoView publish the ones they show in their own order.
template <class C>
struct MemoProperties {
    plat::ClassBuilder<C>& c;
    // v is built on the same builder c, so the m.X() and m.v.X() calls add to one property list in
    // the order they are made.
    zd::ViewProperties<C> v{c};
    // A length in pixels, held within what a page holds.
    template <long double Memo::*Field, class Stored>
    void length(const char* Name, Stored IsStored)
    {
        // Each length is written only when its IsXStored predicate holds, not by comparing with a
        // default value.
        c.property(Name, Field, zd::extentSetter<Field>()).stored(IsStored);
    }
    void AutoWidth() { c.property("AutoWidth", &Memo::AutoWidth).defaultValue(false); }
    void AllowExpressions() { c.property("AllowExpressions", &Memo::AllowExpressions).defaultValue(true); }
    void AllowHTMLTags() { c.property("AllowHTMLTags", &Memo::AllowHTMLTags).defaultValue(false); }
    void CharSpacing() { length<&Memo::CharSpacing>("CharSpacing", &Memo::IsCharSpacingStored); }
    void Clipped() { c.property("Clipped", &Memo::Clipped).defaultValue(true); }
    void DisplayFormat()
    {
        c.property("DisplayFormat", &Memo::DisplayFormat, &Memo::SetDisplayFormat)
            .stored(&Memo::IsDisplayFormatStored);
    }
    void ExpressionDelimiters()
    {
        c.property("ExpressionDelimiters", &Memo::ExpressionDelimiters)
            .defaultValue(QStringLiteral("[,]"))
            .stored(&Memo::IsDelimitersStored);
    }
    void FlowTo() { c.property("FlowTo", &Memo::FlowTo, &Memo::SetFlowTo); }
    void Font() { c.property("Font", &TzdComponent::Font, &TzdComponent::SetFont).stored(&TzdComponent::IsFontStored); }
    void GapX() { length<&Memo::GapX>("GapX", &Memo::IsGapXStored); }
    void GapY() { length<&Memo::GapY>("GapY", &Memo::IsGapYStored); }
    void HAlign() { c.property("HAlign", &Memo::HAlign).defaultValue(haLeft); }
    void HideZeros() { c.property("HideZeros", &Memo::HideZeros).defaultValue(false); }
    void Highlight()
    {
        c.property("Highlight", &Memo::Highlight, &Memo::SetHighlight).stored(&Memo::IsHighlightStored);
    }
    void LineSpacing() { length<&Memo::LineSpacing>("LineSpacing", &Memo::IsLineSpacingStored); }
    void MemoLines() { c.property("Memo", &Memo::Memo, &Memo::SetMemo); }
    void ParagraphGap() { length<&Memo::ParagraphGap>("ParagraphGap", &Memo::IsParagraphGapStored); }
    void ParentFont()
    {
        // The default of true matches the constructor, which calls SetParentFont(true).
        c.property("ParentFont", &TzdComponent::ParentFont, &TzdComponent::SetParentFont).defaultValue(true);
    }
    void Rotation() { c.property("Rotation", &Memo::Rotation, &Memo::SetRotation).defaultValue(0); }
    void RTLReading() { c.property("RTLReading", &Memo::RTLReading).defaultValue(false); }
    void Style() { c.property("Style", &Memo::Style, &Memo::SetStyle); }
    void SuppressRepeated() { c.property("SuppressRepeated", &Memo::SuppressRepeated).defaultValue(false); }
    void Underlines() { c.property("Underlines", &Memo::Underlines).defaultValue(false); }
    void UseDefaultCharset() { c.property("UseDefaultCharset", &Memo::UseDefaultCharset).defaultValue(false); }
    void WordBreak() { c.property("WordBreak", &Memo::WordBreak).defaultValue(false); }
    void WordWrap() { c.property("WordWrap", &Memo::WordWrap).defaultValue(true); }
    void Wysiwyg() { c.property("Wysiwyg", &Memo::Wysiwyg).defaultValue(true); }
    void VAlign() { c.property("VAlign", &Memo::VAlign).defaultValue(vaTop); }
};

constexpr int kAutoWidthBox = 10000;      // pixels: the box a text is laid out in to find its width

// Rounds halves to even, so 2.5 gives 2 and 3.5 gives 4; a non-finite value gives 0.
int roundInt(long double v)
{
    return zd::roundPixel(v);
}

// Each edge is rounded on its own: Left 0.5 and Right 10.5 give 0 and 10.
plat::TRect toRect(const TzdExtRect& r)
{
    return plat::TRect(roundInt(r.Left), roundInt(r.Top), roundInt(r.Right), roundInt(r.Bottom));
}

// The same object in the ancestor template of an inheriting report.
TzdComponent* ancestorOf(TzdComponent* obj)
{
    zd::ReportDocument* doc = zd::reportDocumentOf(obj);
    // The ancestor is found by name, so an unnamed object or one outside a document has none.
    return doc && !obj->Name().isEmpty() ? doc->FindAncestorObject(obj->Name()) : nullptr;
}

} // namespace

// The calls set the order in which TzdMemoView registers its properties.
PLAT_DEFINE_CLASS(TzdMemoView, c)
{
    MemoProperties<TzdMemoView> m{c};
    m.AutoWidth();
    m.AllowExpressions();
    m.AllowHTMLTags();
    m.v.BrushStyle();
    m.v.Color();
    m.CharSpacing();
    m.Clipped();
    m.v.DataField();
    m.v.DataSet();
    m.v.DataSetName();
    m.DisplayFormat();
    m.ExpressionDelimiters();
    m.FlowTo();
    m.Font();
    m.v.Frame();
    m.v.FillType();
    m.v.Fill();
    m.GapX();
    m.GapY();
    m.HAlign();
    m.HideZeros();
    m.Highlight();
    m.LineSpacing();
    m.MemoLines();
    m.ParagraphGap();
    m.ParentFont();
    m.Rotation();
    m.RTLReading();
    m.Style();
    m.SuppressRepeated();
    m.Underlines();
    m.UseDefaultCharset();
    m.WordBreak();
    m.WordWrap();
    m.Wysiwyg();
    m.VAlign();
}

// A system text publishes a subset with no expression, HTML, data-binding, FlowTo, spacing,
// underline or word-break properties, and it registers WordWrap after VAlign.
PLAT_DEFINE_CLASS(TzdSysMemoView, c)
{
    MemoProperties<TzdSysMemoView> m{c};
    m.AutoWidth();
    m.CharSpacing();
    m.v.Color();
    m.DisplayFormat();
    m.Font();
    m.v.Frame();
    m.v.FillType();
    m.v.Fill();
    m.GapX();
    m.GapY();
    m.HAlign();
    m.HideZeros();
    m.Highlight();
    m.MemoLines();
    m.ParentFont();
    m.Rotation();
    m.RTLReading();
    m.Style();
    m.SuppressRepeated();
    m.VAlign();
    m.WordWrap();
}

void zd::TWideStrings::Assign(plat::TPersistent* Source)
{
    // Only another TWideStrings is copied, through the TzdWideStrings base; any other source is
    // passed to TPersistent::Assign.
    if (auto* s = dynamic_cast<zd::TWideStrings*>(Source))
        TzdWideStrings::Assign(static_cast<const TzdWideStrings&>(*s));
    else
        plat::TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// Construction and properties

TzdCustomMemoView::TzdCustomMemoView(plat::TComponent* AOwner)
    : TzdStretcheable(AOwner)
    , m_memo(new zd::TWideStrings)
    , m_formats(new TzdFormatCollection)
    , m_highlights(new TzdHighlightCollection)
{
    TzdObjectStyle style = ObjectStyle();
    style.set(osFullAttributes, false);
    style.set(osNestedProperties, true);
    SetObjectStyle(style);
    SetParentFont(true);
}

TzdCustomMemoView::~TzdCustomMemoView()
{
    // Clearing FlowTo first cancels the free notification registered on the target.
    SetFlowTo(nullptr);
    delete m_memo;
    delete m_formats;
    delete m_highlights;
}

TzdMemoView::TzdMemoView(plat::TComponent* AOwner) : TzdCustomMemoView(AOwner) {}

TzdSysMemoView::TzdSysMemoView(plat::TComponent* AOwner) : TzdCustomMemoView(AOwner) {}

QString TzdCustomMemoView::ClassDisplayName() const
{
    return zdGetResources()->GetText(QStringLiteral("obText"));
}

QString TzdSysMemoView::ClassDisplayName() const
{
    return zdGetResources()->GetText(QStringLiteral("obSysText"));
}

void TzdCustomMemoView::Notification(plat::TComponent* AComponent, plat::TOperation Operation)
{
    TzdStretcheable::Notification(AComponent, Operation);
    // A removed flow target is forgotten here, so m_flowTo does not point at a destroyed object.
    if (Operation == plat::opRemove && AComponent == m_flowTo)
        m_flowTo = nullptr;
}

void TzdCustomMemoView::SetFlowTo(TzdCustomMemoView* Value)
{
    // Setting the same target again returns early, so notifications are never registered twice.
    if (m_flowTo == Value)
        return;
    // The object never registers itself; the old target is released before the new one registers.
    if (m_flowTo && m_flowTo != this)
        m_flowTo->RemoveFreeNotification(this);
    m_flowTo = Value;
    if (m_flowTo && m_flowTo != this)
        m_flowTo->FreeNotification(this);
}

void TzdCustomMemoView::SetMemo(zd::TWideStrings* Value)
{
    // A null value leaves the text as it is.
    if (Value)
        m_memo->TzdWideStrings::Assign(static_cast<const TzdWideStrings&>(*Value));
}

QString TzdCustomMemoView::Text() const
{
    return m_memo->GetTextStr();
}

void TzdCustomMemoView::SetText(const QString& Value)
{
    m_memo->SetTextStr(Value);
}

QByteArray TzdCustomMemoView::AnsiText() const
{
    // The font's charset decides the byte encoding, both here and in SetAnsiText.
    return zdWideToAnsi(Text(), Font()->Charset());
}

void TzdCustomMemoView::SetAnsiText(const QByteArray& Value)
{
    SetText(zdAnsiToWide(Value, Font()->Charset()));
}

QString TzdCustomMemoView::GetWideText() const
{
    return Text();
}

void TzdCustomMemoView::SetWideText(const QString& Text)
{
    SetText(Text);
}

TzdFormat* TzdCustomMemoView::DisplayFormat() const
{
    // The first format is created on demand, so this getter always returns an item even though it
    // is const.
    if (m_formats->Count() == 0)
        m_formats->Add();
    return m_formats->GetItem(0);
}

void TzdCustomMemoView::SetDisplayFormat(TzdFormat* Value)
{
    DisplayFormat()->Assign(Value);
}

TzdHighlight* TzdCustomMemoView::Highlight() const
{
    if (m_highlights->Count() == 0)
        m_highlights->Add();
    return m_highlights->GetItem(0);
}

void TzdCustomMemoView::SetHighlight(TzdHighlight* Value)
{
    Highlight()->Assign(Value);
}

bool TzdCustomMemoView::IsDisplayFormatStored() const
{
    // One format is written as the DisplayFormat property; with more than one, all of them go out
    // as a Formats collection instead.
    return m_formats->Count() == 1;
}

bool TzdCustomMemoView::IsHighlightStored() const
{
    // A single highlight is written only when its condition is not blank after trimming.
    return m_highlights->Count() == 1 && !m_highlights->GetItem(0)->Condition.trimmed().isEmpty();
}

TzdDrawText& TzdCustomMemoView::TextLayout() const
{
    // A layout owned by the document is used before the shared one.
    if (zd::ReportDocument* doc = zd::reportDocumentOf(this))
        if (TzdDrawText* own = doc->TextLayout())
            return *own;
    return zdSharedDrawText();
}

void TzdCustomMemoView::SetStyle(const QString& Name)
{
    // The name is kept even when there is no document or style list, and then no style is applied.
    m_style = Name;
    if (zd::ReportDocument* doc = reportDocument())
        if (TzdStyles* styles = doc->Styles())
            AssignStyleItem(styles->Find(Name));
}

// ---------------------------------------------------------------------------
// Nested items: more than one format or highlight

void TzdCustomMemoView::WriteNestedProperties(TzdXMLItem* Item)
{
    // The ancestor's collections are passed along with this object's own when the collections are
    // written and read.
    auto* ancestor = dynamic_cast<TzdCustomMemoView*>(ancestorOf(this));
    if (m_formats->Count() > 1)
        zdWriteCollectionXML(m_formats, QByteArrayLiteral("Formats"), Item, ancestor ? ancestor->m_formats : nullptr,
                             this);
    if (m_highlights->Count() > 1)
        zdWriteCollectionXML(m_highlights, QByteArrayLiteral("Highlights"), Item,
                             ancestor ? ancestor->m_highlights : nullptr, this);
}

bool TzdCustomMemoView::ReadNestedProperty(TzdXMLItem* Item)
{
    auto* ancestor = dynamic_cast<TzdCustomMemoView*>(ancestorOf(this));
    const QString name = QString::fromUtf8(Item->Name);
    // Names match case-insensitively; false hands any other item back to the caller.
    if (name.compare(u"Formats", Qt::CaseInsensitive) == 0) {
        zdReadCollectionXML(m_formats, Item, this, ancestor ? ancestor->m_formats : nullptr);
        return true;
    }
    if (name.compare(u"Highlights", Qt::CaseInsensitive) == 0) {
        zdReadCollectionXML(m_highlights, Item, this, ancestor ? ancestor->m_highlights : nullptr);
        return true;
    }
    return false;
}

void TzdCustomMemoView::DefineProperties(plat::TFiler& Filer)
{
    TzdStretcheable::DefineProperties(Filer);
    // The last argument writes each collection only when it has more than one item, the same rule
    // WriteNestedProperties uses.
    Filer.DefineProperty(
        QStringLiteral("Formats"), [this](plat::TReader& r) { zdReadCollection(m_formats, r, this); },
        [this](plat::TWriter& w) { zdWriteCollection(m_formats, w, this); }, m_formats->Count() > 1);
    Filer.DefineProperty(
        QStringLiteral("Highlights"), [this](plat::TReader& r) { zdReadCollection(m_highlights, r, this); },
        [this](plat::TWriter& w) { zdWriteCollection(m_highlights, w, this); }, m_highlights->Count() > 1);
}

// ---------------------------------------------------------------------------
// Geometry and layout

long double TzdCustomMemoView::VerticalPadding() const
{
    const TzdFrame* f = Frame();
    // Example: GapY 2, frame width 3 on top and bottom, no shadow: 4 + 1 + 1.5 = 6.5.
    long double result = 2 * GapY;
    if (f->Typ.contains(ftTop))
        result += (f->Width() - 1) / 2;
    if (f->Typ.contains(ftBottom))
        result += f->Width() / 2;
    if (f->DropShadow)
        result += f->ShadowWidth;
    return result;
}

long double TzdCustomMemoView::HorizontalPadding() const
{
    const TzdFrame* f = Frame();
    long double result = 2 * GapX;
    if (f->Typ.contains(ftLeft))
        result += (f->Width() - 1) / 2;
    if (f->Typ.contains(ftRight))
        result += f->Width() / 2;
    if (f->DropShadow)
        result += f->ShadowWidth;
    return result;
}

void TzdCustomMemoView::BeginDraw(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY,
                                  long double OffsetX, long double OffsetY)
{
    TzdStretcheable::BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    const TzdFrame* f = Frame();
    const long double w = f->Width();
    long double width = Width(), height = Height();
    // The shadow takes a strip of ShadowWidth off the width and the height before the text area is
    // found.
    if (f->DropShadow) {
        width -= f->ShadowWidth;
        height -= f->ShadowWidth;
    }
    int x0 = PixX, y0 = PixY;
    int x1 = PixX + roundInt(ScaleX * width);
    int y1 = PixY + roundInt(ScaleY * height);
    if (f->Typ.contains(ftLeft))
        x0 += roundInt((ScaleX * w - 1) / 2);
    if (f->Typ.contains(ftRight))
        x1 -= roundInt(ScaleX * w / 2);
    if (f->Typ.contains(ftTop))
        y0 += roundInt((ScaleY * w - 1) / 2);
    if (f->Typ.contains(ftBottom))
        y1 -= roundInt(ScaleY * w / 2);
    const int gx = roundInt(ScaleX * GapX);
    const int gy = roundInt(ScaleY * GapY);
    // The right and bottom edges lie one pixel past x1 - gx and y1 - gy.
    TextRectangle = zdExtRect(x0 + gx, y0 + gy, x1 - gx + 1, y1 - gy + 1);
}

// Copies the memo's text settings into the layout; every caller here does this before setting
// dimensions and text.
void TzdCustomMemoView::configureLayout(TzdDrawText& Layout)
{
    Layout.SetUseDefaultCharset(UseDefaultCharset);
    Layout.SetMonochromeText(false);
    Layout.SetFont(*Font());
    TzdDrawTextOptions o;
    o.WordWrap = WordWrap;
    o.HTMLTags = AllowHTMLTags;
    o.Rotation = m_rotation;
    o.Wysiwyg = Wysiwyg;
    o.Clipped = Clipped;
    o.WordBreak = WordBreak;
    o.RTLReading = RTLReading;
    Layout.SetOptions(o);
    Layout.SetSpacings(ParagraphGap, CharSpacing, LineSpacing);
}

void TzdCustomMemoView::applyAutoWidth(TzdDrawText& Layout)
{
    // A 10000-pixel square at scale 1 gives the width the text needs up to that size.
    const plat::TRect box(0, 0, kAutoWidthBox, kAutoWidthBox);
    Layout.SetDimensions(box, box, 1, 1, 1);
    Layout.SetText(*m_memo);
    const long double newWidth = HorizontalPadding() + Layout.TextWidth();
    const long double oldWidth = Width();
    SetWidth(newWidth);
    // The aligned edge stays put: left 10, old width 100, new width 60 and haRight give left 50,
    // so the right edge stays at 110.
    if (HAlign == haRight)
        SetLeft(Left() + oldWidth - newWidth);
    else if (HAlign == haCenter)
        SetLeft(Left() + (oldWidth - newWidth) / 2);
    // The parent realigns its children because this object's size changed.
    if (TzdComponent* parent = Parent())
        parent->AlignChildren();
}

void TzdCustomMemoView::PrepareTextLayout(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY,
                                          long double OffsetX, long double OffsetY)
{
    TzdDrawText& layout = TextLayout();
    configureLayout(layout);
    // Auto width resizes the object only outside design mode.
    if (AutoWidth && !DesignMode)
        applyAutoWidth(layout);
    // The first pass, at the real scale and offset, gives the clip rectangle in device pixels.
    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    const plat::TRect clip = toRect(TextRectangle);
    // The second pass, at scale 1 and no offset, gives the layout rectangle; the scales go to
    // SetDimensions separately.
    BeginDraw(Canvas, 1, 1, 0, 0);
    // Only printer output keeps its OutputScale; any other output uses 1.
    if (!DrawingForPrinter)
        OutputScale = 1;
    layout.SetDimensions(toRect(TextRectangle), clip, ScaleX, ScaleY, OutputScale);
    // The paragraph-break flags set while splitting reach the layout here.
    layout.SetText(*m_memo, FirstParaBreak);
    layout.ApplyParaBreaks(FirstParaBreak, LastParaBreak);
}

void TzdCustomMemoView::Draw(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
                             long double OffsetY)
{
    TzdDrawText& layout = TextLayout();
    layout.SetUseDefaultCharset(UseDefaultCharset);
    if (!DesignMode)
        FillDeferredTags();
    // While designing, a data-bound text shows its binding.
    QString kept;
    // Example: dataset user name Customers and field Name show as [Customers."Name"].
    const bool showBinding = DesignMode && IsDataField();
    if (showBinding) {
        kept = Text();
        SetText(u'[' + DataSet()->UserName() + QStringLiteral(".\"") + DataField() + QStringLiteral("\"]"));
    }
    // The destructor puts the original text back on every way out of Draw, including an exception.
    struct Restore {
        TzdCustomMemoView* self;
        bool active;
        QString text;
        ~Restore()
        {
            if (active)
                self->SetText(text);
        }
    } restore{this, showBinding, kept};

    // The lock covers preparing and drawing, because the layout may be shared.
    TzdDrawText::Locker lock(layout);
    PrepareTextLayout(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    // The base view is drawn first, so the rule lines and the text land on top of it.
    TzdStretcheable::Draw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    // Rule lines are drawn only for unrotated text.
    if (Underlines && m_rotation == 0)
        DrawLineRules();
    // With no canvas the layout is prepared but nothing is drawn.
    if (Canvas)
        layout.DrawText(*Canvas, HAlign, VAlign);
}

void TzdCustomMemoView::DrawLineRules()
{
    if (!DrawCanvas)
        return;
    plat::TCanvas& canvas = *DrawCanvas;
    canvas.Pen().SetColor(Frame()->Color());
    canvas.Pen().SetWidth(PixFrameWidth);
    canvas.Pen().SetStyle(plat::psSolid);
    canvas.Pen().SetMode(plat::pmCopy);
    const long double h = TextLayout().GetLineHeight() * DrawScaleY;
    if (!(h > 0))
        return; // lines without height would never reach the bottom
    // Example: GapY 2, LineSpacing 2, scale 1, line height 16, PixY 100: rules at 117, 133 and so
    // on while below PixY1.
    long double y = (GapY - LineSpacing + 1) * DrawScaleY + h + PixY;
    while (y < PixY1) {
        canvas.MoveTo(PixX, roundInt(y));
        canvas.LineTo(PixX1, roundInt(y));
        y += h;
    }
}

long double TzdCustomMemoView::CalcHeight()
{
    TzdDrawText& layout = TextLayout();
    TzdDrawText::Locker lock(layout);
    configureLayout(layout);
    // With auto width, height is measured in the large box; otherwise it is measured in the
    // object's own text rectangle at scale 1.
    if (AutoWidth) {
        const plat::TRect box(0, 0, kAutoWidthBox, kAutoWidthBox);
        layout.SetDimensions(box, box, 1, 1, 1);
    } else {
        BeginDraw(nullptr, 1, 1, 0, 0);
        const plat::TRect r = toRect(TextRectangle);
        layout.SetDimensions(r, r, 1, 1, 1);
    }
    layout.SetText(*m_memo);
    // The result is whole pixels, although its type is long double.
    return roundInt(VerticalPadding() + layout.TextHeight());
}

long double TzdCustomMemoView::CalcWidth()
{
    TzdDrawText& layout = TextLayout();
    TzdDrawText::Locker lock(layout);
    configureLayout(layout);
    const plat::TRect box(0, 0, kAutoWidthBox, kAutoWidthBox);
    layout.SetDimensions(box, box, 1, 1, 1);
    layout.SetText(*m_memo);
    return roundInt(HorizontalPadding() + layout.TextWidth());
}

void TzdCustomMemoView::InitPart()
{
    // Resets the rest to the whole text and clears both flags; splitting starts here.
    RemainingText = Text();
    FirstParaBreak = false;
    LastParaBreak = false;
}

long double TzdCustomMemoView::FitNextPart()
{
    TzdDrawText& layout = TextLayout();
    TzdDrawText::Locker lock(layout);
    // Each line of the text gives at least one laid-out line, so the lines
    // that can fit and one more show where the part ends; the rest waits
    // for its own parts. A width that follows the text needs all of it.
    int lines = -1;
    // Laying out empty text lets the layout report how many whole lines the box holds; 3.4 gives 4
    // lines. A result outside 0 to 1e6 leaves -1, which takes all the text.
    if (!AutoWidth || DesignMode) {
        SetText(QString());
        PrepareTextLayout(nullptr, 1, 1, 0, 0);
        if (const long double fit = layout.WholeLinesThatFit(); fit >= 0 && fit < 1e6L)
            lines = int(fit) + 1;
    }
    // The lines taken are laid out; whatever falls outside the box goes back to the front of the
    // rest, and the memo keeps the plain text that fits.
    SetText(RemainingText.takeLines(lines));
    PrepareTextLayout(nullptr, 1, 1, 0, 0);
    bool paraBreak = false;
    RemainingText.putBack(layout.GetOutBoundsText(paraBreak));
    SetText(layout.GetPlainText());
    LastParaBreak = paraBreak;
    // The layout reports a whole-line fit as a sliver of room, and no room
    // at all when not even the first line fits.
    const long double unused = layout.GetUnusedHeight();
    // Example: GapY 2 and 10 unused gives 14; no unused height gives the full Height.
    return unused != 0 ? 2 * GapY + unused : Height();
}

bool TzdCustomMemoView::HasNextPart(long double FreeSpace)
{
    // A part follows only while text remains and the base view also finds room.
    return !RemainingText.isEmpty() && TzdStretcheable::HasNextPart(FreeSpace);
}

QString TzdCustomMemoView::GetWrappedText(bool WithWraps)
{
    TzdDrawText& layout = TextLayout();
    TzdDrawText::Locker lock(layout);
    // A 1x1 scratch image gives the layout a real canvas to measure and wrap on; nothing is shown.
    QImage scratch(1, 1, QImage::Format_RGB32);
    plat::TCanvas canvas(&scratch);
    PrepareTextLayout(&canvas, 1, 1, 0, 0);
    // Without wraps, the memo's own text is returned with tags stripped.
    return WithWraps ? layout.GetWrappedText() : layout.StripTags(Text());
}

// ---------------------------------------------------------------------------
// The rest of a split memo

namespace zd {

TextRest& TextRest::operator=(const QString& Text)
{
    // Assignment drops lines put back and starts reading at the beginning of the new text.
    m_front.clear();
    m_text = Text;
    m_from = 0;
    return *this;
}

bool TextRest::isEmpty() const
{
    // The rest is empty when nothing was put back and the read position has reached the end.
    return m_front.isEmpty() && m_from >= m_text.size();
}

QString TextRest::toString() const
{
    return m_front + m_text.mid(m_from);
}

QString TextRest::takeLines(int Count)
{
    // A negative count takes everything and empties the rest.
    if (Count < 0) {
        const QString all = toString();
        *this = QString();
        return all;
    }
    qsizetype end = 0, at = 0;
    // Lines put back in front are taken first; at moves to each next line start while NextLine
    // finds one, at most Count times.
    for (qsizetype next; Count > 0 && (next = TzdWideStrings::NextLine(m_front, at, end)) >= 0; --Count)
        at = next;
    QString taken = m_front.left(at);
    // Example: Count 2 and front "a\nb\nc\n" take "a\nb\n" and leave "c\n" in front.
    if (at < m_front.size()) {
        // Lines are left in front, or a NUL there ends the text.
        if (m_front[at] == QChar(0))
            *this = QString();
        else
            m_front.remove(0, at);
        return taken;
    }
    // When the front is used up, the remaining count is taken from the main text at m_from.
    m_front.clear();
    at = m_from;
    for (qsizetype next; Count > 0 && (next = TzdWideStrings::NextLine(m_text, at, end)) >= 0; --Count)
        at = next;
    taken.append(QStringView(m_text).mid(m_from, at - m_from));
    m_from = at;
    // A NUL where the taking stops ends the text, so the rest becomes empty.
    if (m_from < m_text.size() && m_text[m_from] == QChar(0))
        *this = QString();
    return taken;
}

void TextRest::putBack(const QString& Lines)
{
    if (Lines.isEmpty())
        return;
    const QChar last = Lines.back();
    // Lines ending in CR, LF or U+2028 go back in front as whole lines.
    if (last == u'\r' || last == u'\n' || last == QChar(0x2028)) {
        m_front = Lines + m_front;
        return;
    }
    // A last line without its break runs into the next: the two as one text.
    m_text = Lines + toString();
    m_front.clear();
    m_from = 0;
}

} // namespace zd
