/*
 * Registers the published properties of the band classes, the fill gaps and the subreport with the
 * platform class system, and implements how they behave. bandCommon, BandFlags and dataBandSet
 * gather shared declarations, so each PLAT_DEFINE_CLASS lists only what its class adds. TzdBand
 * owns its fill, gap and frame objects. It links a child band and a hidden fill object through
 * free notifications, and Notification clears those pointers on removal. Data bands link a dataset
 * by pointer or by name and own a private row-count dataset, while a subreport links a page that
 * points back to it.
 */
#include "zdClass_band.h"

#include "Exceptions.h"
#include "Canvas.h"
#include "Graphics.h"
#include "zdClass_page.h"
#include "zdClass_services.h"
#include "zdDataSets.h"
#include "zdRes.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

PLAT_DEFINE_CLASS(TzdFillGaps, c)
{
    c.property("Top", &TzdFillGaps::Top);
    c.property("Left", &TzdFillGaps::Left);
    c.property("Bottom", &TzdFillGaps::Bottom);
    c.property("Right", &TzdFillGaps::Right);
}

namespace {

// Declares the properties every band shares, all bound to TzdBand or TzdComponent members; it is
// called for TzdBand only.
template <class C>
void bandCommon(plat::ClassBuilder<C>& c)
{
    c.property("FillType", &TzdBand::FillType, &TzdBand::SetFillType);
    c.property("Fill", &TzdBand::Fill, &TzdBand::SetFill);
    c.property("FillGap", &TzdBand::FillGap, &TzdBand::SetFillGap);
    c.property("Frame", &TzdBand::Frame, &TzdBand::SetFrame);
    // Font is written out only when IsFontStored says so.
    c.property("Font", &TzdComponent::Font, &TzdComponent::SetFont).stored(&TzdComponent::IsFontStored);
    c.property("Height", &TzdComponent::Height, &TzdComponent::SetHeight);
    c.property("Left", &TzdComponent::Left, &TzdComponent::SetLeft);
    c.property("ParentFont", &TzdComponent::ParentFont, &TzdComponent::SetParentFont).defaultValue(true);
    c.property("Restrictions", &TzdComponent::Restrictions, &TzdComponent::SetRestrictions)
        .defaultValue(TzdRestrictions{});
    c.property("Top", &TzdComponent::Top, &TzdComponent::SetTop);
    c.property("Vertical", &TzdBand::Vertical, &TzdBand::SetVertical).defaultValue(false);
    c.property("Visible", &TzdComponent::Visible, &TzdComponent::SetVisible).defaultValue(true);
    c.property("Width", &TzdComponent::Width, &TzdComponent::SetWidth);
    // C is a dependent type here, so an explicit template argument on property needs the template
    // keyword.
    c.template property<TzdNotifyEvent>("OnAfterCalcHeight", &TzdBand::OnAfterCalcHeight);
    c.template property<TzdNotifyEvent>("OnAfterPrint", &TzdReportComponent::OnAfterPrint);
    c.template property<TzdNotifyEvent>("OnBeforePrint", &TzdReportComponent::OnBeforePrint);
}

// The published Boolean flags of the bands, each declared once.
template <class C>
struct BandFlags {
    // Holds the builder by reference, so a BandFlags must not outlive the PLAT_DEFINE_CLASS body
    // that makes it.
    plat::ClassBuilder<C>& c;
    void AllowSplit() { c.property("AllowSplit", &TzdBand::AllowSplit).defaultValue(false); }
    void Child() { c.property("Child", &TzdBand::Child, &TzdBand::SetChild); }
    void KeepChild() { c.property("KeepChild", &TzdBand::KeepChild).defaultValue(false); }
    void PrintChildIfInvisible()
    {
        c.property("PrintChildIfInvisible", &TzdBand::PrintChildIfInvisible).defaultValue(false);
    }
    void StartNewPage() { c.property("StartNewPage", &TzdBand::StartNewPage).defaultValue(false); }
    void Stretched() { c.property("Stretched", &TzdBand::Stretched).defaultValue(false); }
    // The set of report titles and summaries, children and footers.
    void TitleSet(bool startNewPage)
    {
        // Footers pass false and get every flag here except StartNewPage.
        AllowSplit();
        Child();
        KeepChild();
        PrintChildIfInvisible();
        if (startNewPage)
            StartNewPage();
        Stretched();
    }
};

template <class C>
void dataBandSet(plat::ClassBuilder<C>& c)
{
    BandFlags<C> f{c};
    f.AllowSplit();
    f.Child();
    // Out-of-range counts are clamped rather than refused: -3 is stored as 0, and anything above
    // zd::kMaxColumns is stored as kMaxColumns.
    c.property("Columns", &TzdDataBand::Columns, [](TzdDataBand& b, int Value) {
         b.Columns = std::clamp(Value, 0, zd::kMaxColumns);
     }).defaultValue(0);
    c.property("ColumnWidth", &TzdDataBand::ColumnWidth, zd::extentSetter<&TzdDataBand::ColumnWidth>());
    c.property("ColumnGap", &TzdDataBand::ColumnGap, zd::extentSetter<&TzdDataBand::ColumnGap>());
    c.property("DataSet", &TzdDataBand::DataSet, &TzdDataBand::SetDataSet);
    c.property("DataSetName", &TzdDataBand::DataSetName, &TzdDataBand::SetDataSetName);
    c.property("FooterAfterEach", &TzdDataBand::FooterAfterEach).defaultValue(false);
    c.property("Filter", &TzdDataBand::Filter);
    f.KeepChild();
    c.property("KeepFooter", &TzdDataBand::KeepFooter).defaultValue(false);
    c.property("KeepHeader", &TzdDataBand::KeepHeader).defaultValue(false);
    c.property("KeepTogether", &TzdDataBand::KeepTogether).defaultValue(false);
    c.property("OutlineText", &TzdDataBand::OutlineText);
    f.PrintChildIfInvisible();
    c.property("PrintIfDetailEmpty", &TzdDataBand::PrintIfDetailEmpty).defaultValue(false);
    c.property("RowCount", &TzdDataBand::RowCount, &TzdDataBand::SetRowCount);
    f.StartNewPage();
    f.Stretched();
    c.template property<TzdNotifyEvent>("OnMasterDetail", &TzdDataBand::OnMasterDetail);
}

} // namespace

