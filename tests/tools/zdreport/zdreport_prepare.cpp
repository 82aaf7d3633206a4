// Preparing a template with a fixed clock, and the text dump of prepared
// pages (shared with the engine's tests).

#include "zdreport_prepare.h"
#include "zdreport_template.h"

#include "Canvas.h"
#include "ClientDataSet.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "ScriptedServices.h"
#include "StringList.h"
#include "ToolCommandLine.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_page.h"
#include "zdDBSet.h"
#include "zdDCtrl.h"
#include "Modal.h"
#include "StdCtrls.h"
#include "zdEngine.h"
#include "zdPreviewPages.h"
#include "zdVariables.h"
#include "zdXML.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>

#include <cstdio>
#include <map>

namespace zdtool {

namespace {

// Returns null when the report's engine is not a TzdEngine; prepare turns that null into an
// exception.
TzdEngine* engineOf(TzdReport& Report)
{
    return dynamic_cast<TzdEngine*>(Report.Engine());
}

// Int, LongLong, Double and Bool keep their own type, so a null QVariant of those types gives 0 or
// false. Any other type, such as a date, is passed on as its string form, unless the QVariant is
// null, which gives plat::Null.
plat::Variant fromQVariant(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
        return plat::Variant(v.toInt());
    case QMetaType::LongLong:
        return plat::Variant(v.toLongLong());
    case QMetaType::Double:
        return plat::Variant(v.toDouble());
    case QMetaType::Bool:
        return plat::Variant(v.toBool());
    default:
        return v.isNull() ? plat::Null() : plat::Variant(v.toString());
    }
}

} // namespace

// ---------------------------------------------------------------------------

RowsDataSet::RowsDataSet(plat::TComponent* AOwner, const QString& AUserName) : TzdDataSet(AOwner)
{
    SetUserName(AUserName);
    SetName(AUserName);
}

// The field is found by its exact name in Fields. An unknown field, or a RecNo outside Rows, gives
// Null. Each row must hold a value for every entry of Fields, because at() throws when the row is
// too short.
plat::Variant RowsDataSet::GetValue(const QString& FieldName)
{
    const int f = int(Fields.indexOf(FieldName));
    if (f < 0 || RecNo < 0 || RecNo >= int(Rows.size()))
        return plat::Null();
    return fromQVariant(Rows[size_t(RecNo)].at(size_t(f)));
}

QString RowsDataSet::GetDisplayText(const QString& FieldName)
{
    return plat::VarToStr(GetValue(FieldName));
}

// Stops at the end of Rows even when the base dataset would read on.
bool RowsDataSet::Eof()
{
    return RecNo >= int(Rows.size()) || TzdDataSet::Eof();
}

// Clears the list first, so it holds exactly Fields, in their order.
void RowsDataSet::GetFieldList(plat::TStrings& List)
{
    List.Clear();
    for (const QString& f : Fields)
        List.Add(f);
}

// ---------------------------------------------------------------------------

TzdPreviewPages* storeOf(TzdReport& Report)
{
    return dynamic_cast<TzdPreviewPages*>(Report.ActivePreviewPages());
}

// An empty ClockIso stands for the fixed default time. Any other text must parse as an ISO date
// and time, or the exception names it. Only whole seconds are kept: the milliseconds are encoded
// as 0.
bool prepare(TzdReport& Report, const QString& ClockIso, QStringList* Errors)
{
    TzdEngine* engine = engineOf(Report);
    if (!engine)
        throw plat::Exception(QStringLiteral("The report has no engine"));
    QDateTime clock = QDateTime::fromString(ClockIso.isEmpty() ? QStringLiteral("2020-01-01T12:00:00") : ClockIso,
                                            Qt::ISODate);
    if (!clock.isValid())
        throw plat::Exception(QStringLiteral("Not a date and time: %1").arg(ClockIso));
    const plat::TDateTime now =
        plat::EncodeDate(clock.date().year(), clock.date().month(), clock.date().day())
        + plat::EncodeTime(clock.time().hour(), clock.time().minute(), clock.time().second(), 0);
    // The lambda captures the value, so every clock call during preparation returns the same time.
    // This keeps prepared pages and dumps the same from run to run.
    engine->Clock = [now] { return now; };
    // Silent mode keeps errors in the report's error list instead of message windows, so the list
    // can be returned below.
    Report.EngineOptions()->NewSilentMode = simSilent;
    const bool ok = Report.Prepare();
    // Errors is replaced by the whole error list, on success as well as on failure.
    if (Errors)
        *Errors = Report.ErrorList();
    return ok;
}

namespace {

// Gives four numbers with two decimals each. For example, Left 10 and Top 2.5 start the text with
// "10.00 2.50".
QString geometry(TzdComponent* c)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(double(c->Left()), 0, 'f', 2)
        .arg(double(c->Top()), 0, 'f', 2)
        .arg(double(c->Width()), 0, 'f', 2)
        .arg(double(c->Height()), 0, 'f', 2);
}

