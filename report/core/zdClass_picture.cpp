/*
 * Gives the picture object its stored properties, its drawing and its loading. A picture comes in
 * through SetPicture, through GetData from a linked file or a blob field, or through
 * LoadGraphicFromStream and LoadGraphicFromBytes. Loading from a linked file or through
 * loadGraphic first calls releaseOtherPicture, which drops a different raster decoding before new
 * bytes are decoded. The picture's change event runs handlePictureChange, which reapplies AutoSize
 * and sets PictureChanged; DiffAttributes later turns that flag into a cache entry and an
 * ImageIndex. Draw paints at once, while Painting returns a closure over a copy of the graphic.
 * Both take their geometry from place and their clipping from paintGraphic.
 */
#include "zdClass_picture.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "Files.h"
#include "Graphics.h"
#include "Streams.h"
#include "zdClass_services.h"
#include "zdDataSets.h"
#include "zdRes.h"
#include "zdUtils.h"

#include <QImage>

namespace {

// A linked picture file larger than this is taken as no picture: it would
// not decode within the bound of the picture codecs anyway.
constexpr qint64 kMaxLinkedPictureBytes = 256LL * 1024 * 1024;

} // namespace

PLAT_DEFINE_CLASS(TzdPictureView, c)
{
    zd::ViewProperties<TzdPictureView> v{c};
    v.Cursor();
    c.property("AutoSize", &TzdPictureView::AutoSize, &TzdPictureView::SetAutoSize).defaultValue(false);
    c.property("Center", &TzdPictureView::Center).defaultValue(false);
    v.DataField();
    v.DataSet();
    v.DataSetName();
    v.Frame();
    v.FillType();
    v.Fill();
    c.property("FileLink", &TzdPictureView::FileLink);
    // ImageIndex and Picture are each written only while their flag is set, not by comparison with
    // a default value.
    c.property("ImageIndex", &TzdPictureView::ImageIndex).stored([](const TzdPictureView& p) {
        return p.ImageIndexStored;
    });
    c.property("KeepAspectRatio", &TzdPictureView::KeepAspectRatio).defaultValue(true);
    c.property("Picture", &TzdPictureView::Picture, &TzdPictureView::SetPicture).stored([](const TzdPictureView& p) {
        return p.PictureStored;
    });
    c.property("Stretched", &TzdPictureView::Stretched).defaultValue(true);
    v.TagStr();
    v.URL();
    c.property("HightQuality", &TzdPictureView::HightQuality);
    c.property("Transparent", &TzdPictureView::Transparent, &TzdPictureView::SetTransparent);
    c.property<plat::ti::TColor>("TransparentColor", &TzdPictureView::TransparentColor);
}

