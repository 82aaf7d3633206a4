/*
 * Writes a PDF document incrementally as report pages arrive. StartExport resolves the file name,
 * sets up encryption, opens a QSaveFile (or buffers for OutputStream), writes the header and
 * reserves object 1 for the page tree. Each page's drawing goes into a separate content buffer by
 * swapping State's out and content, and ClosePage writes the page's images, content stream and
 * page object, then hands the finished bytes on. FinishExport appends fonts, page tree, optional
 * PDF/A objects, info, encryption, outline, link annotations, catalog and cross-reference table,
 * then commits; AbortExport or any failure drops the output and leaves the previous file.
 */
#include "zdExportPDF.h"
#include "zdExportPDF_p.h"
#include "zdPDFFont.h"

#include "Exceptions.h"
#include "Files.h"
#include "Graphics.h"
#include "Services.h"
#include "Streams.h"
#include "zdClass.h"
#include "zdClass_fill.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdClass_view.h"
#include "zdPrintPages.h"
#include "zdRes.h"
#include "zdUtils.h"
#include "zdZLib.h"
#include "zdrcExports.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cmath>

PLAT_DEFINE_ENUM(TzdPDFEncBit, "ePrint", "eModify", "eCopy", "eAnnot")
PLAT_DEFINE_SET(TzdPDFEncBits, TzdPDFEncBit)

PLAT_DEFINE_CLASS(TzdPDFExport, c)
{
    c.property("Compressed", &TzdPDFExport::Compressed).defaultValue(true);
    c.property("EmbeddedFonts", &TzdPDFExport::EmbeddedFonts).defaultValue(false);
    c.property("EmbedFontsIfProtected", &TzdPDFExport::EmbedFontsIfProtected).defaultValue(true);
    c.property("OpenAfterExport", &TzdPDFExport::OpenAfterExport).defaultValue(false);
    c.property("PrintOptimized", &TzdPDFExport::PrintOptimized);
    c.property("Outline", &TzdPDFExport::Outline);
    c.property("Background", &TzdPDFExport::Background);
    c.property("HTMLTags", &TzdPDFExport::HTMLTags);
    c.property("Quality", &TzdPDFExport::Quality);
    c.property("Transparency", &TzdPDFExport::Transparency);
    c.property<plat::ti::WideString>("Title", &TzdPDFExport::Title);
    c.property<plat::ti::WideString>("Author", &TzdPDFExport::Author);
    c.property<plat::ti::WideString>("Subject", &TzdPDFExport::Subject);
    c.property<plat::ti::WideString>("Keywords", &TzdPDFExport::Keywords);
    c.property<plat::ti::WideString>("Creator", &TzdPDFExport::Creator);
    c.property<plat::ti::WideString>("Producer", &TzdPDFExport::Producer);
    c.property("UserPassword", &TzdPDFExport::UserPassword);
    c.property("OwnerPassword", &TzdPDFExport::OwnerPassword);
    // Goes through the setter, so m_permissionValue stays in step with the flags.
    c.property("ProtectionFlags", &TzdPDFExport::ProtectionFlags, &TzdPDFExport::SetProtectionFlags);
    c.property("HideToolbar", &TzdPDFExport::HideToolbar);
    c.property("HideMenubar", &TzdPDFExport::HideMenubar);
    c.property("HideWindowUI", &TzdPDFExport::HideWindowUI);
    c.property("FitWindow", &TzdPDFExport::FitWindow);
    c.property("CenterWindow", &TzdPDFExport::CenterWindow);
    c.property("PrintScaling", &TzdPDFExport::PrintScaling);
    c.property("PdfA", &TzdPDFExport::PdfA);
}

namespace zd {

namespace {
// A larger number is written as this one: no page comes near it, and in
// hundredths it still fits the digit loop's 64-bit integer.
constexpr long double kMaxPdfNumber = 1e15L;
} // namespace

// Always two decimals, halves rounded away from zero: 3.14159 gives "3.14", −0.005 gives "−0.01",
// 0.004 gives "0.00"; infinities and NaN throw.
QByteArray pdfNum(long double Value)
{
    if (!std::isfinite(Value))
        throw plat::EInvalidOp(QStringLiteral("Invalid floating point operation"));
    const long double scaled = std::round(std::clamp(Value, -kMaxPdfNumber, kMaxPdfNumber) * 100.0L); // half away from zero
    if (scaled == 0)
        return QByteArrayLiteral("0.00");
    const bool negative = scaled < 0;
    // Trace for 0.05: scaled is 5, so the buffer fills from the right with '5', then '0', then
    // '.', then the loop's '0', giving "0.05".
    unsigned long long whole = (unsigned long long)std::fabs(scaled);
    // Digits from the right into a buffer, then one allocation.
    char digits[32];
    char* p = digits + sizeof digits;
    *--p = char('0' + whole % 10);
    whole /= 10;
    *--p = char('0' + whole % 10);
    whole /= 10;
    *--p = '.';
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative)
        *--p = '-';
    return QByteArray(p, qsizetype(digits + sizeof digits - p));
}

