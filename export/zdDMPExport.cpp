/*
 * Turns prepared report pages into a character printer's byte stream. StartExport picks a
 * definition from the process-wide printer list (built-in XML plus an optional printers.xml),
 * opens the output and sends the reset and init strings. OpenPage sizes three parallel cell grids
 * (characters, styles, frame bits) from the page size, and WriteObject fills them from memos,
 * lines and command objects. ClosePage renders each used row with style escape commands and frame
 * characters, then a form feed. FinishExport commits the file and, unless saving or writing to a
 * stream, prints the temporary file raw and deletes it.
 */
#include "zdDMPExport.h"

#include "CodePage.h"
#include "ErrorText.h"
#include "Exceptions.h"
#include "Files.h"
#include "Services.h"
#include "Streams.h"
#include "SysUtils.h"
#include "zdClass_fill.h"
#include "zdClass_options.h"
#include "IniFiles.h"
#include "zdClass_report.h"
#include "zdDMPExportDialog.h"
#include "zdPrintPages.h"
#include "zdPrinter.h"
#include "zdRes.h"
#include "zdXML.h"

#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cmath>

// Registers the published properties with their defaults; EscModel is a position in
// zd::DMPrinters(), not an id.
PLAT_DEFINE_CLASS(TzdDotMatrixExport, c)
{
    using E = TzdDotMatrixExport;
    c.property("EscModel", &E::EscModel).defaultValue(0);
    c.property("PageBreaks", &E::PageBreaks).defaultValue(true);
    c.property("OEMConvert", &E::OEMConvert).defaultValue(true);
    c.property("GraphicFrames", &E::GraphicFrames).defaultValue(false);
    c.property("CustomFrameSet", &E::CustomFrameSet);
    c.property("InitString", &E::InitString);
    c.property("SaveToFile", &E::SaveToFile).defaultValue(false);
    c.property("UseIniSettings", &E::UseIniSettings).defaultValue(true);
}

namespace {

using Field = QByteArray TzdDMPrinter::*;
// Pairs an XML attribute name with the TzdDMPrinter member that its decoded bytes go into;
// LoadFromXML walks kCommands, so every attribute is optional and an absent one keeps the
// inherited value.
struct Command {
    const char* attr;
    Field field;
};
// In the order of the definition format.
const Command kCommands[] = {
    {"Reset", &TzdDMPrinter::Reset},
    {"FormFeed", &TzdDMPrinter::FormFeed},
    {"Portrait", &TzdDMPrinter::Portrait},
    {"Landscape", &TzdDMPrinter::Landscape},
    {"BoldOn", &TzdDMPrinter::BoldOn},
    {"BoldOff", &TzdDMPrinter::BoldOff},
    {"ItalicOn", &TzdDMPrinter::ItalicOn},
    {"ItalicOff", &TzdDMPrinter::ItalicOff},
    {"UnderlineOn", &TzdDMPrinter::UnderlineOn},
    {"UnderlineOff", &TzdDMPrinter::UnderlineOff},
    {"SuperscriptOn", &TzdDMPrinter::SuperscriptOn},
    {"SuperscriptOff", &TzdDMPrinter::SuperscriptOff},
    {"SubscriptOn", &TzdDMPrinter::SubscriptOn},
    {"SubscriptOff", &TzdDMPrinter::SubscriptOff},
    {"CondensedOn", &TzdDMPrinter::CondensedOn},
    {"CondensedOff", &TzdDMPrinter::CondensedOff},
    {"WideOn", &TzdDMPrinter::WideOn},
    {"WideOff", &TzdDMPrinter::WideOff},
    {"cpi12On", &TzdDMPrinter::cpi12On},
    {"cpi12Off", &TzdDMPrinter::cpi12Off},
    {"cpi15On", &TzdDMPrinter::cpi15On},
    {"cpi15Off", &TzdDMPrinter::cpi15Off},
};

// On and off commands per style member, in set order.
const std::pair<Field, Field> kStyleCommands[] = {
    {&TzdDMPrinter::BoldOn, &TzdDMPrinter::BoldOff},
    {&TzdDMPrinter::ItalicOn, &TzdDMPrinter::ItalicOff},
    {&TzdDMPrinter::UnderlineOn, &TzdDMPrinter::UnderlineOff},
    {&TzdDMPrinter::SuperscriptOn, &TzdDMPrinter::SuperscriptOff},
    {&TzdDMPrinter::SubscriptOn, &TzdDMPrinter::SubscriptOff},
    {&TzdDMPrinter::CondensedOn, &TzdDMPrinter::CondensedOff},
    {&TzdDMPrinter::WideOn, &TzdDMPrinter::WideOff},
    {&TzdDMPrinter::cpi12On, &TzdDMPrinter::cpi12Off},
    {&TzdDMPrinter::cpi15On, &TzdDMPrinter::cpi15Off},
};

// Fifteen frame characters indexed by a cell's frame bits minus one, with the bits as DrawLine
// sets them: 4 for a line going down from the cell, 1 up, 2 right, 8 left. A vertical middle cell
// has 5 and gets index 4, '|'; a horizontal middle cell has 10 and gets '-'; a top-left corner
// takes 4 from the left side and 2 from the top, 6, so '+'. A lone end (1, 2, 4 or 8) maps to a
// blank.
const char kTextFrames[] = "  + |++ +-+++++";
// The same fifteen positions for GraphicFrames, as bytes in the printer's code page; flushPage
// uses them when no 15-character CustomFrameSet is set.
const unsigned char kGraphicFrames[] = {0x20, 0x20, 0xC0, 0x20, 0xB3, 0xDA, 0xC3, 0x20,
                                        0xD9, 0xC4, 0xC1, 0xBF, 0xB4, 0xC2, 0xC5};

// Settings-file section that both ShowSettingsDialog and StartExport use.
const QString kSection = QStringLiteral("DMP");


// Rounds under the current floating-point rounding mode, which by default sends halves to the even
// neighbour: rnd(2.5) is 2, rnd(3.5) is 4.
int rnd(long double x) { return int(std::nearbyint(x)); }

} // namespace

