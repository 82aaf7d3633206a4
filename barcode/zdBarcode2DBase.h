#pragma once
// TzdBarcode2DBase: the one-bit module image of a 2D symbol (QR Code, Data
// Matrix, PDF417) with the settings the three share, measured and drawn at
// 0, 90, 180 or 270 degrees with an optional human-readable line.
//
// Descendants encode in their constructor and whenever the text or one of
// their settings changes, or, when encoding is dear, on the first read after
// such a change (refreshSize for the size and the error, refreshImage for
// the modules); they keep the failure of the last encode in ErrorText (empty
// after a good one).
// Modules are always black on white, whatever Color and ColorBar say.

#include "Graphics.h"
#include "Objects.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {
class TCanvas;
}

class TzdBarcode2DBase : public plat::TObject {
    PLAT_CLASS(TzdBarcode2DBase, plat::TObject)
public:
    TzdBarcode2DBase();
    ~TzdBarcode2DBase() override;

    virtual void SetShowText(bool Value);
    virtual void SetRotation(int Value);
    virtual void SetText(const QString& Value);
    virtual void SetZoom(long double Value);
    virtual void SetFontScaled(bool Value);
    virtual void SetFont(const plat::TFont* Value);
    virtual void SetColor(plat::TColor Value);
    virtual void SetColorBar(plat::TColor Value);
    virtual void SetErrorText(const QString& Value);
    // Pixels at scale 1, quiet zone on both sides included; the height
    // includes the text line when it is shown.
    virtual int GetWidth();
    virtual int GetHeight();
    // Copies the settings (text, rotation, zoom, module size, font, colours,
    // error text, quiet zone), not the image.
    virtual void Assign(TzdBarcode2DBase* Source);
    // A symbol with these settings and this image: it draws as this one
    // does, away from the object that owns this, on any one thread. A
    // symbol whose image is dear may leave it to the copy to make from
    // what this one encoded, which then is where the work is done.
    virtual std::unique_ptr<TzdBarcode2DBase> DrawingCopy() const;
    // h + h div 4, h the absolute height of Font in pixels.
    virtual int GetTextHeight();
    // Draws at (X, Y) in device pixels with the caller's scales; Zoom
    // multiplies them. On a printer canvas the text is sized by the printer's
    // resolution alone.
    virtual void Draw(plat::TCanvas& Canvas, int X, long double ScaleX, long double ScaleY, int Y);

    // Rows rows of (Columns + 7) div 8 bytes; the leftmost module of a row
    // is the high bit of its first byte; a set bit is dark.
    const std::vector<std::uint8_t>& Image() const
    {
        refreshImage();
        return m_image;
    }
    int Rows() const
    {
        refreshSize();
        return m_rows;
    }
    int Columns() const
    {
        refreshSize();
        return m_columns;
    }
    int BytesPerRow() const { return (m_columns + 7) / 8; }
    bool IsDark(int row, int column) const;

    int PixelWidth() const { return m_pixelWidth; }
    void SetPixelWidth(int Value) { m_pixelWidth = Value; }
    int PixelHeight() const { return m_pixelHeight; }
    void SetPixelHeight(int Value) { m_pixelHeight = Value; }
    bool ShowText() const { return m_showText; }
    int Rotation() const { return m_rotation; }
    QString Text() const { return m_text; }
    long double Zoom() const { return m_zoom; }
    bool FontScaled() const { return m_fontScaled; }
    plat::TFont* Font() const { return m_font.get(); }
    plat::TColor Color() const { return m_color; }
    plat::TColor ColorBar() const { return m_colorBar; }
    QString ErrorText() const
    {
        refreshSize();
        return m_errorText;
    }
    // Blank margin in pixels at scale 1 on each side (set directly, no encode).
    int QuietZone() const { return m_quietZone; }
    void SetQuietZone(int Value) { m_quietZone = Value; }

    static QString DefaultText() { return QStringLiteral("12345678"); }

protected:
    // Brings the image, its size and ErrorText up to date with the text and
    // settings; every reader of them calls it first. A symbol that encodes
    // at once has nothing to do here.
    virtual void refreshImage() const {}
    // Brings the size and ErrorText up to date, and the image with them
    // unless a descendant makes it apart (then it is read through
    // refreshImage only).
    virtual void refreshSize() const { refreshImage(); }
    // Replaces the symbol: rows x columns modules, all light.
    void resetImage(int rows, int columns);
    // The size of a symbol whose image is made later (resetImage).
    void setSize(int rows, int columns);
    // Source's settings, error text and size, and its image when withImage.
    void takeDrawing(const TzdBarcode2DBase& Source, bool withImage);
    void setModule(int row, int column, bool dark);
    void storeText(const QString& Value) { m_text = Value; }

private:
    struct Geometry;
    bool moduleDark(int row, int column) const; // IsDark of the image as it stands
    int drawTextLine(plat::TCanvas& canvas, const Geometry& g, long double scaleY);
    void drawModules(plat::TCanvas& canvas, const Geometry& g, int shiftX, int shiftY);
    void drawThroughBitmap(plat::TCanvas& canvas, int X, int Y, long double sx, long double sy, int qx, int qy, int T);

    std::vector<std::uint8_t> m_image;
    int m_rows = 0;
    int m_columns = 0;
    int m_pixelWidth = 2;
    int m_pixelHeight = 2;
    bool m_showText = true;
    int m_rotation = 0;
    QString m_text = DefaultText();
    long double m_zoom = 1;
    bool m_fontScaled = true;
    std::unique_ptr<plat::TFont> m_font;
    plat::TColor m_color = plat::clWhite;
    plat::TColor m_colorBar = plat::clBlack;
    QString m_errorText;
    int m_quietZone = 0;
};
