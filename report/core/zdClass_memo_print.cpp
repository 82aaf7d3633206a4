// Text objects while they print: data, expressions, formats, highlights,
// styles, deferred page tags and the difference texts of prepared pages.

#include "zdClass_memo.h"

#include "DateUtils.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Graphics.h"
#include "SysUtils.h"
#include "zdClass_highlight.h"
#include "zdClass_style.h"
#include "zdDataSets.h"
#include "zdVariables.h"
#include "zdXML.h"
#include "zdXMLSerializer.h"

namespace {

// Tags that bracket expressions leave in the text for FillDeferredTags. EvaluateBracketExpression
// writes them as "[TotalPages#]" and "[CopyName#]", which still match here because the search
// ignores letter case.
const QString kTotalPagesTag = QStringLiteral("[TOTALPAGES#]");
const QString kCopyNameTag = QStringLiteral("[COPYNAME#]");
constexpr int kMaxCloseDelimiter = 255; // characters of the closing delimiter that count
constexpr int kMaxFormatString = 255;   // characters of an inline format such as "#n%2.2f"

// Replaces every occurrence of Tag (letter case ignored) by Value; true when
// something changed. The search goes on after each inserted text.
bool replaceTag(QString& text, const QString& tag, const QString& value)
{
    bool changed = false;
    qsizetype from = 0;
    while ((from = text.indexOf(tag, from, Qt::CaseInsensitive)) >= 0) {
        text.replace(from, tag.size(), value);
        // Skipping past the inserted text means a value that itself contains the tag is not
        // matched again, so the loop always ends. Example: text "a[X]b", tag "[X]" and value "[X]"
        // give "a[X]b" after one replacement, and the result is true.
        from += value.size();
        changed = true;
    }
    return changed;
}

bool equalsTrue(const plat::Variant& value)
{
    try {
        // A null or empty value is never true. A value whose comparison with true throws also
        // counts as false, so a condition that cannot be compared just does not apply.
        return !value.isNull() && !value.isEmpty() && plat::VarCmpEQ(value, plat::Variant(true));
    } catch (const plat::Exception&) {
        return false;
    }
}

// An inline format: " #n%2.2f" and the like.
void readInlineFormat(const QString& spec, TzdFormat& format)
{
    QString rest = spec;
    // The first character picks the kind: b, d or t, n, or anything else for text. That character
    // is dropped from FormatStr, and at most 255 characters follow it.
    const QChar kind = spec.isEmpty() ? QChar() : spec.at(0).toLower();
    if (kind == u'b') {
        format.Kind = fkBoolean;
    } else if (kind == u'd' || kind == u't') {
        format.Kind = fkDateTime;
    } else if (kind == u'n') {
        format.Kind = fkNumeric;
        // For numbers every ',', '-' or '.' becomes '.', and the last one met becomes
        // DecimalSeparator. Example: "n%2,2f" gives fkNumeric, DecimalSeparator "," and FormatStr
        // "%2.2f".
        for (QChar& c : rest)
            if (c == u',' || c == u'-' || c == u'.') {
                format.DecimalSeparator = QString(c);
                c = u'.';
            }
    } else {
        format.Kind = fkText;
    }
    format.FormatStr = rest.mid(1, kMaxFormatString);
}

} // namespace

// ---------------------------------------------------------------------------
// Values and formats

bool TzdCustomMemoView::isZero(const plat::Variant& Value) const
{
    // Strings never count as zero, so HideZeros leaves a text "0" alone. Null is not zero, and a
    // value whose comparison with 0 throws counts as non-zero.
    if (Value.isNull() || plat::VarIsStr(Value))
        return false;
    try {
        return plat::VarCmpEQ(Value, plat::Variant(0));
    } catch (const plat::Exception&) {
        return false;
    }
}

