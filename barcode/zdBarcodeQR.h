#pragma once
// TzdBarcodeQR: the QR Code symbol. Its generator encodes the text with the
// symbol's encoding, level, code page and quiet zone (in modules); the
// matrix, quiet zone included, becomes the base's module image when the
// image is next read after a change, so that a symbol set up from a file or
// copied setting by setting is encoded once. Measuring needs only the
// codewords: the matrix is built when the modules are read, and a drawing
// copy builds it where it draws (an export's image workers). A text that
// fits no version leaves only the quiet zone and the message in ErrorText.

#include "zdBarcode2DBase.h"
#include "zdQRCodeGenerator.h"

class TzdBarcodeQR : public TzdBarcode2DBase {
    PLAT_CLASS(TzdBarcodeQR, TzdBarcode2DBase)
public:
    TzdBarcodeQR();
    ~TzdBarcodeQR() override;

    void SetText(const QString& Value) override;
    // The base's settings, then encoding, quiet zone and level of another
    // QR symbol (not the code page); the symbol shows the copied text.
    void Assign(TzdBarcode2DBase* Source) override;

    // ---- published
    TQRCodeEncoding Encoding() const { return m_generator.Encoding(); }
    void SetEncoding(TQRCodeEncoding Value);
    // The generator's quiet zone in modules (published as "QuietZone").
    int ModuleQuietZone() const { return m_generator.QuietZone(); }
    void SetModuleQuietZone(int Value);
    TQRErrorLevels ErrorLevels() const { return m_generator.ErrorCorrectionLevel(); }
    void SetErrorLevels(TQRErrorLevels Value);
    int PixelSize() const { return PixelWidth(); }
    void SetPixelSize(int Value);
    int Codepage() const { return m_generator.CodePage(); }
    void SetCodepage(int Value);

    void SetErrorText(const QString& Value) override;

    const TQRCodeGenerator& Generator() const { return m_generator; }
    // Makes the size, the error and the module image of the generator's
    // encode, whatever they were made from.
    void UpdateImage();
    // A QR symbol holding this one's codewords: its matrix, when not
    // built yet, is built as the copy is first drawn.
    std::unique_ptr<TzdBarcode2DBase> DrawingCopy() const override;

protected:
    void refreshSize() const override;
    void refreshImage() const override;

private:
    void updateSize();
    void updateModules();

    TQRCodeGenerator m_generator;
    // The generator's version the size and the image were made from.
    unsigned m_sizeVersion = ~0u;
    unsigned m_imageVersion = ~0u;
};
