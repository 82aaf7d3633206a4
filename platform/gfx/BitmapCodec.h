#pragma once
// Reading bitmap files (the bitmap graphic's reader, and the tests').

#include "Graphics.h"

namespace plat {

// A bitmap file read: BMP of 1 to 32 bits a pixel, run-length coded or by
// channel masks, each channel scaled to the full 0-255; its pixel format
// as stored. One beyond the reader's limit is read at a whole fraction of
// its size (Size then the picture's own). Raises EInvalidGraphic for bytes
// that hold no whole bitmap.
DecodedPicture DecodeBitmapFile(const QByteArray& bytes);

} // namespace plat