QString TzdCustomMemoView::numberText(const plat::Variant& Value, const TzdFormat& Format) const
{
    const QString& pattern = Format.FormatStr;
    QString result;
    // The pattern picks the formatter. A '#' anywhere or a leading '0' means a FormatFloat
    // picture. A 'd' or 'u' in either case means an integer Format pattern. Anything else is a
    // floating Format pattern.
    if (pattern.contains(u'#') || pattern.startsWith(u'0'))
        result = plat::FormatFloat(pattern, Value.toDouble());
    else if (pattern.contains(u'd', Qt::CaseInsensitive) || pattern.contains(u'u', Qt::CaseInsensitive))
        result = plat::Format(pattern, {plat::FormatArg(qint64(Value.toInteger()))});
    else
        result = plat::Format(pattern, {plat::FormatArg(static_cast<long double>(Value.toDouble()))});

    const plat::TFormatSettings& locale = plat::FormatSettings();
    qsizetype decimalAt = -1;
    // A separator is overridden only when the format gives one character that differs from the
    // locale's. The decimal position is found before the thousand separators are swapped, so a new
    // thousand character cannot be taken for the decimal. Example: locale '.' and ','; format ','
    // and ' '. "1,234.50" has its decimal at 5, becomes "1 234.50", then "1 234,50".
    const bool ownDecimal = Format.DecimalSeparator.size() == 1 && Format.DecimalSeparator[0] != locale.DecimalSeparator;
    if (ownDecimal)
        decimalAt = result.lastIndexOf(locale.DecimalSeparator);
    if (Format.ThousandSeparator.size() == 1 && Format.ThousandSeparator[0] != locale.ThousandSeparator)
        result.replace(locale.ThousandSeparator, Format.ThousandSeparator[0]);
    if (ownDecimal && decimalAt >= 0)
        result[decimalAt] = Format.DecimalSeparator[0];
    return result;
}

QString TzdCustomMemoView::FormatValue(const plat::Variant& Value, TzdFormat* Format)
{
    // Null prints as an empty text under every kind. A null Format means the first item of
    // Formats.
    if (Value.isNull())
        return QString();
    const TzdFormat& format = Format ? *Format : *DisplayFormat();
    try {
        switch (format.Kind) {
        // fkText, and any kind whose formatter throws, end in the plain conversion below. A value
        // that even this cannot convert gives an empty text.
        case fkText:
            break;
        case fkNumeric:
            return numberText(Value, format);
        case fkDateTime:
            return plat::FormatDateTime(format.FormatStr, plat::VarToDateTime(Value));
        case fkBoolean: {
            // FormatStr holds the false text, a comma, then the true text. Example: "No,Yes"
            // prints "Yes" for true and "No" otherwise. Without a comma the whole string is the
            // false text, and true prints empty.
            const qsizetype comma = format.FormatStr.indexOf(u',');
            const QString falseText = comma < 0 ? format.FormatStr : format.FormatStr.left(comma);
            const QString trueText = comma < 0 ? QString() : format.FormatStr.mid(comma + 1);
            return equalsTrue(Value) ? trueText : falseText;
        }
        }
    } catch (const plat::Exception&) {
        // A value the format cannot take prints as it is.
    }
    try {
        return plat::VarToStr(Value);
    } catch (const plat::Exception&) {
        return QString();
    }
}

QString TzdCustomMemoView::EvaluateBracketExpression(const QString& Text, TzdFormat* Format)
{
    QString expression = Text;
    TzdFormat* format = Format;
    std::unique_ptr<TzdFormat> inlineFormat;
    // An inline format follows the first " #" unless the rest contains ')'. That keeps " #" inside
    // a function call as part of the expression. Example: "Price #n%2.2f" calculates "Price" with
    // a numeric "%2.2f" format, which lives only for this call.
    const qsizetype mark = Text.indexOf(QStringLiteral(" #"));
    if (mark >= 0) {
        const QString spec = Text.mid(mark + 2);
        if (!spec.contains(u')')) {
            expression = Text.left(mark);
            inlineFormat = std::make_unique<TzdFormat>(nullptr);
            readInlineFormat(spec, *inlineFormat);
            format = inlineFormat.get();
        }
    }
    // These two are not calculated here. Their bracketed form becomes the value, and
    // FillDeferredTags fills it in later.
    if (expression.compare(u"TOTALPAGES#", Qt::CaseInsensitive) == 0) {
        CurrentValue = QStringLiteral("[TotalPages#]");
    } else if (expression.compare(u"COPYNAME#", Qt::CaseInsensitive) == 0) {
        CurrentValue = QStringLiteral("[CopyName#]");
    } else {
        zd::ReportDocument* doc = reportDocument();
        if (!doc)
            throw plat::Exception(QStringLiteral("The object belongs to no report: %1").arg(Name()));
        CurrentValue = doc->Calc(expression);
    }
    if (HideZeros && isZero(CurrentValue))
        return QString();
    return FormatValue(CurrentValue, format);
}

