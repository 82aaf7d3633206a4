// Saving keeps what the user left alone. The designer lays a page out for
// showing it: bands stacked under their captions and as wide as the page,
// barcodes measured as they are drawn. Those bounds serve the workspace;
// the template keeps the ones it was loaded with for every object the user
// did not move or size (the engine lays them out again anyway).

#include "zdDesignerModel.h"

#include "zdClass.h"
#include "zdClass_band.h"
#include "zdClass_report.h"
#include "zdClass_options.h"
#include "zdUndo.h"

namespace zd {

namespace {

ObjectBounds boundsOfObject(const TzdComponent* c)
{
    return {c->Parent() ? c->Parent()->Name() : QString(), c->Left(), c->Top(), c->Width(), c->Height()};
}

// Past the design restrictions, as the designer's own layout moves objects.
void setBounds(TzdComponent* c, const ObjectBounds& b)
{
    const TzdRestrictions restrictions = c->Restrictions();
    c->SetRestrictions({});
    c->SetBounds(b.left, b.top, b.width, b.height);
    c->SetRestrictions(restrictions);
}

std::vector<TzdComponent*> objectsOfPage(TzdComponent* Page)
{
    std::vector<TzdComponent*> objects = Page->AllObjects();
    objects.push_back(Page);
    return objects;
}

} // namespace

bool ObjectBounds::operator==(const ObjectBounds& Other) const
{
    return parent == Other.parent && !zdFloatDiff(left, Other.left) && !zdFloatDiff(top, Other.top)
        && !zdFloatDiff(width, Other.width) && !zdFloatDiff(height, Other.height);
}

DesignerModel::BoundsMap DesignerModel::boundsOf(TzdComponent* Page) const
{
    BoundsMap out;
    if (!Page)
        return out;
    for (TzdComponent* c : objectsOfPage(Page))
        if (!c->Name().isEmpty())
            out[c->Name()] = boundsOfObject(c);
    return out;
}

void DesignerModel::rememberLoadedBounds()
{
    m_loadedBounds.clear();
    for (int i = 0; i < m_report->GetPageCount(); ++i)
        m_loadedBounds.merge(boundsOf(m_report->GetPageByIndex(i)));
    m_laidOutBounds = m_loadedBounds;
}

// A snapshot holds the objects where the designer shows them; loaded again,
// they are still left alone only when the layout they were shown in comes
// back with them.
void DesignerModel::addUndo(TzdComponent* Target)
{
    m_undo->AddUndo(Target);
    m_undoLayouts.push_back(m_laidOutBounds);
}

void DesignerModel::addRedo(TzdComponent* Target)
{
    m_undo->AddRedo(Target);
    m_redoLayouts.push_back(m_laidOutBounds);
}

void DesignerModel::getUndo(TzdComponent* Target)
{
    m_undo->GetUndo(Target);
    if (m_undoLayouts.size() >= 2) {
        m_undoLayouts.pop_back();
        m_laidOutBounds = m_undoLayouts.back();
    }
}

void DesignerModel::getRedo(TzdComponent* Target)
{
    m_undo->GetRedo(Target);
    if (!m_redoLayouts.empty()) {
        m_laidOutBounds = std::move(m_redoLayouts.back());
        m_redoLayouts.pop_back();
    }
}

void DesignerModel::clearUndo()
{
    m_undo->ClearUndo();
    m_undoLayouts.clear();
}

void DesignerModel::clearRedo()
{
    m_undo->ClearRedo();
    m_redoLayouts.clear();
}

TzdComponent* DesignerModel::snapshotTarget() const
{
    return IsPreviewDesigner && CurrentPage ? CurrentPage : m_report;
}

void DesignerModel::recordSave(plat::TDateTime PreviousChange)
{
    // When the save changed nothing but the change date, the state saved
    // takes the place of its own last snapshot, so that the next undo takes
    // back the last change and not the save.
    TzdComponent* target = snapshotTarget();
    TzdReportOptions* options = m_report->ReportOptions();
    const plat::TDateTime saved = options->LastChange;
    options->LastChange = PreviousChange;
    const bool unchanged = m_undo->LastHolds(target);
    options->LastChange = saved;
    if (unchanged) {
        m_undo->DropLast();
        if (!m_undoLayouts.empty())
            m_undoLayouts.pop_back();
    }
    SetModifiedFlag(false);
}

DesignerModel::OwnLayout::OwnLayout(DesignerModel& Model) : m_model(Model)
{
    if (!Model.CurrentPage)
        return;
    for (TzdComponent* c : objectsOfPage(Model.CurrentPage))
        if (!c->Name().isEmpty())
            m_before.emplace_back(c, boundsOfObject(c));
}

DesignerModel::OwnLayout::~OwnLayout()
{
    // An object whose bounds were still the ones the designer gave it takes
    // the new ones as its own layout; one the user moved stays moved. The
    // layout neither makes nor frees objects.
    for (const auto& [c, before] : m_before) {
        const ObjectBounds now = boundsOfObject(c);
        if (now == before)
            continue;
        const auto laidOut = m_model.m_laidOutBounds.find(c->Name());
        if (laidOut != m_model.m_laidOutBounds.end() && laidOut->second == before)
            laidOut->second = now;
    }
}

// For the duration of a save, every object the user left alone lies where
// the template had it; afterwards where the designer shows it.
class DesignerModel::LoadedBoundsWhileSaving {
public:
    explicit LoadedBoundsWhileSaving(DesignerModel& Model) : m_model(Model)
    {
        for (int i = 0; i < Model.m_report->GetPageCount(); ++i)
            keepPage(Model.m_report->GetPageByIndex(i));
    }
    ~LoadedBoundsWhileSaving()
    {
        // By name: a host's save handler may have replaced objects meanwhile.
        for (const auto& [name, shown] : m_shown)
            if (TzdComponent* c = m_model.m_report->FindObject(name))
                setBounds(c, shown);
    }
    LoadedBoundsWhileSaving(const LoadedBoundsWhileSaving&) = delete;
    LoadedBoundsWhileSaving& operator=(const LoadedBoundsWhileSaving&) = delete;

private:
    bool untouched(const TzdComponent* c) const
    {
        const auto laidOut = m_model.m_laidOutBounds.find(c->Name());
        return !c->Name().isEmpty() && laidOut != m_model.m_laidOutBounds.end() && laidOut->second == boundsOfObject(c);
    }

    void keepPage(TzdComponent* Page)
    {
        const std::vector<TzdComponent*> objects = objectsOfPage(Page);
        // The engine takes a page's bands in the order of their tops: when
        // the user moved or sized one of them, all keep the designer's
        // stacking, so that old and new tops are never mixed.
        bool bandsMoved = false;
        for (const TzdComponent* c : objects)
            bandsMoved = bandsMoved || (dynamic_cast<const TzdBand*>(c) && !untouched(c));
        for (TzdComponent* c : objects) {
            if (!untouched(c) || (bandsMoved && dynamic_cast<TzdBand*>(c)))
                continue;
            const ObjectBounds& loaded = m_model.m_loadedBounds.at(c->Name());
            const ObjectBounds shown = boundsOfObject(c);
            // An object the designer gave another parent lies in that one now.
            if (loaded == shown || loaded.parent != shown.parent)
                continue;
            m_shown.emplace_back(c->Name(), shown);
            setBounds(c, loaded);
        }
    }

    DesignerModel& m_model;
    std::vector<std::pair<QString, ObjectBounds>> m_shown;
};

void DesignerModel::withLoadedBounds(const std::function<void()>& Write)
{
    LoadedBoundsWhileSaving loaded(*this);
    Write();
}

} // namespace zd
