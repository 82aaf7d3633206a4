// Every kind of report object the program registers keeps its values when
// it is written as attribute text and read back into a new object, as a
// prepared page keeps each printed object and the designer its clipboard:
// the writer leaves out what equals a default, so what a new object holds
// must be that default. Empty texts and default values are the ones at risk.

#include "Exceptions.h"
#include "TypeInfo.h"
#include "zdClass.h"
#include "zdClass_report.h"
#include "zdXMLSerializer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

bool isString(plat::TTypeKind kind)
{
    return kind == plat::tkString || kind == plat::tkLString || kind == plat::tkWString;
}

bool isOrdinal(plat::TTypeKind kind)
{
    return kind == plat::tkInteger || kind == plat::tkChar || kind == plat::tkEnumeration || kind == plat::tkSet
        || kind == plat::tkWChar;
}

// The nested objects a property path enters: owned values, not references.
plat::TPersistent* nestedObject(plat::TPersistent* obj, const plat::TPropInfo* prop)
{
    if (prop->Kind() != plat::tkClass)
        return nullptr;
    auto* value = dynamic_cast<plat::TPersistent*>(plat::GetObjectProp(obj, prop));
    return dynamic_cast<plat::TComponent*>(value) ? nullptr : value;
}

// A stored text or ordinal, by its dotted path ("Font.Name").
struct StoredValue {
    QString path;
    bool text;
};

// Every text and every ordinal with a declared default, stored or not: some
// are stored only when they differ from what a new object holds.
void collect(plat::TPersistent* obj, const QString& prefix, int depth, std::vector<StoredValue>& out)
{
    for (const plat::TPropInfo* prop : obj->ClassType()->Properties()) {
        const QString path = prefix + prop->Name();
        if (plat::TPersistent* nested = nestedObject(obj, prop)) {
            if (depth < 3)
                collect(nested, path + u'.', depth + 1, out);
        } else if (prop->IsWritable() && prop->Name() != u"Name"
                   && (isString(prop->Kind()) || (isOrdinal(prop->Kind()) && prop->HasDefault()))) {
            out.push_back({path, isString(prop->Kind())});
        }
    }
}

// The object holding the path's last property, and that property.
std::pair<plat::TPersistent*, const plat::TPropInfo*> resolve(plat::TPersistent* obj, const QString& path)
{
    const QStringList parts = path.split(u'.');
    for (qsizetype i = 0; i + 1 < parts.size(); ++i)
        obj = nestedObject(obj, obj->ClassType()->FindProperty(parts[i]));
    return {obj, obj->ClassType()->FindProperty(parts.last())};
}

// Whether the writer writes the path at all (each step's stored rule).
bool stored(plat::TPersistent* obj, const QString& path)
{
    const QStringList parts = path.split(u'.');
    for (const QString& part : parts) {
        const plat::TPropInfo* prop = obj->ClassType()->FindProperty(part);
        if (!prop->IsStored(obj))
            return false;
        if (&part != &parts.last())
            obj = nestedObject(obj, prop);
    }
    return true;
}

QString valueOf(plat::TPersistent* obj, const QString& path)
{
    const auto [holder, prop] = resolve(obj, path);
    return isString(prop->Kind()) ? plat::GetStrProp(holder, prop) : QString::number(plat::GetOrdProp(holder, prop));
}

// What the writer leaves out: the declared default (for a text, empty
// unless one is declared).
QString omittedValue(plat::TPersistent* obj, const QString& path)
{
    const auto [holder, prop] = resolve(obj, path);
    return isString(prop->Kind()) ? prop->DefaultText() : QString::number(prop->Default());
}

void setValue(plat::TPersistent* obj, const QString& path, const QString& value)
{
    const auto [holder, prop] = resolve(obj, path);
    if (isString(prop->Kind()))
        plat::SetStrProp(holder, prop, value);
    else
        plat::SetOrdProp(holder, prop, value.toLongLong());
}

TzdComponent* create(const plat::TClass* cls, TzdReport& owner)
{
    auto* obj = dynamic_cast<TzdComponent*>(cls->CreateComponent(&owner));
    if (obj)
        obj->CreateUniqueName();
    return obj;
}

} // namespace

// Where a new object holds something else than what the writer leaves out,
// an object given that value is written and read back into a new object:
// the value must survive.
TEST(StoredValues, EveryObjectKindReadsBackWhatTheWriterLeavesOut)
{
    int kinds = 0, tried = 0;
    for (const plat::TClass* cls : plat::RegisteredClasses()) {
        if (!cls->InheritsFrom(TzdComponent::StaticClass()) || cls->InheritsFrom(TzdReport::StaticClass())
            || !cls->IsComponentClass() || !cls->CanCreate())
            continue;
        ++kinds;
        TzdReport report;
        TzdComponent* fresh = create(cls, report);
        ASSERT_NE(fresh, nullptr) << cls->ClassName().toStdString();
        std::vector<StoredValue> values;
        collect(fresh, QString(), 0, values);
        for (const StoredValue& v : values) {
            const QString omitted = omittedValue(fresh, v.path);
            if (valueOf(fresh, v.path) == omitted)
                continue;
            TzdComponent* obj = create(cls, report);
            try {
                setValue(obj, v.path, omitted);
            } catch (const plat::Exception&) {
                continue; // a value the object refuses cannot be lost
            }
            const QString given = valueOf(obj, v.path);
            if (given != omitted || !stored(obj, v.path))
                continue;
            ++tried;
            TzdXMLSerializer writer(nullptr);
            writer.Owner = &report;
            const QByteArray text = writer.GetObjectText(obj);
            TzdXMLSerializer reader(nullptr);
            TzdComponent* copy = reader.ReadObjectFromText(&report, text, true);
            ASSERT_NE(copy, nullptr) << text.toStdString();
            EXPECT_EQ(valueOf(copy, v.path).toStdString(), given.toStdString())
                << cls->ClassName().toStdString() << '.' << v.path.toStdString()
                << ", written as: " << text.toStdString();
        }
    }
    // The program's report objects, bands, pages, barcodes, dialog controls
    // and dot-matrix objects; among them the linear barcode's empty text.
    EXPECT_GT(kinds, 50);
    EXPECT_GT(tried, 0);
}