// Maps a 0–255 channel to two truncated decimals: 128 gives 128 * 100 / 256 = 50, "0.50"; 1 gives
// "0.00"; 0 gives "0" and 255 gives "1".
QByteArray pdfPageColorComponent(int Value)
{
    if (Value < 1)
        return "0";
    if (Value > 254)
        return "1";
    const int hundredths = Value * 100 / 256;
    QByteArray text = "0.";
    text += char('0' + hundredths / 10);
    text += char('0' + hundredths % 10);
    return text;
}

// Local time plus its UTC offset: an offset of −5400 s is 90 minutes, written "-01'30'"; an offset
// of 0 is written with '+'.
QByteArray pdfDate(const QDateTime& Time)
{
    const int offset = Time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return "D:" + Time.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + (offset < 0 ? '-' : '+') +
           QByteArray::number(minutes / 60).rightJustified(2, '0') + '\'' +
           QByteArray::number(minutes % 60).rightJustified(2, '0') + '\'';
}

// Hex UTF-16 with a byte order mark, four upper-case digits per code unit, so surrogate pairs come
// out as two units: "Aé" gives "<FEFF004100E9>".
QByteArray pdfTextString(const QString& Text)
{
    QByteArray out = "<FEFF";
    for (QChar ch : Text)
        out += QByteArray::number(ch.unicode(), 16).toUpper().rightJustified(4, '0');
    out += '>';
    return out;
}

// Other bytes, NUL and bytes above 127 included, pass unchanged.
QByteArray pdfEscapeLiteral(const QByteArray& Bytes)
{
    QByteArray out;
    out.reserve(Bytes.size());
    for (char b : Bytes) {
        switch (b) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '(': out += "\\("; break;
        case ')': out += "\\)"; break;
        case '\\': out += "\\\\"; break;
        default: out += b;
        }
    }
    return out;
}

} // namespace zd

namespace {

QByteArray deflate(const QByteArray& data)
{
    return zdDeflateBytes(data, zlQuick);
}

QByteArray newFileID()
{
    // 32 lower-case hex digits: the MD5 of a fresh UUID's braced, upper-cased text.
    const QByteArray guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1();
    return QCryptographicHash::hash(guid, QCryptographicHash::Md5).toHex();
}

// 8.3 x 2 digits, as the cross-reference table wants them.
QByteArray offsetText(qint64 offset)
{
    // 1234 gives "0000001234"; offsets of more than ten digits are not cut.
    return QByteArray::number(offset).rightJustified(10, '0');
}

} // namespace

void TzdPDFExport::State::streamObject(const QByteArray& data, bool openDict, bool compress)
{
    // Without openDict the caller has already opened the dictionary and written its own entries.
    // The data is compressed first, then encrypted for currentObject, and /Length counts those
    // final bytes, not the newline before endstream.
    if (openDict)
        put("<<");
    const QByteArray body = encrypt(compress ? deflate(data) : data, currentObject);
    put("/Length " + QByteArray::number(body.size()));
    if (compress)
        put("/Filter/FlateDecode");
    line(">>");
    line("stream");
    reserveMore(body.size() + 1);
    out += body;
    out += '\n';
    line("endstream");
    line("endobj");
}

long double TzdPDFExport::State::destinationTop(size_t k, long double Top) const
{
    // Top 0 means the page's top edge; otherwise, with page height 842, area top 30 and Top 100:
    // 842 − 30 − 100 × 0.75 = 737.
    if (Top == 0)
        return pageHeights[k];
    return pageHeights[k] - pageAreaTops[k] - Top * 0.75L;
}

QByteArray TzdPDFExport::State::colorText(plat::TColor color)
{
    // Black and white bypass the one-entry cache without changing it.
    if (color == 0)
        return "0 0 0";
    if (color == plat::clWhite)
        return "1 1 1";
    if (color == lastColor)
        return lastColorText;
    const plat::TColor rgb = plat::ColorToRGB(color);
    // ColorToRGB gives red in the low byte: 0x0080FF gives red 255, green 128, blue 0, so "1.00
    // 0.50 0.00".
    const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    lastColor = color;
    lastColorText = zd::pdfNum(r / 255.0L) + ' ' + zd::pdfNum(g / 255.0L) + ' ' + zd::pdfNum(b / 255.0L);
    return lastColorText;
}

// ---------------------------------------------------------------------------

TzdPDFExport::TzdPDFExport(plat::TComponent* AOwner) : TzdCustomExportFilter(AOwner), d(std::make_unique<State>())
{
    // Required before any export resource is used.
    zd::startExportsResourcesUnit();
    // Computes m_permissionValue from the default flags, so it holds even if the property is never
    // set.
    SetProtectionFlags(m_protectionFlags);
    // State reports what the file lacks through onMessage, which removes duplicates and forwards
    // to the report.
    d->onMessage = [this](const QString& Message) { addMessage(Message); };
}

TzdPDFExport::~TzdPDFExport()
{
    resetExportState();
}

