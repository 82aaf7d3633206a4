/*
 * Registers the stored properties of the three page kinds and implements their setters. A report
 * page keeps its paper size, orientation, margins and columns in millimetres and turns them into
 * its component size through SizeToPaper, which each paper setter calls last; multiplying by
 * zd01cm converts millimetres to component units throughout. Its background colour, picture and
 * frame live in a private picture view that PaintBackPicture sizes and draws. A dialog page
 * mirrors its position, size, caption, colour, font and border style into a window it creates, and
 * while loading lets a stored client size decide the outer size. A data page only gets a default
 * size.
 */
#include "zdClass_page.h"

#include "Graphics.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "zdClass_band.h"
#include "zdClass_picture.h"
#include "zdDataSets.h"
#include "zdDialogControl.h"
#include "zdDialogForm.h"
#include "zdPrinterLink.h"
#include "zdRes.h"

#include <algorithm>
#include <cmath>

namespace {

// Page columns are at least a millimetre wide, and a page has no more than
// zd::kMaxColumns of them.
int columnsThatFit(long double printableWidth)
{
    // Widths under one millimetre, zero and negative widths also give one column, so the result is
    // never below 1.
    if (!(printableWidth >= 1)) // NaN too
        return 1;
    // Example: 190.5 mm of printable width gives floor 190, then the smaller of that and
    // zd::kMaxColumns.
    return int(std::min<long double>(std::floor(printableWidth), zd::kMaxColumns));
}

// A length of the page in millimetres as a page can hold it (the
// millimetres of zd::kMaxPageExtent); NaN as 0.
long double pageLength(long double Millimetres)
{
    // The limit in millimetres, since zd::kMaxPageExtent is in component units.
    constexpr long double kMax = zd::kMaxPageExtent / zd01cm;
    // Negative lengths are kept down to -kMax rather than rejected; anything beyond either bound
    // becomes the bound.
    return std::isnan(Millimetres) ? 0 : std::clamp(Millimetres, -kMax, kMax);
}

// Gives each margin and column-width property a setter without a member function, writing the
// field through the pointer-to-member after clamping. It does not call SizeToPaper or recompute
// columns; AlignChildren and SetColumns read the margins later.
template <long double TzdReportPage::*Field>
void setPageLength(TzdReportPage& Page, long double Value)
{
    Page.*Field = pageLength(Value);
}

} // namespace

PLAT_DEFINE_ENUM(TzdDuplexMode, "dmNone", "dmVertical", "dmHorizontal", "dmSimplex")

PLAT_DEFINE_CLASS(TzdPage, c)
{
    c.property("Font", &TzdComponent::Font, &TzdComponent::SetFont);
    c.property("Visible", &TzdComponent::Visible, &TzdComponent::SetVisible).defaultValue(true);
}

