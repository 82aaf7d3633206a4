#include "ImportDat.h"

#include "Application.h"
#include "ClientDataSet.h"
#include "CodePage.h"
#include "Dialogy.h"
#include "Exceptions.h"
#include "Files.h"
#include "Hlavni_f.h"
#include "Services.h"
#include "StringList.h"

#include <QAction>

namespace {

constexpr int kFieldSize = 50;
const char* const kImportFilter =
    "Databáze csv (oddělovač \"čára\")(*.csv)|*.csv|Textový soubor (jeden sloupec pro kód bez oddělovače) (*.txt)|*.txt";

QString u8(const char* s) { return QString::fromUtf8(s); }

// Blanks and control characters, as the platform's Trim sees them.
bool isBlankLine(const QString& line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() <= 0x20; });
}

// Indexes of the fields an import fills: every field but the automatic one.
std::vector<int> fillableFields(const plat::TClientDataSet& table)
{
    std::vector<int> fields;
    for (int i = 0; i < table.FieldCount(); ++i)
        if (table.Fields(i).DataType() != plat::ftAutoInc)
            fields.push_back(i);
    return fields;
}

} // namespace

namespace zd {

QStringList RadkySouboru(const QString& path)
{
    const QString text = plat::decodeTextFileBytes(plat::readFileBytes(path));
    // A NUL is no character of a text line: a file that still holds one
    // (binary, or text in an encoding the bytes do not show) is refused
    // before anything is imported, rather than stored as junk.
    if (text.contains(QChar(0)))
        throw plat::EReadError(
            u8("Soubor \"%1\" nelze importovat: obsahuje znak s kódem 0, není to textový soubor.").arg(path));
    plat::TStringList lines;
    lines.SetText(text);
    return lines.toStringList();
}

TPridavaniZaznamu::TPridavaniZaznamu(THlavni* hlavni)
    : m_hlavni(hlavni), m_nextId(hlavni->ClientDataSet1->AutoIncValue())
{
}

TPridavaniZaznamu::~TPridavaniZaznamu()
{
    m_hlavni->DataSource1DataChange(nullptr, nullptr);
    if (m_hlavni->ClientDataSet1->AutoIncValue() != m_nextId)
        m_hlavni->Akce_UlozitSoubor->setEnabled(true);
}

std::vector<TZaznam> ZaznamyCsv(const plat::TClientDataSet& table, const QStringList& lines, std::vector<int>* radky)
{
    const std::vector<int> fields = fillableFields(table);
    std::vector<TZaznam> records;
    records.reserve(size_t(lines.size()));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        if (isBlankLine(line))
            continue;
        const QStringList items = line.split(u'|');
        TZaznam record(table.FieldCount());
        for (size_t f = 0; f < fields.size() && qsizetype(f) < items.size(); ++f)
            record[fields[f]] = items[qsizetype(f)];
        records.push_back(std::move(record));
        if (radky)
            radky->push_back(int(n) + 1);
    }
    return records;
}

std::vector<TZaznam> ZaznamyTxt(const plat::TClientDataSet& table, const QStringList& lines, std::vector<int>* radky)
{
    const int kod = table.FieldIndex(QStringLiteral("kod"));
    std::vector<TZaznam> records;
    records.reserve(size_t(lines.size()));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (lines[n].isEmpty())
            continue;
        TZaznam record(table.FieldCount());
        if (kod >= 0)
            record[kod] = plat::LeftCharacters(lines[n], kFieldSize);
        records.push_back(std::move(record));
        if (radky)
            radky->push_back(int(n) + 1);
    }
    return records;
}

void PripojitZaznamy(plat::TClientDataSet& table, const std::vector<TZaznam>& zaznamy,
                     const std::vector<int>& zaznamRadku, const std::function<void()>& PoZaznamu)
{
    const std::vector<int> fields = fillableFields(table);
    plat::TControlsSuspended suspended(table);
    // On every path the last record becomes current; a record that failed
    // to post is not left half-made, and those before it stay.
    struct AtLast {
        plat::TClientDataSet& t;
        ~AtLast()
        {
            t.Cancel();
            if (t.Active() && !t.IsEmpty())
                t.Last();
        }
    } atLast{table};
    for (size_t r = 0; r < zaznamy.size(); ++r) {
        try {
            table.Append();
            for (int f : fields)
                if (!zaznamy[r].value(f).isEmpty())
                    table.Fields(f).SetAsString(zaznamy[r][f]);
            table.Post();
        } catch (plat::Exception& e) {
            if (r < zaznamRadku.size())
                e.setMessage(e.message() + u8("\r\n(řádek %1)").arg(zaznamRadku[r]));
            throw;
        }
        if (PoZaznamu)
            PoZaznamu();
    }
}

} // namespace zd

void ImportCsv(plat::TClientDataSet& table, const QString& path)
{
    plat::THourglass hourglass;
    std::vector<int> lines;
    const std::vector<zd::TZaznam> records = zd::ZaznamyCsv(table, zd::RadkySouboru(path), &lines);
    // The window repaints during a long import; the user's input waits for
    // its end, so nothing acts on the table while records are added.
    zd::PripojitZaznamy(table, records, lines, [] { plat::Application().ProcessMessages(false); });
}

void ImportTxt(plat::TClientDataSet& table, const QString& path)
{
    plat::THourglass hourglass;
    std::vector<int> lines;
    const std::vector<zd::TZaznam> records = zd::ZaznamyTxt(table, zd::RadkySouboru(path), &lines);
    zd::PripojitZaznamy(table, records, lines);
}

bool ShowImportDat(THlavni* hlavni)
{
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogRequest::Open;
    request.title = u8("Otevřít soubor");
    request.filter = u8(kImportFilter);
    request.options = plat::TOpenOptions{plat::ofPathMustExist, plat::ofFileMustExist};
    const plat::FileDialogResult answer = plat::Services().FileDialog(request);
    if (!answer.accepted || answer.FileName().isEmpty())
        return false;

    plat::TClientDataSet& table = *hlavni->ClientDataSet1;
    const int before = table.RecordCount();
    zd::TPridavaniZaznamu adding(hlavni);
    // The file type chosen, not the file's extension, decides the form.
    if (answer.filterIndex == 2)
        ImportTxt(table, answer.FileName());
    else
        ImportCsv(table, answer.FileName());
    hlavni->Akce_UlozitSoubor->setEnabled(true);
    return table.RecordCount() > before;
}