TzdPDFPageInfo TzdPDFExport::PageInfoOf(TzdReportPage* Page)
{
    TzdPDFPageInfo info;
    info.Width = Page->Width();
    info.Height = Page->Height();
    info.LeftMargin = Page->LeftMargin;
    info.TopMargin = Page->TopMargin;
    info.RightMargin = Page->RightMargin;
    info.BottomMargin = Page->BottomMargin;
    info.Color = Page->Color();
    info.Frame = Page->Frame();
    info.MirrorMargins = Page->MirrorMargins;
    return info;
}

void TzdPDFExport::SetProtectionFlags(TzdPDFEncBits Value)
{
    m_protectionFlags = Value;
    int bits = 0;
    // Ordinals 0–3 times 4 give 4, 8, 16 and 32; subtracting 64 leaves every bit from 64 upwards
    // set in two's complement. All four flags give 15 × 4 − 64 = −4; print only gives −60; none
    // gives −64.
    for (TzdPDFEncBit b : {ePrint, eModify, eCopy, eAnnot})
        if (Value.contains(b))
            bits |= 1 << int(b);
    m_permissionValue = bits * 4 - 64;
}

QStringList TzdPDFExport::Messages() const
{
    return d->messages;
}

void TzdPDFExport::reportMessages()
{
    // The file is written: what it lacks is shown as the report shows its
    // errors, unless the report keeps them silent (they are in its list).
    if (d->messages.isEmpty() || !Report)
        return;
    TzdReport* report = Report->Report();
    // Shown only in message-box silent mode; in other modes they stay in the report's error list,
    // where addMessage put them.
    if (report && report->EngineOptions()->NewSilentMode == simMessageBoxes)
        zdErrorMessage(zdGetResources()->GetText(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                       d->messages.join(QStringLiteral("\r\n")));
}

void TzdPDFExport::addMessage(const QString& Message)
{
    // The same object on every label says the same thing once.
    if (d->messages.contains(Message))
        return;
    d->messages.append(Message);
    if (Report)
        Report->AddErrors({Message});
}

QString TzdPDFExport::GetMenuCaption() const
{
    return zdGetResources()->GetText(QStringLiteral("PDFexport"));
}

void TzdPDFExport::resetExportState()
{
    // Clears the per-export collections; the output buffers and the file are left to the callers.
    d->fonts.clear();
    d->pageHeights.clear();
    d->pageAreaTops.clear();
    d->pagePrepared.clear();
    d->annots.clear();
    d->objectOffsets.clear();
    d->pageObjects.clear();
    d->pageAnnotRefs.clear();
    d->dropPendingObjects();
    d->imageTable.clear();
    d->pageImagesFrom = 0;
    d->pageImages.clear();
}

bool TzdPDFExport::StartExport()
{
    if (FileName.isEmpty() && !OutputStream)
        return false;
    // A bare file name goes into DefaultPath; a name with any directory part is kept as it is.
    if (!FileName.isEmpty() && QFileInfo(FileName).fileName() == FileName && !DefaultPath.isEmpty())
        FileName = QDir(DefaultPath).filePath(FileName);
    d->messages.clear();
    d->encrypting = !OwnerPassword.isEmpty() || !UserPassword.isEmpty();
    // PDF/A drops encryption with a message and sets the EmbeddedFonts property itself, so it
    // stays on for later exports.
    if (PdfA) {
        if (d->encrypting)
            addMessage(QStringLiteral("Soubor PDF/A nelze zašifrovat: hesla nebyla použita"));
        d->encrypting = false;
        EmbeddedFonts = true;
    }
    // Passwords are checked before anything is created.
    d->fileID = FileIDSource ? FileIDSource() : newFileID();
    if (d->encrypting)
        computeSecurity();
    d->file.reset();
    d->out.clear();
    d->pieces.clear();
    d->handedOver = 0;
    d->writeFailed.clear();
    d->writeFailedError = 0;
    d->content.clear();
    d->pageOpen = false;
    // An empty memory stream takes the file as one block at the end: it
    // grows in place page by page instead of in pieces copied together.
    auto* memory = dynamic_cast<plat::TMemoryStream*>(OutputStream.get());
    // Any other stream, or a memory stream already holding data, receives its bytes as pieces at
    // the end.
    d->keepWhole = memory && memory->Size() == 0 && memory->Position() == 0;
    if (!OutputStream) {
        auto file = std::make_unique<QSaveFile>(FileName);
        if (!file->open(QIODevice::WriteOnly)) {
            // errno is captured at once, before anything else can change it.
            const int osError = errno;
            plat::RaiseFileError(true, FileName, osError, file->errorString());
        }
        d->file = std::move(file);
    }
    // Also drops objects left pending by an earlier aborted run.
    resetExportState();
    d->compressed = Compressed;
    d->lastColor = 0;
    d->lastColorText = "0 0 0";
    // The binary comment on a line of its own tells readers (and PDF/A
    // checkers) that the file holds binary data.
    d->line("%PDF-1.5");
    d->line("%\xE2\xE3\xCF\xD3");
    // Must be the first number allocated, 1, since every page names "1 0 R" as its parent and
    // writePageTree places object 1.
    d->allocate(); // the page tree, written last
    // Gates FinishExport and AbortExport: after one of them has run, both do nothing until the
    // next StartExport.
    d->started = true;
    return true;
}

void TzdPDFExport::OpenPage(TzdReportPage* Page, int Index)
{
    if (!Page)
        throw plat::Exception(QStringLiteral("The PDF export has no page to open"));
    OpenPageInfo(PageInfoOf(Page), Index);
}

namespace {

struct FrameSideGeometry {
    long double xl, xr, yt, yb, lw, rw, tw, bw;
};

// Strokes one segment with the line's colour, dash pattern and width, scaled by 0.75 like every
// length here.
void pageFrameGroup(TzdPDFExport::State& s, TzdFrameLine* line, long double x1, long double y1, long double x2,
                    long double y2)
{
    s.line(s.colorText(line->Color) + " RG");
    s.line(zd::pdfDashPattern(line->Style));
    s.line(zd::pdfNum(line->Width * 0.75L) + " w");
    s.line(zd::pdfNum(x1) + ' ' + zd::pdfNum(y1) + " m");
    s.line(zd::pdfNum(x2) + ' ' + zd::pdfNum(y2) + " l");
    s.line("S");
}

// Single-style sides are one stroke on the edge; double sides are two strokes shifted by that
// side's width to either side, with their ends moved by the adjoining sides' widths. A left side
// with lw 1.5 strokes at xl − 1.5 and xl + 1.5.
void writePageFrame(TzdPDFExport::State& s, TzdFrame* frame, const FrameSideGeometry& g)
{
    const auto& [xl, xr, yt, yb, lw, rw, tw, bw] = g;
    for (TzdFrameType side : {ftLeft, ftRight, ftTop, ftBottom}) {
        if (!frame->Typ.contains(side))
            continue;
        TzdFrameLine* l = frame->Line(side);
        if (l->Style != fsDouble) {
            switch (side) {
            case ftLeft: pageFrameGroup(s, l, xl, yt, xl, yb); break;
            case ftRight: pageFrameGroup(s, l, xr, yt, xr, yb); break;
            case ftTop: pageFrameGroup(s, l, xl, yt, xr, yt); break;
            case ftBottom: pageFrameGroup(s, l, xl, yb, xr, yb); break;
            }
            continue;
        }
        switch (side) {
        case ftLeft:
            pageFrameGroup(s, l, xl - lw, yt + tw, xl - lw, yb - bw);
            pageFrameGroup(s, l, xl + lw, yt - tw, xl + lw, yb + bw);
            break;
        case ftRight:
            pageFrameGroup(s, l, xr - rw, yt - tw, xr - rw, yb + bw);
            pageFrameGroup(s, l, xr + rw, yt + tw, xr + rw, yb - bw);
            break;
        case ftTop:
            pageFrameGroup(s, l, xl - 1.5L * lw, yt + tw, xr + 1.5L * rw, yt + tw);
            pageFrameGroup(s, l, xl + 0.5L * lw, yt - tw, xr - 0.5L * rw, yt - tw);
            break;
        case ftBottom:
            pageFrameGroup(s, l, xl - 1.5L * lw, yb - bw, xr + 1.5L * rw, yb - bw);
            pageFrameGroup(s, l, xl + 0.5L * lw, yb + bw, xr - 0.5L * rw, yb + bw);
            break;
        }
    }
}

constexpr long double kPointsPerMm = 72.0L / 25.4L;
constexpr long double kPixelsPerMm = 3.77953L; // zd01cm / 10

} // namespace

void TzdPDFExport::OpenPageInfo(const TzdPDFPageInfo& Page, int Index)
{
    State& s = *d;
    // Lists the prepared index of each exported page; exportedPosition maps back through this
    // list.
    s.pagePrepared.push_back(Index);
    s.pageIndex = Index;
    s.pageWidthPt = Page.Width * 0.75L;
    s.pageHeightPt = Page.Height * 0.75L;
    s.marginShiftX = Page.LeftMargin * 0.05L;
    s.marginShiftY = Page.TopMargin * 0.05L;
    s.pageHeights.push_back(s.pageHeightPt);
    // The printable area's top, measured from the page's top edge in points, for destinationTop.
    s.pageAreaTops.push_back(s.marginShiftY + Page.TopMargin * kPixelsPerMm * 0.75L);
    // Images of a page left open go to the file as they would have.
    s.writePendingObjects(true);
    s.imageUses.clear();
    s.content.clear();
    s.pageImages.clear();
    s.pageOpen = true;

    // The page's own drawing goes to the content stream, not the file.
    std::swap(s.out, s.content);
    // An even page of a book (odd index) has its margins exchanged: its
    // colour and frame stand where its objects do.
    long double leftMargin = Page.LeftMargin, rightMargin = Page.RightMargin;
    // With MirrorMargins, left 20 and right 10 on index 1 are drawn as left 10 and right 20.
    if (Page.MirrorMargins && Index % 2 == 1)
        std::swap(leftMargin, rightMargin);
    // Margins here are millimetres: 10 mm becomes 10 × 72 / 25.4 ≈ 28.35 pt. The fill covers the
    // area inside the margins.
    if (Page.Color != plat::clNone) {
        const plat::TColor rgb = plat::ColorToRGB(Page.Color);
        const QByteArray c = zd::pdfPageColorComponent(rgb & 0xFF) + ' ' +
                             zd::pdfPageColorComponent((rgb >> 8) & 0xFF) + ' ' +
                             zd::pdfPageColorComponent((rgb >> 16) & 0xFF);
        const QByteArray L = zd::pdfNum(leftMargin * kPointsPerMm);
        const QByteArray B = zd::pdfNum(Page.BottomMargin * kPointsPerMm);
        const QByteArray Rt = zd::pdfNum(s.pageWidthPt - rightMargin * kPointsPerMm);
        const QByteArray T = zd::pdfNum(s.pageHeightPt - Page.TopMargin * kPointsPerMm);
        s.line(zd::pdfNum(0) + " w");
        s.line(c + " RG");
        s.line(c + " rg");
        s.line(L + ' ' + B + " m");
        s.line(Rt + ' ' + B + " l");
        s.line(Rt + ' ' + T + " l");
        s.line(L + ' ' + T + " l");
        // Fills and strokes the path with a zero-width line in the same colour.
        s.line("B");
    }
    TzdFrame* frame = Page.Frame;
    // Drawn only with at least one side and a colour; margins go from millimetres to pixels with
    // kPixelsPerMm, then to points with 0.75.
    if (frame && !frame->Typ.empty() && frame->Color() != plat::clNone) {
        FrameSideGeometry g;
        g.xl = leftMargin * kPixelsPerMm * 0.75L;
        g.xr = (Page.Width - rightMargin * kPixelsPerMm) * 0.75L;
        g.yt = (Page.Height - Page.TopMargin * kPixelsPerMm) * 0.75L;
        g.yb = Page.BottomMargin * kPixelsPerMm * 0.75L;
        g.lw = frame->LeftLine()->Width * 0.75L;
        g.rw = frame->RightLine()->Width * 0.75L;
        g.tw = frame->TopLine()->Width * 0.75L;
        g.bw = frame->BottomLine()->Width * 0.75L;
        writePageFrame(s, frame, g);
    }
    std::swap(s.out, s.content);
}

void TzdPDFExport::WriteObject(TzdComponent* Obj)
{
    auto* view = dynamic_cast<TzdView*>(Obj);
    // Objects are drawn only while a page is open.
    if (!view || !view->Visibility().contains(vsExport) || !d->pageOpen)
        return;
    std::swap(d->out, d->content);
    struct Restore {
        State& s;
        ~Restore() { std::swap(s.out, s.content); }
    } restore{*d};
    exportObject(view);
}

void TzdPDFExport::ClosePage(TzdReportPage*, int)
{
    State& s = *d;
    if (!s.pageOpen)
        return;
    s.pageOpen = false;
    // The page's images before its content, which then learns their names.
    s.writePendingObjects(true);
    s.placeImageNames();
    // The content's number is allocated before the page's, so the content stream precedes its page
    // object in the file.
    const int n = s.allocate();
    s.header(n);
    s.streamObject(s.content, true, s.compressed);
    s.content.clear();
    // Fonts first used on this page get numbers now; writeFonts writes their objects at the end.
    for (auto& font : s.fonts)
        if (!font->Numbered) {
            font->ObjectNumber = s.allocate();
            font->Numbered = true;
        }
    const int p = s.allocate();
    s.pageObjects.push_back(p);
    s.header(p);
    s.line("<<");
    s.line("/Type /Page");
    s.line("/Parent 1 0 R");
    s.line("/MediaBox [0 0 " + zd::pdfNum(s.pageWidthPt) + ' ' + zd::pdfNum(s.pageHeightPt) + " ]");
    if (!s.pageAnnotRefs.isEmpty()) {
        s.line("/Annots [");
        s.put(s.pageAnnotRefs);
        s.line("]");
        s.pageAnnotRefs.clear();
    }
    s.line("/Group << /Type /Group /S /Transparency /CS /DeviceRGB >>");
    s.line("/Resources <<");
    s.put("/Font << ");
    // Every font numbered so far is listed, those of earlier pages included.
    for (auto& font : s.fonts)
        s.put(font->ResourceName + ' ' + zd::ref(font->ObjectNumber) + ' ');
    s.line(">>");
    if (!s.pageImages.empty()) {
        s.put("/XObject << ");
        for (int k : s.pageImages)
            s.put("/Im" + QByteArray::number(k) + ' ' + zd::ref(s.imageTable[size_t(k)].number) + ' ');
        s.line(">>");
    }
    s.line("/ProcSet [/PDF /Text /ImageC ]");
    s.line(">>");
    s.line("/Contents " + zd::ref(n));
    s.line(">>");
    s.line("endobj");
    // Images are shared within one page only; indices keep rising.
    for (size_t k = s.pageImagesFrom; k < s.imageTable.size(); ++k)
        s.imageTable[k] = {};
    s.pageImagesFrom = s.imageTable.size();
    s.pageImages.clear();
    // The finished page leaves memory: a long report never holds its whole
    // file at once.
    s.flushOut(FileName);
}

int TzdPDFExport::exportedPosition(int preparedIndex) const
{
    const auto& pages = d->pagePrepared;
    // Linear search for the first match; −1 when that prepared page was not exported.
    const auto it = std::find(pages.begin(), pages.end(), preparedIndex);
    return it == pages.end() ? -1 : int(it - pages.begin());
}

void TzdPDFExport::writeFonts()
{
    for (auto& font : d->fonts)
        font->WriteFontObjects(*d);
}

void TzdPDFExport::writePageTree()
{
    State& s = *d;
    // Records object 1's offset now, its number having been reserved at the start.
    s.place(1);
    s.header(1);
    s.line("<<");
    s.line("/Type /Pages");
    s.put("/Kids [");
    for (int p : s.pageObjects)
        s.put(zd::ref(p) + ' ');
    s.line("]");
    s.line("/Count " + QByteArray::number(qsizetype(s.pageObjects.size())));
    s.line(">>");
    s.line("endobj");
}

void TzdPDFExport::writeInfo()
{
    State& s = *d;
    const int i = s.allocate();
    s.header(i);
    s.line("<<");
    s.line("/Title " + s.textString(Title, i));
    s.line("/Author " + s.textString(Author, i));
    s.line("/Subject " + s.textString(Subject, i));
    s.line("/Keywords " + s.textString(Keywords, i));
    s.line("/Creator " + s.textString(Creator, i));
    s.line("/Producer " + s.textString(Producer, i));
    const QByteArray date = zd::pdfDate(s.documentTime);
    // Encrypted under the info object's number when encrypting; otherwise the date goes as a plain
    // literal.
    const QByteArray dateText = s.encrypting ? s.textString(QString::fromLatin1(date), i) : "(" + date + ")";
    s.line("/CreationDate " + dateText);
    s.line("/ModDate " + dateText);
    s.line(">>");
    s.line("endobj");
}

namespace {

struct OutlineNode {
    QString title;
    int page = -1; // exported position
    int top = 0;
    std::vector<OutlineNode> children;
    int number = 0;
};

// Walks the outline depth-first with LevelInto and LevelUp, mapping each item's prepared page to
// its exported position.
void collectOutline(TzdCustomOutline& outline, std::vector<OutlineNode>& into,
                    const std::function<int(int)>& exportedPosition)
{
    const int count = outline.ItemCount();
    for (int i = 0; i < count; ++i) {
        OutlineNode node;
        int page = 0, top = 0;
        outline.ReadItem(i, node.title, page, top);
        node.page = exportedPosition(page);
        if (node.page < 0)
            continue; // left out with its whole subtree
        node.top = top;
        outline.LevelInto(i);
        collectOutline(outline, node.children, exportedPosition);
        outline.LevelUp();
        into.push_back(std::move(node));
    }
}

// Pre-order numbering; writeOutlineNodes allocates in the same pre-order, so each number matches
// what allocate gives. With root 40, A (child A1) and B get 41, 42 and 43.
void numberOutline(std::vector<OutlineNode>& nodes, int& next)
{
    for (auto& n : nodes) {
        n.number = next++;
        numberOutline(n.children, next);
    }
}

void writeOutlineNodes(TzdPDFExport::State& s, std::vector<OutlineNode>& nodes, int parent)
{
    for (size_t k = 0; k < nodes.size(); ++k) {
        OutlineNode& n = nodes[k];
        // The number allocated here is already in n.number, provided the order matches
        // numberOutline's.
        s.allocate();
        s.header(n.number);
        s.line("<<");
        s.line("/Title " + s.textString(n.title, n.number));
        s.line("/Parent " + zd::ref(parent));
        if (k > 0)
            s.line("/Prev " + zd::ref(nodes[k - 1].number));
        if (k + 1 < nodes.size())
            s.line("/Next " + zd::ref(nodes[k + 1].number));
        if (!n.children.empty()) {
            s.line("/First " + zd::ref(n.children.front().number));
            s.line("/Last " + zd::ref(n.children.back().number));
            // /Count counts direct children only.
            s.line("/Count " + QByteArray::number(qsizetype(n.children.size())));
        }
        // Left 0, the rounded top from destinationTop, zoom 0.
        const long double top = std::nearbyint(s.destinationTop(size_t(n.page), n.top));
        s.line("/Dest [" + QByteArray::number(s.pageObjects[size_t(n.page)]) + " 0 R /XYZ 0 " +
               QByteArray::number(qint64(top)) + " 0]");
        s.line(">>");
        s.line("endobj");
        writeOutlineNodes(s, n.children, n.number);
    }
}

} // namespace

int TzdPDFExport::writeOutline()
{
    TzdCustomPreviewPages* pages = Report ? Report->ActivePreviewPages() : nullptr;
    TzdCustomOutline* outline = OutlineSource ? OutlineSource : (pages ? pages->Outline() : nullptr);
    // 0 means no outline, so the catalog gets no /Outlines entry.
    if (!outline)
        return 0;
    std::vector<OutlineNode> roots;
    outline->LevelRoot();
    collectOutline(*outline, roots, [this](int page) { return exportedPosition(page); });
    // Leaves the outline's cursor at its root for other users.
    outline->LevelRoot();
    if (roots.empty())
        return 0;
    State& s = *d;
    const int root = s.allocate();
    int next = root + 1;
    numberOutline(roots, next);
    s.header(root);
    s.line("<<");
    s.line("/Type /Outlines");
    s.line("/Count " + QByteArray::number(qsizetype(roots.size())));
    s.line("/First " + zd::ref(roots.front().number));
    s.line("/Last " + zd::ref(roots.back().number));
    s.line(">>");
    s.line("endobj");
    writeOutlineNodes(s, roots, root);
    return root;
}

void TzdPDFExport::writeAnnots()
{
    State& s = *d;
    for (const TzdPDFAnnot& a : s.annots) {
        // Annotation numbers were reserved while pages were written; place records their offsets
        // now.
        s.place(a.Number);
        s.header(a.Number);
        s.line("<<");
        s.line("/Type /Annot");
        s.line("/Subtype /Link");
        s.line("/Rect [" + a.Rect + "]");
        s.line("/F 4"); // printed with the page, as PDF/A asks
        if (!a.Hyperlink.isEmpty()) {
            s.line("/BS << /W 0 >>");
            s.line("/A <<");
            // Encrypted: the raw bytes are encrypted, then escaped.
            s.line("/URI " + (s.encrypting ? s.literal(a.HyperlinkBytes, a.Number) : a.Hyperlink));
            s.line("/Type /Action");
            s.line("/S /URI");
            s.line(">>");
        } else {
            // Links name prepared pages; only an exported page is a target.
            const int k = exportedPosition(a.TargetPageIndex);
            // A link to a page that was not exported becomes an annotation without a destination.
            if (k >= 0) {
                s.line("/Border [16 16 0]");
                s.line("/Dest [" + QByteArray::number(s.pageObjects[size_t(k)]) + " 0 R /XYZ null " +
                       QByteArray::number(qint64(std::nearbyint(s.destinationTop(size_t(k), a.TargetTop)))) +
                       " null]");
            }
        }
        s.line(">>");
        s.line("endobj");
    }
}

void TzdPDFExport::writeCatalog(int outlineRoot)
{
    State& s = *d;
    const int c = s.allocate();
    s.header(c);
    s.line("<<");
    s.line("/Type /Catalog");
    s.line("/Version /1.5");
    s.line("/MarkInfo << /Marked true >>");
    s.line("/Pages " + zd::ref(1));
    // Follows the Outline property even when no outline was written.
    s.line(Outline ? "/PageMode /UseOutlines" : "/PageMode /UseNone");
    if (outlineRoot)
        s.line("/Outlines " + zd::ref(outlineRoot));
    if (PdfA) {
        s.line("/Metadata " + zd::ref(s.metadataObject));
        s.line("/OutputIntents [ " + zd::ref(s.outputIntentObject) + " ]");
        s.line("/StructTreeRoot " + zd::ref(s.structTreeRootObject));
    }
    s.line("/ViewerPreferences <<");
    if (!Title.isEmpty())
        s.line("/DisplayDocTitle true");
    if (HideToolbar)
        s.line("/HideToolbar true");
    if (HideMenubar)
        s.line("/HideMenubar true");
    if (HideWindowUI)
        s.line("/HideWindowUI true");
    if (FitWindow)
        s.line("/FitWindow true");
    if (CenterWindow)
        s.line("/CenterWindow true");
    // The entry takes a name: readers ignore a Boolean here.
    if (!PrintScaling)
        s.line("/PrintScaling /None");
    s.line(">>");
    s.line(">>");
    s.line("endobj");
}

void TzdPDFExport::writeXrefAndTrailer(int catalog, int info, int encryption)
{
    State& s = *d;
    // Offset of the "xref" keyword, written after startxref.
    const qint64 x = s.offset();
    // One entry per object after the free object 0, which /Size counts too: 12 objects give "0 13"
    // and /Size 13. Offset k must belong to object k + 1.
    const QByteArray size = QByteArray::number(qsizetype(s.objectOffsets.size()) + 1);
    s.line("xref");
    s.line("0 " + size);
    s.line("0000000000 65535 f");
    for (qint64 offset : s.objectOffsets)
        s.line(offsetText(offset) + " 00000 n");
    s.line("trailer");
    s.line("<<");
    s.line("/Size " + size);
    s.line("/Root " + zd::ref(catalog));
    s.line("/Info " + zd::ref(info));
    s.line("/ID [<" + s.fileID + "><" + s.fileID + ">]");
    if (encryption)
        s.line("/Encrypt " + zd::ref(encryption));
    s.line(">>");
    s.line("startxref");
    s.line(QByteArray::number(x));
    s.line("%%EOF");
}

void TzdPDFExport::State::flushOut(const QString& fileName)
{
    // Bytes go to the file, stay in out for a keepWhole stream, or become a piece for other
    // streams.
    if (out.isEmpty())
        return;
    if (file) {
        // After a failed write the file is never committed, and every later
        // hand-over fails the same way.
        // The device's own buffer is emptied at once: a write that fails
        // there would otherwise surface only as the file is closed, which
        // the commit does not check.
        if (writeFailed.isEmpty() && (file->write(out) != out.size() || !file->flush())) {
            writeFailedError = errno;
            writeFailed = QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, file->errorString());
        }
        if (!writeFailed.isEmpty()) {
            plat::EWriteError e(writeFailed);
            e.setFileError(fileName, writeFailedError);
            throw e;
        }
        // handedOver counts every byte passed on, so commitOutput can reserve the joined size.
        handedOver += out.size();
        // The buffer is kept for the next page: its memory is already there.
        out.truncate(0);
        return;
    }
    // The bytes stay in out, which grows until commitOutput.
    if (keepWhole)
        return;
    handedOver += out.size();
    pieces.push_back(std::move(out));
    out = QByteArray();
}