// ---------------------------------------------------------------------------
// Printing

void TzdCustomMemoView::BeforePrint()
{
    TzdStretcheable::BeforePrint();
    // Only a template text is saved. A data field's text comes from the dataset on each GetData
    // and is not given back in AfterPrint.
    if (!IsDataField())
        SavedText = Text();
}

void TzdCustomMemoView::fieldData()
{
    TzdDataSet* ds = DataSet();
    const QString field = DataField();
    // A blob field's content goes into the lines unformatted. HideZeros does not apply to it, and
    // CurrentValue is not updated.
    if (ds->IsBlobField(field)) {
        ds->AssignBlobTo(field, static_cast<TzdWideStrings*>(m_memo));
        return;
    }
    CurrentValue = ds->GetValue(field);
    // With a text display format the dataset's display text is used. Any other kind formats the
    // raw value.
    QString text = DisplayFormat()->Kind != fkText ? FormatValue(CurrentValue, nullptr) : ds->GetDisplayText(field);
    if (HideZeros && isZero(CurrentValue))
        text.clear();
    SetText(text);
}

void TzdCustomMemoView::expandExpressions()
{
    const QString& delimiters = ExpressionDelimiters;
    // Delimiters are written as opening part, comma, closing part, as in the default "[,]".
    const qsizetype comma = delimiters.indexOf(u',');
    const QString open = comma < 0 ? delimiters : delimiters.left(comma);
    const QString close = comma < 0 ? QString() : delimiters.mid(comma + 1, kMaxCloseDelimiter);
    // An empty delimiter is found everywhere: no expressions then.
    if (open.isEmpty() || close.isEmpty())
        return;
    QString text = Text();
    if (!text.contains(open))
        return;
    int p = 1; // 1-based, as the bracket extraction counts
    int formatIndex = 0;
    const auto opensAt = [&](int at) { return at >= 1 && at <= text.size() && QStringView(text).sliced(at - 1).startsWith(open); };
    // Each pass moves p to the next opening delimiter. It replaces the span p..end reported by
    // zdExtractBracketedW with the formatted value, then continues after that value. A value that
    // contains a delimiter is therefore never expanded again.
    while (p <= text.size()) {
        while (p < text.size() && !opensAt(p))
            ++p;
        if (!opensAt(p))
            break;
        int start = p, end = p;
        const QString inner = zdExtractBracketedW(text, open, close, start, end);
        const QString value = EvaluateBracketExpression(inner, m_formats->GetItem(formatIndex));
        text.remove(p - 1, end - p + 1);
        text.insert(p - 1, value);
        p += int(value.size());
        // Each expression takes the format at its position, and expressions past the last format
        // reuse it. Example: two formats and three expressions use items 0, 1 and 1.
        if (formatIndex < m_formats->Count() - 1)
            ++formatIndex;
    }
    SetText(text);
}

void TzdCustomMemoView::GetData()
{
    TzdStretcheable::GetData();
    // Formatting reads item 0, so at least one format must exist before data is taken.
    if (m_formats->Count() == 0)
        m_formats->Add();
    if (IsDataField())
        fieldData();
    else if (AllowExpressions)
        expandExpressions();

    zd::ReportDocument* doc = reportDocument();
    // The value becomes the report's local value before the highlight conditions below are
    // calculated.
    if (doc)
        doc->SetLocalValue(CurrentValue);

    // Highlights are tried in order, and the first whose condition is true is applied. Blank
    // conditions are skipped, and a missing report only fails once a condition has to be
    // calculated.
    for (int i = 0; i < m_highlights->Count(); ++i) {
        TzdHighlight* h = m_highlights->GetItem(i);
        if (h->Condition.trimmed().isEmpty())
            continue;
        if (!doc)
            throw plat::Exception(QStringLiteral("The object belongs to no report: %1").arg(Name()));
        if (equalsTrue(doc->Calc(h->Condition))) {
            // Saving first lets AfterPrint give back the font, fill, frame and visibility that the
            // highlight overrides.
            SaveAppearance();
            AssignHighlight(h);
            h->Active = true;
            break;
        }
    }

    if (SuppressRepeated) {
        const QString text = Text();
        // A text equal to the previous one prints empty, and PreviousText keeps the earlier value.
        // PreviousText starts Null, so the first text always prints.
        if (plat::VarIsStr(PreviousText) && PreviousText.toString() == text)
            SetText(QString());
        else
            PreviousText = text;
    }

    // A text that flows into itself would overwrite the part that fits.
    if (FlowTo() && FlowTo() != this) {
        // InitPart and FitNextPart fit this object's part and leave the rest in RemainingText. The
        // target gets that rest with expressions off, because it is already expanded.
        InitPart();
        FitNextPart();
        FlowTo()->SetText(RemainingText.toString());
        FlowTo()->AllowExpressions = false;
    }
}

