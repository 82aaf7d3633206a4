#pragma once
// "Import databáze": appends records from a text file of "|"-separated
// fields ("*.csv") or of one code per line ("*.txt"). A line that cannot be
// stored (its code empty) stops the import there; the lines before it stay
// imported.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class THlavni;

namespace plat {
class TClientDataSet;
}

namespace zd {

// One record to append: values by field index (the auto-incrementing
// field's value is ignored); missing values are empty.
using TZaznam = QStringList;

// Appends the records in order with the table's controls suspended. The
// first record that fails to post (EDatabaseError "Field '%s' must have a
// value" for an empty required field) stops the run: the records before it
// stay, it is not left pending, and the error passes on with the file line
// (or grid row) that zaznamRadku gives it. The last record becomes current.
// PoZaznamu, when given, runs after each record posted.
void PripojitZaznamy(plat::TClientDataSet& table, const std::vector<TZaznam>& zaznamy,
                     const std::vector<int>& zaznamRadku = {}, const std::function<void()>& PoZaznamu = {});

// While records are appended to the main window's table. When it ends,
// also when a record failed to post: the counter and the actions follow the
// table, and "Uložit soubor" is on when records were added (those before a
// failure are new data to save).
class TPridavaniZaznamu {
public:
    explicit TPridavaniZaznamu(THlavni* hlavni);
    ~TPridavaniZaznamu();
    TPridavaniZaznamu(const TPridavaniZaznamu&) = delete;
    TPridavaniZaznamu& operator=(const TPridavaniZaznamu&) = delete;

private:
    THlavni* m_hlavni;
    qint64 m_nextId; // every record posted takes a number, also one the filter hides
};

// The records of the lines of a "|" file: blank lines skipped, the items
// filling the table's non-automatic fields in order. radky receives the
// 1-based line number of each record.
std::vector<TZaznam> ZaznamyCsv(const plat::TClientDataSet& table, const QStringList& lines,
                                std::vector<int>* radky = nullptr);
// The records of a one-code-per-line file: each non-empty line a code.
std::vector<TZaznam> ZaznamyTxt(const plat::TClientDataSet& table, const QStringList& lines,
                                std::vector<int>* radky = nullptr);

// The file's lines: code page 1250, or UTF-8 or UTF-16 when the file starts
// with the mark of one, or UTF-16 without the mark when its bytes show it
// (raises EFOpenError or EReadError, the latter also for a file that holds a
// NUL character).
QStringList RadkySouboru(const QString& path);

} // namespace zd

void ImportCsv(plat::TClientDataSet& table, const QString& path);
void ImportTxt(plat::TClientDataSet& table, const QString& path);

// Akce_ImportDat: asks for the file and its type, imports it, and updates
// the counter, the actions and "Uložit soubor". True when records were added.
bool ShowImportDat(THlavni* hlavni);