namespace {

// An index into the object-button image list. Draw checks the list's size first, so a shorter list
// draws no placeholder instead of failing.
constexpr int kPlaceholderImage = 3; // the picture object's palette image
constexpr qint64 kGraphicHeaderSize = 8;

// Builds the number from the last byte down to the first, so the first byte ends lowest. For
// example, bytes 01 00 read with size 2 give 1. The caller must make sure that at + size lies
// within the array; graphicHeaderSize does this by checking for at least 8 bytes.
quint32 littleEndian(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

} // namespace

TzdPictureView::TzdPictureView(plat::TComponent* AOwner) : TzdView(AOwner), m_picture(new plat::TPicture)
{
    // Takes the full-attribute style out of the style inherited from the view.
    SetObjectStyle(ObjectStyle() - TzdObjectStyle{osFullAttributes});
    // From here on, any change of the held picture passes through handlePictureChange, so AutoSize
    // and PictureChanged follow it.
    m_picture->SetOnChange([this](plat::TPicture*) { handlePictureChange(); });
}

TzdPictureView::~TzdPictureView()
{
    // The handler is removed before the picture is deleted, so no change event raised while the
    // picture goes can reach this view.
    m_picture->SetOnChange({});
    delete m_picture;
}

QString TzdPictureView::ClassDisplayName() const
{
    return zdGetResources()->GetText(QStringLiteral("obPicture"));
}

void TzdPictureView::SetPicture(plat::TPicture* Value)
{
    m_picture->Assign(Value);
}

void TzdPictureView::SetAutoSize(bool Value)
{
    // The flag is kept even when nothing can be sized yet. Turning AutoSize off leaves the current
    // size as it is. handlePictureChange calls this again, so an AutoSize view follows each new
    // picture.
    m_autoSize = Value;
    if (Value && !m_picture->Empty())
        setSizeDirect(m_picture->Width(), m_picture->Height());
}

void TzdPictureView::handlePictureChange()
{
    // AutoSize is applied first, then the flag is set that DiffAttributes uses to cache the new
    // picture.
    SetAutoSize(m_autoSize);
    PictureChanged = true;
}

// ---------------------------------------------------------------------------
// Drawing

// Where and how the graphic goes, from BeginDraw's pixels.
struct TzdPictureView::Placement {
    // The target in pixels. When the graphic is not stretched it may be larger than the object,
    // and then clip limits it to the object's own rectangle.
    plat::TRect rect;
    bool clipped = false; // drawn at its own size inside clip
    plat::TRect clip;
    plat::TColor key = plat::clNone;
    bool transparent = false;
    bool highQuality = false;
    bool printing = false;
};

// Stretched with KeepAspectRatio: for a 200x100 pixel object and a 400x100 graphic, kx is 0.5 and
// ky is 1. Since kx < ky, the bottom becomes top + round(100*0.5) = top + 50, and centring adds dy
// = (100-50)/2 = 25. A graphic with zero width or height makes both factors 0, which gives an
// empty rectangle. Unstretched, the natural size is scaled by DrawScaleX and DrawScaleY.
TzdPictureView::Placement TzdPictureView::place(const plat::TGraphic& Graphic) const
{
    Placement p;
    const int gw = Graphic.Width(), gh = Graphic.Height();
    plat::TRect r(PixX, PixY, PixX1, PixY1);
    p.clipped = !Stretched;
    p.clip = r;
    if (Stretched) {
        if (KeepAspectRatio) {
            const long double kx = gw == 0 ? 0 : static_cast<long double>(PixWidth) / gw;
            const long double ky = gh == 0 ? 0 : static_cast<long double>(PixHeight) / gh;
            if (kx < ky)
                r.Bottom = r.Top + zd::roundPixel(gh * kx);
            else
                r.Right = r.Left + zd::roundPixel(gw * ky);
            if (Center) {
                const int dx = (PixWidth - r.Width()) / 2, dy = (PixHeight - r.Height()) / 2;
                r = plat::TRect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy);
            }
        }
    } else {
        const int w = zd::roundPixel(gw * DrawScaleX), h = zd::roundPixel(gh * DrawScaleY);
        // When the graphic is larger than the object, these offsets are negative: a 300-pixel
        // width in a 200-pixel object moves it 50 pixels left, and the clip keeps the middle.
        if (Center) {
            r.Left += (PixWidth - w) / 2;
            r.Top += (PixHeight - h) / 2;
        }
        r.Right = r.Left + w;
        r.Bottom = r.Top + h;
    }
    p.rect = r;
    // See-through only by a colour: without one the picture is drawn as it
    // is, by its own alpha where it has one.
    p.transparent = m_transparent && TransparentColor != plat::clNone;
    // A key colour is passed only together with the transparent flag, so clNone always goes with
    // non-transparent drawing.
    p.key = p.transparent ? TransparentColor : plat::clNone;
    p.highQuality = HightQuality;
    p.printing = DrawingForPrinter;
    return p;
}

// A clip saved here is restored on both the normal path and the exception path, so the canvas's
// clip stays paired even when painting raises.
void TzdPictureView::paintGraphic(plat::TCanvas& Canvas, const Placement& P, const plat::TGraphic* Graphic)
{
    if (P.clipped) {
        Canvas.SaveClip();
        Canvas.IntersectClipRect(P.clip);
    }
    try {
        zdPaintGraphic(Canvas, P.rect, Graphic, P.key, P.transparent, P.highQuality, P.printing);
    } catch (...) {
        if (P.clipped)
            Canvas.RestoreClip();
        throw;
    }
    if (P.clipped)
        Canvas.RestoreClip();
}

void TzdPictureView::Draw(plat::TCanvas* Canvas, long double ScaleX, long double ScaleY, long double OffsetX,
                          long double OffsetY)
{
    // BeginDraw works out the Pix* rectangle and DrawCanvas. A null DrawCanvas means there is
    // nothing to draw on.
    BeginDraw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    if (!DrawCanvas)
        return;
    if (!SkipBackground)
        DrawBackground();
    plat::TGraphic* graphic = m_picture->Graphic();
    // An empty picture still gets its frame. In design mode it also gets the palette icon, placed
    // 1 and 2 pixels in from the top-left corner.
    if (!graphic || graphic->Empty()) {
        if (DesignMode) {
            const zd::ImageList& images = zdGetResources()->GetObjectButtonImages();
            if (images.size() > kPlaceholderImage) {
                const QImage& image = images[kPlaceholderImage];
                DrawCanvas->DrawImage(plat::Bounds(PixX + 1, PixY + 2, image.width(), image.height()), image,
                                      plat::TRect(0, 0, image.width(), image.height()));
            }
        }
        DrawFrame();
        return;
    }
    // The order is background, then graphic, then frame, so the frame is always on top of the
    // picture.
    paintGraphic(*DrawCanvas, place(*graphic), graphic);
    DrawFrame();
}

