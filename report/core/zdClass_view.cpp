/*
 * Implements the visual report objects: the property tables that register hyperlinks, views and
 * stretchable views with their defaults and stored rules, the encoder that turns text into a
 * script string literal, the hyperlink's copy, diff and variable assignment, and the view's
 * drawing and printing steps. A view creates its frame, hyperlink and brush fill in the
 * constructor and deletes them in the destructor, and the frame and hyperlink setters copy into
 * these instances rather than replace them. Drawing starts with BeginDraw, which fills the Pix*
 * and Draw* fields that DrawBackground, DrawFrame and the painting jobs read. Printing runs
 * BeforePrint, which saves TagStr and the hyperlink value, then GetData, which replaces them with
 * evaluated text, then AfterPrint, which puts the saved values back.
 */
#include "zdClass_view.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "StringList.h"
#include "Variant.h"
#include "zdDataSets.h"
#include "zdClass_services.h"
#include "zdUtils.h"
#include "zdVariables.h"
#include "zdXMLSerializer.h"

#include <cmath>
#include <memory>

PLAT_DEFINE_ENUM(TzdAlign, "baNone", "baLeft", "baRight", "baCenter", "baWidth", "baBottom", "baClient", "baHidden")
PLAT_DEFINE_ENUM(TzdShiftMode, "smDontShift", "smAlways", "smWhenOverlapped")
PLAT_DEFINE_ENUM(TzdStretchMode, "smDontStretch", "smActualHeight", "smMaxHeight")
PLAT_DEFINE_ENUM(TzdVisibilityType, "vsPreview", "vsExport", "vsPrint")
PLAT_DEFINE_SET(TzdVisibilityTypes, TzdVisibilityType)
PLAT_DEFINE_ENUM(TzdHyperlinkKind, "hkURL", "hkAnchor", "hkPageNumber", "hkDetailReport", "hkDetailPage", "hkCustom")

PLAT_DEFINE_CLASS(TzdHyperlink, c)
{
    c.property("Kind", &TzdHyperlink::Kind).defaultValue(hkURL);
    c.property("DetailReport", &TzdHyperlink::DetailReport);
    c.property("DetailPage", &TzdHyperlink::DetailPage);
    c.property("Expression", &TzdHyperlink::Expression);
    c.property("ReportVariable", &TzdHyperlink::ReportVariable);
    c.property("TabCaption", &TzdHyperlink::TabCaption);
    c.property("Value", &TzdHyperlink::Value);
    // Written only when it differs from ";", so the common separator adds nothing to a saved
    // report.
    c.property("ValuesSeparator", &TzdHyperlink::ValuesSeparator)
        .defaultValue(QStringLiteral(";"))
        .stored([](const TzdHyperlink& h) { return h.ValuesSeparator != u";"; });
}

