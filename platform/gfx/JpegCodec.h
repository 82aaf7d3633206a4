#pragma once
// Encoding JPEG bytes without keeping a picture (the PDF export's images).

#include <QByteArray>
#include <QSize>

class QImage;

namespace plat {

// The longest side a JPEG may have (libjpeg's JPEG_MAX_DIMENSION).
inline constexpr int kMaxJpegSide = 65500;

// A size made no longer than a JPEG may be, in proportion, each side a
// pixel at the least; a size that fits is returned as it is.
QSize FitJpegSize(const QSize& size);

// JPEG bytes of an image (libjpeg, quality 0..100; the alpha of ARGB32
// pixels is ignored). Raises EInvalidGraphicOperation when encoding fails.
QByteArray EncodeJpeg(const QImage& image, int quality);

} // namespace plat