zd::ViewPainting TzdPictureView::Painting(plat::TCanvas& Canvas, long double ScaleX, long double ScaleY,
                                          long double OffsetX, long double OffsetY)
{
    BeginDraw(&Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    DrawCanvas = nullptr; // asked, not drawn on: the object keeps no hold of it
    const plat::TGraphic* graphic = m_picture->Graphic();
    if (!graphic || graphic->Empty())
        return {};
    // The closure draws from its own copy and from a placement computed now, so a later record's
    // picture loaded into m_picture does not change what it paints.
    std::shared_ptr<const plat::TGraphic> copy = plat::CopyGraphic(*graphic);
    zd::ViewPainting background = SkipBackground ? zd::ViewPainting() : BackgroundPainting();
    return [background, placement = place(*graphic), copy, frame = FramePainting()](plat::TCanvas& c) {
        if (background)
            background(c);
        paintGraphic(c, placement, copy.get());
        if (frame)
            frame(c);
    };
}

// ---------------------------------------------------------------------------
// Data

namespace {

// The bytes of a database graphic header that Bytes starts with (1, 0100
// hex, and the size of the stream they came from less the header); 0
// without one.
qint64 graphicHeaderSize(const QByteArray& Bytes, qint64 StreamSize)
{
    // Example: a 108-byte stream starting 01 00 00 01 64 00 00 00 has 1, then 0x0100, then 100 =
    // 108 - 8. The header is therefore 8 bytes. Any mismatch, or fewer than 8 bytes, gives 0 and
    // the bytes are used whole.
    if (Bytes.size() < kGraphicHeaderSize)
        return 0;
    return littleEndian(Bytes, 0, 2) == 1 && littleEndian(Bytes, 2, 2) == 0x0100
                   && qint64(littleEndian(Bytes, 4, 4)) == StreamSize - kGraphicHeaderSize
               ? kGraphicHeaderSize
               : 0;
}

} // namespace

qint32 TzdPictureView::LoadGraphicFromStream(plat::TStream& Stream, bool FromStart)
{
    // With FromStart the stream is rewound. Otherwise everything from the current position up to
    // the end is taken. A position beyond the size gives an empty buffer.
    const qint64 start = FromStart ? 0 : Stream.Position();
    Stream.SetPosition(start);
    const qint64 size = Stream.Size();
    QByteArray bytes(int(std::max<qint64>(0, size - start)), Qt::Uninitialized);
    Stream.ReadBuffer(bytes.data(), bytes.size());
    // The header check compares against the whole stream's size, not against the bytes read from
    // the current position.
    const qint64 header = graphicHeaderSize(bytes, size);
    Stream.SetPosition(start + header);
    const qint32 result = loadGraphic(header > 0 ? bytes.mid(header) : bytes);
    // On success the stream is left at its end. After an unrecognised format it stays just past
    // any header.
    if (result == 0)
        Stream.SetPosition(size);
    return result;
}

qint32 TzdPictureView::LoadGraphicFromBytes(const QByteArray& Bytes)
{
    const qint64 header = graphicHeaderSize(Bytes, Bytes.size());
    return loadGraphic(header > 0 ? Bytes.mid(header) : Bytes);
}

qint32 TzdPictureView::loadGraphic(const QByteArray& Bytes)
{
    // The format is recognised from the bytes alone. An unknown format empties the picture and
    // returns kInvalidArgument without raising.
    std::unique_ptr<plat::TGraphic> graphic = plat::CreateGraphic(plat::DetectGraphicKind(Bytes));
    if (!graphic) {
        m_picture->Clear();
        return kInvalidArgument;
    }
    // The old decoding is dropped before the new bytes are decoded, so two decodings are never
    // held side by side.
    releaseOtherPicture(Bytes);
    graphic->LoadFromBytes(Bytes);
    const bool png = dynamic_cast<plat::TPngImage*>(graphic.get()) != nullptr;
    m_picture->SetGraphic(std::move(graphic));
    // A PNG graphic gets an explicit handlePictureChange after it is installed, so AutoSize and
    // PictureChanged follow it.
    if (png)
        handlePictureChange();
    return 0;
}

void TzdPictureView::releaseOtherPicture(const QByteArray& Bytes)
{
    // A picture that failed to load stops the run: the one before is not
    // kept for it, and so never decoded beside the next (a label with a
    // photo of its own holds one at a time). The same bytes again keep
    // their decoding.
    const plat::TGraphic* graphic = m_picture->Graphic();
    // Only raster and bitmap graphics are cleared, and only when their saved bytes differ from the
    // incoming ones. Other graphic kinds stay until they are replaced.
    if ((dynamic_cast<const plat::TRasterGraphic*>(graphic) || dynamic_cast<const plat::TBitmap*>(graphic))
        && graphic->SaveToBytes() != Bytes)
        m_picture->Clear();
}

void TzdPictureView::ReleaseReadPixels()
{
    // The flag makes this run once per picture read from data. A picture assigned in the designer
    // is never touched.
    if (!m_readFromData)
        return;
    m_readFromData = false;
    plat::TGraphic* graphic = m_picture->Graphic();
    // The raster graphic is reloaded from its own bytes at the same size, so it keeps its content
    // and size but no longer holds the decoded pixels.
    if (auto* raster = dynamic_cast<plat::TRasterGraphic*>(graphic); raster && raster->HoldsPixels())
        raster->LoadUndecoded(raster->SaveToBytes(), QSize(raster->Width(), raster->Height()), {});
    // A bitmap read from a file: its bytes are those loaded, not written anew.
    if (auto* bitmap = dynamic_cast<plat::TBitmap*>(graphic); bitmap && bitmap->HoldsPixels() && bitmap->Decoding())
        bitmap->LoadUndecoded(bitmap->SaveToBytes(), QSize(bitmap->Width(), bitmap->Height()), bitmap->PixelFormat(),
                              {});
}

void TzdPictureView::GetData()
{
    // The base class reads the data first, then the picture is loaded. Any exception other than
    // EAbort passes through and leaves the picture as loadData left it.
    TzdView::GetData();
    try {
        loadData();
    } catch (const plat::EAbort&) {
        // A decoding that Cancel stopped leaves no picture, rather than the
        // one of the record before.
        m_picture->Clear();
        throw;
    }
}

void TzdPictureView::loadData()
{
    // A FileLink takes precedence over the data field. Only a link containing '[' is expanded as
    // expressions.
    if (!FileLink.isEmpty()) {
        QString fileName = FileLink;
        if (fileName.contains(u'['))
            ExpandExpressions(fileName);
        // Only a regular file of a picture's size is read: a link to a
        // device or a FIFO would never end or block the report.
        std::optional<QByteArray> bytes;
        if (plat::FileExists(fileName))
            bytes = plat::readRegularFile(fileName, kMaxLinkedPictureBytes);
        // A missing file, an irregular file or one larger than kMaxLinkedPictureBytes gives no
        // bytes, and the picture is cleared.
        if (bytes) {
            releaseOtherPicture(*bytes);
            m_picture->LoadFromBytes(*bytes);
            m_readFromData = true;
        } else {
            m_picture->Clear();
        }
        return;
    }
    // A bound field that is not a blob leaves the picture unchanged. The load's result is not
    // checked: an unrecognised blob leaves the picture empty, because loadGraphic clears it.
    if (IsDataField() && DataSet()->IsBlobField(DataField())) {
        plat::TMemoryStream blob;
        DataSet()->AssignBlobTo(DataField(), &blob);
        LoadGraphicFromStream(blob, true);
        m_readFromData = true;
    }
}

QString TzdPictureView::DiffAttributes(TzdComponent* Reference)
{
    // Caching comes first, so the ImageIndex written below is the one the cache just gave. Without
    // a document or active pages, the flag is cleared all the same.
    if (PictureChanged) {
        if (zd::ReportDocument* doc = reportDocument())
            if (TzdCustomPreviewPages* pages = doc->ActivePreviewPages())
                pages->CachePicture(this);
        PictureChanged = false;
    }
    QString out = TzdView::DiffAttributes(Reference);
    zd::appendDiffItem(out, QStringLiteral("ImageIndex"), QString::number(ImageIndex));
    // Transparent is written only when it is on, and TransparentColor only when it differs from
    // white, its default.
    if (m_transparent)
        zd::appendDiffItem(out, QStringLiteral("Transparent"), QStringLiteral("1"));
    if (TransparentColor != plat::clWhite)
        zd::appendDiffItem(out, QStringLiteral("TransparentColor"), QString::number(TransparentColor));
    return out;
}