PLAT_DEFINE_CLASS(TzdReportPage, c)
{
    using P = TzdReportPage;
    c.property("Orientation", &P::Orientation, &P::SetOrientation).defaultValue(plat::poPortrait);
    c.property("PaperWidth", &P::PaperWidth, &P::SetPaperWidth);
    c.property("PaperHeight", &P::PaperHeight, &P::SetPaperHeight);
    // A standard size replaces PaperWidth and PaperHeight from the lookup; a user size keeps the
    // width and height as they are.
    c.property("PaperSize", &P::PaperSize, &P::SetPaperSize);
    c.property("LeftMargin", &P::LeftMargin, &setPageLength<&P::LeftMargin>);
    c.property("RightMargin", &P::RightMargin, &setPageLength<&P::RightMargin>);
    c.property("TopMargin", &P::TopMargin, &setPageLength<&P::TopMargin>);
    c.property("BottomMargin", &P::BottomMargin, &setPageLength<&P::BottomMargin>);
    c.property("MirrorMargins", &P::MirrorMargins).defaultValue(false);
    // SetColumns caps the count by the printable width and rebuilds ColumnWidth and
    // ColumnPositions from the current margins.
    c.property("Columns", &P::Columns, &P::SetColumns).defaultValue(0);
    c.property("ColumnWidth", &P::ColumnWidth, &setPageLength<&P::ColumnWidth>);
    c.property("ColumnPositions", &P::ColumnPositions, &P::SetColumnPositions);
    c.property("Bin", &P::Bin).defaultValue(plat::DMBIN_AUTO);
    c.property("BinOtherPages", &P::BinOtherPages).defaultValue(plat::DMBIN_AUTO);
    c.property("BackPicture", &P::BackPicture, &P::SetBackPicture);
    c.property("BackPictureVisible", &P::BackPictureVisible).defaultValue(true);
    c.property("BackPicturePrintable", &P::BackPicturePrintable).defaultValue(true);
    c.property("BackPictureStretched", &P::BackPictureStretched).defaultValue(true);
    // SetPageCount ignores values below 1.
    c.property("PageCount", &P::PageCount, &P::SetPageCount).defaultValue(1);
    c.property<plat::ti::TColor>("Color", &P::Color, &P::SetColor).defaultValue(plat::clNone);
    c.property("DataSet", &P::DataSet, &P::SetDataSet);
    // Both the dataset and its name are stored; SetDataSetName looks the dataset up by the name.
    c.property("DataSetName", &P::DataSetName, &P::SetDataSetName);
    c.property("Duplex", &P::Duplex).defaultValue(dmNone);
    c.property("Frame", &P::Frame, &P::SetFrame);
    c.property("EndlessHeight", &P::EndlessHeight).defaultValue(false);
    c.property("EndlessWidth", &P::EndlessWidth).defaultValue(false);
    c.property("LargeDesignHeight", &P::LargeDesignHeight).defaultValue(false);
    c.property("OutlineText", &P::OutlineText);
    c.property("PrintIfEmpty", &P::PrintIfEmpty).defaultValue(true);
    c.property("PrintOnPreviousPage", &P::PrintOnPreviousPage).defaultValue(false);
    c.property("ShowTitleOnPreviousPage", &P::ShowTitleOnPreviousPage).defaultValue(true);
    c.property("ResetPageNumbers", &P::ResetPageNumbers).defaultValue(false);
    c.property("TitleBeforeHeader", &P::TitleBeforeHeader).defaultValue(true);
    c.property("HGuides", &P::HGuides, &P::SetHGuides);
    c.property("VGuides", &P::VGuides, &P::SetVGuides);
    c.property<TzdNotifyEvent>("OnAfterPrint", &P::OnAfterPrint);
    c.property<TzdNotifyEvent>("OnBeforePrint", &P::OnBeforePrint);
    c.property<TzdNotifyEvent>("OnManualBuild", &P::OnManualBuild);
}

PLAT_DEFINE_CLASS(TzdDialogPage, c)
{
    using P = TzdDialogPage;
    // SetBorderStyle passes the style to the window only while the window is hidden.
    c.property("BorderStyle", &P::BorderStyle, &P::SetBorderStyle).defaultValue(plat::fbsSizeable);
    c.property("Caption", &P::Caption, &P::SetCaption);
    c.property<plat::ti::TColor>("Color", &P::Color, &P::SetColor).defaultValue(plat::clBtnFace);
    c.property("Height", &TzdComponent::Height, &TzdComponent::SetHeight);
    // ClientHeight and ClientWidth are read from the window; their setters resize the window and
    // take its outer size back into the page.
    c.property("ClientHeight", &P::ClientHeight, &P::SetClientHeight);
    c.property("Left", &TzdComponent::Left, &TzdComponent::SetLeft);
    c.property("Position", &P::Position).defaultValue(plat::poScreenCenter);
    c.property("Top", &TzdComponent::Top, &TzdComponent::SetTop);
    c.property("Width", &TzdComponent::Width, &TzdComponent::SetWidth);
    c.property("ClientWidth", &P::ClientWidth, &P::SetClientWidth);
    c.property("WindowState", &P::WindowState).defaultValue(plat::wsNormal);
    c.property<TzdNotifyEvent>("OnActivate", &P::OnActivate);
    c.property<TzdNotifyEvent>("OnClick", &P::OnClick);
    c.property<TzdNotifyEvent>("OnCloseQuery", &P::OnCloseQuery);
    c.property<TzdNotifyEvent>("OnDeactivate", &P::OnDeactivate);
    c.property<TzdNotifyEvent>("OnHide", &P::OnHide);
    c.property<TzdNotifyEvent>("OnKeyDown", &P::OnKeyDown);
    c.property<TzdNotifyEvent>("OnKeyPress", &P::OnKeyPress);
    c.property<TzdNotifyEvent>("OnKeyUp", &P::OnKeyUp);
    c.property<TzdNotifyEvent>("OnShow", &P::OnShow);
    c.property<TzdNotifyEvent>("OnResize", &P::OnResize);
}

