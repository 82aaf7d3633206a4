#pragma once
// Data of every field type a data packet knows, printed by a template as a
// user would check it: per record the value's type code and the value
// through a display format, and in the summary its sum and maximum.

#include "FormatSettings.h"
#include "zdClass_band.h"
#include "zdClass_highlight.h"
#include "zdClass_memo.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdDBSet.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <array>

namespace dialogtest {

// A data file of another program: the code and a field "v" of the given
// packet type over six records (an empty value: no attribute).
inline QByteArray typedPacket(const char* FieldAttributes, const std::array<const char*, 6>& Values)
{
    QByteArray xml = "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                     "<FIELD attrname=\"kod\" fieldtype=\"string\" WIDTH=\"20\"/><FIELD attrname=\"v\" ";
    xml += FieldAttributes;
    xml += "/></FIELDS><PARAMS/></METADATA><ROWDATA>";
    for (int i = 0; i < 6; ++i) {
        xml += "<ROW kod=\"K" + QByteArray::number(i + 1) + "\"";
        if (*Values[size_t(i)])
            xml += QByteArray(" v=\"") + Values[size_t(i)] + "\"";
        xml += "/>";
    }
    return xml + "</ROWDATA></DATAPACKET>";
}

inline const QString kSumAndMax =
    QStringLiteral("[SUM(<zdDBDataset1.\"v\">,MasterData1)]|[MAX(<zdDBDataset1.\"v\">,MasterData1)]");

// Per record (memos "Typ" and "Hodnota") the type code of "v" and "v"
// through a display format; in the summary (memo "Souhrn") the text
// Summary, the sum and the maximum of "v" unless given.
inline void writeTypedTemplate(const QString& Path, TzdFormatKind Kind, const QString& Format, bool ConvertNulls,
                               const QString& Summary = kSumAndMax)
{
    plat::TComponent host(nullptr);
    auto* adapter = new TzdDBDataset(&host);
    adapter->SetName(QStringLiteral("zdDBDataset1"));
    TzdReport r(&host);
    r.DataSets()->AddDataSet(adapter);
    r.ReportOptions()->Name = QStringLiteral("Typy");
    r.EngineOptions()->ConvertNulls = ConvertNulls;
    auto* page = new TzdReportPage(&r);
    page->SetParent(&r);
    page->SetName(QStringLiteral("Page1"));
    const auto memo = [](TzdBand* band, const char* name, long double left) {
        auto* m = new TzdMemoView(band);
        m->SetParent(band);
        m->SetName(QString::fromLatin1(name));
        m->SetBounds(left, 0, 300, 18);
        return m;
    };
    auto* band = new TzdMasterData(page);
    band->SetParent(page);
    band->SetName(QStringLiteral("MasterData1"));
    band->SetBounds(0, 20, 700, 20);
    band->SetDataSet(adapter);
    memo(band, "Typ", 0)->SetText(QStringLiteral("[VarType(<zdDBDataset1.\"v\">)]"));
    TzdMemoView* formatted = memo(band, "Hodnota", 300);
    formatted->SetDataSet(adapter);
    formatted->SetDataField(QStringLiteral("v"));
    formatted->DisplayFormat()->Kind = Kind;
    formatted->DisplayFormat()->FormatStr = Format;
    auto* summary = new TzdReportSummary(page);
    summary->SetParent(page);
    summary->SetName(QStringLiteral("ReportSummary1"));
    summary->SetBounds(0, 200, 700, 20);
    memo(summary, "Souhrn", 0)->SetText(Summary);
    QDir().mkpath(QFileInfo(Path).absolutePath());
    r.SaveToFile(Path);
}

// The Czech number and date forms for a test's scope.
class CzechFormats {
public:
    CzechFormats() { plat::FormatSettings() = plat::TFormatSettings::czech(); }
    ~CzechFormats() { plat::FormatSettings() = m_saved; }
    CzechFormats(const CzechFormats&) = delete;
    CzechFormats& operator=(const CzechFormats&) = delete;

private:
    plat::TFormatSettings m_saved = plat::FormatSettings();
};

} // namespace dialogtest
