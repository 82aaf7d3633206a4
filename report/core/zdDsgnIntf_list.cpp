// The property list of the object inspector: rows of the published
// properties of one object, or of what several selected objects share.

#include "zdDsgnIntf_prop.h"

#include "zdClass_services.h"

#include "CodePage.h"
#include "Handles.h"
#include "TypeInfo.h"

#include <algorithm>
#include <map>
#include <unordered_map>

namespace {

using EditorMaker = TzdPropertyEditorClass;

EditorMaker defaultEditorFor(const plat::TPropInfo* prop)
{
    const plat::TTypeInfo* type = prop->PropType();
    switch (type->Kind()) {
    case plat::tkInteger:
        return zdNewPropertyEditor<TzdIntegerProperty>;
    case plat::tkChar:
    case plat::tkWChar:
        return zdNewPropertyEditor<TzdCharProperty>;
    case plat::tkEnumeration:
        return zdNewPropertyEditor<TzdEnumProperty>;
    case plat::tkFloat:
        return zdNewPropertyEditor<TzdFloatProperty>;
    case plat::tkString:
    case plat::tkLString:
    case plat::tkWString:
        return zdNewPropertyEditor<TzdStringProperty>;
    case plat::tkSet:
        return zdNewPropertyEditor<TzdSetProperty>;
    case plat::tkClass: {
        const plat::TClass* cls = type->ClassType();
        if (cls && cls->InheritsFrom(plat::TComponent::StaticClass()))
            return zdNewPropertyEditor<TzdComponentProperty>;
        if (cls && cls->InheritsFrom(plat::TPersistent::StaticClass()))
            return zdNewPropertyEditor<TzdClassProperty>;
        return nullptr;
    }
    default:
        return nullptr;
    }
}

bool holdsSubObjects(const plat::TPropInfo* prop)
{
    if (prop->Kind() != plat::tkClass)
        return false;
    const plat::TClass* cls = prop->PropType()->ClassType();
    return cls && !cls->InheritsFrom(plat::TComponent::StaticClass()) &&
           cls->InheritsFrom(plat::TPersistent::StaticClass());
}

// The editor for the property: the registry's choice, else the kind's
// default; nullptr when the property is not shown.
std::unique_ptr<TzdPropertyEditor> createEditor(TzdCustomDesigner* designer, plat::TObject* object,
                                                const plat::TPropInfo* prop)
{
    EditorMaker maker = defaultEditorFor(prop);
    const TzdPropertyEditorCollection* registry = zdGetPropertyEditorRegistry();
    const int index = registry->GetEditorIndex(prop->PropType(), object, prop->Name());
    if (index >= 0)
        maker = registry->GetItem(index).EditorClass;
    if (!maker)
        return nullptr;
    std::unique_ptr<TzdPropertyEditor> editor(maker(designer));
    if (editor)
        editor->AddObject(object, prop);
    return editor;
}

} // namespace

TzdPropertyList::TzdPropertyList(TzdCustomDesigner* Designer)
    : m_designer(Designer ? plat::ObjectToHandle(Designer) : 0)
{
}

TzdPropertyList::~TzdPropertyList() = default;

TzdPropertyItem* TzdPropertyList::Find(const QString& Name)
{
    for (auto& item : m_items)
        if (plat::SameText(item->Editor->GetName(), Name))
            return item.get();
    return nullptr;
}

plat::TObject* TzdPropertyList::Component() const
{
    return plat::IsLiveObjectHandle(m_component) ? plat::HandleToObject(m_component) : nullptr;
}

void TzdPropertyList::SetComponent(plat::TObject* Object)
{
    m_component = Object ? plat::ObjectToHandle(Object) : 0;
    m_items.clear();
    if (Object)
        fillProperties(Object);
}

void TzdPropertyList::fillProperties(plat::TObject* Object)
{
    for (const plat::TPropInfo* prop : plat::GetPropList(Object->ClassType(), plat::tkProperties, true)) {
        std::unique_ptr<TzdPropertyItem> item = makeItem(Object, prop);
        if (item)
            m_items.push_back(std::move(item));
    }
}

std::unique_ptr<TzdPropertyItem> TzdPropertyList::makeItem(plat::TObject* Object, const plat::TPropInfo* Prop)
{
    auto* designer = plat::HandleToObjectAs<TzdCustomDesigner>(m_designer);
    auto item = std::make_unique<TzdPropertyItem>();
    item->Editor = createEditor(designer, Object, Prop);
    if (!item->Editor)
        return nullptr; // hidden or of a kind the inspector does not show
    if (Prop->Kind() == plat::tkSet) {
        const plat::TTypeInfo* elements = Prop->PropType()->CompType();
        auto sub = std::make_unique<TzdPropertyList>(designer);
        sub->Parent = this;
        sub->m_component = plat::ObjectToHandle(Object);
        for (qint64 e = elements->MinValue(); e <= elements->MaxValue(); ++e) {
            // The elements ask the registry as the set does: a registration
            // of the set decides its elements too.
            const TzdPropertyEditorCollection* registry = zdGetPropertyEditorRegistry();
            const int index = registry->GetEditorIndex(Prop->PropType(), Object, Prop->Name());
            EditorMaker maker = index >= 0 ? registry->GetItem(index).EditorClass
                                           : zdNewPropertyEditor<TzdSetElementProperty>;
            if (!maker)
                continue;
            auto element = std::make_unique<TzdPropertyItem>();
            element->Editor.reset(maker(designer));
            if (!element->Editor)
                continue;
            element->Editor->AddObject(Object, Prop);
            if (auto* setElement = dynamic_cast<TzdSetElementProperty*>(element->Editor.get()))
                setElement->Element = static_cast<qint32>(e);
            sub->m_items.push_back(std::move(element));
        }
        item->SubProperty = std::move(sub);
    } else if (holdsSubObjects(Prop)) {
        plat::TObject* held = plat::GetObjectProp(Object, Prop);
        // An object already open above (a loop of references) is not opened again.
        bool loop = false;
        for (const TzdPropertyList* list = this; list && held; list = list->Parent)
            loop = loop || list->m_component == plat::ObjectToHandle(held);
        if (held && !loop) {
            auto sub = std::make_unique<TzdPropertyList>(designer);
            sub->Parent = this;
            sub->SetComponent(held);
            if (sub->Count() > 0)
                item->SubProperty = std::move(sub);
        }
    }
    return item;
}