PLAT_DEFINE_CLASS(TzdDataPage, c)
{
    c.property("Height", &TzdComponent::Height, &TzdComponent::SetHeight);
    c.property("Left", &TzdComponent::Left, &TzdComponent::SetLeft);
    c.property("Top", &TzdComponent::Top, &TzdComponent::SetTop);
    c.property("Width", &TzdComponent::Width, &TzdComponent::SetWidth);
}

TzdPage::TzdPage(plat::TComponent* AOwner) : TzdComponent(AOwner) {}
TzdPage::~TzdPage() = default;

// ---------------------------------------------------------------------------
// Report page

TzdReportPage::TzdReportPage(plat::TComponent* AOwner)
    : TzdPage(AOwner)
    , m_columnPositions(new zd::TStringList)
    , m_hGuides(new zd::TStringList)
    , m_vGuides(new zd::TStringList)
    , m_backgroundView(new TzdPictureView(nullptr))
{
    NameStem = QStringLiteral("Page");
    // The view stretches without keeping aspect and starts with no colour, so a new page has no
    // background fill.
    m_backgroundView->KeepAspectRatio = false;
    m_backgroundView->SetColor(plat::clNone);
    // The lookup's result is not checked; SizeToPaper then makes the component size match whatever
    // paper values are held.
    plat::LookupPaperSize(m_paperSize, m_paperWidth, m_paperHeight);
    SizeToPaper();
}

TzdReportPage::~TzdReportPage()
{
    // The link is cleared before SetPage runs, so this page no longer points at the subreport
    // while it detaches.
    if (EmbeddingSubreport) {
        TzdSubreport* sub = EmbeddingSubreport;
        EmbeddingSubreport = nullptr;
        sub->SetPage(nullptr);
    }
    // Any other subreport still naming this page (a second one set on it
    // later) lets go now, while this is still a report page to talk to.
    if (plat::TComponent* owner = Owner())
        for (int i = 0; i < owner->ComponentCount(); ++i)
            if (auto* sub = dynamic_cast<TzdSubreport*>(owner->Components(i)); sub && sub->Page() == this)
                sub->SetPage(nullptr);
    // Unlinks the dataset through linkDataSet and clears the stored name.
    SetDataSet(nullptr);
    delete m_backgroundView;
    delete m_columnPositions;
    delete m_hGuides;
    delete m_vGuides;
}

QString TzdReportPage::ClassDisplayName() const
{
    return zdGetResources()->GetText(QStringLiteral("obRepPage"));
}

void TzdReportPage::SizeToPaper()
{
    // Rounded to the nearest unit; the component always covers the whole paper, margins included.
    SetWidth(std::nearbyint(m_paperWidth * zd01cm));
    SetHeight(std::nearbyint(m_paperHeight * zd01cm));
}

void TzdReportPage::SetPaperWidth(long double Value)
{
    // Any width change makes the paper a user size, so a standard size number never goes with
    // edited dimensions.
    m_paperWidth = pageLength(zdRound8(Value));
    m_paperSize = plat::DMPAPER_USER;
    SizeToPaper();
}

void TzdReportPage::SetPaperHeight(long double Value)
{
    m_paperHeight = pageLength(zdRound8(Value));
    m_paperSize = plat::DMPAPER_USER;
    SizeToPaper();
}

void TzdReportPage::SetPaperSize(int Value)
{
    // Stored even for user sizes, whose width and height are then left untouched and the component
    // is not resized.
    m_paperSize = Value;
    if (Value >= plat::DMPAPER_USER)
        return;
    long double width = 0, height = 0;
    // The lookup gives the portrait dimensions; in landscape they are swapped, e.g. 210 by 297
    // becomes 297 by 210. An unknown size keeps the old width and height.
    if (plat::LookupPaperSize(Value, width, height)) {
        if (m_orientation == plat::poLandscape)
            std::swap(width, height);
        m_paperWidth = width;
        m_paperHeight = height;
    }
    SizeToPaper();
}