// Member k of the style enum is matched to pair k of kStyleCommands, so the enum's first nine
// values must follow that table's order. An empty set gives an empty result.
QByteArray TzdDMPrinter::StyleCommands(TzdDMPFontStyles Style, bool On) const
{
    QByteArray result;
    for (int k = 0; k < 9; ++k)
        if (Style.contains(TzdDMPFontStyle(k)))
            result += this->*(On ? kStyleCommands[k].first : kStyleCommands[k].second);
    return result;
}

const TzdDMPrinter* TzdDMPrinters::Items(int Index) const
{
    // The pointer goes into the vector, so it stays valid only until the list is reloaded or
    // cleared.
    return Index >= 0 && Index < Count() ? &m_items[size_t(Index)] : nullptr;
}

void TzdDMPrinters::LoadFromXML(const QByteArray& Xml)
{
    Clear();
    TzdXMLDocument doc;
    plat::TMemoryStream stream(Xml);
    doc.LoadFromStream(stream);
    TzdXMLItem* root = doc.Root();
    // A nameless root whose only child has children is treated as a wrapper, and the definitions
    // are that child's children.
    if (root && root->Count() == 1 && root->GetItem(0)->Count() > 0 && root->Name.isEmpty())
        root = root->GetItem(0);
    for (int i = 0; root && i < root->Count(); ++i) {
        TzdXMLItem* item = root->GetItem(i);
        TzdDMPrinter p;
        // Inherit copies an earlier definition by its position in the list built so far, so it can
        // only point backwards; the id attribute is not read. In the built-in list "IBM Generic"
        // copies position 1, "Epson Generic", then overrides some of its commands.
        if (item->AttrExists("Inherit")) {
            const int from = plat::StrToInt(QString::fromUtf8(item->GetAttr("Inherit")));
            if (from < 0 || from >= Count())
                throw plat::EConvertError(QStringLiteral("'%1' is not a valid definition").arg(from));
            p = m_items[size_t(from)];
        }
        if (item->AttrExists("Name"))
            p.Name = QString::fromUtf8(item->GetAttr("Name"));
        // Each command present on the item replaces the inherited one; the others keep what
        // Inherit gave, or empty bytes.
        for (const Command& c : kCommands)
            if (item->AttrExists(c.attr))
                p.*c.field = zd::DecodeDMPCommand(QString::fromUtf8(item->GetAttr(c.attr)));
        m_items.push_back(p);
    }
}