// What merging objects into a list asks once per class instead of once
// per object: whether a property's editor lets several objects share it,
// and whether an object of a class shows any row (only one that does gets
// a sub-list of its own).
struct TzdPropertyList::MergeCache {
    TzdCustomDesigner* designer = nullptr;
    std::map<std::pair<const plat::TClass*, const plat::TPropInfo*>, bool> shared;
    std::map<const plat::TClass*, bool> shows;
    // Per list, the property each of its rows has in the class last merged
    // into it (objects of one class come in runs; a list only loses rows):
    // nullptr where that class does not share the row.
    struct Plan {
        const plat::TClass* cls = nullptr;
        size_t rows = 0;
        std::vector<const plat::TPropInfo*> theirs;
    };
    std::unordered_map<const TzdPropertyList*, Plan> plans;

    const Plan& planFor(const TzdPropertyList& List, plat::TObject* Object)
    {
        Plan& p = plans[&List];
        if (p.cls == Object->ClassType() && p.rows == List.m_items.size())
            return p;
        p.cls = Object->ClassType();
        p.rows = List.m_items.size();
        p.theirs.assign(p.rows, nullptr);
        for (size_t i = 0; i < p.rows; ++i) {
            // The same property (name, kind and type), with an editor that
            // takes several objects.
            TzdPropertyEditor& editor = *List.m_items[i]->Editor;
            const plat::TPropInfo* mine = editor.GetPropInfo();
            if (!mine || !editor.GetAttributes().contains(fpaMultiSelect))
                continue;
            const plat::TPropInfo* theirs = p.cls->FindProperty(mine->Name());
            if (theirs && theirs->Name() == mine->Name() && theirs->Kind() == mine->Kind() &&
                theirs->PropType()->Name() == mine->PropType()->Name() && sharedBy(Object, theirs))
                p.theirs[i] = theirs;
        }
        return p;
    }

    bool sharedBy(plat::TObject* Object, const plat::TPropInfo* Prop)
    {
        const auto key = std::make_pair(Object->ClassType(), Prop);
        const auto it = shared.find(key);
        if (it != shared.end())
            return it->second;
        const std::unique_ptr<TzdPropertyEditor> editor = createEditor(designer, Object, Prop);
        return shared[key] = editor && editor->GetAttributes().contains(fpaMultiSelect);
    }
    bool showsRows(plat::TObject* Object)
    {
        const auto it = shows.find(Object->ClassType());
        if (it != shows.end())
            return it->second;
        TzdPropertyList probe(designer);
        probe.SetComponent(Object);
        return shows[Object->ClassType()] = probe.Count() > 0;
    }
};

void TzdPropertyList::mergeObject(plat::TObject* Object, MergeCache& Cache, std::vector<const plat::TObject*>& Chain)
{
    const MergeCache::Plan& plan = Cache.planFor(*this, Object);
    std::vector<std::unique_ptr<TzdPropertyItem>> kept;
    kept.reserve(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i) {
        // The rows every object has.
        std::unique_ptr<TzdPropertyItem>& item = m_items[i];
        const plat::TPropInfo* theirs = plan.theirs[i];
        if (!theirs)
            continue;
        // A held object opens rows of its own (unless it is open above, or
        // shows none); rows of held objects of other classes do not match.
        plat::TObject* held = nullptr;
        if (item->SubProperty && theirs->Kind() == plat::tkClass) {
            held = plat::GetObjectProp(Object, theirs);
            if (held && (std::find(Chain.begin(), Chain.end(), held) != Chain.end() || !Cache.showsRows(held)))
                held = nullptr;
            plat::TObject* own = item->SubProperty->Component();
            if (held && own && own->ClassType() != held->ClassType())
                continue;
        }
        item->Editor->AddObject(Object, theirs);
        if (item->SubProperty && theirs->Kind() == plat::tkSet) {
            item->SubProperty->mergeObject(Object, Cache, Chain);
        } else if (held) {
            Chain.push_back(held);
            item->SubProperty->mergeObject(held, Cache, Chain);
            Chain.pop_back();
        }
        kept.push_back(std::move(item));
    }
    m_items = std::move(kept);
}

std::unique_ptr<TzdPropertyList> zdCreatePropertyList(const std::vector<plat::TObject*>& Objects,
                                                      TzdCustomDesigner* Designer)
{
    if (Objects.empty())
        return nullptr;
    auto first = std::make_unique<TzdPropertyList>(Designer);
    first->SetComponent(Objects.front());
    // The others join the first one's rows, each looked up by name: a list
    // of rows made for every object (and compared row by row) would cost a
    // selection of thousands of objects seconds.
    TzdPropertyList::MergeCache cache;
    cache.designer = Designer;
    std::vector<const plat::TObject*> chain;
    for (size_t i = 1; i < Objects.size(); ++i) {
        chain.assign(1, Objects[i]);
        first->mergeObject(Objects[i], cache, chain);
    }
    return first;
}