PLAT_DEFINE_CLASS(TzdBand, c)
{
    bandCommon(c);
}
PLAT_DEFINE_CLASS(TzdNullBand, c) {}
PLAT_DEFINE_CLASS(TzdReportTitle, c)
{
    // Report titles, summaries and children get all six flags.
    BandFlags<TzdReportTitle>{c}.TitleSet(true);
}
PLAT_DEFINE_CLASS(TzdReportSummary, c)
{
    BandFlags<TzdReportSummary>{c}.TitleSet(true);
}
PLAT_DEFINE_CLASS(TzdPageHeader, c)
{
    // Page headers publish only Child, PrintChildIfInvisible and Stretched from the shared flags.
    BandFlags<TzdPageHeader> f{c};
    f.Child();
    f.PrintChildIfInvisible();
    // The published default matches the field's initializer of true, so an untouched value is not
    // written out.
    c.property("PrintOnFirstPage", &TzdPageHeader::PrintOnFirstPage).defaultValue(true);
    f.Stretched();
}
PLAT_DEFINE_CLASS(TzdPageFooter, c)
{
    // Page footers publish none of the shared band flags, only their two page switches.
    c.property("PrintOnFirstPage", &TzdPageFooter::PrintOnFirstPage).defaultValue(true);
    c.property("PrintOnLastPage", &TzdPageFooter::PrintOnLastPage).defaultValue(true);
}
PLAT_DEFINE_CLASS(TzdHeader, c)
{
    BandFlags<TzdHeader> f{c};
    f.AllowSplit();
    f.Child();
    f.KeepChild();
    f.PrintChildIfInvisible();
    c.property("ReprintOnNewPage", &TzdHeader::ReprintOnNewPage).defaultValue(false);
    f.StartNewPage();
    f.Stretched();
}
PLAT_DEFINE_CLASS(TzdFooter, c)
{
    BandFlags<TzdFooter>{c}.TitleSet(false);
}
PLAT_DEFINE_CLASS(TzdDataBand, c)
{
    dataBandSet(c);
}
// The level classes differ from TzdDataBand only in Level(), so they publish nothing extra.
PLAT_DEFINE_CLASS(TzdMasterData, c) {}
PLAT_DEFINE_CLASS(TzdDetailData, c) {}
PLAT_DEFINE_CLASS(TzdSubdetailData, c) {}
PLAT_DEFINE_CLASS(TzdDataBand4, c) {}
PLAT_DEFINE_CLASS(TzdDataBand5, c) {}
PLAT_DEFINE_CLASS(TzdDataBand6, c) {}
PLAT_DEFINE_CLASS(TzdGroupHeader, c)
{
    BandFlags<TzdGroupHeader> f{c};
    f.AllowSplit();
    f.Child();
    c.property("Condition", &TzdGroupHeader::Condition);
    c.property("DrillDown", &TzdGroupHeader::DrillDown).defaultValue(false);
    c.property("ExpandDrillDown", &TzdGroupHeader::ExpandDrillDown).defaultValue(false);
    f.KeepChild();
    c.property("KeepTogether", &TzdGroupHeader::KeepTogether).defaultValue(false);
    c.property("ReprintOnNewPage", &TzdGroupHeader::ReprintOnNewPage).defaultValue(false);
    c.property("OutlineText", &TzdGroupHeader::OutlineText);
    f.PrintChildIfInvisible();
    c.property("ResetPageNumbers", &TzdGroupHeader::ResetPageNumbers).defaultValue(false);
    c.property("ShowFooterIfDrillDown", &TzdGroupHeader::ShowFooterIfDrillDown).defaultValue(false);
    c.property("ShowChildIfDrillDown", &TzdGroupHeader::ShowChildIfDrillDown).defaultValue(false);
    f.StartNewPage();
    f.Stretched();
    c.property("DrillName", &TzdGroupHeader::DrillName);
}
PLAT_DEFINE_CLASS(TzdGroupFooter, c)
{
    BandFlags<TzdGroupFooter> f{c};
    f.AllowSplit();
    f.Child();
    c.property("HideIfSingleDataRecord", &TzdGroupFooter::HideIfSingleDataRecord).defaultValue(false);
    f.KeepChild();
    f.PrintChildIfInvisible();
    f.Stretched();
}
PLAT_DEFINE_CLASS(TzdChild, c)
{
    BandFlags<TzdChild>{c}.TitleSet(true);
}
PLAT_DEFINE_CLASS(TzdColumnHeader, c)
{
    BandFlags<TzdColumnHeader> f{c};
    f.Child();
    f.Stretched();
}
PLAT_DEFINE_CLASS(TzdColumnFooter, c) {}
PLAT_DEFINE_CLASS(TzdOverlay, c)
{
    c.property("PrintOnTop", &TzdOverlay::PrintOnTop).defaultValue(false);
}

