/*
 * Starts the report library's units when a ReportLibraryUnits object is built and ends them when
 * it is destroyed, so the object's lifetime brackets the reports' use. The constructor starts
 * fourteen units, each RTTI unit just before its own unit. The destructor ends ten of them, with
 * the report unit last.
 */
#include "KnihovnaSestav.h"

#include "zdBarcodeView.h"
#include "zdChBox.h"
#include "zdClass.h"
#include "zdDCtrl.h"
#include "zdDMPClass.h"
#include "zdDesgnForm.h"
#include "zdEditors.h"
#include "zdEngine.h"
#include "zdGradient.h"
#include "zdReportWindows.h"
#include "zdrcExports.h"

zd::ReportLibraryUnits::ReportLibraryUnits()
{
    // The report unit starts first here and ends last in the destructor, so the other units start
    // and end while it is active.
    zd::startReportUnit();
    zd::startCheckBoxRTTIUnit();
    zd::startCheckBoxUnit();
    zd::startGradientRTTIUnit();
    zd::startGradientUnit();
    zd::startBarcodeViewRTTIUnit();
    zd::startBarcodeViewUnit();
    zd::startDotMatrixUnit();
    zd::startDialogControlsUnit();
    zd::startExportsResourcesUnit();
    zd::startDesignerEditorsUnit();
    zd::startEngineUnit();
    // The preview, progress and inheritance windows of the reports.
    zd::startPreviewUnit();
    // The designer window that the report list's "Editace" opens.
    zd::startDesignerFormUnit();
}

zd::ReportLibraryUnits::~ReportLibraryUnits()
{
    // Each unit ends before its RTTI unit, the reverse of the order in which the constructor
    // starts that pair.
    zd::endDialogControlsUnit();
    zd::endExportsResourcesUnit();
    zd::endDotMatrixUnit();
    zd::endBarcodeViewUnit();
    zd::endBarcodeViewRTTIUnit();
    zd::endGradientUnit();
    zd::endGradientRTTIUnit();
    zd::endCheckBoxUnit();
    zd::endCheckBoxRTTIUnit();
    zd::endReportUnit();
}
