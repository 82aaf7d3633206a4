#pragma once
// A prepared page as the preview draws it, beside the pictures of the other
// outputs that RenderedOutputs.h reads back.

#include "Canvas.h"
#include "tools/RenderedOutputs.h"
#include "zdPreviewPages.h"

namespace outputs {

// A prepared page as the preview draws it at Dpi (zoom Dpi / 96), on white.
inline QImage previewed(TzdPreviewPages& Pages, int Index, QSize Size, int Dpi)
{
    QImage img(Size, QImage::Format_RGB32);
    img.fill(Qt::white);
    plat::TCanvas canvas(&img);
    Pages.DrawPage(Index, &canvas, Dpi / 96.0L, Dpi / 96.0L, 0, 0);
    return img;
}

} // namespace outputs
