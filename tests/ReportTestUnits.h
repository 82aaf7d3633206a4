#pragma once

// The units a report with barcodes needs to be prepared and printed: the
// report, the barcode objects and the engine, started once per test program.

#include "zdBarcodeView.h"
#include "zdClass.h"
#include "zdEngine.h"

namespace testunits {

inline void startReportUnits()
{
    static const bool started = [] {
        zd::startReportUnit();
        zd::startBarcodeViewRTTIUnit();
        zd::startBarcodeViewUnit();
        zd::startEngineUnit();
        return true;
    }();
    (void)started;
}

} // namespace testunits
