#pragma once
// A label template as the report list finds it in "Ses": one page whose
// master data band prints the code of every record of the program's data.

#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdCrypt.h"
#include "zdDBSet.h"
#include "zdZLib.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace dialogtest {

// More is the caller's addition to the template before it is saved.
inline void writeLabelTemplate(const QString& Path, const QString& Name, bool Compressed = false,
                               const QString& Password = {}, const std::function<void(TzdReport&)>& More = {})
{
    plat::TComponent host(nullptr);
    auto* adapter = new TzdDBDataset(&host);
    adapter->SetName(QStringLiteral("zdDBDataset1"));
    TzdGZipCompressor compressor(&host);
    TzdCrypt crypter(&host);
    TzdReport r(&host);
    r.ReportOptions()->Password = Password;
    r.DataSets()->AddDataSet(adapter);
    r.ReportOptions()->Name = Name;
    r.ReportOptions()->Author = QStringLiteral("Autor");
    r.ReportOptions()->Description()->SetText(QStringLiteral("Radek 1\nRadek 2"));
    r.ReportOptions()->Compressed = Compressed;
    auto* page = new TzdReportPage(&r);
    page->SetParent(&r);
    page->SetName(QStringLiteral("Page1"));
    auto* band = new TzdMasterData(page);
    band->SetParent(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 20, 200, 30);
    band->SetDataSet(adapter);
    auto* memo = new TzdMemoView(band);
    memo->SetParent(band);
    memo->SetName(QStringLiteral("Kod"));
    memo->SetBounds(0, 0, 200, 30);
    memo->SetText(QStringLiteral("[zdDBDataset1.\"kod\"]"));
    if (More)
        More(r);
    QDir().mkpath(QFileInfo(Path).absolutePath());
    r.SaveToFile(Path);
}

} // namespace dialogtest
