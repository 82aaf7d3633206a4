/*
 * Keeps whole-object undo and redo snapshots as in-memory streams, and moves designer objects
 * through the clipboard as XML text behind a header. Snapshots and copied text are both written
 * under a PicturesByIndex guard, so picture objects go out as their cache index; after a load,
 * pictures are fetched back from the cache. GetUndo takes the last undo snapshot to be the current
 * state and reloads the one before it, while RestoreLast reloads the last one itself. Copying
 * writes the selected objects of the shown page relative to the selection's top-left corner.
 * PasteText reads the items back, refuses what cannot be placed, puts non-band objects into a
 * pasted band they fall inside, and selects the objects placed directly on the page.
 */
#include "zdUndo.h"

#include "Exceptions.h"
#include "Services.h"
#include "Streams.h"
#include "TypeInfo.h"
#include "zdClass_band.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "zdClass_report.h"
#include "zdDesignerModel.h"
#include "zdPictureCache.h"
#include "zdRes.h"
#include "zdXML.h"
#include "zdXMLSerializer.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Obj itself comes first when it is a picture, then every picture among its AllObjects.
std::vector<TzdPictureView*> picturesOf(TzdComponent* Obj)
{
    std::vector<TzdPictureView*> list;
    if (auto* p = dynamic_cast<TzdPictureView*>(Obj))
        list.push_back(p);
    for (TzdComponent* c : Obj->AllObjects())
        if (auto* p = dynamic_cast<TzdPictureView*>(c))
            list.push_back(p);
    return list;
}

// Picture objects store their image index instead of their picture while
// the guard lives; restored on every path.
class PicturesByIndex {
public:
    // With a cache, a picture flagged as changed, or whose index is still 0, is added before its
    // flags are switched, and the flag is cleared so later snapshots skip it. m_saved is filled in
    // the same order as m_pictures, and the destructor depends on that order.
    PicturesByIndex(TzdComponent* Obj, TzdPictureCache* Cache) : m_pictures(picturesOf(Obj))
    {
        for (TzdPictureView* p : m_pictures) {
            // A picture that changed since the cache was filled goes in now,
            // or undo would bring back an older one.
            if (Cache && (p->PictureChanged || p->ImageIndex == 0)) {
                Cache->AddPicture(p);
                p->PictureChanged = false;
            }
            m_saved.emplace_back(p->ImageIndexStored, p->PictureStored);
            p->ImageIndexStored = true;
            p->PictureStored = false;
        }
    }
    ~PicturesByIndex()
    {
        for (size_t i = 0; i < m_pictures.size(); ++i) {
            m_pictures[i]->ImageIndexStored = m_saved[i].first;
            m_pictures[i]->PictureStored = m_saved[i].second;
        }
    }
    PicturesByIndex(const PicturesByIndex&) = delete;
    PicturesByIndex& operator=(const PicturesByIndex&) = delete;

private:
    std::vector<TzdPictureView*> m_pictures;
    std::vector<std::pair<bool, bool>> m_saved;
};

// Only the index was stored, so each picture is fetched back from the cache; without a cache,
// pictures stay as loaded.
void restorePictures(TzdComponent* Obj, TzdPictureCache* Cache)
{
    if (!Cache)
        return;
    for (TzdPictureView* p : picturesOf(Obj))
        Cache->GetPicture(p);
}

} // namespace

// ---------------------------------------------------------------- undo buffer

TzdUndoBuffer::TzdUndoBuffer() = default;
TzdUndoBuffer::~TzdUndoBuffer() = default;

std::unique_ptr<plat::TMemoryStream> TzdUndoBuffer::snapshot(TzdComponent* Obj)
{
    auto stream = std::make_unique<plat::TMemoryStream>();
    // The guard lives until the return, so the stream is written with indexes, and the storage
    // flags are back before the caller sees the stream.
    PicturesByIndex byIndex(Obj, PictureCache);
    Obj->SaveToStream(*stream, true, false, false);
    return stream;
}