PLAT_DEFINE_CLASS(TzdView, c)
{
    c.property("Align", &TzdView::Align, &TzdView::SetAlign).defaultValue(baNone);
    // Not stored because it only reads and writes the vsPrint flag of Visibility, which is stored
    // itself.
    c.property("Printable", &TzdView::Printable, &TzdView::SetPrintable).defaultValue(true).stored(false);
    c.property("ShiftMode", &TzdView::ShiftMode, &TzdView::SetShiftMode).defaultValue(smAlways);
    c.property("Left", &TzdComponent::Left, &TzdComponent::SetLeft);
    c.property("Top", &TzdComponent::Top, &TzdComponent::SetTop);
    c.property("Width", &TzdComponent::Width, &TzdComponent::SetWidth);
    c.property("Height", &TzdComponent::Height, &TzdComponent::SetHeight);
    c.property("GroupIndex", &TzdComponent::GroupIndex, &TzdComponent::SetGroupIndex).defaultValue(0);
    c.property("Restrictions", &TzdComponent::Restrictions, &TzdComponent::SetRestrictions)
        .defaultValue(TzdRestrictions{});
    c.property("Visible", &TzdComponent::Visible, &TzdComponent::SetVisible).defaultValue(true);
    c.property<TzdNotifyEvent>("OnAfterData", &TzdReportComponent::OnAfterData);
    c.property<TzdNotifyEvent>("OnAfterPrint", &TzdReportComponent::OnAfterPrint);
    c.property<TzdNotifyEvent>("OnBeforePrint", &TzdReportComponent::OnBeforePrint);
    c.property<TzdMouseEnterViewEvent>("OnMouseEnter", &TzdView::OnMouseEnter);
    c.property<TzdMouseLeaveViewEvent>("OnMouseLeave", &TzdView::OnMouseLeave);
    c.property<TzdMouseEvent>("OnMouseDown", &TzdView::OnMouseDown);
    c.property<TzdMouseMoveEvent>("OnMouseMove", &TzdView::OnMouseMove);
    c.property<TzdMouseEvent>("OnMouseUp", &TzdView::OnMouseUp);
    c.property<TzdPreviewClickEvent>("OnPreviewClick", &TzdReportComponent::OnPreviewClick);
    c.property<TzdPreviewClickEvent>("OnPreviewDblClick", &TzdReportComponent::OnPreviewDblClick);
    c.property("Hyperlink", &TzdView::Hyperlink, &TzdView::SetHyperlink);
    c.property("Hint", &TzdView::Hint, &TzdView::SetHint);
    c.property("ShowHint", &TzdView::ShowHint, &TzdView::SetShowHint).defaultValue(false);
    // The default shows the view in all three outputs, the same set m_visibility starts with.
    c.property("Visibility", &TzdView::Visibility, &TzdView::SetVisibility)
        .defaultValue(TzdVisibilityTypes{vsPreview, vsExport, vsPrint});
}

PLAT_DEFINE_CLASS(TzdStretcheable, c)
{
    c.property("StretchMode", &TzdStretcheable::StretchMode, &TzdStretcheable::SetStretchMode)
        .defaultValue(smDontStretch);
}

namespace {

constexpr int kMaxLinkValueLength = 255; // what a page-number or anchor URL keeps

// Splits a value at the separator (zdSplitValues: a text without the
// separator gives no parts).
QStringList splitValues(const QString& text, QChar separator)
{
    QStringList parts;
    // A null separator gives no parts, so callers treat the whole text as one piece.
    if (separator.isNull())
        return parts;
    plat::TStringList list;
    zdSplitValues(list, text, separator);
    for (int i = 0; i < list.Count(); ++i)
        parts += list.Strings(i);
    return parts;
}

QString joined(const QStringList& parts, QChar separator)
{
    return parts.join(separator);
}

} // namespace

// ---------------------------------------------------------------------------
// Script literals

