/*
 * The code generator dialog and the functions behind it. Nastaveni gathers the controls into a
 * zd::TNastaveniGeneratoru, KontrolaNastaveni refuses settings whose codes would not fit
 * kMaxDelkaKodu or the digit count, RadaKodu builds the codes and ZapsatKody appends them to the
 * main window's ClientDataSet1; the preview button shows the same codes in a text window instead.
 * The remember and restore buttons write and read the same keys of one settings section. The
 * dialog keeps a pointer to the main window for its table, its save action and its settings files,
 * and ShowGenerator runs it modally.
 */
#include "Generator_f.h"

#include "Application.h"
#include "ClientDataSet.h"
#include "CodePage.h"
#include "Dialogy.h"
#include "Hlavni_f.h"
#include "IniFiles.h"
#include "Konfig_f.h"
#include "Modal.h"
#include "Prvky.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Starting client size; the constructor may widen the width but never the height.
constexpr int kWidth = 412;
constexpr int kHeight = 385;
// The check box's mark and the group's margins.
constexpr int kCheckBoxRoom = 72;
// Section shared by remembering and restoring, so both use the same keys.
const char* const kSection = "Generator";

// The captions and messages in this file are UTF-8 literals.
QString u8(const char* s) { return QString::fromUtf8(s); }

// Digits of the decimal form; a minus sign would count as one.
int digitsOf(qint64 n) { return int(QString::number(n).size()); }

// A text its up-down cannot take (a full stop, nothing, a number outside
// its range) leaves the up-down's value as it was; the edit shows again the
// value that the series uses.
void ukazatHodnotu(plat::TUpDown& upDown) { upDown.SetPosition(upDown.Position()); }

// The number of a code: padded with zeros on the left to the digit count.
QString cisloKodu(qint64 n, const zd::TNastaveniGeneratoru& s)
{
    // Pads to the larger of the digit count and the number's own length, so a number is never cut:
    // 42 with five digits gives "00042", 123456 stays whole; without zero filling the plain digits
    // are used.
    const QString digits = QString::number(n);
    return s.DoplnovatNuly ? DoplnitNulami(digits, std::max(s.PocetZnaku, int(digits.size())), 2) : digits;
}

} // namespace

namespace zd {

// The fixed parts plus the digit count are checked first, then the last number of the series.
// Example: prefix "AB", suffix "X", five digits, start 100 with "x 10", five cycles: 3 + 5 = 8
// fits; the numbers run 1000 to 1004, and 1004 is below 10^5, so zero filling passes; without it
// the longest code is 3 + 4 characters.
QString KontrolaNastaveni(const TNastaveniGeneratoru& n)
{
    const QString tooLong = u8("Počet znaků podle aktuálního nastavení překračuje limit 50 znaků!");
    // The digit count counts whether or not the numbers are filled with zeros.
    const qsizetype fixed = plat::CharacterCount(n.Prefix) + plat::CharacterCount(n.Suffix);
    if (fixed + n.PocetZnaku > kMaxDelkaKodu)
        return tooLong;
    // A cycle count below 1 counts as one, so last is never below the first number.
    const qint64 last = n.PrvniCislo() + std::max(n.PocetCyklu, 1) - 1;
    if (n.DoplnovatNuly) {
        // Ten to the digit count; the digit up-down stops at 9, which keeps this far inside
        // qint64.
        qint64 limit = 1;
        for (int i = 0; i < n.PocetZnaku; ++i)
            limit *= 10;
        if (last > limit - 1)
            return u8("Nastavený počet znaků generované části kódu neumožňuje provést požadovaný počet cyklů!");
    } else if (fixed + digitsOf(last) > kMaxDelkaKodu) {
        // Without zero filling a number may have more digits than the count;
        // a code cut to the limit would lose its suffix and repeat others.
        return tooLong;
    }
    return {};
}

QStringList RadaKodu(const TNastaveniGeneratoru& n)
{
    // One code per cycle, numbers rising by one from PrvniCislo; zero or negative cycles give an
    // empty list, although the check counts them as one.
    QStringList codes;
    // Never reserves a negative size.
    codes.reserve(std::max(n.PocetCyklu, 0));
    qint64 number = n.PrvniCislo();
    for (int i = 0; i < n.PocetCyklu; ++i, ++number)
        codes << n.Prefix + cisloKodu(number, n) + n.Suffix;
    return codes;
}

void ZapsatKody(plat::TClientDataSet& table, const QStringList& codes)
{
    // Both objects are held across the whole loop, also when an exception leaves it.
    plat::THourglass hourglass;
    plat::TControlsSuspended suspended(table);
    // Looked up once, before any record is appended.
    plat::TField& kod = table.FieldByName(QStringLiteral("kod"));
    try {
        for (const QString& code : codes) {
            table.Append();
            // Cut to the code limit; KontrolaNastaveni already keeps generated codes within it.
            kod.SetAsString(plat::LeftCharacters(code, kMaxDelkaKodu));
            table.Post();
        }
    } catch (...) {
        // Drops only the record being appended; those posted before stay, and the error goes on to
        // the caller.
        table.Cancel();
        throw;
    }
}

} // namespace zd