// Trailing line breaks are dropped. Backslashes are escaped before the other replacements, so the
// escapes added later are not doubled. CRLF and LF become \n, but a lone CR inside the text stays
// as it is. For example, a"b followed by a newline becomes "a\"b".
QString quoted(QString Text)
{
    while (Text.endsWith(u'\n') || Text.endsWith(u'\r'))
        Text.chop(1);
    Text.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    Text.replace(u'\n', QStringLiteral("\\n"));
    Text.replace(u'"', QStringLiteral("\\\""));
    return u'"' + Text + u'"';
}

// Walks the XML children and the component's children side by side by index, so both must be in
// the same order. An XML child with no component at its index prints "?" and its subtree is
// skipped. Paths join the XML names with '/'.
void dumpObjects(QTextStream& out, int PageNo, TzdXMLItem* Item, TzdComponent* Parent, const QString& Path)
{
    const std::vector<TzdComponent*>& children = Parent->Children();
    for (int i = 0; i < Item->Count(); ++i) {
        TzdXMLItem* child = Item->GetItem(i);
        const QString path = (Path.isEmpty() ? QString() : Path + u'/') + QString::fromUtf8(child->Name);
        TzdComponent* obj = size_t(i) < children.size() ? children[size_t(i)] : nullptr;
        out << PageNo << u' ' << path;
        if (!obj) {
            out << " ?\n";
            continue;
        }
        out << u' ' << obj->ClassName() << u' ' << (obj->Name().isEmpty() ? QStringLiteral("-") : obj->Name())
            << u' ' << geometry(obj);
        if (auto* memo = dynamic_cast<TzdCustomMemoView*>(obj))
            out << u' ' << quoted(memo->Text());
        out << u'\n';
        dumpObjects(out, PageNo, child, obj, path);
    }
}

// Outline items by the page they point at, indented by depth.
void collectOutline(std::map<int, QStringList>& byPage, TzdXMLItem* Item, int Depth)
{
    // The "page" attribute is the 0-based key, and a non-number gives 0. Each level of depth adds
    // two spaces. The walk is depth-first, so an item's children follow it in its page's list.
    for (int i = 0; i < Item->Count(); ++i) {
        TzdXMLItem* it = Item->GetItem(i);
        byPage[it->GetAttr("page").toInt()] << QStringLiteral("outline ") + QString(Depth * 2, u' ')
                                                   + quoted(QString::fromUtf8(zdXMLUnescape(it->GetAttr("text"))))
                                                   + QStringLiteral(" top ") + QString::fromUtf8(it->GetAttr("top"));
        collectOutline(byPage, it, Depth + 1);
    }
}

} // namespace

QString dumpPages(TzdPreviewPages& Pages)
{
    QString text;
    QTextStream out(&text);
    TzdXMLItem* root = Pages.XMLDocument()->Root();
    const int listIndex = root->Find("previewpages");
    const int numbersIndex = root->Find("logicalpagenumbers");
    // Keys are the 0-based page indexes read from the attributes; the output itself counts pages
    // from 1.
    std::map<int, QStringList> marks; // outline items and anchors by page index
    if (const int o = root->Find("outline"); o >= 0)
        collectOutline(marks, root->GetItem(o), 0);
    if (const int a = root->Find("anchors"); a >= 0)
        for (int i = 0; i < root->GetItem(a)->Count(); ++i) {
            TzdXMLItem* it = root->GetItem(a)->GetItem(i);
            marks[it->GetAttr("page").toInt()] << QStringLiteral("anchor ")
                                                      + quoted(QString::fromUtf8(zdXMLUnescape(it->GetAttr("text"))))
                                                      + QStringLiteral(" top ") + QString::fromUtf8(it->GetAttr("top"));
        }
    const int count = Pages.GetPageCount();
    for (int p = 0; p < count; ++p) {
        TzdReportPage* page = Pages.GetPage(p);
        TzdXMLItem* item = root->GetItem(listIndex)->GetItem(p);
        Pages.XMLDocument()->LoadItem(item);
        out << "page " << p + 1;
        // Logical numbers are printed only when an entry exists for this page, for example "page 3
        // logical 1/2".
        if (numbersIndex >= 0 && p < root->GetItem(numbersIndex)->Count()) {
            TzdXMLItem* n = root->GetItem(numbersIndex)->GetItem(p);
            out << " logical " << n->GetAttr("n") << u'/' << n->GetAttr("t");
        }
        // Without a page object there is no size and no object lines, but the page's marks are
        // still printed.
        if (page)
            out << " size " << QString::number(double(page->PaperWidth()), 'f', 2) << u'x'
                << QString::number(double(page->PaperHeight()), 'f', 2);
        out << u'\n';
        if (page)
            dumpObjects(out, p + 1, item, page, QString());
        for (const QString& m : marks[p])
            out << m << u'\n';
        // Each listed page is erased from marks, so after the loop only marks for indexes outside
        // 0..count-1 remain. For example, with five pages a mark at index 7 prints "page 8".
        marks.erase(p);
    }
    // Marks that point at no prepared page.
    for (auto& [page, lines] : marks)
        for (const QString& m : lines)
            out << m << " page " << page + 1 << u'\n';
    // Flushes the stream's buffer into text before text is returned.
    out.flush();
    return text;
}

} // namespace zdtool