void TzdPDFExport::commitOutput()
{
    State& s = *d;
    s.flushOut(FileName);
    if (OutputStream) {
        // The stream receives the file only now, whole: a failed export
        // leaves it as it was.
        auto* memory = dynamic_cast<plat::TMemoryStream*>(OutputStream.get());
        // Still empty: the buffer is handed over whole and the position set to its end.
        if (s.keepWhole && memory && memory->Size() == 0 && memory->Position() == 0) {
            memory->setBytes(std::move(s.out));
            s.out = QByteArray();
            memory->Seek(0, plat::soEnd);
            return;
        }
        if (s.keepWhole) {
            // Written to meanwhile: the file goes after what is there.
            s.pieces.push_back(std::move(s.out));
            s.out = QByteArray();
        }
        // A memory stream emptied since the start gets the pieces joined into one buffer of
        // handedOver bytes.
        if (memory && memory->Size() == 0 && memory->Position() == 0) {
            QByteArray whole;
            whole.reserve(s.handedOver);
            for (QByteArray& piece : s.pieces) {
                whole += piece;
                piece = QByteArray();
            }
            s.pieces.clear();
            memory->setBytes(std::move(whole));
            memory->Seek(0, plat::soEnd);
            return;
        }
        // Any other stream receives the pieces in order at its current position.
        for (QByteArray& piece : s.pieces) {
            OutputStream->WriteBuffer(piece.constData(), piece.size());
            piece = QByteArray();
        }
        s.pieces.clear();
        return;
    }
    int osError = 0;
    // commitSaveFile replaces the target; a non-empty reason means it failed, and the file is
    // dropped uncommitted.
    if (const QString reason = plat::commitSaveFile(*s.file, &osError); !reason.isEmpty()) {
        s.file.reset();
        plat::EWriteError e(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, reason));
        e.setFileError(FileName, osError);
        throw e;
    }
    s.file.reset();
}

