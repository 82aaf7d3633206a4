/*
 * Stores the pages of a prepared report as a tree of XML items, builds them back into page objects
 * for the preview, printing and export, and writes or reads them as a file. While a report runs,
 * RegisterSourcePage keeps a copy of each template page and gives every copied object a unique
 * alias in the dictionary, along with a base text. AddPage and AddObject then write each placed
 * object as that alias plus only the attributes that differ from the base text. GetPage joins base
 * text and differences again and keeps a few built pages in a most-recently-used cache. Outline
 * items, anchors and logical page numbers live beside the pages as child items of the same
 * document root.
 */
#include "zdPreviewPages.h"

#include "Canvas.h"
#include "Exceptions.h"
#include "SysUtils.h"
#include "Files.h"
#include "Graphics.h"
#include "Streams.h"
#include "zdClass_band.h"
#include "zdClass_memo.h"
#include "zdClass_options.h"
#include "zdClass_page.h"
#include "zdClass_picture.h"
#include "TypeInfo.h"
#include "zdClass_report.h"
#include "zdClass_view.h"
#include "zdPictureCache.h"
#include "zdXML.h"
#include "zdXMLSerializer.h"
#include "zdRes.h"
#include "zdUtils.h"
#include "zdZLib.h"

#include <QFile>

#include <cmath>