TGenerator::TGenerator(THlavni* hlavni) : QDialog(hlavni), m_hlavni(hlavni)
{
    setObjectName(QStringLiteral("Generator"));
    setWindowTitle(u8("Generátor kódů"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    // Where the font is wider than the one the layout was made for, the
    // dialog widens so that no caption is cut.
    const QString fillCaption = u8("Doplňovat nulami generovanou část kódu do zadaného počtu znaků");
    // The zero-filling caption is the widest text: its advance plus room for the mark and margins
    // sets the width, never below 412.
    const int width = std::max(kWidth, QFontMetrics(font()).horizontalAdvance(fillCaption) + kCheckBoxRoom);
    zd::PevnaVelikost(*this, width, kHeight);

    auto* prefixGroup = new QGroupBox(u8("Pevná část před kódem (prefix)"), this);
    prefixGroup->setGeometry(8, 8, width - 16, 56);
    Ed_Prefix = new QLineEdit(prefixGroup);
    Ed_Prefix->setObjectName(QStringLiteral("Ed_Prefix"));
    Ed_Prefix->setGeometry(12, 22, width - 40, 23);

    auto* numberGroup = new QGroupBox(u8("Generovaná část kódu"), this);
    numberGroup->setGeometry(8, 70, width - 16, 150);
    auto* startLabel = new QLabel(u8("Generování zahájit od čísla"), numberGroup);
    startLabel->setGeometry(12, 24, 200, 21);
    Ed_VychoziHodnota = new QLineEdit(numberGroup);
    Ed_VychoziHodnota->setObjectName(QStringLiteral("Ed_VychoziHodnota"));
    Ed_VychoziHodnota->setMaxLength(5);
    Ed_VychoziHodnota->setGeometry(220, 22, 60, 23);
    UpDown_VychoziHodnota = new plat::TUpDown(Ed_VychoziHodnota, 0, 30000, 1, numberGroup);
    UpDown_VychoziHodnota->setObjectName(QStringLiteral("UpDown_VychoziHodnota"));
    UpDown_VychoziHodnota->setGeometry(280, 22, 17, 23);
    ChBox_x10 = new QCheckBox(QStringLiteral("x 10"), numberGroup);
    ChBox_x10->setObjectName(QStringLiteral("ChBox_x10"));
    ChBox_x10->setGeometry(310, 22, 70, 23);
    ChB_DoplnovatNuly = new QCheckBox(fillCaption, numberGroup);
    ChB_DoplnovatNuly->setObjectName(QStringLiteral("ChB_DoplnovatNuly"));
    ChB_DoplnovatNuly->setGeometry(12, 56, width - 40, 21);
    La_PocetZnaku = new QLabel(u8("Počet znaků generované části kódu"), numberGroup);
    La_PocetZnaku->setObjectName(QStringLiteral("La_PocetZnaku"));
    La_PocetZnaku->setGeometry(12, 90, 200, 21);
    Ed_PocetZnaku = new QLineEdit(numberGroup);
    Ed_PocetZnaku->setObjectName(QStringLiteral("Ed_PocetZnaku"));
    Ed_PocetZnaku->setMaxLength(1);
    Ed_PocetZnaku->setGeometry(220, 88, 40, 23);
    UpDown_PocetZnaku = new plat::TUpDown(Ed_PocetZnaku, 1, 9, 1, numberGroup);
    UpDown_PocetZnaku->setObjectName(QStringLiteral("UpDown_PocetZnaku"));
    UpDown_PocetZnaku->setGeometry(260, 88, 17, 23);

    auto* suffixGroup = new QGroupBox(u8("Pevná část za kódem (suffix)"), this);
    suffixGroup->setGeometry(8, 226, width - 16, 56);
    Ed_Suffix = new QLineEdit(suffixGroup);
    Ed_Suffix->setObjectName(QStringLiteral("Ed_Suffix"));
    Ed_Suffix->setGeometry(12, 22, width - 40, 23);

    auto* cyclesLabel = new QLabel(u8("Počet cyklů (max 30000)"), this);
    cyclesLabel->setGeometry(20, 294, 200, 21);
    Ed_PocetCyklu = new QLineEdit(this);
    Ed_PocetCyklu->setObjectName(QStringLiteral("Ed_PocetCyklu"));
    Ed_PocetCyklu->setMaxLength(5);
    Ed_PocetCyklu->setGeometry(228, 292, 60, 23);
    UpDown_PocetCyklu = new plat::TUpDown(Ed_PocetCyklu, 1, 30000, 1, this);
    UpDown_PocetCyklu->setObjectName(QStringLiteral("UpDown_PocetCyklu"));
    UpDown_PocetCyklu->setGeometry(288, 292, 17, 23);

    // Each button: the member to fill, its object name, caption and handler; a null handler makes
    // the button close the dialog.
    struct ButtonDef {
        QPushButton* TGenerator::*member;
        const char* name;
        const char* caption;
        void (TGenerator::*click)();
    };
    const ButtonDef buttons[] = {
        {&TGenerator::Tl_Zapamatovat, "Tl_Zapamatovat", "Zapamatovat", &TGenerator::Tl_ZapamatovatClick},
        {&TGenerator::Tl_Obnovit, "Tl_Obnovit", "Obnovit", &TGenerator::Tl_ObnovitClick},
        {&TGenerator::Tl_Ukazka, "Tl_Ukazka", "Ukázka", &TGenerator::Tl_UkazkaClick},
        {&TGenerator::Tl_Spustit, "Tl_Spustit", "Spustit", &TGenerator::Tl_SpustitClick},
        {&TGenerator::Tl_Storno, "Tl_Storno", "Storno", nullptr},
    };
    constexpr int kGap = 6;
    // Five buttons share the width less margins and gaps: at width 412, (412 − 16 − 24) / 5 = 74
    // pixels each, any remainder left on the right.
    const int buttonWidth = (width - 16 - kGap * (int(std::size(buttons)) - 1)) / int(std::size(buttons));
    int x = 8;
    for (const ButtonDef& def : buttons) {
        auto* b = new QPushButton(u8(def.caption), this);
        b->setObjectName(QString::fromLatin1(def.name));
        b->setGeometry(x, kHeight - 40, buttonWidth, 27);
        // The number edits keep the focus, so their check runs once, from the click.
        b->setFocusPolicy(Qt::TabFocus);
        // No button is the default: Enter in an edit must not remember,
        // generate or close by surprise.
        b->setAutoDefault(false);
        x += buttonWidth + kGap;
        if (def.click) {
            const auto click = def.click;
            // The handler pointer is copied into the lambda, and every click runs inside
            // plat::Application().Guard.
            connect(b, &QPushButton::clicked, this, [this, click] { plat::Application().Guard([&] { (this->*click)(); }); });
        } else {
            connect(b, &QPushButton::clicked, this, &QDialog::reject);
        }
        // Stores the button in its public member through the member pointer.
        this->*def.member = b;
    }

    // The digit count controls are enabled only while zero filling is on.
    connect(ChB_DoplnovatNuly, &QCheckBox::toggled, this, [this] { ChB_DoplnovatNulyClick(); });
    for (QLineEdit* e : {Ed_VychoziHodnota, Ed_PocetZnaku, Ed_PocetCyklu})
        zd::JenCisliceATecka(e);
    // Leaving a number edit makes it show the value that will be used.
    for (plat::TUpDown* u : {UpDown_VychoziHodnota, UpDown_PocetZnaku, UpDown_PocetCyklu})
        u->OnExit = [u] { ukazatHodnotu(*u); };

    // FormCreate
    ChB_DoplnovatNuly->setChecked(true);
    // toggled fires only on a change, so the handler is called directly to set the controls in
    // every case.
    ChB_DoplnovatNulyClick();
    // Centred after the size is fixed.
    zd::Vycentrovat(*this);
}

TGenerator::~TGenerator() = default;

// The digit count's value still reaches the settings while its controls are disabled, and
// KontrolaNastaveni then uses it for the length check.
void TGenerator::ChB_DoplnovatNulyClick()
{
    const bool on = ChB_DoplnovatNuly->isChecked();
    La_PocetZnaku->setEnabled(on);
    Ed_PocetZnaku->setEnabled(on);
    UpDown_PocetZnaku->setEnabled(on);
}

zd::TNastaveniGeneratoru TGenerator::Nastaveni()
{
    // A click leaves the focus in the edit, so its exit has not run.
    for (plat::TUpDown* u : {UpDown_VychoziHodnota, UpDown_PocetZnaku, UpDown_PocetCyklu})
        ukazatHodnotu(*u);
    // Every number comes from the up-downs, not from the edit texts.
    zd::TNastaveniGeneratoru n;
    n.Prefix = Ed_Prefix->text();
    n.VychoziHodnota = UpDown_VychoziHodnota->Position();
    n.x10 = ChBox_x10->isChecked();
    n.DoplnovatNuly = ChB_DoplnovatNuly->isChecked();
    n.PocetZnaku = UpDown_PocetZnaku->Position();
    n.Suffix = Ed_Suffix->text();
    n.PocetCyklu = UpDown_PocetCyklu->Position();
    return n;
}

void TGenerator::Tl_SpustitClick()
{
    // An invalid setting shows only its message; nothing is written.
    const zd::TNastaveniGeneratoru n = Nastaveni();
    if (const QString message = zd::KontrolaNastaveni(n); !message.isEmpty()) {
        ZpravaInfo(message);
        return;
    }
    const QStringList codes = zd::RadaKodu(n);
    // Saving is enabled whether or not writing failed, since codes posted before a failure stay in
    // the table.
    try {
        zd::ZapsatKody(*m_hlavni->ClientDataSet1, codes);
    } catch (...) {
        m_hlavni->Akce_UlozitSoubor->setEnabled(true);
        throw;
    }
    m_hlavni->Akce_UlozitSoubor->setEnabled(true);
}

void TGenerator::Tl_UkazkaClick()
{
    const zd::TNastaveniGeneratoru n = Nastaveni();
    if (const QString message = zd::KontrolaNastaveni(n); !message.isEmpty()) {
        ZpravaInfo(message);
        return;
    }
    // One code per line with CR LF, in a text window with a vertical bar; nothing reaches the
    // table.
    TextoveOkno(u8("Ukázka kódů"), zd::RadaKodu(n).join(QStringLiteral("\r\n")), true);
}

void TGenerator::Tl_ZapamatovatClick()
{
    // Nastaveni first makes each number edit show the value that will be stored.
    const zd::TNastaveniGeneratoru n = Nastaveni();
    plat::TIniFile ini(SouborNastaveniKZapisu(*m_hlavni));
    const QString s = QString::fromLatin1(kSection);
    ini.WriteString(s, QStringLiteral("Prefix"), n.Prefix);
    ini.WriteInteger(s, QStringLiteral("VychoziHodnota"), n.VychoziHodnota);
    ini.WriteBool(s, QStringLiteral("VychoziHodnota_x10"), n.x10);
    ini.WriteBool(s, QStringLiteral("DoplnovatNuly"), n.DoplnovatNuly);
    ini.WriteInteger(s, QStringLiteral("PocetZnaku"), n.PocetZnaku);
    ini.WriteString(s, QStringLiteral("Suffix"), n.Suffix);
    ini.WriteInteger(s, QStringLiteral("PocetCyklu"), n.PocetCyklu);
}

void TGenerator::Tl_ObnovitClick()
{
    // Missing keys take the defaults given here, which differ from those of
    // zd::TNastaveniGeneratoru: five digits and five cycles.
    plat::TIniFile ini(SouborNastaveni(*m_hlavni));
    const QString s = QString::fromLatin1(kSection);
    Ed_Prefix->setText(ini.ReadString(s, QStringLiteral("Prefix"), {}));
    UpDown_VychoziHodnota->SetPosition(ini.ReadInteger(s, QStringLiteral("VychoziHodnota"), 1));
    ChBox_x10->setChecked(ini.ReadBool(s, QStringLiteral("VychoziHodnota_x10"), false));
    ChB_DoplnovatNuly->setChecked(ini.ReadBool(s, QStringLiteral("DoplnovatNuly"), true));
    UpDown_PocetZnaku->SetPosition(ini.ReadInteger(s, QStringLiteral("PocetZnaku"), 5));
    Ed_Suffix->setText(ini.ReadString(s, QStringLiteral("Suffix"), {}));
    UpDown_PocetCyklu->SetPosition(ini.ReadInteger(s, QStringLiteral("PocetCyklu"), 5));
    // setChecked above emits nothing when the value does not change, so the digit controls are set
    // here.
    ChB_DoplnovatNulyClick();
}

// The dialog lives on the stack and is destroyed when it closes.
void ShowGenerator(THlavni* hlavni)
{
    TGenerator dialog(hlavni);
    plat::ExecModal(dialog);
}