void TzdDMPrinters::LoadDefault(const QString& FileName)
{
    LoadFromXML(zd::BuiltInDMPrintersXML());
    if (FileName.isEmpty() || !QFile::exists(FileName))
        return;
    // Snapshot of the built-ins, restored below if the file yields no definition at all.
    const std::vector<TzdDMPrinter> builtIn = m_items;
    QFile f(FileName);
    bool failed = !f.open(QIODevice::ReadOnly);
    if (!failed) {
        try {
            LoadFromXML(f.readAll());
        } catch (const std::exception&) {
            failed = true;
        }
    }
    // The export addresses definitions by position: never leave it none.
    if (m_items.empty())
        m_items = builtIn;
    // Also shown when the file exists but cannot be opened.
    if (failed)
        plat::ShowMessage(QStringLiteral("Error in file printers.xml"));
}

namespace zd {

QByteArray BuiltInDMPrintersXML()
{
    // The first definition, "None", has only a name and a form-feed command; the others inherit
    // from it or from each other by position.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><printers>"
        "  <printer id=\"0\" Name=\"None\" FormFeed=\"0C\"/>"
        "  <printer id=\"1\" Name=\"Epson Generic\" Inherit=\"0\" Reset=\"1B40\" BoldOn=\"1B45\" BoldOff=\"1B46\""
        " ItalicOn=\"1B34\" ItalicOff=\"1B35\" UnderlineOn=\"1B2D01\" UnderlineOff=\"1B2D00\""
        " SuperscriptOn=\"#27#83#01\" SuperscriptOff=\"#27#84\" SubscriptOn=\"#27#83#00\" SubscriptOff=\"#27#84\""
        " CondensedOn=\"0F\" CondensedOff=\"12\" WideOn=\"1B5701\" WideOff=\"1B5700\" cpi12On=\"1B4D\""
        " cpi12Off=\"1B50\" cpi15On=\"1B67\" cpi15Off=\"1B50\"/>"
        "  <printer id=\"2\" Name=\"HP Generic\" Inherit=\"0\" Reset=\"1B45\" Portrait=\"1B266C304F\""
        " Landscape=\"1B266C314F\" BoldOn=\"1B28733342\" BoldOff=\"1B28733042\" ItalicOn=\"1B28733153\""
        " ItalicOff=\"1B28733053\" UnderlineOn=\"1B26643144\" UnderlineOff=\"1B266440\""
        " SuperscriptOn=\"#27#38#97#45#46#53#82\" SuperscriptOff=\"#27#38#97#43#46#53#82\""
        " SubscriptOn=\"#27#38#97#43#46#53#82\" SubscriptOff=\"#27#38#97#45#46#53#82\""
        " CondensedOn=\"1B2873313648\" CondensedOff=\"1B2873313048\" WideOn=\"1B28733548\""
        " WideOff=\"1B2873313048\" cpi12On=\"1B266B313048\" cpi12Off=\"1B266B313248\" cpi15On=\"\" cpi15Off=\"\"/>"
        "  <printer id=\"3\" Name=\"IBM Generic\" Inherit=\"1\" Reset=\"\" cpi12On=\"1B3A\" cpi12Off=\"12\""
        " cpi15On=\"1B67\" cpi15Off=\"12\"/>"
        "</printers>");
}

TzdDMPrinters* DMPrinters()
{
    // Built once on the first call as a function-local static and never freed; later calls return
    // the same list even if printers.xml changes.
    static TzdDMPrinters* list = [] {
        auto* l = new TzdDMPrinters;
        l->LoadDefault(plat::ProgramFolder() + QStringLiteral("printers.xml"));
        return l;
    }();
    return list;
}

