// The QR Code symbol over TQRCodeGenerator.
#include "zdBarcodeQR.h"

#include "TypeInfo.h"

PLAT_DEFINE_CLASS(TzdBarcodeQR, c)
{
    c.property("Encoding", &TzdBarcodeQR::Encoding, &TzdBarcodeQR::SetEncoding).defaultValue(qrAuto);
    c.property("QuietZone", &TzdBarcodeQR::ModuleQuietZone, &TzdBarcodeQR::SetModuleQuietZone);
    c.property("ErrorLevels", &TzdBarcodeQR::ErrorLevels, &TzdBarcodeQR::SetErrorLevels).defaultValue(ecL);
    c.property("PixelSize", &TzdBarcodeQR::PixelSize, &TzdBarcodeQR::SetPixelSize);
    c.property("Codepage", &TzdBarcodeQR::Codepage, &TzdBarcodeQR::SetCodepage).defaultValue(0);
}

namespace {
constexpr int kDefaultPixelSize = 4;
}

TzdBarcodeQR::TzdBarcodeQR()
{
    m_generator.SetData(Text());
    SetPixelSize(kDefaultPixelSize);
    m_generator.SetQuietZone(0);
}

TzdBarcodeQR::~TzdBarcodeQR() = default;

void TzdBarcodeQR::SetText(const QString& Value)
{
    TzdBarcode2DBase::SetText(Value);
    m_generator.SetData(Text());
}

void TzdBarcodeQR::Assign(TzdBarcode2DBase* Source)
{
    TzdBarcode2DBase::Assign(Source);
    if (auto* qr = dynamic_cast<TzdBarcodeQR*>(Source)) {
        SetEncoding(qr->Encoding());
        SetModuleQuietZone(qr->ModuleQuietZone());
        SetErrorLevels(qr->ErrorLevels());
    }
    // The image follows the copied text, not the generator's data before.
    m_generator.SetData(Text());
}

void TzdBarcodeQR::SetEncoding(TQRCodeEncoding Value)
{
    m_generator.SetEncoding(Value);
}

void TzdBarcodeQR::SetModuleQuietZone(int Value)
{
    m_generator.SetQuietZone(Value);
}

void TzdBarcodeQR::SetErrorLevels(TQRErrorLevels Value)
{
    m_generator.SetErrorCorrectionLevel(Value);
}

void TzdBarcodeQR::SetPixelSize(int Value)
{
    SetPixelWidth(Value);
    SetPixelHeight(Value);
}

void TzdBarcodeQR::SetCodepage(int Value)
{
    m_generator.SetCodePage(Value);
}

void TzdBarcodeQR::SetErrorText(const QString& Value)
{
    // A text set from outside outlives the encode of the settings before it.
    refreshSize();
    TzdBarcode2DBase::SetErrorText(Value);
}

// Only the cached size and image change: the symbol is the same one as
// before.
void TzdBarcodeQR::refreshSize() const
{
    if (m_sizeVersion != m_generator.Version())
        const_cast<TzdBarcodeQR*>(this)->updateSize();
}

void TzdBarcodeQR::refreshImage() const
{
    refreshSize();
    if (m_imageVersion != m_generator.Version())
        const_cast<TzdBarcodeQR*>(this)->updateModules();
}

void TzdBarcodeQR::UpdateImage()
{
    updateSize();
    updateModules();
}

void TzdBarcodeQR::updateSize()
{
    m_sizeVersion = m_generator.Version(); // the reads below do not come back here
    setSize(m_generator.Rows(), m_generator.Columns());
    TzdBarcode2DBase::SetErrorText(m_generator.ErrorText());
}

void TzdBarcodeQR::updateModules()
{
    m_imageVersion = m_generator.Version();
    const int rows = m_generator.Rows(), columns = m_generator.Columns();
    resetImage(rows, columns);
    const std::optional<T2DBooleanArray>& matrix = m_generator.Matrix();
    if (!matrix)
        return;
    const int q = m_generator.QuietZone(), n = matrix->Size();
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (matrix->At(c, r))
                setModule(q + r, q + c, true);
}

std::unique_ptr<TzdBarcode2DBase> TzdBarcodeQR::DrawingCopy() const
{
    refreshSize();
    auto copy = std::make_unique<TzdBarcodeQR>();
    const bool image = m_imageVersion == m_generator.Version();
    copy->takeDrawing(*this, image);
    // The settings and the codewords (and the matrix, when built): the
    // copy never encodes the text again.
    copy->m_generator = m_generator;
    copy->m_sizeVersion = copy->m_generator.Version();
    if (image)
        copy->m_imageVersion = copy->m_generator.Version();
    return copy;
}
