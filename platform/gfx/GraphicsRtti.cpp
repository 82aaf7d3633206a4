// Published properties of the drawing classes and their registration.

#include "Canvas.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "Metafile.h"

namespace plat {

PLAT_DEFINE_ENUM(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut")
PLAT_DEFINE_SET(TFontStyles, TFontStyle)
PLAT_DEFINE_ENUM(TFontPitch, "fpDefault", "fpVariable", "fpFixed")
PLAT_DEFINE_ENUM(TPenStyle, "psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame")
PLAT_DEFINE_ENUM(TPenMode, "pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                 "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge", "pmMask", "pmNotMask",
                 "pmXor", "pmNotXor")
PLAT_DEFINE_ENUM(TBrushStyle, "bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal",
                 "bsCross", "bsDiagCross")

PLAT_DEFINE_CLASS(TGraphicsObject, c) { (void)c; }

// Height is what a font stores; Size follows from it and is not stored.
PLAT_DEFINE_CLASS(TFont, c)
{
    // The charset is read and written through the ti::TFontCharset type, not the raw integer, and
    // DEFAULT_CHARSET is registered as its default value.
    c.property<ti::TFontCharset>("Charset", &TFont::Charset, &TFont::SetCharset).defaultValue(DEFAULT_CHARSET);
    c.property<ti::TColor>("Color", &TFont::Color, &TFont::SetColor);
    // Height has no default registered, unlike Charset and Pitch.
    c.property("Height", &TFont::Height, &TFont::SetHeight);
    c.property<ti::TFontName>("Name", &TFont::Name, &TFont::SetName);
    c.property("Pitch", &TFont::Pitch, &TFont::SetPitch).defaultValue(fpDefault);
    c.property("Size", &TFont::Size, &TFont::SetSize).stored(false);
    c.property("Style", &TFont::Style, &TFont::SetStyle);
}

// Each pen property is given a default: black, copy mode, solid, one pixel wide.
PLAT_DEFINE_CLASS(TPen, c)
{
    c.property<ti::TColor>("Color", &TPen::Color, &TPen::SetColor).defaultValue(clBlack);
    c.property("Mode", &TPen::Mode, &TPen::SetMode).defaultValue(pmCopy);
    c.property("Style", &TPen::Style, &TPen::SetStyle).defaultValue(psSolid);
    c.property("Width", &TPen::Width, &TPen::SetWidth).defaultValue(1);
}

PLAT_DEFINE_CLASS(TBrush, c)
{
    c.property<ti::TColor>("Color", &TBrush::Color, &TBrush::SetColor).defaultValue(clWhite);
    c.property("Style", &TBrush::Style, &TBrush::SetStyle).defaultValue(bsSolid);
}

// These graphic classes get class information but add no published properties; the builder is
// unused.
PLAT_DEFINE_CLASS(TGraphic, c) { (void)c; }
PLAT_DEFINE_CLASS(TBitmap, c) { (void)c; }
PLAT_DEFINE_CLASS(TRasterGraphic, c) { (void)c; }
PLAT_DEFINE_CLASS(TJPEGImage, c) { (void)c; }
PLAT_DEFINE_CLASS(TPngImage, c) { (void)c; }
PLAT_DEFINE_CLASS(TIcon, c) { (void)c; }
PLAT_DEFINE_CLASS(TPicture, c) { (void)c; }
PLAT_DEFINE_CLASS(TMetafile, c) { (void)c; }
// The drawing objects are the canvas's own: writing one copies the given one.
PLAT_DEFINE_CLASS(TCanvas, c)
{
    // The getter hands out a mutable pointer to the brush the canvas owns, so callers can change
    // it in place; the const_cast is needed because the getter only receives a const canvas.
    c.property(
        "Brush", [](const TCanvas& o) { return const_cast<TBrush*>(&o.Brush()); },
        [](TCanvas& o, TBrush* v) {
            // A null brush is ignored and the canvas keeps its current brush.
            if (v)
                o.SetBrush(*v);
        });
    // The platform's raster operation code; one the canvas cannot draw with
    // is refused rather than drawn as something else.
    c.property(
        "CopyMode", [](const TCanvas& o) { return qint32(CopyModeRop(o.CopyMode())); },
        [](TCanvas& o, qint32 v) {
            // The quint32 cast undoes the signed qint32 the getter returns, so a code with its
            // high bit set maps back unchanged.
            const std::optional<TCopyMode> mode = CopyModeOfRop(quint32(v));
            // The message pads the code to eight upper-case hex digits: 255 is shown as $000000FF.
            if (!mode)
                throw EInvalidOperation(QStringLiteral("Unsupported copy mode $") +
                                        QStringLiteral("%1").arg(quint32(v), 8, 16, QLatin1Char('0')).toUpper());
            // Reached only with a mode the lookup recognised.
            o.SetCopyMode(*mode);
        });
    c.property(
        "Font", [](const TCanvas& o) { return const_cast<TFont*>(&o.Font()); },
        [](TCanvas& o, TFont* v) {
            // A null font leaves the canvas's font as it is.
            if (v)
                o.SetFont(*v);
        });
    c.property(
        "Pen", [](const TCanvas& o) { return const_cast<TPen*>(&o.Pen()); },
        [](TCanvas& o, TPen* v) {
            // A null pen leaves the canvas's pen as it is.
            if (v)
                o.SetPen(*v);
        });
}
// The printer and metafile canvases publish nothing beyond what their class information holds.
PLAT_DEFINE_CLASS(TPrinterCanvas, c) { (void)c; }
PLAT_DEFINE_CLASS(TMetafileCanvas, c) { (void)c; }

void RegisterGraphicsClasses()
{
    // Eleven classes are registered here; TGraphicsObject, TRasterGraphic and the printer and
    // metafile canvases have class information but are not in this list.
    RegisterClasses({TFont::StaticClass(), TPen::StaticClass(), TBrush::StaticClass(), TGraphic::StaticClass(),
                     TBitmap::StaticClass(), TJPEGImage::StaticClass(), TPngImage::StaticClass(),
                     TIcon::StaticClass(), TPicture::StaticClass(), TMetafile::StaticClass(),
                     TCanvas::StaticClass()});
}

} // namespace plat