namespace zd {

QString scriptStringLiteral(const QString& Text, const QString& Language)
{
    // Language names are compared case-insensitively; a name matching neither branch falls through
    // to the C-style form.
    const auto is = [&](const char* name) { return Language.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // Tab is not treated as a control character, so it stays literal in all three forms.
    const auto isControl = [](QChar c) { return c.unicode() < 32 && c != u'\t'; };
    QString out;
    if (is("PascalScript")) {
        // 'it''s'#13#10'next'
        bool open = false;
        // open tracks whether a quoted run is in progress; a control character closes it and is
        // written as #code, so "a\rb" gives 'a'#13'b'.
        for (QChar c : Text) {
            if (isControl(c)) {
                if (open)
                    out += u'\'';
                open = false;
                out += u'#' + QString::number(c.unicode());
                continue;
            }
            if (!open)
                out += u'\'';
            open = true;
            out += c;
            if (c == u'\'')
                out += c;
        }
        // Closes an open run; empty text gives '', while text of only "\r" gives #13 with no
        // quotes at all.
        if (open || out.isEmpty())
            out += open ? QStringLiteral("'") : QStringLiteral("''");
        return out;
    }
    if (is("BasicScript")) {
        // "say ""hi""" + Chr(13) + "next"
        QString current;
        QStringList pieces;
        // pending is true only until the first control character, so a control at the very start
        // still gets an empty "" piece before it ("\rX" gives "" + Chr(13) + "X"), while controls
        // that follow one another add no empty pieces ("a\r\rb" gives "a" + Chr(13) + Chr(13) +
        // "b").
        bool pending = true;
        for (QChar c : Text) {
            if (isControl(c)) {
                if (!current.isEmpty() || pending)
                    pieces += u'"' + current + u'"';
                current.clear();
                pending = false;
                pieces += QStringLiteral("Chr(%1)").arg(c.unicode());
                continue;
            }
            current += c;
            if (c == u'"')
                current += c;
        }
        // Empty text gives "" alone; trailing text after the last control becomes the final piece.
        if (!current.isEmpty() || pieces.isEmpty())
            pieces += u'"' + current + u'"';
        return pieces.join(QStringLiteral(" + "));
    }
    // C++Script, JScript and any other language with C-style strings.
    out += u'"';
    for (QChar c : Text) {
        if (c == u'\\' || c == u'"') {
            out += u'\\';
            out += c;
        } else if (c == u'\r') {
            out += QStringLiteral("\\r");
        } else if (c == u'\n') {
            out += QStringLiteral("\\n");
        } else if (isControl(c)) {
            // Any other control character becomes \x with two lowercase hex digits, for example
            // character 27 gives \x1b.
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        } else {
            out += c;
        }
    }
    out += u'"';
    return out;
}

} // namespace zd

// ---------------------------------------------------------------------------
// Hyperlink

void TzdHyperlink::Assign(plat::TPersistent* Source)
{
    // A null or non-hyperlink source leaves every field unchanged.
    auto* s = dynamic_cast<TzdHyperlink*>(Source);
    if (!s)
        return;
    Kind = s->Kind;
    DetailReport = s->DetailReport;
    DetailPage = s->DetailPage;
    Expression = s->Expression;
    ReportVariable = s->ReportVariable;
    Value = s->Value;
    ValuesSeparator = s->ValuesSeparator;
    TabCaption = s->TabCaption;
}

QChar TzdHyperlink::Separator() const
{
    return ValuesSeparator.isEmpty() ? QChar() : ValuesSeparator.at(0);
}

QString TzdHyperlink::DiffAttributes(TzdHyperlink* Reference, const QString& Prefix)
{
    QString out;
    if (!Reference)
        return out;
    const QString p = Prefix + u'.';
    // Kind is written as its enum number, not its name.
    if (Kind != Reference->Kind)
        zd::appendDiffItem(out, p + QStringLiteral("Kind"), QString::number(Kind));
    const std::pair<const char*, QString TzdHyperlink::*> texts[] = {
        {"DetailReport", &TzdHyperlink::DetailReport}, {"DetailPage", &TzdHyperlink::DetailPage},
        {"ReportVariable", &TzdHyperlink::ReportVariable}, {"TabCaption", &TzdHyperlink::TabCaption},
        {"Value", &TzdHyperlink::Value},   {"ValuesSeparator", &TzdHyperlink::ValuesSeparator},
    };
    // Each string field is compared through its member pointer; the listed names match the
    // published property names.
    for (const auto& [name, field] : texts)
        if (this->*field != Reference->*field)
            zd::appendDiffItem(out, p + QLatin1String(name), zd::diffEscaped(this->*field));
    return out;
}

void TzdHyperlink::AssignVariables(zd::ReportDocument* Report)
{
    // Without a report or its variables nothing is assigned.
    TzdVariables* variables = Report ? Report->Variables() : nullptr;
    if (!variables)
        return;
    const QChar separator = Separator();
    QStringList names;
    QStringList values;
    // Several names are read only when the separator is non-null and occurs in ReportVariable;
    // otherwise the single name gets the whole Value, separators included.
    if (!separator.isNull() && ReportVariable.contains(separator)) {
        names = splitValues(ReportVariable, separator);
        values = splitValues(Value, separator);
    } else {
        names += ReportVariable;
    }
    QString last = Value; // names beyond the last value take the last one used
    for (qsizetype i = 0; i < names.size(); ++i) {
        // With ReportVariable "a;b;c" and Value "1;2", a=1, b=2 and c=2; with Value "5", which has
        // no separator and so no parts, a, b and c all get "5".
        if (names.size() > 1 && i < values.size())
            last = values[i];
        const int index = variables->IndexOf(names[i]);
        if (index >= 0)
            variables->GetItem(index)->SetValue(plat::Variant(last));
    }
}

// ---------------------------------------------------------------------------
// View: construction and properties

TzdView::TzdView(plat::TComponent* AOwner)
    : TzdReportComponent(AOwner)
    , m_frame(new TzdFrame)
    , m_hyperlink(new TzdHyperlink)
    , m_fill(new TzdBrushFill)
{
    // Adds osFullAttributes to whatever style the base class set.
    SetObjectStyle(ObjectStyle() + TzdObjectStyle{osFullAttributes});
}

TzdView::~TzdView()
{
    // Unlinks the dataset first, before the owned frame, hyperlink and fill are deleted.
    SetDataSet(nullptr);
    delete m_frame;
    delete m_hyperlink;
    delete m_fill;
}

zd::ReportDocument* TzdView::reportDocument() const
{
    return zd::reportDocumentOf(this);
}

void TzdView::Notification(plat::TComponent* AComponent, plat::TOperation Operation)
{
    TzdReportComponent::Notification(AComponent, Operation);
    // Forgets a dataset that is being removed so m_dataSet never points at it afterwards;
    // m_dataSetName is kept, so DataSetName still returns the last name.
    if (Operation == plat::opRemove && AComponent == m_dataSet)
        m_dataSet = nullptr;
}

void TzdView::SetDataSet(TzdDataSet* Value)
{
    linkDataSet(m_dataSet, Value);
    // The name is remembered so DataSetName can still answer once the link is lost.
    m_dataSetName = Value ? Value->UserName() : QString();
}

QString TzdView::DataSetName() const
{
    // A linked dataset's current UserName wins over the stored name.
    return m_dataSet ? m_dataSet->UserName() : m_dataSetName;
}

void TzdView::SetDataSetName(const QString& Value)
{
    m_dataSetName = Value;
    // The name is stored whatever FindDataSet returns for it.
    linkDataSet(m_dataSet, FindDataSet(m_dataSet, Value));
}

bool TzdView::IsDataField() const
{
    return m_dataSet && !m_dataField.isEmpty();
}

void TzdView::SetFrame(TzdFrame* Value)
{
    // The owned frame pointer stays the same; Value's contents are copied into it.
    m_frame->Assign(Value);
}

void TzdView::SetHyperlink(TzdHyperlink* Value)
{
    m_hyperlink->Assign(Value);
}

void TzdView::SetURL(const QString& Value)
{
    if (Value.isEmpty())
        return;
    // "@5" gives a page-number link with value "5" and "#top" an anchor "top", each keeping at
    // most 255 characters after the prefix; any other text is a URL kept whole. Other hyperlink
    // fields are left as they were.
    if (Value.startsWith(u'@')) {
        m_hyperlink->Kind = hkPageNumber;
        m_hyperlink->Value = Value.mid(1, kMaxLinkValueLength);
    } else if (Value.startsWith(u'#')) {
        m_hyperlink->Kind = hkAnchor;
        m_hyperlink->Value = Value.mid(1, kMaxLinkValueLength);
    } else {
        m_hyperlink->Kind = hkURL;
        m_hyperlink->Value = Value;
    }
}

TzdFillType TzdView::FillType() const
{
    return zdGetFillType(m_fill);
}

void TzdView::SetFillType(TzdFillType Value)
{
    // Returns early when setFillKind returns false; otherwise the designer's inspector is
    // refreshed, only in design mode and only when the report has a designer.
    if (!zd::setFillKind(m_fill, Value))
        return;
    if (DesignMode)
        if (zd::ReportDocument* doc = reportDocument())
            if (TzdCustomDesigner* designer = doc->Designer())
                designer->RefreshInspector();
}

void TzdView::SetFill(TzdCustomFill* Value)
{
    if (!Value)
        return;
    // The fill kind is set first, then Value's contents are copied into m_fill.
    SetFillType(zdGetFillType(Value));
    m_fill->Assign(Value);
}

plat::TColor TzdView::Color() const
{
    // A gradient reports its middle colour; every other fill goes through brushBackColor.
    if (auto* gradient = dynamic_cast<TzdGradientFill*>(m_fill))
        return zdGradientMidColor(gradient);
    return zd::brushBackColor(m_fill);
}

void TzdView::SetColor(plat::TColor Value)
{
    zd::setBrushBackColor(m_fill, Value);
}

plat::TBrushStyle TzdView::BrushStyle() const
{
    if (auto* brush = dynamic_cast<TzdBrushFill*>(m_fill))
        return brush->Style;
    return plat::bsClear;
}

void TzdView::SetBrushStyle(plat::TBrushStyle Value)
{
    // Fills other than a brush fill ignore the style.
    if (auto* brush = dynamic_cast<TzdBrushFill*>(m_fill))
        brush->Style = Value;
}

// ---------------------------------------------------------------------------
// View: drawing

void TzdView::BeginDraw(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
                        long double OffsetY)
{
    DrawCanvas = Canvas;
    DrawScaleX = ScaleX;
    DrawScaleY = ScaleY;
    DrawOffsetX = OffsetX;
    DrawOffsetY = OffsetY;
    // With OffsetX 10, ScaleX 2, an absolute left of 5 and Width 20, PixX is 20 and PixX1 is 10 +
    // 2*25 = 60, so PixWidth is 40.
    const long double left = GetAbsLeft();
    const long double top = GetAbsTop();
    PixX = zd::roundPixel(OffsetX + ScaleX * left);
    PixY = zd::roundPixel(OffsetY + ScaleY * top);
    PixX1 = zd::roundPixel(OffsetX + ScaleX * (left + Width()));
    PixY1 = zd::roundPixel(OffsetY + ScaleY * (top + Height()));
    // With ShadowWidth 4 at ScaleX 2, PixX1 drops from 60 to 52, keeping the shadow within the
    // object's original rectangle.
    if (m_frame->DropShadow) {
        // The shadow is drawn inside the object's rectangle.
        PixX1 -= zd::roundPixel(ScaleX * m_frame->ShadowWidth);
        PixY1 -= zd::roundPixel(ScaleY * m_frame->ShadowWidth);
    }
    PixWidth = PixX1 - PixX;
    PixHeight = PixY1 - PixY;
    // The frame width is scaled by ScaleX only, even for horizontal sides.
    PixFrameWidth = zd::roundPixel(ScaleX * m_frame->Width());
}

plat::TRect TzdView::backgroundBox() const
{
    const long double wx = m_frame->Width() * DrawScaleX;
    const long double wy = m_frame->Width() * DrawScaleY;
    int x = PixX, y = PixY, x1 = PixX1, y1 = PixY1;
    // Each framed side pushes the box outward by half the scaled frame width; right and bottom
    // also add roundPixel(w) % 2, the extra pixel of an odd width. A width of 2 at scale 1 moves
    // left and right out by one pixel each.
    if (m_frame->Typ.contains(ftLeft))
        x -= zd::roundPixel(wx / 2);
    if (m_frame->Typ.contains(ftRight))
        x1 += zd::roundPixel(wx / 2) + zd::roundPixel(wx) % 2;
    if (m_frame->Typ.contains(ftTop))
        y -= zd::roundPixel(wy / 2);
    if (m_frame->Typ.contains(ftBottom))
        y1 += zd::roundPixel(wy / 2) + zd::roundPixel(wy) % 2;
    return {x, y, x1, y1};
}

void TzdView::DrawBackground()
{
    // Before BeginDraw has set a canvas nothing is painted.
    if (!DrawCanvas)
        return;
    const plat::TRect r = backgroundBox();
    m_fill->Draw(DrawCanvas, r.Left, r.Top, r.Right, r.Bottom, DrawScaleX, DrawScaleY);
}

void TzdView::DrawFrame()
{
    m_frame->Draw(DrawCanvas, PixX, PixY, PixX1, PixY1, DrawScaleX, DrawScaleY);
}

zd::ViewPainting TzdView::BackgroundPainting() const
{
    // The job paints from its own fill of the same kind, so later changes to m_fill do not reach
    // it; the box and scales are captured as they stand now.
    std::shared_ptr<TzdCustomFill> fill(zdCreateFill(zdGetFillType(m_fill)));
    fill->Assign(m_fill);
    return [fill, r = backgroundBox(), sx = DrawScaleX, sy = DrawScaleY](plat::TCanvas& c) {
        fill->Draw(&c, r.Left, r.Top, r.Right, r.Bottom, sx, sy);
    };
}

zd::ViewPainting TzdView::FramePainting() const
{
    // Sides are visible only with at least one side type, a colour other than clNone and a
    // non-zero width; with neither sides nor a shadow the job is null.
    const bool sides = m_frame->Typ.mask() != 0 && m_frame->Color() != plat::clNone && m_frame->Width() != 0;
    if (!m_frame->DropShadow && !sides)
        return {};
    auto frame = std::make_shared<TzdFrame>();
    frame->Assign(m_frame);
    return [frame, r = plat::TRect(PixX, PixY, PixX1, PixY1), sx = DrawScaleX, sy = DrawScaleY](plat::TCanvas& c) {
        frame->Draw(&c, r.Left, r.Top, r.Right, r.Bottom, sx, sy);
    };
}

zd::ViewPainting TzdView::Painting(plat::TCanvas&, long double, long double, long double, long double)
{
    // Null here, meaning the view can only draw itself.
    return {};
}

void TzdView::Draw(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
                   long double OffsetY)
{
    // BeginDraw must come first because the other two read the Pix* and Draw* fields; the frame is
    // drawn after the background so its lines sit on top.
    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    DrawBackground();
    DrawFrame();
}

void TzdView::DrawThickLine(int X, int Y, int X1, int Y1, int Width)
{
    if (DrawCanvas)
        zd::drawThickLine(*DrawCanvas, X, Y, X1, Y1, Width);
}

// Empty handlers; view kinds that react to the preview override them.
void TzdView::PreviewMouseEvent(int, int, plat::TMouseButton, plat::TShiftState, bool&) {}
void TzdView::SpareMouseHandler(int, int, plat::TMouseButton, plat::TShiftState, bool&) {}
void TzdView::MouseEnter(TzdView*, bool&) {}
void TzdView::MouseLeave(TzdView*, bool&) {}
void TzdView::PreviewClick(TzdView*, bool, bool&, bool&) {}

// ---------------------------------------------------------------------------
// View: printing

void TzdView::ExpandExpressions(QString& Text)
{
    static const QString kOpen = QStringLiteral("[");
    static const QString kClose = QStringLiteral("]");
    zd::ReportDocument* doc = reportDocument();
    int i = 1; // 1-based, as the bracket extraction counts
    while (i <= Text.size()) {
        while (i < Text.size() && Text[i - 1] != u'[')
            ++i;
        if (Text[i - 1] != u'[')
            return;
        // For "Sum: [1+2]!" the bracket is found at i = 6, the extraction gives inner "1+2" with
        // start 6 and end 10, the five characters "[1+2]" are replaced by "3", and scanning
        // resumes at 7, giving "Sum: 3!".
        int start = i, end = i;
        const QString inner = zdExtractBracketed(Text, kOpen, kClose, start, end);
        // An opening bracket without its closing one ends the expansion.
        if (start != i || end != start + int(inner.size()) + 1)
            return;
        if (!doc)
            throw plat::Exception(QStringLiteral("The object belongs to no report: %1").arg(Name()));
        const QString value = plat::VarToStr(doc->Calc(inner));
        Text.remove(start - 1, end - start + 1);
        Text.insert(start - 1, value);
        // Scanning continues after the inserted value, so a value containing "[" is never expanded
        // again.
        i = start + int(value.size());
    }
}

void TzdView::BeforePrint()
{
    TzdReportComponent::BeforePrint();
    // Saved here so AfterPrint can undo what GetData writes.
    m_savedTagStr = m_tagStr;
    m_savedHyperlinkValue = m_hyperlink->Value;
    if (zd::ReportDocument* doc = reportDocument())
        doc->SetSelfValue(this);
}

void TzdView::GetData()
{
    TzdReportComponent::GetData();
    // Works on copies; the fields are written only at the end.
    QString tag = m_tagStr;
    if (tag.contains(u'['))
        ExpandExpressions(tag);

    QString value = m_hyperlink->Value;
    const QChar separator = m_hyperlink->Separator();
    if (value.contains(u'[')) {
        // No parts means a null separator or none in the value, and then the value is expanded as
        // a whole.
        QStringList parts = splitValues(value, separator);
        if (parts.isEmpty()) {
            ExpandExpressions(value);
        } else {
            for (QString& part : parts)
                ExpandExpressions(part);
            value = joined(parts, separator);
        }
    }
    // A non-empty Expression replaces the value built above entirely.
    if (!m_hyperlink->Expression.isEmpty()) {
        zd::ReportDocument* doc = reportDocument();
        if (!doc)
            throw plat::Exception(QStringLiteral("The object belongs to no report: %1").arg(Name()));
        QStringList parts = splitValues(m_hyperlink->Expression, separator);
        if (parts.isEmpty())
            parts += m_hyperlink->Expression;
        for (QString& part : parts) {
            const plat::Variant result = doc->Calc(part);
            // Non-URL kinds turn string results into script literals: for a detail-report link
            // with Expression "Name;Id" in PascalScript, Name giving O'Hara and Id giving 42, the
            // value becomes 'O''Hara';42.
            if (m_hyperlink->Kind != hkURL && plat::VarIsStr(result))
                part = zd::scriptStringLiteral(plat::VarToStr(result), doc->ScriptLanguage());
            else
                part = plat::VarToStr(result);
        }
        value = joined(parts, separator);
    }
    m_tagStr = tag;
    m_hyperlink->Value = value;
}

void TzdView::AfterPrint()
{
    TzdReportComponent::AfterPrint();
    // Restores the values saved in BeforePrint, so the next print evaluates the original texts
    // again.
    m_tagStr = m_savedTagStr;
    m_hyperlink->Value = m_savedHyperlinkValue;
}

QString TzdView::DiffAttributes(TzdComponent* Reference)
{
    // The basic diff comes first; a reference that is not a view adds nothing more.
    QString out = DiffBasic(Reference);
    auto* ref = dynamic_cast<TzdView*>(Reference);
    if (!ref)
        return out;
    if (m_align != ref->m_align)
        zd::appendDiffItem(out, QStringLiteral("Align"), QString::number(m_align));
    out += m_frame->DiffAttributes(ref->m_frame);
    if (m_cursor != ref->m_cursor)
        zd::appendDiffItem(out, QStringLiteral("Cursor"), QString::number(m_cursor));
    if (m_visibility != ref->m_visibility)
        zd::appendDiffItem(out, QStringLiteral("Visibility"), QString::number(m_visibility.mask()));
    if (m_tagStr != ref->m_tagStr)
        zd::appendDiffItem(out, QStringLiteral("TagStr"), zd::diffEscaped(m_tagStr));
    if (FillType() != ref->FillType())
        zd::appendDiffItem(out, QStringLiteral("FillType"), QString::number(FillType()));
    out += m_fill->DiffAttributes(ref->m_fill, QStringLiteral("Fill"));
    out += m_hyperlink->DiffAttributes(ref->m_hyperlink, QStringLiteral("Hyperlink"));
    return out;
}

// ---------------------------------------------------------------------------
// Stretcheable

TzdStretcheable::TzdStretcheable(plat::TComponent* AOwner) : TzdView(AOwner) {}

TzdStretcheable::~TzdStretcheable() = default;

long double TzdStretcheable::CalcHeight()
{
    return Height();
}

long double TzdStretcheable::FitNextPart()
{
    return 0;
}

void TzdStretcheable::InitPart() {}

bool TzdStretcheable::HasNextPart(long double FreeSpace)
{
    // With Top 10, SplitHeight 100 and FreeSpace 80, 110 exceeds 80, so another part follows.
    return Top() + SplitHeight > FreeSpace;
}