int DMPOEMCodePage()
{
    // The library's texts are Czech in code page 1250 unless a language
    // file in another code page replaced them.
    const int ui = zdGetResources()->CodePage();
    // Resources reporting 0 or 1250 give 852; any other code page, such as 1252, gives 437.
    return ui == 0 || ui == 1250 ? 852 : 437;
}

// nullptr when no export is registered or when the registered filter is of another class.
TzdDotMatrixExport* DotMatrixExport() { return dynamic_cast<TzdDotMatrixExport*>(DotMatrixExportFilter()); }

} // namespace zd

// ---------------------------------------------------------------------------

TzdDotMatrixExport::TzdDotMatrixExport(plat::TComponent* AOwner) : TzdCustomExportFilter(AOwner)
{
    // The most recently constructed export becomes the process-wide one.
    zd::SetDotMatrixExportFilter(this);
}

TzdDotMatrixExport::~TzdDotMatrixExport()
{
    // Another export may have taken the reference since.
    if (zd::DotMatrixExportFilter() == this)
        zd::SetDotMatrixExportFilter(nullptr);
    // Dropping the uncommitted stream leaves the previous file at the target; the temporary output
    // is then deleted.
    m_file.reset();
    if (!m_tempFile.isEmpty())
        QFile::remove(m_tempFile);
}

// 0 becomes 1 and 12000 becomes 9999.
void TzdDotMatrixExport::SetCopies(int Value) { m_copies = std::clamp(Value, 1, 9999); }

const TzdDMPrinter& TzdDotMatrixExport::printer() const
{
    // An out-of-range EscModel yields this empty definition, so every command sends nothing.
    static const TzdDMPrinter none;
    const TzdDMPrinter* p = zd::DMPrinters()->Items(EscModel);
    return p ? *p : none;
}

void TzdDotMatrixExport::write(const QByteArray& Bytes)
{
    if (!Bytes.isEmpty()) {
        // OutputStream takes precedence over the export's own file; with neither, the bytes are
        // dropped.
        plat::TStream* out = OutputStream ? OutputStream.get() : m_file.get();
        if (out)
            out->WriteBuffer(Bytes.constData(), Bytes.size());
    }
}

std::unique_ptr<plat::TCustomIniFile> TzdDotMatrixExport::settingsFile() const
{
    TzdReport* report = Report ? Report->Report() : nullptr;
    if (!report || report->IniFile.isEmpty())
        return nullptr;
    // Opened anew on each call; the caller owns the result.
    return report->OpenSettingsFile();
}

int TzdDotMatrixExport::ShowSettingsDialog()
{
    std::unique_ptr<plat::TCustomIniFile> ini = settingsFile();
    // The saved settings are read only with UseIniSettings; they are written back below whenever
    // the dialog returns 1 and a settings file exists, whatever UseIniSettings says.
    if (UseIniSettings && ini) {
        PageBreaks = ini->ReadBool(kSection, QStringLiteral("PageBreaks"), true);
        OEMConvert = ini->ReadBool(kSection, QStringLiteral("OEM"), true);
        GraphicFrames = ini->ReadBool(kSection, QStringLiteral("GraphFrame"), false);
        EscModel = ini->ReadInteger(kSection, QStringLiteral("PrinterType"), 0);
    }
    // Keeps the dialog and printer() on a valid position, falling back to the first definition.
    if (EscModel < 0 || EscModel >= zd::DMPrinters()->Count())
        EscModel = 0;
    TzdReport* report = Report ? Report->Report() : nullptr;
    // The dialog lists the printers to print on.
    zdPrinters()->FillPrintersWhenEmpty();
    // The report's copies go to the dialog when there is a report, otherwise the last SetCopies
    // value.
    TzdDMPExportDialog dialog(*this, report ? report->PrintOptions()->Copies : m_copies);
    const int result = dialog.Execute();
    if (result == 1 && ini) {
        ini->WriteBool(kSection, QStringLiteral("OEM"), OEMConvert);
        ini->WriteBool(kSection, QStringLiteral("GraphFrame"), GraphicFrames);
        ini->WriteBool(kSection, QStringLiteral("PageBreaks"), PageBreaks);
        ini->WriteInteger(kSection, QStringLiteral("PrinterType"), EscModel);
        ini->UpdateFile();
    }
    return result;
}