void TzdReportPage::SetPaperFormat(int Size, long double Width, long double Height)
{
    // Sets all three at once without the lookup, so any size number can go with the given width
    // and height.
    m_paperSize = Size;
    m_paperWidth = pageLength(zdRound8(Width));
    m_paperHeight = pageLength(zdRound8(Height));
    SizeToPaper();
}

void TzdReportPage::ApplyPrinterDefaults()
{
    // All four margins become 10 mm; the printer's orientation is taken as it is, without the
    // margin rotation SetOrientation does.
    LeftMargin = RightMargin = TopMargin = BottomMargin = 10;
    const TzdPrinterDefaults d = zdCurrentPrinterDefaults();
    m_paperSize = d.Paper;
    m_paperWidth = d.PaperWidth;
    m_paperHeight = d.PaperHeight;
    m_orientation = d.Orientation;
    SizeToPaper();
}

void TzdReportPage::SetOrientation(plat::TPrinterOrientation Value)
{
    // Only a change rotates paper and margins. Example: portrait L10 R20 T30 B40 becomes landscape
    // L30 R40 T20 B10, and turning back restores L10 R20 T30 B40.
    if (Value != m_orientation) {
        std::swap(m_paperWidth, m_paperHeight);
        const long double left = LeftMargin, right = RightMargin, top = TopMargin, bottom = BottomMargin;
        if (Value == plat::poLandscape) {
            LeftMargin = top;
            RightMargin = bottom;
            TopMargin = right;
            BottomMargin = left;
        } else {
            LeftMargin = bottom;
            RightMargin = top;
            TopMargin = left;
            BottomMargin = right;
        }
        SizeToPaper();
    }
    m_orientation = Value;
}

void TzdReportPage::SetColumns(int Value)
{
    // Example: 210 mm paper with 10 mm margins leaves 190 mm; SetColumns(3) gives ColumnWidth
    // 63.33 and positions 0, 63.33 and 126.67 in millimetres.
    Value = std::min(Value, columnsThatFit(m_paperWidth - LeftMargin - RightMargin));
    m_columns = Value;
    m_columnPositions->Clear();
    // Zero or negative counts leave ColumnPositions empty and ColumnWidth unchanged.
    if (Value <= 0)
        return;
    ColumnWidth = (m_paperWidth - LeftMargin - RightMargin) / Value;
    for (int i = 0; i < Value; ++i)
        m_columnPositions->Add(plat::FloatToStr(i * ColumnWidth));
}

void TzdReportPage::SetColumnPositions(zd::TStringList* Value)
{
    // A null list keeps the current positions; otherwise the contents are copied and the page
    // keeps its own list.
    if (Value)
        m_columnPositions->Assign(*Value);
}

void TzdReportPage::SetHGuides(zd::TStringList* Value)
{
    if (Value)
        m_hGuides->Assign(*Value);
}

void TzdReportPage::SetVGuides(zd::TStringList* Value)
{
    if (Value)
        m_vGuides->Assign(*Value);
}

void TzdReportPage::RemoveAllGuides()
{
    m_hGuides->Clear();
    m_vGuides->Clear();
}

plat::TPicture* TzdReportPage::BackPicture() const
{
    // Picture, colour and frame are all held by the background view, not by the page.
    return m_backgroundView->Picture();
}

void TzdReportPage::SetBackPicture(plat::TPicture* Value)
{
    m_backgroundView->SetPicture(Value);
}

plat::TColor TzdReportPage::Color() const
{
    return m_backgroundView->Color();
}

void TzdReportPage::SetColor(plat::TColor Value)
{
    m_backgroundView->SetColor(Value);
}

TzdFrame* TzdReportPage::Frame() const
{
    return m_backgroundView->Frame();
}

void TzdReportPage::SetFrame(TzdFrame* Value)
{
    m_backgroundView->SetFrame(Value);
}

void TzdReportPage::SetPageCount(int Value)
{
    // Zero and negative counts keep the previous count.
    if (Value > 0)
        m_pageCount = Value;
}

void TzdReportPage::SetDataSet(TzdDataSet* Value)
{
    linkDataSet(m_dataSet, Value);
    // The name is kept so DataSetName still answers after the dataset is removed.
    m_dataSetName = Value ? Value->UserName() : QString();
}

QString TzdReportPage::DataSetName() const
{
    // While linked, the name comes from the dataset itself, so a rename of the dataset shows here.
    return m_dataSet ? m_dataSet->UserName() : m_dataSetName;
}