void TzdCustomMemoView::AfterPrint()
{
    if (!IsDataField())
        SetText(SavedText);
    if (m_appearance)
        RestoreAppearance();
    TzdStretcheable::AfterPrint();
}

QString TzdCustomMemoView::GetComponentText()
{
    QString text = Text();
    if (AllowExpressions) {
        // Only the first occurrence is replaced; 12 is the length of "[TOTALPAGES]".
        const qsizetype at = text.indexOf(QStringLiteral("[TOTALPAGES]"), 0, Qt::CaseInsensitive);
        if (at >= 0)
            text.replace(at, 12, QString::number(PageTotal));
    }
    return text;
}

void TzdCustomMemoView::FillDeferredTags()
{
    if (!AllowExpressions)
        return;
    QString text = Text();
    if (!text.contains(u'['))
        return;
    bool changed = replaceTag(text, kTotalPagesTag, QString::number(PageTotal));
    // Each copy names itself by the global variable of its number.
    QString copyName;
    if (TzdVariables* globals = zdGlobalVariables()) {
        // Example: CopyNo 2 reads the variable "CopyName2". When it or the global variables are
        // missing, the tag becomes an empty text.
        const int index = globals->IndexOf(QStringLiteral("CopyName") + QString::number(CopyNo));
        if (index >= 0)
            copyName = plat::VarToStr(globals->GetItem(index)->Value());
    }
    // replaceTag is called first so that it runs even when the page tag already changed the text.
    changed = replaceTag(text, kCopyNameTag, copyName) || changed;
    if (changed)
        SetText(text);
}

void TzdCustomMemoView::ForgetLastValue()
{
    // An empty string, unlike the initial Null, is a string. Afterwards only an empty text counts
    // as repeated, so the next non-empty text prints.
    PreviousText = QString();
}

// ---------------------------------------------------------------------------
// Appearance: highlights and styles

void TzdCustomMemoView::SaveAppearance()
{
    auto saved = std::make_unique<Appearance>();
    // The saved fill is built with the current fill type, so the copy matches the fill in use.
    saved->fill.reset(zdCreateFill(FillType()));
    saved->fill->Assign(Fill());
    saved->font.Assign(Font());
    saved->frame.Assign(Frame());
    saved->visible = Visible();
    m_appearance = std::move(saved);
}

void TzdCustomMemoView::RestoreAppearance()
{
    if (!m_appearance)
        return;
    // Moving the saved state out first makes HighlightApplied false. The Active flag of every
    // highlight is cleared, not only the applied one.
    std::unique_ptr<Appearance> saved = std::move(m_appearance);
    SetFill(saved->fill.get());
    SetFont(&saved->font);
    SetFrame(&saved->frame);
    SetVisible(saved->visible);
    for (int i = 0; i < m_highlights->Count(); ++i)
        m_highlights->GetItem(i)->Active = false;
}

void TzdCustomMemoView::AssignStyleItem(TzdStyleItem* Item)
{
    if (!Item)
        return;
    if (Item->ApplyFill)
        SetFill(Item->Fill());
    if (Item->ApplyFont)
        SetFont(Item->Font());
    if (Item->ApplyFrame)
        SetFrame(Item->Frame());
}

void TzdCustomMemoView::AssignHighlight(TzdHighlight* Highlight)
{
    if (!Highlight)
        return;
    if (Highlight->ApplyFont)
        SetFont(Highlight->Font());
    if (Highlight->ApplyFill)
        SetFill(Highlight->Fill());
    if (Highlight->ApplyFrame)
        SetFrame(Highlight->Frame());
    // Unlike the font, fill and frame, visibility is always taken from the highlight.
    SetVisible(Highlight->Visible);
}