bool TzdDotMatrixExport::StartExport()
{
    TzdReport* report = Report ? Report->Report() : nullptr;
    // With the dialog shown, m_copies is left as it stands.
    if (!ShowDialog && report)
        SetCopies(report->PrintOptions()->Copies);
    if (EscModel < 0 || EscModel >= zd::DMPrinters()->Count())
        EscModel = 0;
    // Recomputed on every export, so a code page chosen for a previous report does not carry over;
    // an OEMCodePage of 0 or one the runtime cannot name keeps this value.
    m_codePage = zd::DMPOEMCodePage();
    if (std::unique_ptr<plat::TCustomIniFile> ini = settingsFile()) {
        // A code page the runtime does not know keeps the language's one.
        const int chosen = ini->ReadInteger(kSection, QStringLiteral("OEMCodePage"), 0);
        if (chosen > 0 && !plat::codePageName(chosen).isEmpty())
            m_codePage = chosen;
    }
    if (!OutputStream) {
        // Printing goes through a temporary file that FinishExport sends to the printer and
        // removes; FileName is overwritten with its path.
        if (!SaveToFile) {
            m_tempFile = plat::GetTempFileName(QStringLiteral("fr"));
            FileName = m_tempFile;
        }
        // Reachable only when SaveToFile is set without a file name.
        if (FileName.isEmpty())
            return false;
        m_file = std::make_unique<plat::TSaveFileStream>(FileName);
    }
    // Reset first, then the export's own init string, then the report's; the strings go out as
    // their Latin-1 bytes.
    write(printer().Reset);
    write(InitString.toLatin1());
    if (report)
        write(report->ReportOptions()->InitString.toLatin1());
    return true;
}

void TzdDotMatrixExport::OpenPage(TzdReportPage* Page, int)
{
    m_usedRows = 0;
    auto* dmp = dynamic_cast<TzdDMPPage*>(Page);
    m_pageStyle = dmp ? dmp->FontStyle() : TzdDMPFontStyles{};
    // A page 80.4 character cells wide gets rnd(80.4) + 1 = 81 columns; a null page gives a 1 by 1
    // grid.
    m_cols = Page ? rnd(Page->Width() / zd1CharX) + 1 : 1;
    m_rows = Page ? rnd(Page->Height() / zd1CharY) + 1 : 1;
    // Row-major grids of m_cols × m_rows cells, where cell (Column, Row) is at Row * m_cols +
    // Column; all start blank, frameless and in the page's style.
    m_chars.assign(size_t(m_cols * m_rows), ' ');
    m_styles.assign(size_t(m_cols * m_rows), m_pageStyle);
    m_bits.assign(size_t(m_cols * m_rows), 0);
    // Sent once per page, before any of its rows.
    write(Page && Page->Orientation() == plat::poLandscape ? printer().Landscape : printer().Portrait);
}

void TzdDotMatrixExport::PutText(int Column, int Row, const QByteArray& Text)
{
    // A negative column drops the whole text, whereas text running past the right edge is only cut
    // there.
    if (Column < 0 || Row < 0 || Row >= m_rows)
        return;
    QByteArray text = Text;
    // OnTranslate sees each byte as one Latin-1 character and its result goes back through
    // Latin-1, so characters above 255 that it adds do not survive.
    if (OnTranslate) {
        QString s = QString::fromLatin1(text);
        OnTranslate(this, s);
        text = s.toLatin1();
    }
    for (qsizetype i = 0; i < text.size() && Column + i < m_cols; ++i)
        m_chars[size_t(Row * m_cols + Column + int(i))] = text[i];
}

void TzdDotMatrixExport::AddFrameBits(int Column, int Row, int Bits)
{
    // Bits combine with OR, so crossing lines turn into corner and junction characters; cells
    // outside the grid are ignored.
    if (Column >= 0 && Column < m_cols && Row >= 0 && Row < m_rows)
        m_bits[size_t(Row * m_cols + Column)] |= quint8(Bits);
}