void TzdReportPage::SetDataSetName(const QString& Value)
{
    // The name is stored whether or not FindDataSet finds a dataset for it.
    m_dataSetName = Value;
    linkDataSet(m_dataSet, FindDataSet(m_dataSet, Value));
}

void TzdReportPage::Notification(plat::TComponent* AComponent, plat::TOperation Operation)
{
    TzdPage::Notification(AComponent, Operation);
    // Only the pointer is cleared; DataSetName then falls back to the name stored when the dataset
    // was linked or named.
    if (Operation == plat::opRemove && AComponent == m_dataSet)
        m_dataSet = nullptr;
}

void TzdReportPage::PaintBackPicture(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY,
                                     long double OffsetX, long double OffsetY)
{
    // The view is sized before the visibility check, so its size follows the page even when
    // nothing is drawn.
    if (BackPictureStretched) {
        m_backgroundView->SetWidth((m_paperWidth - LeftMargin - RightMargin) * zd01cm);
        m_backgroundView->SetHeight((m_paperHeight - TopMargin - BottomMargin) * zd01cm);
    } else {
        m_backgroundView->SetWidth(BackPicture()->Width());
        m_backgroundView->SetHeight(BackPicture()->Height());
    }
    // A hidden picture is never drawn; one not marked printable is skipped only when drawing for
    // the printer.
    if (!BackPictureVisible || (DrawingForPrinter && !BackPicturePrintable))
        return;
    // The picture starts at the printable area's corner, so the offsets add the scaled left and
    // top margins.
    m_backgroundView->Draw(Canvas, ScaleX, ScaleY, OffsetX + ScaleX * LeftMargin * zd01cm,
                           OffsetY + ScaleY * TopMargin * zd01cm);
}

void TzdReportPage::AlignChildren()
{
    // During alignment the page takes the printable area's size so the base class lays children
    // out inside the margins; SizeToPaper at the end puts back the full paper size.
    const long double printableWidth = (m_paperWidth - LeftMargin - RightMargin) * zd01cm;
    const long double printableHeight = (m_paperHeight - TopMargin - BottomMargin) * zd01cm;
    SetWidth(printableWidth);
    SetHeight(printableHeight);
    TzdPage::AlignChildren();
    // Iterates over a copy so a child changing the list during alignment cannot break the loop.
    for (TzdComponent* child : std::vector<TzdComponent*>(Children())) {
        auto* band = dynamic_cast<TzdBand*>(child);
        if (!band)
            continue;
        if (band->Vertical()) {
            // Vertical bands reach from their top to the bottom of the printable area.
            band->SetHeight(printableHeight - band->Top());
        } else if (m_columns > 1 && !band->InheritsFrom(TzdNullBand::StaticClass()) &&
                   !band->InheritsFrom(TzdReportSummary::StaticClass()) &&
                   !band->InheritsFrom(TzdPageHeader::StaticClass()) &&
                   !band->InheritsFrom(TzdPageFooter::StaticClass()) &&
                   !band->InheritsFrom(TzdReportTitle::StaticClass()) &&
                   !band->InheritsFrom(TzdOverlay::StaticClass())) {
            // With more than one column, data bands take one column's width; page-level bands such
            // as titles, headers, footers, summaries and overlays keep the full width.
            band->SetWidth(ColumnWidth * zd01cm);
        } else {
            band->SetWidth(printableWidth - band->Left());
        }
        // Each band aligns its own children after its size is set.
        band->AlignChildren();
    }
    SizeToPaper();
}

TzdBand* TzdReportPage::FirstBandOfClass(const plat::TClass* BandClass) const
{
    // Returns the first match in child order, subclasses included; a match that is not a band
    // gives null.
    for (TzdComponent* child : Children())
        if (child->InheritsFrom(BandClass))
            return dynamic_cast<TzdBand*>(child);
    return nullptr;
}

// ---------------------------------------------------------------------------
// Dialog page