PLAT_DEFINE_CLASS(TzdSubreport, c)
{
    c.property("Page", &TzdSubreport::Page, &TzdSubreport::SetPage);
    c.property("PrintOnParent", &TzdSubreport::PrintOnParent).defaultValue(false);
}

// Copies the four gaps when Source is another TzdFillGaps; any other source goes to the base
// Assign.
void TzdFillGaps::Assign(plat::TPersistent* Source)
{
    if (auto* src = dynamic_cast<TzdFillGaps*>(Source)) {
        Top = src->Top;
        Left = src->Left;
        Bottom = src->Bottom;
        Right = src->Right;
        return;
    }
    plat::TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TzdBand

TzdBand::TzdBand(plat::TComponent* AOwner)
    : TzdReportComponent(AOwner)
    , m_fill(new TzdBrushFill)
    , m_fillGap(new TzdFillGaps)
    , m_frame(new TzdFrame)
{
}

TzdBand::~TzdBand()
{
    // Unlinking the child first makes it drop its free notification to this band before the band
    // goes away.
    SetChild(nullptr);
    delete m_fill;
    delete m_fillGap;
    delete m_frame;
}

QString TzdBand::ClassDisplayName() const
{
    return zdGetResources()->GetText(QStringLiteral("obBand"));
}

void TzdBand::Draw(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
                   long double OffsetY)
{
    // At run time nothing is drawn here, because the hidden fill object prints the fill; a null
    // canvas is ignored as well.
    if (!DesignMode || !Canvas)
        return;
    const long double left = GetAbsLeft();
    const long double top = GetAbsTop();
    // Each edge is the absolute position scaled and offset, then rounded. For example, left 10,
    // ScaleX 2 and OffsetX 5 put the left edge at pixel 25.
    m_fill->Draw(Canvas, zd::roundPixel(left * ScaleX + OffsetX), zd::roundPixel(top * ScaleY + OffsetY),
                 zd::roundPixel((left + Width()) * ScaleX + OffsetX),
                 zd::roundPixel((top + Height()) * ScaleY + OffsetY), ScaleX, ScaleY);
}

bool TzdBand::onDotMatrixPage() const
{
    // The page type is tested by class name, so any page class inheriting from TzdDMPPage counts.
    return Parent() && Parent()->InheritsFrom(u"TzdDMPPage");
}

void TzdBand::SetLeft(long double Value)
{
    if (onDotMatrixPage())
        Value = std::nearbyint(Value / zd1CharX) * zd1CharX;
    TzdReportComponent::SetLeft(Value);
}

void TzdBand::SetTop(long double Value)
{
    if (onDotMatrixPage())
        Value = std::nearbyint(Value / zd1CharY) * zd1CharY;
    TzdReportComponent::SetTop(Value);
}

void TzdBand::SetHeight(long double Value)
{
    if (onDotMatrixPage())
        Value = std::nearbyint(Value / zd1CharY) * zd1CharY;
    TzdReportComponent::SetHeight(Value);
}

QString TzdBand::GetKindName() const
{
    // Removes the first "Tzd" wherever it occurs, then a trailing "Band". "TzdNullBand" becomes
    // "Null", "TzdDataBand" becomes "Data", and "TzdBand" becomes an empty string.
    QString name = ClassName();
    const qsizetype tzd = name.indexOf(QStringLiteral("Tzd"));
    if (tzd >= 0)
        name.remove(tzd, 3);
    // The numbered data bands keep it: "DataBand4" is their resource key.
    if (name.endsWith(QStringLiteral("Band")))
        name.chop(4);
    return name;
}

namespace zd {

const plat::TClass* const* bandKindTable(int& Count)
{
    // Built once on first call. The order fixes the kind indexes that GetKindIndex returns.
    static const plat::TClass* const table[] = {
        TzdReportTitle::StaticClass(),   TzdReportSummary::StaticClass(), TzdPageHeader::StaticClass(),
        TzdPageFooter::StaticClass(),    TzdHeader::StaticClass(),        TzdFooter::StaticClass(),
        TzdMasterData::StaticClass(),    TzdDetailData::StaticClass(),    TzdSubdetailData::StaticClass(),
        TzdDataBand4::StaticClass(),     TzdDataBand5::StaticClass(),     TzdDataBand6::StaticClass(),
        TzdGroupHeader::StaticClass(),   TzdGroupFooter::StaticClass(),   TzdChild::StaticClass(),
        TzdColumnHeader::StaticClass(),  TzdColumnFooter::StaticClass(),  TzdOverlay::StaticClass(),
    };
    // Count is set on every call, so callers need no prior value.
    Count = static_cast<int>(std::size(table));
    return table;
}

} // namespace zd

int TzdBand::GetKindIndex() const
{
    int count = 0;
    const plat::TClass* const* table = zd::bandKindTable(count);
    int result = 0;
    // Every entry is tested and the last match wins, so a class inheriting from two entries gets
    // the higher index. A band matching none, such as a plain TzdDataBand, gets 0, the same index
    // as a report title.
    for (int i = 0; i < count; ++i)
        if (InheritsFrom(table[i]))
            result = i;
    return result;
}

TzdFillType TzdBand::FillType() const
{
    return zdGetFillType(m_fill);
}

void TzdBand::SetFillType(TzdFillType Value)
{
    // When setFillKind reports false, the designer is left alone.
    if (!zd::setFillKind(m_fill, Value))
        return;
    // Only a band inside a report document that has a designer refreshes the inspector, so the new
    // fill kind's properties show up.
    if (zd::ReportDocument* doc = zd::reportDocumentOf(this))
        if (TzdCustomDesigner* designer = doc->Designer())
            designer->RefreshInspector();
}

void TzdBand::SetFill(TzdCustomFill* Value)
{
    // A null fill is ignored and the current fill stays.
    if (!Value)
        return;
    // The kind is switched first so that m_fill has Value's kind before Assign copies into it.
    SetFillType(zdGetFillType(Value));
    m_fill->Assign(Value);
}

void TzdBand::SetChild(TzdBand* Value)
{
    if (Value) {
        // A damaged file may hold a chain that loops without this band: the
        // walk stops at the first band met twice.
        std::unordered_set<const TzdBand*> visited;
        // Walks Value's chain before anything changes, even when Value is already the child. If
        // A.SetChild(B) runs while B's child is A, it throws; a loop B→C→B that never reaches this
        // band also throws, through the visited set. After a throw, m_child is unchanged.
        for (const TzdBand* b = Value; b; b = b->m_child) {
            if (b == this || !visited.insert(b).second)
                throw plat::Exception(zdGetResources()->GetText(QStringLiteral("clCirRefNotAllow")));
        }
    }
    if (m_child == Value)
        return;
    // The old child stops reporting its removal to this band.
    if (m_child)
        m_child->RemoveFreeNotification(this);
    m_child = Value;
    if (m_child)
        m_child->FreeNotification(this);
}

void TzdBand::Notification(plat::TComponent* AComponent, plat::TOperation Operation)
{
    TzdReportComponent::Notification(AComponent, Operation);
    // On removal, any pointer to the departing component is cleared so that it never dangles.
    if (Operation != plat::opRemove)
        return;
    if (AComponent == m_child)
        m_child = nullptr;
    if (AComponent == m_fillObject)
        m_fillObject = nullptr;
}

namespace {

// True only for a brush fill with no back colour, black fore colour and solid style; any other
// fill class counts as not initial.
bool isInitialBrush(const TzdCustomFill* fill)
{
    auto* brush = dynamic_cast<const TzdBrushFill*>(fill);
    return brush && brush->BackColor == plat::clNone && brush->ForeColor == plat::clBlack &&
           brush->Style == plat::bsSolid;
}

} // namespace

void TzdBand::MakeFillObject()
{
    // Null bands never get a fill object.
    if (InheritsFrom(u"TzdNullBand"))
        return;
    // With an initial brush and no frame sides there is nothing to show, so no object is made and
    // an existing one is left as it is.
    if (isInitialBrush(m_fill) && m_frame->Typ.empty())
        return;
    if (!m_fillObject) {
        // The fill object is a text object; until the text objects are
        // linked in, a band prints its fill and frame without one.
        const plat::TClass* memoClass = plat::GetClass(QStringLiteral("TzdMemoView"));
        if (!memoClass)
            return;
        // The memo class is looked up by name in the class registry and owned by the band's owner.
        // The band only watches it for removal.
        auto* view = dynamic_cast<TzdView*>(memoClass->CreateComponent(Owner()));
        if (!view)
            return;
        m_fillObject = view;
        m_fillObject->FreeNotification(this);
    }
    TzdView* fill = m_fillObject;
    // The object is set up again on every call, so changes to fill, frame, gaps or size reach an
    // existing fill object.
    fill->SetAlign(baHidden);
    fill->SetParent(this);
    fill->SetFill(m_fill);
    fill->SetFrame(m_frame);
    // Each gap takes room from its own side.
    fill->SetLeft(m_fillGap->Left);
    fill->SetTop(m_fillGap->Top);
    // For example, a band 200 wide with gaps Left 5 and Right 10 gets a fill object at left 5 that
    // is 185 wide.
    fill->SetWidth(Width() - m_fillGap->Left - m_fillGap->Right);
    fill->SetHeight(Height() - m_fillGap->Top - m_fillGap->Bottom);
    // If the fill object is not first, every child is detached and reattached with the fill object
    // first and the rest in their old order. The list is copied because SetParent changes Children
    // while the loop runs.
    if (Children().front() != fill) {
        fill->SetParent(nullptr);
        std::vector<TzdComponent*> rest(Children());
        for (TzdComponent* c : rest)
            c->SetParent(nullptr);
        fill->SetParent(this);
        for (TzdComponent* c : rest)
            c->SetParent(this);
    }
}

void TzdBand::FreeFillObject()
{
    // Deleting the object makes the next MakeFillObject build a new one.
    delete m_fillObject;
    m_fillObject = nullptr;
}

// ---------------------------------------------------------------------------
// Data bands

TzdDataBand::TzdDataBand(plat::TComponent* AOwner)
    : TzdBand(AOwner)
    , m_rowSource(new TzdUserDataSet(nullptr))
{
    // The private row source is bounded by a count, which SetRowCount supplies.
    m_rowSource->SetRangeEnd(reCount);
    // The row count's own dataset has no name and belongs to the band: it
    // is no dataset a report could look up or offer to the user.
    zdGlobalDataSets()->Remove(m_rowSource);
}

TzdDataBand::~TzdDataBand()
{
    // The dataset link is dropped before the row source is freed.
    SetDataSet(nullptr);
    delete m_rowSource;
}

QString TzdDataBand::ClassDisplayName() const
{
    return zdGetResources()->GetText(QStringLiteral("obDataBand"));
}

void TzdDataBand::SetDataSet(TzdDataSet* Value)
{
    linkDataSet(m_dataSet, Value);
    // The stored name follows the dataset's user name, and is empty for null, so DataSetName stays
    // consistent after an unlink.
    m_dataSetName = Value ? Value->UserName() : QString();
}

QString TzdDataBand::DataSetName() const
{
    // A linked dataset's current user name wins. Otherwise the stored name is returned, which
    // keeps a name set before any dataset of that name was found.
    return m_dataSet ? m_dataSet->UserName() : m_dataSetName;
}

void TzdDataBand::SetDataSetName(const QString& Value)
{
    // The name is kept even when FindDataSet finds no dataset, so a later lookup can still use it.
    m_dataSetName = Value;
    linkDataSet(m_dataSet, FindDataSet(m_dataSet, Value));
}

void TzdDataBand::Notification(plat::TComponent* AComponent, plat::TOperation Operation)
{
    TzdBand::Notification(AComponent, Operation);
    if (Operation == plat::opRemove && AComponent == m_dataSet)
        m_dataSet = nullptr;
}

void TzdDataBand::SetRowCount(int Value)
{
    m_rowCount = Value;
    // The count is passed on to the row source, whose end was set to count mode in the
    // constructor.
    m_rowSource->SetRangeEndCount(Value);
}

// N past Columns wraps to 1, and with Columns 0 every positive N becomes 1. The left edge is
// (N−1)·(ColumnWidth+ColumnGap), so N=3 with width 100 and gap 10 gives 220. Calling
// TzdComponent::SetLeft directly also skips the dot-matrix snapping.
void TzdDataBand::MoveToColumn(int N)
{
    if (N > Columns)
        N = 1;
    CurrentColumn = N;
    // Starting again at column 1 clears the saved position.
    if (N == 1)
        SavedColumnPos = 0;
    // Past the setter: columns are no design move.
    TzdComponent::SetLeft((N - 1) * (ColumnWidth + ColumnGap));
}

// ---------------------------------------------------------------------------
// Group header

QString TzdGroupHeader::DiffAttributes(TzdComponent* Reference)
{
    // The base attributes come first, and DrillName is added only while DrillDown is set.
    QString out = TzdBand::DiffAttributes(Reference);
    if (DrillDown)
        zd::appendDiffItem(out, QStringLiteral("DrillName"), zd::diffEscaped(DrillName));
    return out;
}

// ---------------------------------------------------------------------------
// Subreport

TzdSubreport::TzdSubreport(plat::TComponent* AOwner) : TzdView(AOwner)
{
    // A new subreport is left out of preview copies, framed on all four sides, labelled in Tahoma
    // 8 and filled with silver.
    SetObjectStyle(ObjectStyle() - TzdObjectStyle{osPreviewCopy});
    Frame()->Typ = TzdFrameTypes{ftLeft, ftRight, ftTop, ftBottom};
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
    SetColor(plat::clSilver);
}

TzdSubreport::~TzdSubreport()
{
    // Unlinking clears the page's back pointer before the subreport is gone.
    SetPage(nullptr);
}

QString TzdSubreport::ClassDisplayName() const
{
    return zdGetResources()->GetText(QStringLiteral("obSubRep"));
}

void TzdSubreport::SetPage(TzdReportPage* Value)
{
    // Setting the same page again is a no-op.
    if (m_page == Value)
        return;
    if (m_page) {
        // The old page's back pointer and notification are cleared before the new page is linked,
        // so at most one page points back here.
        m_page->EmbeddingSubreport = nullptr;
        m_page->RemoveFreeNotification(this);
    }
    m_page = Value;
    if (m_page) {
        m_page->EmbeddingSubreport = this;
        m_page->FreeNotification(this);
    }
}

void TzdSubreport::Notification(plat::TComponent* AComponent, plat::TOperation Operation)
{
    TzdView::Notification(AComponent, Operation);
    if (Operation == plat::opRemove && AComponent == m_page)
        m_page = nullptr;
}

void TzdSubreport::Draw(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
                        long double OffsetY)
{
    // The base view draws first, even with a null canvas; the name label is then skipped when
    // there is no canvas.
    TzdView::Draw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    if (!Canvas)
        return;
    Canvas->SetFont(*Font());
    // Writes the component name 2 pixels in from the top-left corner, in the subreport's own font.
    Canvas->TextOut(PixX + 2, PixY + 2, Name());
}
