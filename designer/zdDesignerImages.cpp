/*
 * Maps designer controls, colour buttons, palette entries, wizards and cursors to pictures taken
 * from the image strips of the resources store. Each lookup checks its index against the strip's
 * size and returns an empty icon or a null pixmap when the index is out of range, so a missing
 * picture shows as nothing and raises no error. Controls are found by name with a linear search of
 * kNamedImages. Tool cursors come from kImageCursors with their hot spots, and every other cursor
 * falls back to a platform shape.
 */
#include "zdDesignerImages.h"

#include "Graphics.h"
#include "zdDsgnIntf.h"
#include "zdRes.h"
#include "zdUtils.h"

#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace zd {

namespace {

constexpr int kImageSize = 16;
// colorBarIcon draws this colour value as a hollow bar instead of a filled one; every other value
// is taken as a colour.
constexpr quint32 kNoColor = 0x1FFFFFFF;
const QColor kHollowBar(0x90, 0x90, 0x90);

// Control names and their images.
struct NamedImage {
    // The control's name is compared exactly, so "BoldB" matches and "boldB" gives imgNone.
    const char* name;
    DesignerImage image;
};
// Several controls can share one picture: the script's open and save buttons show the same images
// as the report's.
constexpr NamedImage kNamedImages[] = {
    {"NewB", imgNew}, {"OpenB", imgOpen}, {"SaveB", imgSave}, {"PreviewB", imgPreview},
    {"NewPageB", imgNewPage}, {"NewDialogB", imgNewDialog}, {"DeletePageB", imgDeletePage},
    {"PageSettingsB", imgPageSettings}, {"CutB", imgCut}, {"CopyB", imgCopy}, {"PasteB", imgPaste},
    {"UndoB", imgUndo}, {"RedoB", imgRedo}, {"GroupB", imgGroup}, {"UngroupB", imgUngroup},
    {"BoldB", imgBold}, {"ItalicB", imgItalic}, {"UnderlineB", imgUnderline}, {"FontB", imgFont},
    {"FontColorB", imgFontColor}, {"HighlightB", imgHighlight}, {"RotateB", imgRotate},
    {"TextAlignLeftB", imgTextLeft}, {"TextAlignCenterB", imgTextCenter}, {"TextAlignRightB", imgTextRight},
    {"TextAlignBlockB", imgTextBlock}, {"TextAlignTopB", imgTextTop}, {"TextAlignMiddleB", imgTextMiddle},
    {"TextAlignBottomB", imgTextBottom}, {"FrameTopB", imgFrameTop}, {"FrameBottomB", imgFrameBottom},
    {"FrameLeftB", imgFrameLeft}, {"FrameRightB", imgFrameRight}, {"FrameAllB", imgFrameAll},
    {"FrameNoB", imgFrameNo}, {"FrameEditB", imgFrameEdit}, {"FillColorB", imgFillColor},
    {"FillEditB", imgFillEdit}, {"FrameColorB", imgFrameColor}, {"FrameStyleB", imgFrameStyle},
    {"ShowGridB", imgShowGrid}, {"AlignToGridB", imgAlignToGrid}, {"SetToGridB", imgSetToGrid},
    {"AlignLeftsB", imgAlignLefts}, {"AlignHorzCentersB", imgAlignHorzCenters}, {"AlignRightsB", imgAlignRights},
    {"AlignTopsB", imgAlignTops}, {"AlignVertCentersB", imgAlignVertCenters}, {"AlignBottomsB", imgAlignBottoms},
    {"SpaceHorzB", imgSpaceHorz}, {"SpaceVertB", imgSpaceVert}, {"CenterHorzB", imgCenterHorz},
    {"CenterVertB", imgCenterVert}, {"SameWidthB", imgSameWidth}, {"SameHeightB", imgSameHeight},
    {"SelectToolB", imgSelectTool}, {"HandToolB", imgHandTool}, {"ZoomToolB", imgZoomTool},
    {"TextToolB", imgTextTool}, {"FormatToolB", imgFormatTool}, {"BandsB", imgBands},
    {"OpenScriptB", imgOpen}, {"SaveScriptB", imgSave}, {"RunScriptB", imgRunScript},
    {"RunToCursorB", imgRunToCursor}, {"StepScriptB", imgStepScript}, {"StopScriptB", imgStopScript},
    {"EvaluateB", imgEvaluate}, {"BreakPointB", imgBreakpoint},
};

// The cursors made from designer images, with their hot spots.
struct ImageCursor {
    DesignerCursor cursor;
    DesignerImage image;
    // Hot spot in pixels inside the 16 x 16 image; the pencil's lies near its lower-left tip.
    int hotX, hotY;
};
constexpr ImageCursor kImageCursors[] = {
    {crHand, imgHandTool, 8, 8},        {crHandGrab, imgHandGrab, 8, 8},
    {crZoom, imgZoomTool, 6, 6},        {crFormatPainter, imgFormatTool, 8, 2},
    {crPencil, imgPencil, 2, 14},
};

// Used only for cursors that have no entry in kImageCursors; any cursor not listed in the switch
// gets the arrow.
Qt::CursorShape platformShape(DesignerCursor Cursor)
{
    switch (Cursor) {
    case crText: return Qt::IBeamCursor;
    case crSizeNWSE: return Qt::SizeFDiagCursor;
    case crSizeNESW: return Qt::SizeBDiagCursor;
    case crSizeWE: return Qt::SizeHorCursor;
    case crSizeNS: return Qt::SizeVerCursor;
    case crSplitV: return Qt::SplitVCursor;
    case crSplitH: return Qt::SplitHCursor;
    default: return Qt::ArrowCursor;
    }
}

const ImageCursor* imageCursor(DesignerCursor Cursor)
{
    for (const ImageCursor& c : kImageCursors)
        if (c.cursor == Cursor)
            return &c;
    return nullptr;
}

// A null normal image gives an empty icon even when a disabled image exists; a missing disabled
// image adds no disabled state.
QIcon iconOf(const QImage& Normal, const QImage& Disabled)
{
    QIcon icon;
    if (Normal.isNull())
        return icon;
    icon.addPixmap(QPixmap::fromImage(Normal), QIcon::Normal);
    if (!Disabled.isNull())
        icon.addPixmap(QPixmap::fromImage(Disabled), QIcon::Disabled);
    return icon;
}

// A picture the registering unit brought as a bitmap of its own, masked
// and with its disabled look, as the strips are.
QIcon bitmapIcon(const plat::TBitmap& Bitmap)
{
    ImageList normal, disabled;
    // The bitmap is split with cells as wide and as high as the bitmap itself, so the whole bitmap
    // is taken as one picture, with its disabled copy.
    zdSplitImageStrip(Bitmap, Bitmap.Width(), Bitmap.Height(), &disabled, normal);
    return normal.isEmpty() ? QIcon() : iconOf(normal.front(), disabled.front());
}

} // namespace