void TzdDotMatrixExport::SetCellStyle(int Column, int Row, TzdDMPFontStyles Style)
{
    if (Column >= 0 && Column < m_cols && Row >= 0 && Row < m_rows)
        m_styles[size_t(Row * m_cols + Column)] = Style;
}

void TzdDotMatrixExport::DrawLine(int Column, int Row, TzdDMPFontStyles Style, int Height, int Width)
{
    // Width 1 means vertical, so a 1 by 1 call marks one cell with bit 4 only. A vertical line of
    // height 3 gets 4, 5, 1: ends carry one direction, middle cells both.
    if (Width == 1) {
        for (int i = 0; i < Height; ++i)
            AddFrameBits(Column, Row + i, i == 0 ? 4 : i == Height - 1 ? 1 : 5);
    } else {
        for (int i = 0; i < Width; ++i)
            AddFrameBits(Column + i, Row, i == 0 ? 2 : i == Width - 1 ? 8 : 10);
    }
    // Every covered cell takes Style, and m_usedRows grows to include the line's last row so
    // flushPage sends it.
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            SetCellStyle(Column + x, Row + y, Style);
    m_usedRows = std::max(m_usedRows, Row + Height);
}

void TzdDotMatrixExport::PutMemo(int Column, int Row, TzdDMPMemoView* Memo, int Rows, int Columns)
{
    // Wrapped text is used unless the memo neither wraps nor shows outbound text, in which case
    // its truncated text is.
    QString text = Memo->WordWrap || !Memo->TruncOutboundText ? Memo->GetWrappedText(true) : Memo->TruncatedText();
    QByteArray bytes;
    if (OEMConvert) {
        // Non-breaking spaces become plain spaces before conversion to the export's OEM code page;
        // without OEM conversion the text goes out in code page 1250.
        text.replace(QChar(0xA0), QLatin1Char(' '));
        bytes = plat::unicodeToCodePage(m_codePage, text);
    } else {
        bytes = plat::unicodeToCp1250(text);
    }
    // Normalising line ends lets both CRLF and LF split lines, and a trailing newline does not add
    // an empty last line.
    bytes.replace("\r\n", "\n");
    QList<QByteArray> lines = bytes.split('\n');
    if (bytes.endsWith('\n'))
        lines.removeLast();
    const int count = int(lines.size());
    int row = Row;
    // Vertical alignment moves text only when it has fewer lines than the box: 2 lines in 5 rows,
    // centred, start at Row + 1; bottom-aligned, at Row + 3.
    if (count < Rows) {
        if (Memo->VAlign == vaBottom)
            row = Row + Rows - count;
        else if (Memo->VAlign == vaCenter)
            row = Row + (Rows - count) / 2;
    }
    // Lines beyond Rows are dropped; lines longer than Columns are not cut here and run on until
    // the page edge.
    for (int i = 0; i < count && i < Rows; ++i) {
        QByteArray line = lines[i];
        const int len = int(line.size());
        // Short lines are padded to exactly Columns so they overwrite the whole box width.
        // Centred, with Columns 10 and length 3: 5 − 1 = 4 leading blanks, then 3 trailing ones to
        // reach 10.
        if (len < Columns) {
            if (Memo->HAlign == haRight)
                line = QByteArray(Columns - len, ' ') + line;
            else if (Memo->HAlign == haCenter) {
                line = QByteArray(Columns / 2 - len / 2, ' ') + line;
                line += QByteArray(std::max(0, Columns - int(line.size())), ' ');
            } else
                line += QByteArray(Columns - len, ' ');
        }
        PutText(Column, row + i, line);
    }
    // Style covers the whole box, blank cells included, so its commands surround the box's full
    // width in each row.
    for (int y = 0; y < Rows; ++y)
        for (int x = 0; x < Columns; ++x)
            SetCellStyle(Column + x, Row + y, Memo->FontStyle());
    m_usedRows = std::max(m_usedRows, Row + Rows);
}