void TzdUndoBuffer::load(TzdComponent* Obj, plat::TMemoryStream& Stream)
{
    // The load reads from the start of the stream. ReadyingTemplate is not involved here:
    // ReloadingTemplate is set on a report only for the load and is cleared on both the normal and
    // the throwing path, and because the exception is rethrown, restorePictures runs only after a
    // successful load.
    Stream.SetPosition(0);
    auto* report = dynamic_cast<TzdReport*>(Obj);
    if (report)
        report->ReloadingTemplate = true;
    try {
        Obj->LoadFromStream(Stream);
    } catch (...) {
        if (report)
            report->ReloadingTemplate = false;
        throw;
    }
    if (report)
        report->ReloadingTemplate = false;
    restorePictures(Obj, PictureCache);
}

void TzdUndoBuffer::AddUndo(TzdComponent* Obj) { m_undo.push_back(snapshot(Obj)); }
void TzdUndoBuffer::AddRedo(TzdComponent* Obj) { m_redo.push_back(snapshot(Obj)); }

void TzdUndoBuffer::GetUndo(TzdComponent* Obj)
{
    // Needs two snapshots, because the last is the current state: with undo [A, B, C], Obj is
    // loaded from B and C is dropped, which leaves [A, B]. If load throws, the stack is unchanged.
    if (m_undo.size() < 2)
        return;
    load(Obj, *m_undo[m_undo.size() - 2]);
    m_undo.pop_back();
}

void TzdUndoBuffer::RestoreLast(TzdComponent* Obj)
{
    if (m_undo.empty())
        return;
    // The snapshot is moved out and popped before loading, unlike GetUndo, so it is gone even when
    // load throws.
    std::unique_ptr<plat::TMemoryStream> last = std::move(m_undo.back());
    m_undo.pop_back();
    load(Obj, *last);
}

void TzdUndoBuffer::GetRedo(TzdComponent* Obj)
{
    if (m_redo.empty())
        return;
    // Loads before popping, so a throwing load leaves the redo snapshot in place.
    load(Obj, *m_redo.back());
    m_redo.pop_back();
}

bool TzdUndoBuffer::LastHolds(TzdComponent* Obj)
{
    // Takes a fresh snapshot to compare its bytes, and this also runs the guard, which may add
    // changed pictures to the cache.
    return !m_undo.empty() && snapshot(Obj)->bytes() == m_undo.back()->bytes();
}

void TzdUndoBuffer::DropLast()
{
    if (!m_undo.empty())
        m_undo.pop_back();
}

void TzdUndoBuffer::ClearUndo() { m_undo.clear(); }
void TzdUndoBuffer::ClearRedo() { m_redo.clear(); }

// ---------------------------------------------------------------- clipboard

const char* const TzdClipboard::kHeader = "#ZD3 clipboard#";

TzdClipboard::TzdClipboard(zd::DesignerModel* Designer) : m_designer(Designer) {}

QString TzdClipboard::CopyText() const
{
    TzdComponent* page = m_designer->CurrentPage;
    // With no page the text is only the header and "\n\r". The minimums start at 100000; for
    // selected objects at absolute left 30 and 50, minLeft is 30, so the copies are written at
    // left 0 and 20.
    QByteArray text = QByteArray(kHeader) + "\n\r";
    if (!page)
        return QString::fromUtf8(text);
    const auto& sel = m_designer->Selection;
    long double minLeft = 100000, minTop = 100000;
    for (TzdComponent* c : sel) {
        minLeft = std::min(minLeft, c->GetAbsLeft());
        minTop = std::min(minTop, c->GetAbsTop());
    }
    auto selected = [&](TzdComponent* c) { return std::find(sel.begin(), sel.end(), c) != sel.end(); };
    TzdXMLSerializer serializer(nullptr);
    auto write = [&](TzdComponent* c) {
        // Each object is written through a temporary copy created on the page and assigned from
        // the original, so moving it leaves the original in place; the copy is freed when the
        // lambda ends.
        std::unique_ptr<TzdComponent> copy(static_cast<TzdComponent*>(c->ClassType()->CreateComponent(page)));
        copy->Assign(c);
        copy->SetLeft(c->Left() - minLeft);
        copy->SetTop(c->GetAbsTop() - minTop);
        PicturesByIndex byIndex(copy.get(), nullptr);
        // The copy writes the original's cache index, and the guard makes the text carry that
        // index instead of the picture.
        if (auto* p = dynamic_cast<TzdPictureView*>(copy.get()))
            p->ImageIndex = static_cast<TzdPictureView*>(c)->ImageIndex;
        std::unique_ptr<TzdComponent> fresh(static_cast<TzdComponent*>(c->ClassType()->CreateComponent(nullptr)));
        text += "<" + c->ClassName().toUtf8() + " Name=\"" + zd::diffEscaped(c->Name()).toUtf8() + "\"" +
                serializer.PropertiesToText(copy.get(), QByteArray(), nullptr) + "/>";
    };
    // Objects are written in page order, not selection order. A selected band with none of its
    // children selected brings all its children along; once any child is selected, only the
    // selected children are written.
    for (TzdComponent* c : page->AllObjects()) {
        if (!selected(c))
            continue;
        write(c);
        if (dynamic_cast<TzdBand*>(c) &&
            std::none_of(c->Children().begin(), c->Children().end(), selected))
            for (TzdComponent* child : c->Children())
                write(child);
    }
    return zd::decodeFileText(text);
}