void TzdPDFExport::dropExport()
{
    resetExportState();
    d->out.clear();
    d->pieces.clear();
    d->handedOver = 0;
    // Also drops a file stream left by a failed commit.
    d->file.reset(); // when not committed, the previous file stays
}

void TzdPDFExport::AbortExport()
{
    if (!d->started)
        return;
    d->started = false;
    dropExport();
}

void TzdPDFExport::FinishExport()
{
    State& s = *d;
    if (!s.started)
        return;
    s.started = false;
    // Runs on every exit, success included, after commitOutput has already delivered the file.
    struct Cleanup {
        TzdPDFExport& f;
        ~Cleanup() { f.dropExport(); }
    } cleanup{*this};
    s.writePendingObjects(true); // of a page left open
    // A failed image fails the export: the previous file stays.
    s.raiseImageFailure();
    if (s.pageObjects.empty())
        throw plat::Exception(zd::NoPageToExportText());
    // One moment for the information dictionary and the metadata, which
    // must agree.
    s.documentTime = Clock ? Clock() : QDateTime::currentDateTime();
    // After writeInfo and writeCatalog, their numbers are read as objectOffsets.size(), which
    // holds only while each is the highest number allocated so far.
    writeFonts();
    writePageTree();
    if (PdfA)
        writePdfAObjects();
    writeInfo();
    const int info = int(s.objectOffsets.size());
    int encryption = 0;
    if (s.encrypting)
        writeEncryptionDictionary(encryption);
    const int outlineRoot = Outline ? writeOutline() : 0;
    if (!s.annots.empty())
        writeAnnots();
    writeCatalog(outlineRoot);
    const int catalog = int(s.objectOffsets.size());
    writeXrefAndTrailer(catalog, info, encryption);
    commitOutput();
    reportMessages();
    // Only files are opened, after the messages are shown.
    if (OpenAfterExport && !OutputStream)
        plat::Services().ShellOpen(FileName);
}