TzdDialogPage::TzdDialogPage(plat::TComponent* AOwner) : TzdPage(AOwner)
{
    // The page's size is its window's from the start: its client size is
    // read there, in the designer and in a script alike.
    m_form = zd::newDialogPageForm();
    // The window starts with a client size of 0 until a load or the designer sets one; the page
    // font defaults to Tahoma 8.
    m_form->SetBorderStyle(m_borderStyle);
    m_form->SetKeyPreview(true);
    m_form->SetShowHint(true);
    m_form->SetClientWidth(0);
    m_form->SetClientHeight(0);
    Font()->SetName(QStringLiteral("Tahoma"));
    Font()->SetSize(8);
}

TzdDialogPage::~TzdDialogPage()
{
    // The class lock is held while children are deleted and the window is freed; the loop runs
    // over a copy of the list.
    const QMutexLocker lock(&zdClassLock());
    for (TzdComponent* c : std::vector<TzdComponent*>(Children()))
        delete c;
    zd::freeDialogPageForm(m_form);
}

QString TzdDialogPage::ClassDisplayName() const
{
    return zdGetResources()->GetText(QStringLiteral("obDlgPage"));
}

void TzdDialogPage::SetLeft(long double Value)
{
    TzdPage::SetLeft(Value);
    m_form->SetLeft(int(std::nearbyint(Left())));
}

void TzdDialogPage::SetTop(long double Value)
{
    TzdPage::SetTop(Value);
    m_form->SetTop(int(std::nearbyint(Top())));
}

// While the page loads, a stored client size is the one the window gets,
// and the page keeps the window's outer size that goes with it.
void TzdDialogPage::SetWidth(long double Value)
{
    // While loading with a stored client width, the stored Width is ignored and the page takes the
    // window's outer width instead; outside loading the window simply follows the page.
    if (IsLoading() && m_clientWidth != 0) {
        setBoundsDirect(Left(), Top(), m_form->Width(), Height());
        return;
    }
    TzdPage::SetWidth(Value);
    m_form->SetWidth(int(std::nearbyint(Width())));
}

void TzdDialogPage::SetHeight(long double Value)
{
    if (IsLoading() && m_clientHeight != 0) {
        setBoundsDirect(Left(), Top(), Width(), m_form->Height());
        return;
    }
    TzdPage::SetHeight(Value);
    m_form->SetHeight(int(std::nearbyint(Height())));
}

void TzdDialogPage::FontChanged()
{
    TzdPage::FontChanged();
    m_form->Font()->AssignFont(*Font());
}

void TzdDialogPage::SetBorderStyle(plat::TFormBorderStyle Value)
{
    m_borderStyle = Value;
    if (!m_form->Visible())
        m_form->SetBorderStyle(Value);
}

void TzdDialogPage::SetCaption(const QString& Value)
{
    m_caption = Value;
    m_form->SetCaption(Value);
}

void TzdDialogPage::SetColor(plat::TColor Value)
{
    m_color = Value;
    m_form->SetColor(Value);
}

// Read from the window each time, not from m_clientWidth or m_clientHeight.
long double TzdDialogPage::ClientWidth() const { return m_form->ClientWidth(); }
long double TzdDialogPage::ClientHeight() const { return m_form->ClientHeight(); }

// The window takes the client size, and the page its outer size. A file
// saved before the page read its client size from its window holds 0: no
// client size, the stored Width stands.
void TzdDialogPage::SetClientWidth(long double Value)
{
    // A zero client size in a file being loaded is skipped, so the stored Width decides the
    // window's size.
    if (IsLoading() && Value == 0)
        return;
    m_clientWidth = Value;
    m_form->SetClientWidth(int(std::nearbyint(Value)));
    // The page's width becomes the window's outer width for the new client width, set through
    // setBoundsDirect rather than SetWidth.
    setBoundsDirect(Left(), Top(), m_form->Width(), Height());
}

void TzdDialogPage::SetClientHeight(long double Value)
{
    if (IsLoading() && Value == 0)
        return;
    m_clientHeight = Value;
    m_form->SetClientHeight(int(std::nearbyint(Value)));
    setBoundsDirect(Left(), Top(), Width(), m_form->Height());
}

// ---------------------------------------------------------------------------
// Data page

TzdDataPage::TzdDataPage(plat::TComponent* AOwner) : TzdPage(AOwner)
{
    // A data page starts at 1000 by 1000 component units.
    SetWidth(1000);
    SetHeight(1000);
}

QString TzdDataPage::ClassDisplayName() const
{
    return zdGetResources()->GetText(QStringLiteral("obDataPage"));
}