void TzdClipboard::Copy() { plat::Services().SetClipboardText(CopyText()); }

bool TzdClipboard::HasData() const
{
    // A clipboard read that throws counts as no data.
    try {
        return plat::Services().ClipboardText().startsWith(QLatin1String(kHeader));
    } catch (...) {
        return false;
    }
}

void TzdClipboard::Paste() { PasteText(plat::Services().ClipboardText()); }

namespace {

bool inherits(const plat::TClass* Cls, const char16_t* Name) { return Cls && Cls->InheritsFrom(QStringView(Name)); }

} // namespace

QString zd::placementRefusal(const plat::TClass* Cls, TzdComponent* Page)
{
    // On a report page, dialog controls never fit, DMP objects fit only on a DMP page, and a DMP
    // page takes only bands and DMP objects. A dialog page takes only dialog controls and
    // components. A data page takes line, memo and shape views and dialog components, but no DMP
    // object. Any other page kind takes everything. Page must not be null.
    const bool dialogControl = inherits(Cls, u"TzdDialogControl");
    const bool dialogComponent = inherits(Cls, u"TzdDialogComponent");
    const bool dmpObject = inherits(Cls, u"TzdDMPMemoView") || inherits(Cls, u"TzdDMPLineView") ||
                           inherits(Cls, u"TzdDMPCommand");
    const bool dmpPage = inherits(Page->ClassType(), u"TzdDMPPage");
    const bool band = inherits(Cls, u"TzdBand");
    bool fits = true;
    if (dynamic_cast<TzdReportPage*>(Page)) {
        fits = !dialogControl && (!dmpObject || dmpPage) && (!dmpPage || band || dmpObject);
    } else if (dynamic_cast<TzdDialogPage*>(Page)) {
        fits = dialogControl || dialogComponent;
    } else if (dynamic_cast<TzdDataPage*>(Page)) {
        fits = !dmpObject && (inherits(Cls, u"TzdCustomLineView") || inherits(Cls, u"TzdCustomMemoView") ||
                              inherits(Cls, u"TzdShapeView") || dialogComponent);
    }
    return fits ? QString() : QStringLiteral("%1: nelze vložit na tuto stránku").arg(Cls->ClassName());
}