void TzdCustomMemoView::ShowActiveHighlight()
{
    // Only the first highlight is checked. It is shown again while its Active flag is set.
    if (m_highlights->Count() > 0 && m_highlights->GetItem(0)->Active)
        AssignHighlight(m_highlights->GetItem(0));
}

// ---------------------------------------------------------------------------
// Difference texts

QString TzdCustomMemoView::DiffAttributes(TzdComponent* Reference)
{
    // Attributes are written only where they differ from Reference, except the text (key "u"),
    // which is always written. A reference of another class adds nothing beyond the base
    // attributes.
    QString out = TzdStretcheable::DiffAttributes(Reference);
    auto* ref = dynamic_cast<TzdCustomMemoView*>(Reference);
    if (!ref)
        return out;
    const auto boolItem = [&](const char* name, bool value, bool other) {
        if (value != other)
            zd::appendDiffItem(out, QLatin1String(name), zd::diffBool(value));
    };
    const auto floatItem = [&](const char* name, long double value, long double other) {
        if (zdFloatDiff(value, other))
            zd::appendDiffItem(out, QLatin1String(name), zd::floatText(value));
    };
    boolItem("AutoWidth", AutoWidth, ref->AutoWidth);
    floatItem("CharSpacing", CharSpacing, ref->CharSpacing);
    floatItem("GapX", GapX, ref->GapX);
    floatItem("GapY", GapY, ref->GapY);
    if (HAlign != ref->HAlign)
        zd::appendDiffItem(out, QStringLiteral("HAlign"), QString::number(HAlign));
    floatItem("LineSpacing", LineSpacing, ref->LineSpacing);
    boolItem("UseDefaultCharset", UseDefaultCharset, ref->UseDefaultCharset);

    QString text = Text();
    // Text() ends every line with CR LF, so the last one is dropped before escaping.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    zd::appendDiffItem(out, QStringLiteral("u"), zd::diffEscaped(text));
    if (!Hint().isEmpty())
        zd::appendDiffItem(out, QStringLiteral("Hint"), zd::diffEscaped(Hint()));

    floatItem("ParagraphGap", ParagraphGap, ref->ParagraphGap);
    if (m_rotation != ref->m_rotation)
        zd::appendDiffItem(out, QStringLiteral("Rotation"), QString::number(m_rotation));
    boolItem("RTLReading", RTLReading, ref->RTLReading);
    boolItem("Underlines", Underlines, ref->Underlines);
    if (VAlign != ref->VAlign)
        zd::appendDiffItem(out, QStringLiteral("VAlign"), QString::number(VAlign));
    boolItem("WordWrap", WordWrap, ref->WordWrap);
    // The display format is compared only when exactly one format exists.
    if (m_formats->Count() == 1) {
        const TzdFormat* f = m_formats->GetItem(0);
        const TzdFormat* r = ref->DisplayFormat();
        if (f->Kind != r->Kind)
            zd::appendDiffItem(out, QStringLiteral("DisplayFormat.Kind"), QString::number(f->Kind));
        if (f->DecimalSeparator != r->DecimalSeparator)
            zd::appendDiffItem(out, QStringLiteral("DisplayFormat.DecimalSeparator"),
                               zd::diffEscaped(f->DecimalSeparator));
        if (f->ThousandSeparator != r->ThousandSeparator)
            zd::appendDiffItem(out, QStringLiteral("DisplayFormat.ThousandSeparator"),
                               zd::diffEscaped(f->ThousandSeparator));
        if (f->FormatStr != r->FormatStr)
            zd::appendDiffItem(out, QStringLiteral("DisplayFormat.FormatStr"), zd::diffEscaped(f->FormatStr));
    }
    // The paragraph flags are written only when set. They are read before the shift below, so each
    // call moves them on for the next part.
    if (FirstParaBreak)
        zd::appendDiffItem(out, QStringLiteral("FirstParaBreak"), QStringLiteral("1"));
    if (LastParaBreak)
        zd::appendDiffItem(out, QStringLiteral("LastParaBreak"), QStringLiteral("1"));
    // The next part continues the paragraph this one ended in.
    FirstParaBreak = LastParaBreak;
    LastParaBreak = false;
    return out;
}
