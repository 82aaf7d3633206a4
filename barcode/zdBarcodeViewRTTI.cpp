// The script adapters of the barcode objects: their enumerations and
// classes, so report scripts reach their published properties.

#include "zdBarcode2DView.h"
#include "zdBarcodeView.h"

#include "zs_iadapter.h"
#include "zs_items.h"
#include "zs_script.h"

namespace {

// Registers TzdBarCodeView with a script: the TzdBarcodeType enumeration first, so its values can
// be named, then the class under TzdView, its parent in scripts.
class TzdBarCodeViewRTTI : public TzsRTTIModule {
public:
    explicit TzdBarCodeViewRTTI(TzsScript* AScript) : TzsRTTIModule(AScript)
    {
        // GS1-128 stays out of scripts.
        zs::addEnumOf<TzdBarcodeType>(Script, bcGS1Code128);
        // The class goes in after its enumeration, and TzdView is given as the name of its parent.
        Script->AddClass(TzdBarCodeView::StaticClass(), QStringLiteral("TzdView"));
    }
};

// Registers the 2D object with a script: every option enumeration of the three symbologies, then
// the properties classes, base before derived, then the view itself under TzdView.
class TzdBarcode2DViewRTTI : public TzsRTTIModule {
public:
    explicit TzdBarcode2DViewRTTI(TzsScript* AScript) : TzsRTTIModule(AScript)
    {
        zs::addEnumOf<TzdBarcode2DType>(Script);
        zs::addEnumOf<TQRCodeEncoding>(Script);
        zs::addEnumOf<TQRErrorLevels>(Script);
        zs::addEnumOf<DatamatrixEncoding>(Script);
        zs::addEnumOf<DatamatrixSymbolSize>(Script);
        zs::addEnumOf<PDF417ErrorCorrection>(Script);
        zs::addEnumOf<PDF417CompactionMode>(Script);
        Script->AddClass(TzdBarcode2DProperties::StaticClass(), QStringLiteral("TPersistent"));
        // Each symbology's properties class names TzdBarcode2DProperties as its parent, which the
        // line above has just added under TPersistent.
        for (const plat::TClass* cls : {TzdPDF417Properties::StaticClass(), TzdDataMatrixProperties::StaticClass(),
                                        TzdQRProperties::StaticClass()})
            Script->AddClass(cls, QStringLiteral("TzdBarcode2DProperties"));
        Script->AddClass(TzdBarcode2DView::StaticClass(), QStringLiteral("TzdView"));
    }
};

} // namespace

namespace zd {

// Both modules are added together, and endBarcodeViewRTTIUnit removes the same two.
void startBarcodeViewRTTIUnit()
{
    zsAddRTTIModule(zsModuleClass<TzdBarCodeViewRTTI>());
    zsAddRTTIModule(zsModuleClass<TzdBarcode2DViewRTTI>());
}

void endBarcodeViewRTTIUnit()
{
    zsRemoveRTTIModule(zsModuleClass<TzdBarCodeViewRTTI>());
    zsRemoveRTTIModule(zsModuleClass<TzdBarcode2DViewRTTI>());
}

} // namespace zd