void TzdClipboard::PasteText(const QString& Text)
{
    // Cleared first, so it reports only this paste; nothing happens without a page, a report and
    // the header.
    Refusals.clear();
    TzdComponent* page = m_designer->CurrentPage;
    TzdReport* report = m_designer->report();
    if (!page || !report || !Text.startsWith(QLatin1String(kHeader)))
        return;
    std::vector<TzdComponent*> selection;
    // Every CR and LF splits and empty pieces are dropped, so both "\n\r" and "\r\n" separate
    // lines; the first piece is the header.
    QStringList lines = Text.split(QRegularExpression(QStringLiteral("[\r\n]")), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        lines.removeFirst();
    plat::TMemoryStream stream(lines.join(QStringLiteral("\r\n")).toUtf8());
    std::vector<TzdComponent*> pasted;
    TzdXMLReader reader(stream);
    const qint64 total = stream.Size();
    // The reader reads ahead: its own position says what was consumed.
    while (reader.Position() < total) {
        TzdXMLItem item;
        reader.ReadItem(&item, true);
        // An item without a name ends the paste.
        if (item.Name.isEmpty())
            break;
        const QString className = QString::fromUtf8(item.Name);
        const plat::TClass* cls = plat::GetClass(className);
        // Only objects that sit on a page may come in: a page, a report or
        // a class of another kind in the text is refused, not created.
        if (!cls || !cls->InheritsFrom(QStringView(u"TzdReportComponent")) || !cls->CanCreate()) {
            Refusals << QStringLiteral("%1: není objekt, který lze vložit na stránku").arg(className);
            continue;
        }
        // The name is given after placing, so that a name already taken
        // is replaced instead of refused.
        const QString name = QString::fromUtf8(item.GetAttr("Name"));
        // Name is stripped from the attributes so ReadPersistent does not set it; it is set below.
        const QByteArray attributes = QString::fromUtf8(item.Text)
                                          .remove(QRegularExpression(QStringLiteral("(^|\\s)Name=\"[^\"]*\"")))
                                          .toUtf8();
        // The report is passed as owner, and the unique_ptr frees the object on every continue
        // below.
        std::unique_ptr<TzdComponent> obj(static_cast<TzdComponent*>(cls->CreateComponent(report)));
        try {
            TzdXMLSerializer serializer(nullptr);
            // Loaded runs before the errors are checked; StreamLoading is cleared only when
            // ReadPersistent returns.
            obj->StreamLoading = true;
            serializer.ReadPersistent(report, obj.get(), attributes);
            obj->StreamLoading = false;
            obj->Loaded();
            // Attributes the class does not have are damage, not data.
            if (serializer.Errors().Count() > 0) {
                Refusals << className + QStringLiteral(": ") + serializer.Errors().Text().trimmed();
                continue;
            }
        } catch (const std::exception& e) {
            Refusals << className + QStringLiteral(": ") + QString::fromUtf8(e.what());
            continue;
        }
        auto* band = dynamic_cast<TzdBand*>(obj.get());
        // A band of a once-per-page class is skipped without a refusal when the page already holds
        // one.
        if (band) {
            const QString bc = band->ClassName();
            static const QStringList kSingle{QStringLiteral("TzdReportTitle"), QStringLiteral("TzdReportSummary"),
                                            QStringLiteral("TzdPageHeader"), QStringLiteral("TzdPageFooter"),
                                            QStringLiteral("TzdColumnHeader"), QStringLiteral("TzdColumnFooter")};
            bool taken = false;
            if (kSingle.contains(bc))
                for (TzdComponent* c : page->Children())
                    taken = taken || c->ClassName() == bc;
            if (taken)
                continue;
        }
        if (const QString why = zd::placementRefusal(cls, page); !why.isEmpty()) {
            Refusals << why;
            continue;
        }
        // The index read from the text brings its picture back from the cache.
        if (auto* p = dynamic_cast<TzdPictureView*>(obj.get()); p && PictureCache)
            PictureCache->GetPicture(p);
        TzdComponent* parent = page;
        // Pasted bands are searched newest first. With a band at top 40 and height 20, an object
        // at top 50 becomes its child at top 10, and one at top 60 stays on the page.
        if (!band)
            for (auto it = pasted.rbegin(); it != pasted.rend(); ++it)
                if (auto* b = dynamic_cast<TzdBand*>(*it);
                    b && obj->Top() >= b->Top() && obj->Top() < b->Top() + b->Height()) {
                    parent = b;
                    obj->SetTop(obj->Top() - b->Top());
                    break;
                }
        TzdComponent* raw = obj.release();
        raw->SetParent(parent);
        TzdComponent* holder = nullptr;
        // Names are compared through foldName against every other object of the report; an empty
        // or taken name is replaced with CreateUniqueName.
        if (!name.isEmpty()) {
            const std::vector<TzdComponent*>& scope = report->AllObjects();
            for (TzdComponent* c : scope)
                if (c != raw && plat::foldName(c->Name()) == plat::foldName(name))
                    holder = c;
        }
        if (name.isEmpty() || holder)
            raw->CreateUniqueName();
        else
            raw->SetName(name);
        raw->SetGroupIndex(0);
        pasted.push_back(raw);
        // Objects put into a band are listed in PageObjects but are not added to the selection.
        m_designer->PageObjects.push_back(raw);
        if (parent == page)
            selection.push_back(raw);
        raw->AfterPaste();
    }
    m_designer->SetSelection(std::move(selection));
}