void TzdDotMatrixExport::WriteObject(TzdComponent* Obj)
{
    // Views not marked for export are skipped; components that are not views go on to the type
    // checks.
    if (auto* view = dynamic_cast<TzdView*>(Obj); view && !view->Visibility().contains(vsExport))
        return;
    if (auto* memo = dynamic_cast<TzdDMPMemoView*>(Obj)) {
        // Cell coordinates are absolute positions divided by the character cell size and rounded.
        const int c = rnd(memo->GetAbsLeft() / zd1CharX), r = rnd(memo->GetAbsTop() / zd1CharY);
        const int rows = rnd(memo->Height() / zd1CharY), cols = rnd(memo->Width() / zd1CharX);
        PutMemo(c, r, memo, rows, cols);
        const TzdFrameTypes typ = memo->Frame()->Typ;
        const TzdDMPFontStyles st = memo->FontStyle();
        // Frame sides lie one cell outside the memo box: left and right lines span rows + 2 cells
        // from r − 1, top and bottom span cols + 2 from c − 1, and their bits meet in the corner
        // cells.
        if (typ.contains(ftLeft))
            DrawLine(c - 1, r - 1, st, rows + 2, 1);
        if (typ.contains(ftRight))
            DrawLine(rnd((memo->GetAbsLeft() + memo->Width()) / zd1CharX), r - 1, st, rows + 2, 1);
        if (typ.contains(ftTop))
            DrawLine(c - 1, r - 1, st, 1, cols + 2);
        if (typ.contains(ftBottom))
            DrawLine(c - 1, rnd((memo->GetAbsTop() + memo->Height()) / zd1CharY), st, 1, cols + 2);
    } else if (auto* line = dynamic_cast<TzdDMPLineView*>(Obj)) {
        // Line positions are truncated, unlike memo positions, which are rounded.
        const int c = int(std::trunc(line->GetAbsLeft() / zd1CharX));
        const int r = int(std::trunc(line->GetAbsTop() / zd1CharY));
        const int w = rnd(line->Width() / zd1CharX);
        // Zero width gives a vertical line of the rounded height plus one cells; zero height a
        // horizontal one whose start and length depend on Align; a line with neither zero draws
        // nothing.
        if (line->Width() == 0)
            DrawLine(c, r, line->FontStyle(), rnd(line->Height() / zd1CharY) + 1, 1);
        else if (line->Height() == 0) {
            switch (line->Align()) {
            case baWidth: DrawLine(c - 1, r, line->FontStyle(), 1, w + 3); break;
            case baLeft: DrawLine(c - 1, r, line->FontStyle(), 1, w + 1); break;
            case baRight: DrawLine(c, r, line->FontStyle(), 1, w + 2); break;
            default: DrawLine(c, r, line->FontStyle(), 1, w + 1); break;
            }
        }
    } else if (auto* cmd = dynamic_cast<TzdDMPCommand*>(Obj)) {
        // Command bytes land in the character grid like text, so they are sent at their cell's
        // place within the row.
        PutText(rnd(cmd->GetAbsLeft() / zd1CharX), rnd(cmd->GetAbsTop() / zd1CharY), cmd->CommandBytes());
    }
}