namespace {

// A page's edge on the canvas, rounded half away from zero, within the
// range a painter takes at any zoom.
int clipEdge(long double Value)
{
    // Values beyond the limit are clamped before rounding, so a huge zoom or offset can never
    // overflow the int. NaN gives 0.
    constexpr long double kMax = 1 << 28;
    // std::lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return std::isnan(Value) ? 0 : int(std::lround(double(std::clamp(Value, -kMax, kMax))));
}

// UTF-8 text trimmed as its QString would be: ASCII blanks are cut in place;
// text that starts or ends in another character goes the QString way,
// which also knows the other Unicode blanks.
QByteArray trimmedText(QByteArray text)
{
    // QByteArray::trimmed cuts only ASCII blanks, so it gives the same result as QString for text
    // that begins and ends with an ASCII character.
    QByteArray cut = std::move(text).trimmed();
    const auto nonAscii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    // A first or last byte of 0x80 or above belongs to a multi-byte character. That character
    // could be a Unicode blank such as a no-break space, so the text goes through QString and is
    // converted back to UTF-8.
    if (!cut.isEmpty() && (nonAscii(cut.front()) || nonAscii(cut.back())))
        return QString::fromUtf8(cut).trimmed().toUtf8();
    return cut;
}

QByteArray numText(qint64 n)
{
    return QByteArray::number(n);
}

bool sameName(const QByteArray& a, const char* b)
{
    // Item names are compared without regard to case, so "TzdReportPage" and "tzdreportpage" count
    // as the same name.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isWhole(const TzdXMLItem* item)
{
    // A page item named after a page class holds the whole page written out, not differences
    // against a source page.
    return sameName(item->Name, "TzdReportPage") || sameName(item->Name, "TzdDMPPage");
}

// A page of that class (a dot-matrix page keeps its kind and font style);
// an ordinary page for anything that is no report page.
std::unique_ptr<TzdReportPage> newPageOf(const plat::TClass* Class)
{
    // A class that does not inherit from TzdReportPage, or a null class from a name that could not
    // be resolved, falls through to an ordinary page.
    if (Class && Class->InheritsFrom(TzdReportPage::StaticClass()))
        return std::unique_ptr<TzdReportPage>(static_cast<TzdReportPage*>(Class->CreateComponent(nullptr)));
    return std::make_unique<TzdReportPage>(nullptr);
}

// The source page index of a "page"N item; -1 when the name has none.
int sourceIndexOf(const QByteArray& name)
{
    // "page3" gives 3. "page" (nothing after it) and "pagex" give -1. An item written for an
    // unregistered template is named "page-1", which parses to -1 and so counts as having no
    // source.
    if (name.size() <= 4 || !name.left(4).toLower().startsWith("page"))
        return -1;
    bool ok = false;
    const int n = name.mid(4).toInt(&ok);
    return ok ? n : -1;
}

QString prefixOf(TzdComponent* Obj)
{
    // Every band shares the prefix "b". Other classes take the first letter after a "Tzd" prefix:
    // TzdMemoView gives "m". An empty remainder gives "o".
    if (Obj->InheritsFrom(u"TzdBand"))
        return QStringLiteral("b");
    QString name = Obj->ClassName();
    if (name.startsWith(u"Tzd"))
        name = name.mid(3);
    return name.isEmpty() ? QStringLiteral("o") : name.left(1).toLower();
}

} // namespace

long double zd::readFloat(const QByteArray& Text, long double Default)
{
    // Empty text returns Default without a parse. Any other text that fails to parse also returns
    // Default.
    if (Text.isEmpty())
        return Default;
    QByteArray t = Text;
    // A decimal comma is accepted: "3,5" reads as 3.5, whatever the locale.
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : Default;
}

// ---------------------------------------------------------------------------
// Dictionary

void TzdDictionary::Clear()
{
    // The next-free hints are cleared with the aliases. Without the aliases they describe, they
    // could skip over names that have become free.
    m_aliases.clear();
    m_nextFree.clear();
}

void TzdDictionary::Add(const QString& Alias, const QString& SourceName, TzdComponent* Object)
{
    // The key is the lowercased alias, so lookups ignore case. Adding an alias that already exists
    // replaces its entry.
    m_aliases[Alias.toLower()] = Entry{Alias, SourceName, Object};
}

QString TzdDictionary::AddUnique(const QString& Prefix, const QString& SourceName, TzdComponent* Object)
{
    // The alias is created and then added, so the next call from the same prefix already sees it
    // as taken.
    const QString alias = CreateUniqueName(Prefix);
    Add(alias, SourceName, Object);
    return alias;
}

QString TzdDictionary::CreateUniqueName(const QString& Prefix) const
{
    // Halves from 10000 until a taken name is found, which gives a rough starting point. With m1
    // to m3 taken: m4 is free, m2 is taken, so n stops at 2.
    int n = 10000;
    while (n > 1 && !Contains(Prefix + QString::number(n)))
        n /= 2;
    // Names are only ever added, so the first free number from a given
    // start only grows: resume where the last search from there stopped.
    const QString key = Prefix.toLower() + u'|' + QString::number(n);
    auto it = m_nextFree.find(key);
    // The hint is never used below n, and it never moves back, because names are never removed one
    // by one.
    int k = it != m_nextFree.end() ? std::max(it->second, n) : n;
    while (Contains(Prefix + QString::number(k)))
        ++k;
    m_nextFree[key] = k;
    return Prefix + QString::number(k);
}

TzdComponent* TzdDictionary::GetObject(const QString& Alias) const
{
    // A missing alias and an alias whose object was forgotten both give nullptr.
    auto it = m_aliases.find(Alias.toLower());
    return it == m_aliases.end() ? nullptr : it->second.Object;
}

QString TzdDictionary::GetSourceName(const QString& Alias) const
{
    auto it = m_aliases.find(Alias.toLower());
    return it == m_aliases.end() ? QString() : it->second.SourceName;
}

bool TzdDictionary::Contains(const QString& Alias) const
{
    return m_aliases.count(Alias.toLower()) != 0;
}

std::vector<std::pair<QString, QString>> TzdDictionary::Entries() const
{
    std::vector<std::pair<QString, QString>> out;
    out.reserve(m_aliases.size());
    // One pair of alias and source name per entry. The alias keeps the case it was added with, not
    // the lowercased key.
    for (const auto& [key, e] : m_aliases)
        out.emplace_back(e.Alias, e.SourceName);
    return out;
}

void TzdDictionary::ForgetObject(TzdComponent* Object)
{
    // The entry stays with a null object, so its alias remains taken and its source name can still
    // be saved.
    for (auto& [key, e] : m_aliases)
        if (e.Object == Object)
            e.Object = nullptr;
}

// ---------------------------------------------------------------------------
// Outline

PLAT_DEFINE_CLASS(TzdOutline, c) {}

// The outline keeps no items of its own: every item lives in the "outline" child of the pages' XML
// document.
TzdOutline::TzdOutline(TzdCustomPreviewPages* PreviewPages) : TzdCustomOutline(PreviewPages) {}

TzdXMLItem* TzdOutline::root()
{
    auto* pages = static_cast<TzdPreviewPages*>(ActivePreviewPages);
    // FindOrAdd creates the outline node the first time, so an empty report still has a root to
    // add to.
    return pages->XMLDocument()->Root()->FindOrAdd("outline");
}

int TzdOutline::ItemCount()
{
    // 0 before anything has set the current item, so reading starts only after LevelRoot or
    // AddItem.
    return CurItem ? CurItem->Count() : 0;
}

void TzdOutline::AddItem(const QString& Text, int Top)
{
    if (!CurItem)
        CurItem = root();
    // AddItem appends under the current item and then descends into the new one. The next AddItem
    // therefore nests under it until LevelUp climbs back.
    TzdXMLItem* item = CurItem->Add();
    item->Name = "item";
    // The page recorded is the pages' current page index at the moment of the call. Callers set
    // CurPageIndex first when they add items for some other page.
    item->Text = "text=\"" + zdXMLEscape(Text.toUtf8()) + "\" page=\"" + numText(ActivePreviewPages->CurPageIndex)
                 + "\" top=\"" + numText(Top) + "\"";
    CurItem = item;
}

void TzdOutline::LevelInto(int Index)
{
    if (!CurItem)
        CurItem = root();
    // Index must name an existing child. The current item becomes that child, and later reads and
    // adds work one level down.
    CurItem = CurItem->GetItem(Index);
}

void TzdOutline::LevelRoot()
{
    CurItem = root();
}

void TzdOutline::LevelUp()
{
    TzdXMLItem* r = root();
    // Stops at the root: calling LevelUp at the top level leaves the current item where it is.
    if (CurItem && CurItem != r && CurItem->Parent())
        CurItem = CurItem->Parent();
}

void TzdOutline::ReadItem(int Index, QString& Text, int& Page, int& Top)
{
    if (!CurItem)
        CurItem = root();
    TzdXMLItem* item = CurItem->GetItem(Index);
    Text = QString::fromUtf8(zdXMLUnescape(item->GetAttr("text")));
    // An entry of a hand-edited file may name a page that is not there, or
    // a place no page reaches: it goes to the nearest that is.
    if (item->AttrExists("page"))
        Page = std::clamp(item->GetAttr("page").toInt(), 0, std::max(0, ActivePreviewPages->GetPageCount() - 1));
    if (item->AttrExists("top"))
        Top = int(zdClampExtent(item->GetAttr("top").toInt()));
}

namespace {
void shiftItem(TzdXMLItem* item, int d, int pageDelta)
{
    // Both page and top shift, and the children of each moved item shift with it.
    item->SetAttr("page", numText(item->GetAttr("page").toInt() + pageDelta));
    item->SetAttr("top", numText(item->GetAttr("top").toInt() + d));
    for (int i = 0; i < item->Count(); ++i)
        shiftItem(item->GetItem(i), d, pageDelta);
}
} // namespace

void TzdOutline::ShiftFollowingItems(TzdXMLItem* From, int NewTop)
{
    // The one-page form: the following items go to the next page.
    ShiftItemsAfter(From, NewTop, 1);
}

void TzdOutline::ShiftItemsAfter(TzdXMLItem* From, int NewTop, int PageDelta)
{
    if (!From || !From->Parent())
        return;
    TzdXMLItem* parent = From->Parent();
    const int i = parent->IndexOf(From);
    // Nothing follows an item that is the last one, or an item no longer found under its parent.
    if (i < 0 || i + 1 >= parent->Count())
        return;
    // Every item after From moves with the block.
    const int d = NewTop - parent->GetItem(i + 1)->GetAttr("top").toInt();
    for (int k = i + 1; k < parent->Count(); ++k)
        shiftItem(parent->GetItem(k), d, PageDelta);
}

TzdXMLItem* TzdOutline::LastItem()
{
    // nullptr when nothing has been added at the current level yet.
    if (!CurItem || CurItem->Count() == 0)
        return nullptr;
    return CurItem->GetItem(CurItem->Count() - 1);
}

// ---------------------------------------------------------------------------
// The store

TzdPreviewPages::TzdPreviewPages(zd::ReportDocument* AReport)
    : TzdCustomPreviewPages(AReport, new TzdOutline(this)),
      m_doc(std::make_unique<TzdXMLDocument>()),
      m_pictures(std::make_unique<TzdPictureCache>())
{
    // The root is named before any child is added. Clear and readStructure set the same name
    // again.
    m_doc->Root()->Name = "preparedreport";
    // Takes the report's cache and file settings right away, so the store works before Initialize
    // is called.
    settingsFromReport();
}

TzdPreviewPages::~TzdPreviewPages()
{
    // Built pages go first, then the source pages that their objects were copied from.
    clearPageCache();
    freeSourcePages();
}

void TzdPreviewPages::settingsFromReport()
{
    // Without a report, the settings keep their current values, for example those read from a
    // file.
    TzdReport* r = Report ? Report->Report() : nullptr;
    if (!r)
        return;
    UseFileCache = r->EngineOptions()->UseFileCache;
    MaxMemSize = r->EngineOptions()->MaxMemSize;
    TempDir = r->EngineOptions()->TempDir;
    PagesInCache = r->PreviewOptions()->PagesInCache;
    PictureCacheInFile = r->PreviewOptions()->PictureCacheInFile;
    Compressed = r->ReportOptions()->Compressed;
    ReportName = r->ReportOptions()->Name;
}

TzdXMLItem* TzdPreviewPages::rootChild(const QByteArray& Name)
{
    // Creates the child when it is missing, so any reader through rootChild also adds an empty
    // node.
    return m_doc->Root()->FindOrAdd(Name);
}

TzdXMLItem* TzdPreviewPages::pageItem(int Index)
{
    // The page list is created on first need and remembered. Clear and readStructure reset this
    // pointer because the document is replaced or emptied.
    if (!m_pageList)
        m_pageList = rootChild("previewpages");
    return m_pageList->GetItem(Index);
}

TzdXMLItem* TzdPreviewPages::loadedPage(int Index)
{
    TzdXMLItem* item = pageItem(Index);
    // Reads the item's children back if they were unloaded to the temporary store. Every access to
    // a page's objects goes through here.
    m_doc->LoadItem(item);
    return item;
}

void TzdPreviewPages::freeSourcePages()
{
    // The template objects forget their copies before the copies go.
    for (auto& page : m_sourcePages)
        for (TzdComponent* c : page->AllObjects())
            if (c->LinkedObject) {
                // The back link is cleared only when the template still points at this copy. A
                // template that has since been linked elsewhere is left alone.
                if (c->LinkedObject->LinkedObject == c)
                    c->LinkedObject->LinkedObject = nullptr;
                // The template may go before its copy (a report reloads it
                // after a run): keep no pointer to it.
                c->LinkedObject = nullptr;
            }
    // Base texts are keyed by source objects, so they go before the objects themselves are
    // destroyed.
    m_baseText.clear();
    m_templates.clear();
    m_sourcePages.clear();
}

void TzdPreviewPages::Clear()
{
    clearPageCache();
    freeSourcePages();
    // Emptying the document also drops the outline, anchors and logical numbers, so the cursors
    // that point into them are reset below.
    m_doc->Clear();
    m_doc->Root()->Name = "preparedreport";
    m_dictionary.Clear();
    m_pictures->Clear();
    // The outline's current item pointed into the cleared document.
    Outline()->CurItem = nullptr;
    CurPageIndex = -1;
    m_pendingXMLSize = 0;
    m_appendedContentBottom = 0;
    m_pageList = nullptr;
    // -1 means the whole document is one pass: DiscardPassPages then empties everything except
    // anchors and logical numbers.
    m_passStartPage = -1;
    m_logicalCounter = 0;
}

void TzdPreviewPages::Initialize()
{
    FromFile = false;
    settingsFromReport();
    // The picture cache and the document both take the report's temporary folder, so items and
    // pictures unloaded in this run go there.
    m_pictures->SetUseFileCache(PictureCacheInFile);
    m_pictures->SetTempDir(TempDir);
    m_doc->TempDir = TempDir;
    ProgressStarted(ptRunning);
}

void TzdPreviewPages::FinishPreparing()
{
    m_appendedContentBottom = 0;
    // Pages built while the engine ran may show unfinished content, so they are dropped.
    clearPageCache();
    // The template that held it may be read back anew after the run.
    m_pictures->KeepLastAdded();
    // Unlinks like freeSourcePages but keeps the source pages, because they are still needed to
    // rebuild every page written as differences.
    for (size_t i = 0; i < m_templates.size(); ++i) {
        for (TzdComponent* c : m_sourcePages[i]->AllObjects())
            if (c->LinkedObject) {
                if (c->LinkedObject->LinkedObject == c)
                    c->LinkedObject->LinkedObject = nullptr;
                // The template may go before its copy (a report reloads it
                // after a run): keep no pointer to it.
                c->LinkedObject = nullptr;
            }
        // A null template never matches in AddPage, so pages added for the same template after the
        // run are named without a source.
        m_templates[i] = nullptr;
    }
    ProgressFinished(ptRunning);
}

int TzdPreviewPages::GetPageCount()
{
    // Unlike pageItem, this only looks for the page list and never creates it, so counting an
    // empty document adds no node.
    if (!m_pageList) {
        const int i = m_doc->Root()->Find("previewpages");
        if (i < 0)
            return 0;
        m_pageList = m_doc->Root()->GetItem(i);
    }
    return m_pageList->Count();
}

// --- source pages

void TzdPreviewPages::registerCopy(TzdComponent* Original, TzdComponent* Copy, int SourceIndex)
{
    // The link goes both ways: writeObject finds the source copy through the placed object's
    // LinkedObject.
    Original->LinkedObject = Copy;
    Copy->LinkedObject = Original;
    // The source name "Page" + index + "." + object name is what readStructure parses to find the
    // object again after a load.
    const QString alias =
        m_dictionary.AddUnique(prefixOf(Copy), QStringLiteral("Page%1.%2").arg(SourceIndex).arg(Copy->Name()), Copy);
    TzdXMLSerializer serializer(nullptr);
    // An object with full attributes keeps only its class name as base text, because its entries
    // always carry the full text.
    m_baseText[Copy] = Copy->ObjectStyle().contains(osFullAttributes) ? Copy->ClassName().toUtf8()
                                                                        : serializer.GetObjectText(Copy);
    // Template and copy share the alias, and writeObject names each entry after that alias.
    Original->DictionaryAlias = alias;
    Copy->DictionaryAlias = alias;
}

namespace {
TzdComponent* copyOf(TzdComponent* Original, TzdComponent* Owner)
{
    // Built with the original's class, so a subclass stays a subclass.
    auto* copy = static_cast<TzdComponent*>(Original->ClassType()->CreateComponent(Owner));
    if (auto* pic = dynamic_cast<TzdPictureView*>(Original)) {
        // The picture itself is not copied: prepared copies carry their own.
        auto* target = static_cast<TzdPictureView*>(copy);
        // The picture is held aside and cleared during Assign, so its image data is not copied
        // into the source copy. It is put back even when Assign throws.
        plat::TPicture keep;
        keep.Assign(pic->Picture());
        pic->Picture()->Clear();
        try {
            target->Assign(Original);
        } catch (...) {
            pic->Picture()->Assign(&keep);
            throw;
        }
        pic->Picture()->Assign(&keep);
        // The restored picture is marked as changed.
        pic->PictureChanged = true;
    } else {
        copy->Assign(Original);
    }
    // The name is copied after Assign, so the copy can be found by name under its source page.
    copy->SetName(Original->Name());
    return copy;
}
} // namespace

TzdReportPage* TzdPreviewPages::SourcePage(int Index) const
{
    // Raises the list-bounds error for an index outside the registered pages, instead of reading
    // past the vector.
    if (Index < 0 || Index >= int(m_sourcePages.size()))
        throw plat::EListError(plat::Format(QStringLiteral("List index out of bounds (%d)"), {Index}));
    return m_sourcePages[size_t(Index)].get();
}

void TzdPreviewPages::RegisterSourcePage(TzdReportPage* Page)
{
    // The page itself is copied with no owner. Its objects are owned by the page copy, so they go
    // when the page is freed.
    auto* page = static_cast<TzdReportPage*>(copyOf(Page, nullptr));
    // The index is taken before the push, so it is the position of the new copy in m_sourcePages
    // and m_templates.
    const int index = int(m_sourcePages.size());
    m_sourcePages.emplace_back(page);
    m_templates.push_back(Page);
    std::vector<std::pair<TzdComponent*, TzdComponent*>> copied;
    std::function<void(TzdComponent*, TzdComponent*)> walk = [&](TzdComponent* from, TzdComponent* to) {
        for (TzdComponent* child : from->Children()) {
            // A child without the preview-copy style is told to leave the preview, and its whole
            // subtree is skipped.
            if (!child->ObjectStyle().contains(osPreviewCopy)) {
                child->OmitFromPreview();
                continue;
            }
            TzdComponent* c = copyOf(child, page);
            // A prepared text holds the value its field gave: its source
            // is bound to no data.
            if (auto* memo = dynamic_cast<TzdCustomMemoView*>(c)) {
                memo->SetDataSet(nullptr);
                memo->SetDataField(QString());
            }
            c->SetParent(to);
            copied.emplace_back(child, c);
            // Recurses with the copy as the new parent, so the copied tree has the template's
            // shape.
            walk(child, c);
        }
    };
    walk(Page, page);
    // Registration waits until the whole tree is copied. Each base text is therefore taken from a
    // copy whose children are already in place.
    for (auto [original, copy] : copied)
        registerCopy(original, copy, index);
}

void TzdPreviewPages::AddSourceObject(TzdComponent* Obj)
{
    // Without a registered source page there is nothing to attach the object to, so the call does
    // nothing.
    if (m_sourcePages.empty())
        return;
    TzdReportPage* page = m_sourcePages.back().get();
    TzdComponent* copy = copyOf(Obj, page);
    copy->SetParent(page);
    // A fresh name avoids a clash with an object already on the last source page. The dictionary
    // alias comes from the prefix, not from this name.
    copy->CreateUniqueName();
    registerCopy(Obj, copy, int(m_sourcePages.size()) - 1);
}

// --- pages

void TzdPreviewPages::AddPage(TzdReportPage* Page)
{
    m_pageList = rootChild("previewpages");
    // MaxMemSize is in megabytes (1048576 bytes each). When the written text passes it, loaded
    // pages are sent to the temporary store.
    if (UseFileCache && m_pendingXMLSize > qint64(MaxMemSize) * 1048576) {
        // Walks back from the page before the last and stops at the first page that is already
        // unloaded. Pages before it were handled on an earlier call, and the newest page stays
        // loaded because it is still being written.
        for (int i = m_pageList->Count() - 2; i >= 0; --i) {
            TzdXMLItem* item = m_pageList->GetItem(i);
            if (!item->Loaded)
                break;
            if (item->Unloadable)
                m_doc->UnloadItem(item);
        }
        m_pendingXMLSize = 0;
    }
    ++CurPageIndex;
    // In reuse mode a page that already exists at this index is taken again, for example on the
    // later pass of a double-pass run, instead of a new one being added.
    if (CurPageIndex < m_pageList->Count() && PageAddMode == pamReuse)
        return;
    int source = -1;
    // The last template that matches wins. An unknown page gives -1 and the item name "page-1".
    for (size_t i = 0; i < m_templates.size(); ++i)
        if (m_templates[i] == Page)
            source = int(i);
    TzdXMLItem* item = m_pageList->Add();
    item->Name = "page" + numText(source);
    // The first two pages are never marked unloadable. Only the third and later pages can leave
    // memory.
    if (m_pageList->Count() > 2)
        item->Unloadable = true;
    ProgressStep(ptRunning, CurPageIndex + 1);
    PageAddMode = pamReuse;
    // Moves to the page just added. An earlier page reached in reuse mode has already returned
    // above.
    CurPageIndex = m_pageList->Count() - 1;
    // Each new physical page counts as one more logical page.
    NextLogicalPage();
}

void TzdPreviewPages::writeObject(TzdComponent* Obj, TzdXMLItem* Parent, bool Whole)
{
    // An invisible object, or one without the preview-copy style, is skipped together with its
    // children.
    if (!Obj->Visible() || !Obj->ObjectStyle().contains(osPreviewCopy))
        return;
    TzdXMLItem* item = Parent->Add();
    TzdComponent* source = Obj->LinkedObject;
    // A link to an object that has no base text, such as a template after its copies were freed,
    // is treated as no source.
    if (source && m_baseText.count(source) == 0)
        source = nullptr;
    QString attributes;
    QByteArray fullText; // a whole object's text, already in UTF-8
    bool full = false;
    // Full text is written for objects with no source, or on pages written whole. There the entry
    // is named after its class so it can be rebuilt alone.
    if (!source || Whole) {
        item->Name = Obj->ClassName().toUtf8();
        fullText = Obj->DiffFullText(nullptr);
        full = true;
    } else {
        item->Name = Obj->DictionaryAlias.toUtf8();
        // On the first pass of a double-pass report only the basic differences are written. Those
        // pages are rewritten on the final pass.
        if (Engine && Report && Report->DoublePass() && !Engine->FinalPass)
            attributes = Obj->DiffBasic(source);
        else if (source->ObjectStyle().contains(osFullAttributes)) {
            fullText = Obj->DiffFullText(source);
            full = true;
        } else
            attributes = Obj->DiffAttributes(source);
    }
    item->Text = full ? trimmedText(std::move(fullText)) : attributes.trimmed().toUtf8();
    // A running estimate of the text held in memory, which AddPage compares with MaxMemSize to
    // decide when to unload pages.
    m_pendingXMLSize += item->Name.size() + item->Text.size() + 16 + 64;
    for (TzdComponent* child : Obj->Children())
        writeObject(child, item, Whole);
}

void TzdPreviewPages::AddObject(TzdComponent* Obj)
{
    // Without a current page the object is dropped.
    if (CurPageIndex < 0)
        return;
    TzdXMLItem* page = loadedPage(CurPageIndex);
    // Objects on a page written whole are written whole too, so the page can be rebuilt without
    // source pages.
    writeObject(Obj, page, isWhole(page));
}

void TzdPreviewPages::CachePicture(TzdPictureView* Picture)
{
    m_pictures->AddPicture(Picture);
}

int TzdPreviewPages::CurrentPosition()
{
    if (CurPageIndex < 0)
        return 0;
    // The number of top-level objects on the current page, which CutObjectsFrom and
    // RememberPassStart use as a position.
    return loadedPage(CurPageIndex)->Count();
}

int TzdPreviewPages::CutObjectsFrom(int Position)
{
    TzdXMLItem* page = loadedPage(CurPageIndex);
    TzdXMLItem* cut = rootChild("cutted");
    // AddItem moves the item from the page to "cutted". Otherwise the page count would never fall
    // and the loop would not end.
    while (page->Count() > Position) {
        TzdXMLItem* item = page->GetItem(Position);
        cut->AddItem(item);
    }
    // Returns the number of objects left on the page, which is Position when the page had at least
    // that many.
    return page->Count();
}

void TzdPreviewPages::PasteCutObjects(long double X, long double Y)
{
    const int i = m_doc->Root()->Find("cutted");
    if (i < 0)
        return;
    TzdXMLItem* cut = m_doc->Root()->GetItem(i);
    if (cut->Count() > 0) {
        TzdXMLItem* first = cut->GetItem(0);
        // The first cut object's place is the reference point: every object moves by the same
        // offset. Example: first at l=10, t=500 pasted at X=10, Y=20, so every t drops by 480.
        const long double l0 = zd::readFloat(first->GetAttr("l"));
        const long double t0 = zd::readFloat(first->GetAttr("t"));
        TzdXMLItem* page = loadedPage(CurPageIndex);
        while (cut->Count() > 0) {
            TzdXMLItem* item = cut->GetItem(0);
            // Written with '.', whatever the user's locale: files move between machines.
            item->SetAttr("l", zd::floatText(zd::readFloat(item->GetAttr("l")) + (X - l0)).toUtf8());
            item->SetAttr("t", zd::floatText(zd::readFloat(item->GetAttr("t")) + (Y - t0)).toUtf8());
            // Moving the item empties "cutted", which ends the loop.
            page->AddItem(item);
        }
    }
    // The node itself goes after pasting, so the next cut creates it anew through rootChild.
    delete cut;
}

TzdComponent* TzdPreviewPages::sourceOf(TzdXMLItem* Item)
{
    // The entry's name is its dictionary alias. Entries written whole carry a class name instead,
    // which usually finds nothing.
    return m_dictionary.GetObject(QString::fromUtf8(Item->Name));
}

bool TzdPreviewPages::BandOnCurrentPage(TzdBand* Band)
{
    if (CurPageIndex < 0 || !Band)
        return false;
    // The band's copy is what the page's entries are aliased to.
    TzdComponent* copy = Band->LinkedObject;
    TzdXMLItem* page = loadedPage(CurPageIndex);
    for (int i = 0; i < page->Count(); ++i) {
        TzdComponent* source = sourceOf(page->GetItem(i));
        if (!source)
            continue;
        if (source == copy)
            return true;
        // Any page footer on the page counts, even one from another band, so only one footer is
        // placed per page. The same holds for column footers.
        if (Band->InheritsFrom(u"TzdPageFooter") && source->InheritsFrom(u"TzdPageFooter"))
            return true;
        if (Band->InheritsFrom(u"TzdColumnFooter") && source->InheritsFrom(u"TzdColumnFooter"))
            return true;
    }
    return false;
}

bool TzdPreviewPages::bandBounds(TzdXMLItem* Item, long double& Left, long double& Bottom)
{
    TzdComponent* source = sourceOf(Item);
    // Only bands count for content height: page footers and overlays sit outside the flow of
    // bands.
    if (!source || !source->InheritsFrom(u"TzdBand") || source->InheritsFrom(u"TzdPageFooter")
        || source->InheritsFrom(u"TzdOverlay"))
        return false;
    // Attributes the entry leaves out keep the source's value, because the entry holds only
    // differences.
    Left = zd::readFloat(Item->GetAttr("l"), source->Left());
    Bottom = zd::readFloat(Item->GetAttr("t"), source->Top()) + zd::readFloat(Item->GetAttr("h"), source->Height());
    return true;
}

long double TzdPreviewPages::ContentBottom(long double X)
{
    if (CurPageIndex < 0)
        return 0;
    TzdXMLItem* page = loadedPage(CurPageIndex);
    long double bottom = 0;
    for (int i = 0; i < page->Count(); ++i) {
        TzdXMLItem* item = page->GetItem(i);
        long double l = 0, b = 0;
        if (!bandBounds(item, l, b))
            continue;
        // X of 0 takes every band. Otherwise only bands whose left edge lies within 0.001 of X
        // count, plus page headers and report titles, which span all columns.
        if (X != 0) {
            TzdComponent* source = sourceOf(item);
            if (std::fabs(double(l - X)) > 0.001 && !source->InheritsFrom(u"TzdPageHeader")
                && !source->InheritsFrom(u"TzdReportTitle"))
                continue;
        }
        bottom = std::max(bottom, b);
    }
    // A page with no band yet, such as the last page of an appended report, continues below the
    // content measured by AppendPagesOf.
    if (bottom == 0 && m_appendedContentBottom != 0)
        return m_appendedContentBottom;
    return bottom;
}

long double TzdPreviewPages::BandsBottomFrom(int Position)
{
    if (CurPageIndex < 0)
        return 0;
    TzdXMLItem* page = loadedPage(CurPageIndex);
    long double bottom = 0;
    // A negative position counts from the first object.
    for (int i = std::max(Position, 0); i < page->Count(); ++i) {
        long double l = 0, b = 0;
        if (bandBounds(page->GetItem(i), l, b))
            bottom = std::max(bottom, b);
    }
    return bottom;
}

// --- passes and logical page numbers

void TzdPreviewPages::RememberPassStart()
{
    // The last existing page, or -1 with no pages, together with its object count and the
    // outline's size, marks where the next pass starts.
    m_passStartPage = GetPageCount() - 1;
    if (m_passStartPage >= 0) {
        m_passStartObjects = loadedPage(m_passStartPage)->Count();
        m_passStartOutline = rootChild("outline")->Count();
    }
    // The logical page group ends where the pass starts.
    CloseLogicalPageGroup();
}

void TzdPreviewPages::DiscardPassPages()
{
    clearPageCache();
    TzdXMLItem* root = m_doc->Root();
    if (m_passStartPage == -1) {
        for (int i = 0; i < root->Count(); ++i) {
            TzdXMLItem* c = root->GetItem(i);
            // With no marked start, everything except anchors and logical page numbers is emptied.
            if (!sameName(c->Name, "anchors") && !sameName(c->Name, "logicalpagenumbers"))
                c->Clear();
        }
    } else {
        TzdXMLItem* page = pageItem(m_passStartPage);
        m_doc->LoadItem(page);
        // Objects the pass added to the start page are removed from the end. The loop relies on
        // deleting an item removing it from its parent.
        while (page->Count() > m_passStartObjects)
            delete page->GetItem(page->Count() - 1);
        // m_pageList was set by pageItem just above. Every page after the start page goes.
        while (m_pageList->Count() > m_passStartPage + 1)
            delete m_pageList->GetItem(m_pageList->Count() - 1);
        TzdXMLItem* outline = rootChild("outline");
        while (outline->Count() > m_passStartOutline)
            delete outline->GetItem(outline->Count() - 1);
    }
    // The outline's current item may point into a deleted entry.
    Outline()->CurItem = nullptr;
    CloseLogicalPageGroup();
    CurPageIndex = m_passStartPage;
    m_pendingXMLSize = 0;
}

void TzdPreviewPages::NextLogicalPage()
{
    // On the final pass of a double-pass report, the numbers from the first pass stand.
    if (Engine && Report && Report->DoublePass() && Engine->FinalPass)
        return;
    ++m_logicalCounter;
    TzdXMLItem* item = rootChild("logicalpagenumbers")->Add();
    item->Name = "page";
    // Only the number within the group is written here; CloseLogicalPageGroup adds the group total
    // later.
    item->Text = "n=\"" + numText(m_logicalCounter) + "\"";
}

void TzdPreviewPages::CloseLogicalPageGroup()
{
    if (Engine && Report && Report->DoublePass() && Engine->FinalPass)
        return;
    TzdXMLItem* numbers = rootChild("logicalpagenumbers");
    // Walks back from the current page, giving each page the total, and stops at the group's first
    // page (n="1") or at the pass start. Example: pages with n=1, 2, 3 all get t="3".
    for (int i = CurPageIndex; i > m_passStartPage; --i) {
        if (i >= numbers->Count())
            continue;
        TzdXMLItem* item = numbers->GetItem(i);
        item->SetAttr("t", numText(m_logicalCounter));
        if (item->GetAttr("n") == "1")
            break;
    }
    // The next group starts counting at 1.
    m_logicalCounter = 0;
}

int TzdPreviewPages::LogicalPageNumber()
{
    TzdXMLItem* numbers = rootChild("logicalpagenumbers");
    if (CurPageIndex >= 0 && CurPageIndex < numbers->Count())
        return numbers->GetItem(CurPageIndex)->GetAttr("n").toInt();
    // Without a stored entry, the number is counted from the run's first page: CurPageIndex 4 with
    // RunFirstPageIndex 2 gives 3.
    return CurPageIndex - RunFirstPageIndex + 1;
}

int TzdPreviewPages::LogicalPageTotal()
{
    TzdXMLItem* numbers = rootChild("logicalpagenumbers");
    if (CurPageIndex >= 0 && CurPageIndex < numbers->Count())
        return numbers->GetItem(CurPageIndex)->GetAttr("t").toInt();
    // Without a stored total, the engine's total pages since the run start, or 0 minus that start
    // without an engine.
    return (Engine ? Engine->TotalPages : 0) - RunFirstPageIndex;
}

// --- anchors


void TzdPreviewPages::AddAnchor(const QString& Text, long double Top)
{
    TzdXMLItem* item = rootChild("anchors")->Add();
    item->Name = "item";
    item->Text = "text=\"" + zdXMLEscape(Text.toUtf8()) + "\" page=\"" + numText(CurPageIndex) + "\" top=\""
                 + numText(std::llround(double(Top))) + "\"";
}

int TzdPreviewPages::GetAnchorPage(const QString& Text)
{
    TzdXMLItem* anchor = FindAnchor(Text);
    // Page numbers are 1-based here. An unknown anchor gives page 1.
    return anchor ? anchor->GetAttr("page").toInt() + 1 : 1;
}

TzdXMLItem* TzdPreviewPages::FindAnchor(const QString& Text)
{
    TzdXMLItem* root = m_doc->Root();
    const int i = root->Find("anchors");
    if (i < 0)
        return nullptr;
    TzdXMLItem* anchors = root->GetItem(i);
    // Searches from the last anchor backwards, so the newest anchor with the same text wins. The
    // text is compared without regard to case.
    for (int k = anchors->Count() - 1; k >= 0; --k) {
        TzdXMLItem* item = anchors->GetItem(k);
        if (QString::fromUtf8(zdXMLUnescape(item->GetAttr("text"))).compare(Text, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

int TzdPreviewPages::LastAnchorIndex()
{
    return rootChild("anchors")->Count() - 1;
}

void TzdPreviewPages::MoveAnchorsDown(int FromIndex, long double NewTop)
{
    MoveAnchorsDown(FromIndex, NewTop, 1);
}

void TzdPreviewPages::MoveAnchorsDown(int FromIndex, long double NewTop, int PageDelta)
{
    TzdXMLItem* anchors = rootChild("anchors");
    // Nothing moves when no anchor follows FromIndex.
    if (FromIndex + 1 < 0 || FromIndex + 1 >= anchors->Count())
        return;
    // Same shift as the outline's: the first following anchor goes to NewTop, and the rest keep
    // their distance from it.
    const long double d = NewTop - anchors->GetItem(FromIndex + 1)->GetAttr("top").toInt();
    for (int i = FromIndex + 1; i < anchors->Count(); ++i) {
        TzdXMLItem* item = anchors->GetItem(i);
        item->SetAttr("page", numText(item->GetAttr("page").toInt() + PageDelta));
        item->SetAttr("top", numText(std::llround(double(item->GetAttr("top").toInt() + d))));
    }
}

// --- column state and endless pages

void TzdPreviewPages::ReadColumnState(int& Column, long double& X)
{
    if (CurPageIndex < 0 || CurPageIndex >= GetPageCount())
        return;
    TzdXMLItem* page = loadedPage(CurPageIndex);
    // Missing attributes leave the caller's Column and X as they were.
    if (page->AttrExists("c"))
        Column = page->GetAttr("c").toInt();
    if (page->AttrExists("cp"))
        X = zd::readFloat(page->GetAttr("cp"));
}

void TzdPreviewPages::WriteColumnState(int Column, long double X, bool Force)
{
    if (CurPageIndex < 0 || CurPageIndex >= GetPageCount())
        return;
    TzdXMLItem* page = loadedPage(CurPageIndex);
    // Zero values are not written unless forced, so a page in its first column stores nothing.
    if (Column > 0 || Force)
        page->SetAttr("c", numText(Column));
    if (X != 0 || Force)
        page->SetAttr("cp", zd::floatText(X).toUtf8());
}

void TzdPreviewPages::SetEndlessPageSize(TzdReportPage* Template, long double Height, long double Width)
{
    for (size_t i = 0; i < m_templates.size(); ++i) {
        if (m_templates[i] != Template)
            continue;
        TzdReportPage* source = m_sourcePages[i].get();
        // Every source page registered for the template takes the new size. Built pages are
        // dropped so they pick it up.
        source->SetPaperFormat(256, Width / zd01cm, Height / zd01cm);
        source->SizeToPaper();
        clearPageCache();
    }
}

// --- rebuilding

void TzdPreviewPages::dropCacheEntry(size_t i)
{
    CacheEntry& e = m_cache[i];
    // The object under the pointer goes with its page (the page's objects
    // have no owner: they are found among its objects).
    if (HoverObject && e.Page) {
        const std::vector<TzdComponent*> objects = e.Page->AllObjects();
        if (std::find(objects.begin(), objects.end(), HoverObject) != objects.end())
            HoverObject = nullptr;
    }
    // A page dropped from the cache also gives its XML back to the temporary store when file
    // caching is on.
    if (UseFileCache && m_pageList && e.Index < m_pageList->Count()) {
        TzdXMLItem* item = m_pageList->GetItem(e.Index);
        if (item->Unloadable && item->Loaded)
            m_doc->UnloadItem(item);
    }
    m_cache.erase(m_cache.begin() + std::ptrdiff_t(i));
}

void TzdPreviewPages::clearPageCache()
{
    while (!m_cache.empty())
        dropCacheEntry(m_cache.size() - 1);
}

void TzdPreviewPages::buildObjects(TzdComponent* Parent, TzdXMLItem* Item, TzdComponent* Owner, qint64& Place)
{
    for (int i = 0; i < Item->Count(); ++i) {
        TzdXMLItem* child = Item->GetItem(i);
        const QString name = QString::fromUtf8(child->Name);
        TzdComponent* source = m_dictionary.GetObject(name);
        QByteArray text;
        // Base text and differences together form a complete object text. An entry without a known
        // source is read as class name plus full text.
        if (source && m_baseText.count(source))
            text = m_baseText[source] + ' ' + child->Text;
        else
            text = child->Name + ' ' + child->Text;
        TzdXMLSerializer serializer(nullptr);
        TzdComponent* obj = nullptr;
        try {
            obj = serializer.ReadObjectFromText(Owner, text, true);
        } catch (const plat::Exception&) {
            // An entry that cannot be rebuilt costs only its own object.
            continue;
        }
        if (!obj)
            continue;
        // The object takes its source's name, as the copy in the source page had.
        if (source)
            obj->SetName(source->Name());
        if (auto* pic = dynamic_cast<TzdPictureView*>(obj)) {
            // Each picture gets the next place number, whether or not it needs loading, so the
            // same picture keeps the same place whenever the page is built.
            const qint64 at = Place++;
            if (!pic->Picture() || pic->Picture()->Empty())
                m_pictures->GetPicture(pic, at);
        }
        if (auto* memo = dynamic_cast<TzdMemoView*>(obj))
            memo->ShowActiveHighlight();
        obj->SetParent(Parent);
        // The children are built under the object just read, with the same owner.
        buildObjects(obj, child, Owner, Place);
    }
}

TzdReportPage* TzdPreviewPages::GetPage(int Index)
{
    const int count = GetPageCount();
    if (count == 0)
        return nullptr;
    const bool running = Engine && Engine->BuildRunning;
    // While the engine is building, cached pages may be out of date, so the page is always built
    // fresh.
    if (!running)
        for (size_t i = 0; i < m_cache.size(); ++i)
            if (m_cache[i].Index == Index) {
                // A hit moves to the front, keeping the cache in most-recently-used order.
                std::swap(m_cache[0], m_cache[i]);
                return m_cache[0].Page.get();
            }
    TzdXMLItem* item = pageItem(Index); // raises outside the pages
    m_doc->LoadItem(item);
    std::unique_ptr<TzdReportPage> page;
    // The page's picture objects in turn, written by differences or whole
    // (the page settings write it anew): the same places however often the
    // page is built.
    qint64 place = qint64(Index) << 32;
    if (isWhole(item)) {
        page = newPageOf(plat::GetClass(QString::fromUtf8(item->Name)));
        TzdXMLSerializer serializer(nullptr);
        serializer.Owner = page.get();
        serializer.ReadRootComponent(page.get(), item);
        // Pictures written by their index in the cache (a page written
        // anew); older files hold them whole.
        for (TzdComponent* c : page->AllObjects())
            if (auto* pic = dynamic_cast<TzdPictureView*>(c)) {
                const qint64 at = place++;
                // Only pictures that carry a cache index and have an empty image are filled from
                // the cache.
                if (pic->ImageIndex > 0 && pic->Picture() && pic->Picture()->Empty())
                    m_pictures->GetPicture(pic, at);
            }
    } else {
        const int n = sourceIndexOf(item->Name);
        const bool known = n >= 0 && n < int(m_sourcePages.size());
        // An unknown source index gives an ordinary empty page with no settings from a source.
        page = newPageOf(known ? m_sourcePages[size_t(n)]->ClassType() : nullptr);
        if (known) {
            TzdReportPage* source = m_sourcePages[size_t(n)].get();
            page->Assign(source);
            page->SetName(source->Name());
        }
        buildObjects(page.get(), item, page.get(), place);
    }
    // Children are aligned after every object is in place.
    page->AlignChildren();
    TzdReportPage* result = page.get();
    m_cache.insert(m_cache.begin(), CacheEntry{Index, std::move(page)});
    // Keeps at least one page, even when PagesInCache is 0 or less.
    if (m_cache.size() > 1 && int(m_cache.size()) > PagesInCache)
        dropCacheEntry(m_cache.size() - 1);
    return result;
}

QSize TzdPreviewPages::GetPageSize(int Index)
{
    if (Index < 0 || Index >= GetPageCount())
        return {0, 0};
    TzdXMLItem* item = pageItem(Index);
    const TzdComponent* page = nullptr;
    if (isWhole(item)) {
        // A page written whole has its size only in its text, so it is built to be measured.
        page = GetPage(Index);
    } else {
        const int n = sourceIndexOf(item->Name);
        // A page written as differences measures as its source page, without being built.
        if (n >= 0 && n < int(m_sourcePages.size()))
            page = m_sourcePages[size_t(n)].get();
    }
    if (!page)
        return {0, 0};
    return {int(std::lround(double(page->Width()))), int(std::lround(double(page->Height())))};
}

// --- editing

void TzdPreviewPages::InsertEmptyPage(int Index)
{
    if (GetPageCount() == 0)
        return;
    auto* item = new TzdXMLItem;
    // Only the name is copied, so the new page is an empty page of the same source page or class.
    item->Name = pageItem(Index)->Name;
    m_pageList->InsertItem(Index, item);
    clearPageCache();
}

void TzdPreviewPages::DeletePage(int Index)
{
    // The last page is never deleted.
    if (GetPageCount() <= 1)
        return;
    clearPageCache();
    // The page is removed from the list by deleting its item.
    delete pageItem(Index);
}

void TzdPreviewPages::ReplacePage(int Index, TzdReportPage* Page)
{
    TzdXMLItem* item = pageItem(Index);
    // Page is often a page of the cache (a page edited in the preview):
    // write it out before the cache frees it.
    // Its pictures are written by their index in the cache, as the engine
    // wrote them, not whole on every label: a picture not in the cache
    // under its index (changed since) goes there first.
    std::vector<TzdPictureView*> pictures;
    for (TzdComponent* c : Page->AllObjects())
        if (auto* p = dynamic_cast<TzdPictureView*>(c)) {
            const plat::TGraphic* graphic = p->Picture() ? p->Picture()->Graphic() : nullptr;
            // A picture with no image keeps no cache index.
            if (!graphic || p->Picture()->Empty())
                p->ImageIndex = 0;
            else if (m_pictures->ItemBytes(p->ImageIndex) != graphic->SaveToBytes())
                m_pictures->AddPicture(p);
            // The flags make the serializer write each picture as its cache index, not as image
            // data.
            p->PictureStored = false;
            p->ImageIndexStored = true;
            pictures.push_back(p);
        }
    const auto storedAgain = [&] {
        for (TzdPictureView* p : pictures) {
            p->PictureStored = true;
            p->ImageIndexStored = false;
        }
    };
    TzdXMLItem written;
    try {
        TzdXMLSerializer serializer(nullptr);
        serializer.WriteRootComponent(Page, true, &written);
    } catch (...) {
        storedAgain();
        throw;
    }
    storedAgain();
    clearPageCache();
    // Loaded before clearing, so the item is not left unloaded with its stored children still
    // pending.
    m_doc->LoadItem(item);
    item->Clear();
    item->Name = written.Name;
    item->Text = written.Text;
    while (written.Count() > 0)
        item->AddItem(written.GetItem(0));
    // The page now stands whole in memory and is never unloaded.
    item->Unloadable = false;
}

void TzdPreviewPages::ChangeEveryPage(const std::function<void(TzdReportPage&)>& Change)
{
    // Rebuilt pages still show the old source pages.
    clearPageCache();
    // One change to each source page reaches every page written as differences against it.
    for (auto& source : m_sourcePages)
        Change(*source);
    for (int i = 0; i < GetPageCount(); ++i) {
        TzdXMLItem* item = pageItem(i);
        const int n = isWhole(item) ? -1 : sourceIndexOf(item->Name);
        // Pages already covered through their source page are skipped.
        if (n >= 0 && n < int(m_sourcePages.size()))
            continue;
        // Pages written whole, or without a known source, are built, changed and written back one
        // by one.
        TzdReportPage* page = GetPage(i);
        Change(*page);
        ReplacePage(i, page);
    }
}

// --- appending

namespace {
void copyOutline(TzdCustomOutline* from, TzdCustomOutline* to, TzdCustomPreviewPages* target, int firstPage)
{
    for (int i = 0; i < from->ItemCount(); ++i) {
        QString text;
        int page = 0, top = 0;
        // The page read is relative to the other report. target's CurPageIndex is set because
        // AddItem records that index.
        from->ReadItem(i, text, page, top);
        target->CurPageIndex = firstPage + page;
        to->AddItem(text, top);
        from->LevelInto(i);
        // The recursion copies the children. On the target side, AddItem has already descended
        // into the new item.
        copyOutline(from, to, target, firstPage);
        from->LevelUp();
        // Both sides climb back one level: from after LevelInto and to after AddItem.
        to->LevelUp();
    }
}
} // namespace

void TzdPreviewPages::AppendPagesOf(zd::ReportDocument* Source)
{
    auto* other = Source ? dynamic_cast<TzdPreviewPages*>(Source->ActivePreviewPages()) : nullptr;
    // A report cannot append itself, and a source without prepared pages adds nothing.
    if (!other || other == this)
        return;
    const int first = GetPageCount();
    m_pageList = rootChild("previewpages");
    const int count = other->GetPageCount();
    for (int i = 0; i < count; ++i) {
        TzdReportPage* page = other->GetPage(i);
        TzdXMLItem* item = m_pageList->Add();
        TzdXMLSerializer serializer(nullptr);
        // Each page is written whole, so it can be rebuilt without the other report's source pages
        // or dictionary.
        serializer.WriteRootComponent(page, true, item);
        // Appended pages stay in memory.
        item->Unloadable = false;
    }
    TzdXMLItem* from = other->rootChild("anchors");
    TzdXMLItem* anchors = rootChild("anchors");
    for (int i = 0; i < from->Count(); ++i) {
        TzdXMLItem* a = anchors->Add();
        a->Name = from->GetItem(i)->Name;
        a->Text = from->GetItem(i)->Text;
        // Anchor pages are shifted by the number of pages that were here before.
        a->SetAttr("page", numText(from->GetItem(i)->GetAttr("page").toInt() + first));
    }
    TzdCustomOutline* theirs = other->Outline();
    TzdCustomOutline* ours = Outline();
    theirs->LevelRoot();
    ours->LevelRoot();
    const int keptPage = CurPageIndex;
    copyOutline(theirs, ours, this, first);
    // The engine goes on below their content on the last page, not on a
    // page in between that it would take for its own.
    CurPageIndex = count > 0 ? GetPageCount() - 1 : keptPage;
    if (count > 0) {
        other->CurPageIndex = count - 1;
        // The height is measured on the other report's last page so the engine can continue below
        // it. The other report is then left with no current page.
        m_appendedContentBottom = other->ContentBottom(0);
        other->CurPageIndex = -1;
    }
    clearPageCache();
}

// --- drawing

bool TzdPreviewPages::DrawPage(int Index, plat::TCanvas* Canvas, long double ScaleX, long double ScaleY,
                               long double OffsetX, long double OffsetY)
{
    TzdReportPage* page = GetPage(Index);
    if (!page)
        return false;
    const long double leftMargin = page->LeftMargin;
    const long double rightMargin = page->RightMargin;
    // With mirrored margins, every second page (odd index) swaps its left and right margins. They
    // are put back after drawing.
    if (page->MirrorMargins && Index % 2 == 1)
        std::swap(page->LeftMargin, page->RightMargin);
    const bool printing = Canvas->IsPrinterCanvas();
    // On screen, drawing is clipped to the paper. A printer canvas is left unclipped.
    if (!printing) {
        Canvas->SaveClip();
        // The right and bottom edges are one pixel inside the paper's far edge.
        Canvas->IntersectClipRect(plat::TRect(clipEdge(OffsetX), clipEdge(OffsetY),
                                              clipEdge(page->PaperWidth() * zd01cm * ScaleX + OffsetX) - 1,
                                              clipEdge(page->PaperHeight() * zd01cm * ScaleY + OffsetY) - 1));
    }
    page->DrawingForPrinter = printing;
    page->PaintBackPicture(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    // Objects are placed relative to the page's margins.
    OffsetX += page->LeftMargin * zd01cm * ScaleX;
    OffsetY += page->TopMargin * zd01cm * ScaleY;
    const std::vector<TzdComponent*> all = page->AllObjects();
    const plat::TRect clip = Canvas->ClipRect();
    for (TzdComponent* c : all) {
        auto* view = dynamic_cast<TzdView*>(c);
        if (!view)
            continue;
        const long double x = view->GetAbsLeft() * ScaleX + OffsetX, y = view->GetAbsTop() * ScaleY + OffsetY;
        // Each object's box grows by 20 pixels on every side before the visibility test, so frames
        // and shadows just outside the box are still drawn.
        const plat::TRect r(zd::roundPixel(x) - 20, zd::roundPixel(y) - 20,
                            zd::roundPixel(x + view->Width() * ScaleX) + 20,
                            zd::roundPixel(y + view->Height() * ScaleY) + 20);
        const bool visible = r.Left < clip.Right && r.Right > clip.Left && r.Top < clip.Bottom && r.Bottom > clip.Top;
        // A metafile canvas takes every object, whatever the clip says.
        if (!(visible || Canvas->IsMetafileCanvas()))
            continue;
        // An object is drawn only when its visibility includes the current output: print or
        // preview.
        if (!view->Visibility().contains(printing ? vsPrint : vsPreview))
            continue;
        view->DrawingForPrinter = printing;
        if (auto* memo = dynamic_cast<TzdCustomMemoView*>(view)) {
            // Texts learn the page total, copy number and scale just before they are drawn.
            memo->PageTotal = GetPageCount();
            memo->CopyNo = PrintCopyNo;
            memo->OutputScale = PrintScale;
        }
        view->Draw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
        view->DrawingForPrinter = false;
    }
    page->LeftMargin = leftMargin;
    page->RightMargin = rightMargin;
    if (!printing)
        Canvas->RestoreClip();
    return true;
}

// --- files

namespace {
// A prepared report whose pictures pass this is compressed from a
// temporary file, not from a second copy of it in memory.
constexpr qint64 kLargeWork = 16LL * 1024 * 1024;
} // namespace

void TzdPreviewPages::SaveToStream(plat::TStream& Stream)
{
    settingsFromReport();
    std::unique_ptr<TzdGZipCompressor> compressor;
    if (Compressed) {
        compressor = std::make_unique<TzdGZipCompressor>(nullptr);
        compressor->IsTemplate = false;
        // The compressor's work stream goes to a temporary file when the file cache is on or when
        // the pictures exceed 16 MiB.
        compressor->OpenWorkStream(UseFileCache || m_pictures->Bytes() > kLargeWork, TempDir);
    }
    // The page list is created even when there are no pages, so the file always holds one.
    rootChild("previewpages");
    TzdXMLItem* report = rootChild("report");
    report->Clear();
    TzdXMLItem* r = report->Add();
    r->Name = "TzdReport";
    TzdReport* rep = Report ? Report->Report() : nullptr;
    const bool dotMatrix = rep && rep->DotMatrixReport;
    const bool outlineVisible = rep && rep->PreviewOptions()->OutlineVisible;
    // Without a report, the outline is saved as hidden with a width of 120.
    const int outlineWidth = rep ? rep->PreviewOptions()->OutlineWidth : 120;
    r->Text = "DotMatrixReport=\"" + QByteArray(dotMatrix ? "1" : "0") + "\" PreviewOptions.OutlineVisible=\""
              + QByteArray(outlineVisible ? "1" : "0") + "\" PreviewOptions.OutlineWidth=\"" + numText(outlineWidth)
              + "\" ReportOptions.Name=\"" + zdXMLEscape(ReportName.toUtf8()) + "\"";
    TzdXMLItem* sources = rootChild("sourcepages");
    sources->Clear();
    for (auto& page : m_sourcePages) {
        TzdXMLSerializer serializer(nullptr);
        // Source pages are written in full, so a loaded file can rebuild pages written as
        // differences.
        serializer.WriteRootComponent(page.get(), true, sources->Add());
    }
    TzdXMLItem* dictionary = rootChild("dictionary");
    dictionary->Clear();
    // Each alias is stored with its "PageN.name" source, which readStructure resolves again.
    for (const auto& [alias, source] : m_dictionary.Entries()) {
        TzdXMLItem* e = dictionary->Add();
        e->Name = alias.toUtf8();
        e->Text = "name=\"" + source.toUtf8() + "\"";
    }
    // The pictures go straight from the cache to the file, one at a time:
    // written into the document first, they stood there whole, twice their
    // bytes in hex, beside the cache.
    rootChild("picturecache")->Clear();
    // The picture items are handed to the document's writer as a stream of children under
    // "picturecache", not added to the tree.
    const TzdXMLChildStream pictures{"picturecache", {}, m_pictures->XMLItems()};
    m_doc->SaveToStream(compressor ? compressor->WorkStream() : Stream, &pictures);
    if (compressor)
        compressor->Compress(Stream);
}

bool TzdPreviewPages::LoadFromStream(plat::TStream& Stream, bool AllowPartialLoading)
{
    // The stream is read into a document and a picture cache of their own
    // first: one that cannot be unpacked or read leaves the pages as they
    // were; a read document takes their place. The pictures go to the cache
    // as they are read, never whole in the document.
    auto doc = std::make_unique<TzdXMLDocument>();
    doc->TempDir = m_doc->TempDir;
    auto cache = std::make_unique<TzdPictureCache>();
    // The pictures go where the report's setting says now, as in a run:
    // not where the last run (or none) left the cache, which would hold a
    // file of photos in memory.
    if (TzdReport* r = Report ? Report->Report() : nullptr)
        PictureCacheInFile = r->PreviewOptions()->PictureCacheInFile;
    else
        PictureCacheInFile = m_pictures->UseFileCache();
    cache->SetUseFileCache(PictureCacheInFile);
    cache->SetTempDir(TempDir);
    // Each picture child is passed to the new cache as it is read and never stays in the document.
    const TzdXMLChildStream pictures{"picturecache", [&cache](TzdXMLItem& Child) { cache->AppendFromXML(Child); },
                                     {}};
    auto take = [&] {
        // Only a document that was read successfully replaces the current pages and pictures.
        Clear();
        m_doc = std::move(doc);
        m_pictures = std::move(cache);
        FromFile = true;
        readStructure();
    };
    // Partial loading leaves the pages flagged by the writer on the stream
    // until they are needed; a compressed stream, or one that a registered
    // compressor may have to unpack, is read whole.
    if (AllowPartialLoading && !zdCompressorClass) {
        const qint64 start = Stream.Position();
        char magic[2] = {};
        // 0x1f 0x8b is the gzip header. A gzip stream cannot be read in parts.
        const bool packed = Stream.Read(magic, 2) == 2 && quint8(magic[0]) == 0x1f && quint8(magic[1]) == 0x8b;
        Stream.SetPosition(start);
        if (!packed) {
            auto kept = std::make_unique<plat::TMemoryStream>();
            // The rest of the stream is copied into memory and handed to the document, which reads
            // flagged pages from it later.
            kept->CopyFrom(Stream, Stream.Size() - start);
            kept->SetPosition(0);
            doc->LoadFromStream(std::move(kept), true, &pictures);
            take();
            return true;
        }
    }
    auto compressor = std::make_unique<TzdGZipCompressor>(nullptr);
    compressor->IsTemplate = false;
    compressor->OpenWorkStream(UseFileCache, TempDir);
    plat::TStream* source = &Stream;
    try {
        // A stream that is not compressed is read from as it is.
        if (compressor->Decompress(Stream))
            source = &compressor->WorkStream();
    } catch (const plat::Exception&) {
        const QString message = zdGetResources()->GetText(QStringLiteral("clDecompressError"));
        if (TzdReport* r = Report ? Report->Report() : nullptr) {
            // With a report, the failure becomes a report error and the call returns false.
            // Without one, the exception is passed on.
            r->AddErrors({message});
            zd::handleReportError(r->EngineOptions()->NewSilentMode,
                                  zdGetResources()->GetText(QStringLiteral("clErrors")) + QStringLiteral("\r\n")
                                      + r->ErrorList().join(QStringLiteral("\r\n")));
        } else {
            throw;
        }
        return false;
    }
    doc->LoadFromStream(*source, &pictures);
    take();
    return true;
}

void TzdPreviewPages::readStructure()
{
    m_doc->Root()->Name = "preparedreport";
    m_pageList = rootChild("previewpages");
    // Read whole, the pages lose their paging flag: give it back as adding
    // them gave it (the first two pages and pages stored in full stay).
    for (int i = 2; i < m_pageList->Count(); ++i)
        if (!isWhole(m_pageList->GetItem(i)))
            m_pageList->GetItem(i)->Unloadable = true;
    TzdXMLItem* report = rootChild("report");
    if (report->Count() > 0) {
        TzdXMLItem* r = report->GetItem(0);
        if (TzdReport* rep = Report ? Report->Report() : nullptr) {
            // The report takes the saved options. ReportName keeps the name even when there is no
            // report.
            rep->DotMatrixReport = r->GetAttr("DotMatrixReport") == "1";
            rep->PreviewOptions()->OutlineVisible = r->GetAttr("PreviewOptions.OutlineVisible") == "1";
            rep->PreviewOptions()->OutlineWidth = r->GetAttr("PreviewOptions.OutlineWidth").toInt();
            rep->ReportOptions()->Name = QString::fromUtf8(zdXMLUnescape(r->GetAttr("ReportOptions.Name")));
        }
        ReportName = QString::fromUtf8(zdXMLUnescape(r->GetAttr("ReportOptions.Name")));
    }
    freeSourcePages();
    TzdXMLItem* sources = rootChild("sourcepages");
    for (int i = 0; i < sources->Count(); ++i) {
        // A page keeps its kind (a dot-matrix page its font style); a file
        // naming another class gets an ordinary page.
        std::unique_ptr<TzdReportPage> page = newPageOf(plat::GetClass(QString::fromUtf8(sources->GetItem(i)->Name)));
        TzdXMLSerializer serializer(nullptr);
        serializer.Owner = page.get();
        serializer.OldFormat = false;
        serializer.ReadRootComponent(page.get(), sources->GetItem(i));
        // The base texts are taken from the pages as read, so entries written as differences
        // rebuild against them.
        for (TzdComponent* c : page->AllObjects())
            m_baseText[c] = serializer.GetObjectText(c);
        m_sourcePages.push_back(std::move(page));
        // A loaded file has no templates: its source pages match no page added later.
        m_templates.push_back(nullptr);
    }
    // The source pages now live as objects, so their XML is dropped.
    sources->Clear();
    m_dictionary.Clear();
    TzdXMLItem* dictionary = rootChild("dictionary");
    for (int i = 0; i < dictionary->Count(); ++i) {
        TzdXMLItem* e = dictionary->GetItem(i);
        const QString name = QString::fromUtf8(e->GetAttr("name"));
        // "Page" + index + "." + object name; a bad entry leaves only its
        // own objects without a source.
        TzdComponent* object = nullptr;
        const qsizetype dot = name.indexOf(u'.');
        // "Page2.Memo1" gives source page 2 and object "Memo1". A name with no index, a bad index
        // or an unknown object leaves the alias with a null object.
        if (name.startsWith(u"Page") && dot > 4) {
            bool ok = false;
            const int index = name.mid(4, dot - 4).toInt(&ok);
            if (ok && index >= 0 && index < int(m_sourcePages.size()))
                object = m_sourcePages[size_t(index)]->FindObject(name.mid(dot + 1).left(255));
        }
        m_dictionary.Add(QString::fromUtf8(e->Name), name, object);
    }
    // The pictures were taken into the cache as they were read.
    rootChild("picturecache");
}

bool TzdPreviewPages::LoadFromFile(const QString& FileName, bool ExceptionIfNotFound)
{
    const bool exists = plat::FileExists(FileName);
    // A missing file is still opened when ExceptionIfNotFound is set, which leaves the error to
    // the file stream. Otherwise a missing file just returns false.
    if (exists || ExceptionIfNotFound) {
        plat::TFileStream file(FileName, plat::fmOpenRead | plat::fmShareDenyWrite);
        // Partial loading is never used for a file.
        LoadFromStream(file, false);
    }
    return exists;
}

void TzdPreviewPages::SaveToFile(const QString& FileName)
{
    // Straight to the file (a temporary one renamed over it): the report
    // is never held whole a second time in memory.
    zd::writeFileAtomically(FileName, [this](plat::TStream& Stream) { SaveToStream(Stream); });
}

// --- printing and exporting

zd::PrintPageInfo TzdPreviewPages::PreparePage(int Index)
{
    zd::PrintPageInfo info;
    TzdReportPage* page = GetPage(Index);
    // An empty store gives the default info.
    if (!page)
        return info;
    info.Paper = page->PaperSize();
    info.PaperWidth = page->PaperWidth();
    info.PaperHeight = page->PaperHeight();
    info.Orientation = page->Orientation();
    info.Bin = page->Bin;
    info.BinOtherPages = page->BinOtherPages;
    info.Duplex = page->Duplex;
    return info;
}

bool TzdPreviewPages::Terminated()
{
    TzdReport* r = Report ? Report->Report() : nullptr;
    // Without a report, the pages are never terminated.
    return r && r->Terminated;
}

void TzdPreviewPages::SetTerminated(bool Value)
{
    // Without a report, the call does nothing.
    if (Report)
        Report->SetTerminated(Value);
}

QString TzdPreviewPages::Title()
{
    TzdReport* r = Report ? Report->Report() : nullptr;
    // The report's name comes first, then its file name. Without a report, the name read from a
    // file is used.
    if (r && !r->ReportOptions()->Name.isEmpty())
        return r->ReportOptions()->Name;
    return r ? r->FileName : ReportName;
}

TzdCustomPreview* TzdPreviewPages::Preview()
{
    TzdReport* r = Report ? Report->Report() : nullptr;
    return r ? r->Preview() : nullptr;
}

int TzdPreviewPages::PreviewPageNo()
{
    // The shown page number counts only while a preview exists.
    return Preview() ? ShownPageNo : 0;
}

void TzdPreviewPages::ProgressStarted(TzdProgressType Type)
{
    if (TzdReport* r = Report ? Report->Report() : nullptr)
        r->BeginProgress(Type);
}

void TzdPreviewPages::ProgressStep(TzdProgressType Type, int Progress)
{
    if (TzdReport* r = Report ? Report->Report() : nullptr)
        r->StepProgress(Type, Progress);
}

void TzdPreviewPages::ProgressFinished(TzdProgressType Type)
{
    if (TzdReport* r = Report ? Report->Report() : nullptr)
        r->EndProgress(Type);
}

void TzdPreviewPages::BeforePrintReport()
{
    TzdReport* r = Report ? Report->Report() : nullptr;
    if (!r)
        return;
    // The native handler runs before the script event.
    r->OnPrintReport(r);
    // Without DestroyForms the engine no longer runs when printing starts:
    // the handler is forced.
    r->RunScriptEvent(r, r->OnReportPrint, !r->EngineOptions()->DestroyForms);
}

void TzdPreviewPages::AfterPrintReport()
{
    if (TzdReport* r = Report ? Report->Report() : nullptr)
        r->OnAfterPrintReport(r);
}

void TzdPreviewPages::PrintPage(int Index, int CopyNo)
{
    TzdReport* r = Report ? Report->Report() : nullptr;
    // The page is built only when a handler is set.
    if (r && r->OnPrintPage)
        r->OnPrintPage(GetPage(Index), CopyNo);
}

bool TzdPreviewPages::ThreadSafe()
{
    // False without a report.
    return Report && Report->ThreadSafeMode();
}

void TzdPreviewPages::ReportErrors(const QStringList& Errors)
{
    TzdReport* r = Report ? Report->Report() : nullptr;
    if (!r) {
        // Without a report, the base class reports the errors.
        zd::PrintSource::ReportErrors(Errors);
        return;
    }
    r->AddErrors(Errors);
    zd::handleReportError(r->EngineOptions()->NewSilentMode,
                          zdGetResources()->GetText(QStringLiteral("clErrors")) + QStringLiteral("\r\n")
                              + r->ErrorList().join(QStringLiteral("\r\n")));
}

bool TzdPreviewPages::Print()
{
    zd::PrintSettings settings;
    TzdPrintOptions* options = nullptr;
    if (TzdReport* r = Report ? Report->Report() : nullptr) {
        options = r->PrintOptions();
        settings.Copies = options->Copies;
        settings.Collate = options->Collate;
        settings.PageNumbers = options->PageNumbers;
        settings.Printer = options->Printer;
        settings.PrintMode = options->PrintMode;
        // A value of 0 or less leaves the default pages-per-sheet setting.
        if (options->PrintOnSheet > 0)
            settings.PrintOnSheet = options->PrintOnSheet;
        settings.PrintPages = options->PrintPages;
        settings.Reverse = options->Reverse;
        settings.ShowDialog = options->ShowDialog;
        settings.Duplex = options->Duplex;
        settings.TileOverlap = options->SplicingLine;
    }
    // Printing walks this store through PrintSource and may change settings through its dialog.
    const bool printed = zd::PrintPreparedPages(*this, settings);
    // The job puts back every choice of its dialog but the duplex one.
    if (options)
        options->Duplex = TzdDuplexMode(settings.Duplex);
    return printed;
}

bool TzdPreviewPages::Export(TzdCustomExportFilter* Filter)
{
    // Export walks this store's pages through the filter.
    return zd::ExportPreparedPages(*this, Filter);
}