QIcon designerIcon(int Image)
{
    TzdResources* res = zdGetResources();
    const ImageList& images = res->GetDesignerButtonImages();
    const ImageList& disabled = res->GetDisabledButtonImages();
    // The size check guards the strip, so an index the resources lack gives an empty icon rather
    // than reading past the end.
    if (Image < 0 || Image >= images.size())
        return QIcon();
    // The disabled strip may be shorter than the normal one; then the icon has no disabled image.
    return iconOf(images[Image], Image < disabled.size() ? disabled[Image] : QImage());
}

DesignerImage designerImageOf(const QString& ControlName)
{
    for (const NamedImage& n : kNamedImages)
        if (ControlName == QLatin1String(n.name))
            return n.image;
    return imgNone;
}

QIcon colorBarIcon(DesignerImage Image, quint32 Color)
{
    const ImageList& images = zdGetResources()->GetDesignerButtonImages();
    // The button image is copied onto a transparent 16 x 16 canvas, so the bar can be painted over
    // it without changing the stored strip.
    QImage picture(kImageSize, kImageSize, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    if (Image >= 0 && Image < images.size())
        p.drawImage(0, 0, images[Image]);
    if (Color == kNoColor) {
        p.setPen(kHollowBar);
        p.setBrush(Qt::NoBrush);
        // With a one-pixel pen this outline covers the same 15 x 3 pixels, from (1, 13) to (15,
        // 15), that the filled bar covers.
        p.drawRect(1, 13, 14, 2);
    } else {
        // Only the low 24 bits are kept as the colour, so the high byte of Color is ignored for a
        // filled bar.
        p.fillRect(QRect(1, 13, 15, 3), plat::ToQColor(plat::TColor(Color & 0xFFFFFF)));
    }
    p.end();
    return QIcon(QPixmap::fromImage(picture));
}

QIcon objectIcon(const TzdObjectItem& Item)
{
    // A negative index means the entry brought its own bitmap; with neither an index nor a bitmap
    // the icon is empty.
    if (Item.ImageIndex < 0)
        return Item.ButtonBmp ? bitmapIcon(*Item.ButtonBmp) : QIcon();
    const ImageList& images = zdGetResources()->GetObjectButtonImages();
    return Item.ImageIndex < images.size() ? QIcon(QPixmap::fromImage(images[Item.ImageIndex])) : QIcon();
}

QIcon wizardToolIcon(const TzdWizardItem& Item)
{
    // A bitmap supplied by the wizard takes precedence over its image index.
    return Item.ButtonBmp ? bitmapIcon(*Item.ButtonBmp) : designerIcon(Item.ButtonImageIndex);
}

QIcon wizardIcon(int Image)
{
    const ImageList& images = zdGetResources()->GetWizardButtonImages();
    return Image >= 0 && Image < images.size() ? QIcon(QPixmap::fromImage(images[Image])) : QIcon();
}

QIcon printerIcon()
{
    constexpr int kPrinterImage = 2;
    const ImageList& images = zdGetResources()->GetPreviewButtonImages();
    return kPrinterImage < images.size() ? QIcon(QPixmap::fromImage(images[kPrinterImage])) : QIcon();
}

QPixmap designerCursorPixmap(DesignerCursor Cursor)
{
    const ImageCursor* c = imageCursor(Cursor);
    const ImageList& images = zdGetResources()->GetDesignerButtonImages();
    // A null pixmap both for cursors without an image entry and for an image index that is past
    // the end of the strip.
    if (!c || c->image >= images.size())
        return QPixmap();
    return QPixmap::fromImage(images[c->image]);
}

QCursor designerCursor(DesignerCursor Cursor)
{
    const ImageCursor* c = imageCursor(Cursor);
    const QPixmap picture = designerCursorPixmap(Cursor);
    if (!c || picture.isNull())
        return QCursor(c ? Qt::ArrowCursor : platformShape(Cursor));
    return QCursor(picture, c->hotX, c->hotY);
}

} // namespace zd