void TzdDotMatrixExport::flushPage()
{
    QByteArray frames;
    // A custom set is used only when it has exactly 15 characters; otherwise graphic or text
    // frames.
    if (CustomFrameSet.size() == 15)
        frames = CustomFrameSet.toLatin1();
    else if (GraphicFrames)
        frames = QByteArray(reinterpret_cast<const char*>(kGraphicFrames), 15);
    else
        frames = QByteArray(kTextFrames, 15);
    const TzdDMPrinter& p = printer();
    TzdDMPFontStyles current = m_pageStyle;
    // Rows past the last used one are not sent. Each row opens with the on-commands of the style
    // carried from the previous row and closes with its off-commands, so every row stands on its
    // own.
    for (int row = 0; row < m_usedRows && row < m_rows; ++row) {
        QByteArray line = p.StyleCommands(current, true);
        // Where the blanks at the end start: commands are never trimmed.
        qsizetype contentEnd = line.size();
        for (int col = 0; col < m_cols; ++col) {
            const size_t i = size_t(row * m_cols + col);
            // With an empty page style, a row "AB" with only B bold becomes "A", BoldOn, "B",
            // BoldOff, and the trailing blanks after BoldOff are trimmed.
            if (!(m_styles[i] == current)) {
                const QByteArray change = p.StyleCommands(current, false) + p.StyleCommands(m_styles[i], true);
                current = m_styles[i];
                // A change that sends nothing leaves the blanks before it
                // at the end of the line.
                if (!change.isEmpty()) {
                    line += change;
                    contentEnd = line.size();
                }
            }
            // Any frame bit wins over the cell's character.
            const char ch = m_bits[i] ? frames[m_bits[i] - 1] : m_chars[i];
            line += ch;
            if (ch != ' ')
                contentEnd = line.size();
        }
        // Cuts trailing blanks but keeps every command before them, then closes the row's last
        // style.
        line.truncate(contentEnd);
        line += p.StyleCommands(current, false);
        // Rows always end in CR LF, whatever the platform.
        write(line + "\r\n");
    }
}

void TzdDotMatrixExport::ClosePage(TzdReportPage*, int)
{
    flushPage();
    m_chars.clear();
    m_styles.clear();
    m_bits.clear();
    m_cols = m_rows = 0;
    // Without PageBreaks the next page's rows follow directly.
    if (PageBreaks)
        write(printer().FormFeed);
}

// Sends the finished output file to the selected printer as raw data, with InitString put before
// it again; errors are shown and give false.
bool TzdDotMatrixExport::printRaw()
{
    TzdCustomPrinter* printer = zdPrinters()->CurrentPrinter();
    if (!printer) {
        zdErrorMessage(QStringLiteral("Printer selected is not valid"));
        return false;
    }
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly)) {
        zdErrorMessage(plat::FileErrorText(true, FileName, errno));
        return false;
    }
    const QByteArray data = InitString.toLatin1() + f.readAll();
    f.close();
    TzdReport* report = Report ? Report->Report() : nullptr;
    QString title = report ? report->ReportOptions()->Name : QString();
    if (title.isEmpty() && report)
        title = report->FileName;
    bool ok = true;
    // Each copy is a separate raw document sent in 1024-byte chunks; a failed BeginRawDocument
    // returns at once, a failed EndRawDocument stops after that copy.
    for (int copy = 0; copy < m_copies && ok; ++copy) {
        printer->SetTitle(title);
        if (!printer->BeginRawDocument())
            return false;
        for (qsizetype pos = 0; pos < data.size(); pos += 1024)
            printer->WriteRawData(data.mid(pos, 1024));
        ok = printer->EndRawDocument();
    }
    return ok;
}

void TzdDotMatrixExport::FinishExport()
{
    if (m_file) {
        try {
            // On a failed commit the stream is dropped and the temporary file removed before the
            // error goes on.
            m_file->Commit();
        } catch (...) {
            m_file.reset();
            removeTempFile();
            throw;
        }
        m_file.reset();
    }
    // Saved files and stream output are finished here; only printing continues.
    if (OutputStream || SaveToFile)
        return;
    bool printed = false;
    zdPrinters()->FillPrintersWhenEmpty();
    const bool printers = zdPrinters()->HasRealPrinters();
    try {
        if (printers)
            printed = printRaw();
        else
            plat::ShowMessage(zdPrinters()->NoPrinterText());
    } catch (...) {
        removeTempFile();
        throw;
    }
    // The temporary output goes on every path.
    removeTempFile();
    // Said already (the message above, or the printer's own error): the
    // export fails without a second message.
    if (!printed)
        throw plat::EAbort(QStringLiteral("The dot-matrix output was not printed"));
}

void TzdDotMatrixExport::AbortExport()
{
    // The pages made before the error are neither printed nor saved: the
    // previous file stays.
    m_file.reset();
    removeTempFile();
}

void TzdDotMatrixExport::removeTempFile()
{
    if (!m_tempFile.isEmpty()) {
        QFile::remove(m_tempFile);
        m_tempFile.clear();
    }
}
