#include "TypeInfo.h"

#include "Collections.h"
#include "Exceptions.h"
#include "Handles.h"

#include <algorithm>
#include <cmath>
#include <bit>
#include <limits>
#include <QHash>

namespace plat {

// ---------------------------------------------------------------------------
// Type descriptors

QString TTypeInfo::Name() const
{
    // Class descriptors built by classRef store no name, only a function returning the TClass; the
    // name is read from that class each time, so it is only resolved when asked for.
    if (m_kind == tkClass && m_classFn)
        return m_classFn()->ClassName();
    return m_name;
}

// The kinds whose values travel as qint64 through getOrd/setOrd and are range-checked by
// checkRange.
bool TTypeInfo::IsOrdinal() const noexcept
{
    switch (m_kind) {
    case tkInteger:
    case tkChar:
    case tkEnumeration:
    case tkSet:
    case tkWChar:
    case tkInt64:
        return true;
    default:
        return false;
    }
}

// The value is the index into the declared names; a negative or too large value gives an empty
// string rather than an error. For Boolean, 1 gives "True" and 2 gives "".
QString TTypeInfo::EnumName(qint64 value) const
{
    if (value < 0 || value >= static_cast<qint64>(m_names.size()))
        return {};
    return m_names[static_cast<size_t>(value)];
}

// Linear, case-insensitive search after trimming the input, so " true " finds ordinal 1 of
// Boolean; the first match wins and -1 means no match.
int TTypeInfo::EnumValue(QStringView name) const noexcept
{
    const QStringView trimmed = name.trimmed();
    for (size_t i = 0; i < m_names.size(); ++i)
        if (sameName(m_names[i], trimmed))
            return static_cast<int>(i);
    return -1;
}

// Compares pointers along the alias chain with the single static descriptor of bool, so an alias
// of bool also counts as Boolean while a separately built enumeration with the same names does
// not.
bool TTypeInfo::IsBoolean() const noexcept
{
    const TTypeInfo* boolInfo = platTypeInfo(static_cast<const bool*>(nullptr));
    for (const TTypeInfo* t = this; t; t = t->m_aliasOf)
        if (t == boolInfo)
            return true;
    return false;
}

// One bit per element of the component type, capped at 32 bits. A component whose MaxValue is 4
// gives count 5 and mask 0x1F; count 32 or more takes the all-ones branch because shifting a
// 32-bit value by 32 is undefined. Without a component type the mask is 0, so checkRange then
// accepts only the empty set.
quint32 TTypeInfo::SetMask() const noexcept
{
    if (!m_compType)
        return 0;
    const qint64 count = std::min<qint64>(m_compType->MaxValue() + 1, 32);
    return count >= 32 ? 0xFFFFFFFFu : ((quint32(1) << count) - 1);
}

// Element names in ascending ordinal order, joined by commas without spaces: bits 0b101 over names
// A, B, C give "A,C", or "[A,C]" with brackets; an empty set gives "" or "[]". Bits above the
// component's element count are dropped without error.
QString TTypeInfo::SetToString(quint32 value, bool brackets) const
{
    QString result;
    if (m_compType) {
        const int count = std::min(m_compType->EnumCount(), 32);
        for (int i = 0; i < count; ++i) {
            if (value & (quint32(1) << i)) {
                if (!result.isEmpty())
                    result += u',';
                result += m_compType->EnumNames()[static_cast<size_t>(i)];
            }
        }
    }
    if (brackets)
        result = u'[' + result + u']';
    return result;
}

// Brackets are optional and stripped independently, and empty pieces are skipped, so "[]", "A,,B"
// and "A, B]" all parse. A repeated name just sets its bit again; an unknown name, or one whose
// ordinal is 32 or more, raises EPropertyConvertError and nothing is returned.
quint32 TTypeInfo::StringToSet(QStringView text) const
{
    QStringView rest = text.trimmed();
    if (rest.startsWith(u'['))
        rest = rest.mid(1);
    if (rest.endsWith(u']'))
        rest.chop(1);
    quint32 result = 0;
    for (QStringView part : rest.tokenize(u',')) {
        const QStringView name = part.trimmed();
        if (name.isEmpty())
            continue;
        const int value = m_compType ? m_compType->EnumValue(name) : -1;
        if (value < 0 || value >= 32)
            throw EPropertyConvertError(QStringLiteral("Invalid property element: %1").arg(name.toString()));
        result |= quint32(1) << value;
    }
    return result;
}

const TClass* TTypeInfo::ClassType() const
{
    return m_classFn ? m_classFn() : nullptr;
}

// Range and storage size of an integer or character type; checkRange reads min and max from here.
TTypeInfo TTypeInfo::ordinal(const char* name, TTypeKind kind, TOrdType ordType, qint64 min, qint64 max)
{
    TTypeInfo t;
    t.m_kind = kind;
    t.m_name = QString::fromLatin1(name);
    t.m_ordType = ordType;
    t.m_min = min;
    t.m_max = max;
    return t;
}

// Ordinals run 0..count-1 in the order given; up to 256 names fit a byte, more a word. Boolean's
// two names give min 0, max 1 and otUByte.
TTypeInfo TTypeInfo::enumeration(const char* name, std::initializer_list<const char*> names)
{
    TTypeInfo t;
    t.m_kind = tkEnumeration;
    t.m_name = QString::fromLatin1(name);
    for (const char* n : names)
        t.m_names.push_back(QString::fromLatin1(n));
    t.m_min = 0;
    t.m_max = static_cast<qint64>(t.m_names.size()) - 1;
    t.m_ordType = t.m_names.size() <= 256 ? otUByte : otUWord;
    return t;
}

// A set's MaxValue is its bit mask, not an ordinal. compType must already be complete, since
// SetMask reads its MaxValue here and the mask is stored.
TTypeInfo TTypeInfo::set(const char* name, const TTypeInfo* compType)
{
    TTypeInfo t;
    t.m_kind = tkSet;
    t.m_name = QString::fromLatin1(name);
    t.m_compType = compType;
    t.m_ordType = otULong;
    t.m_min = 0;
    t.m_max = t.SetMask();
    return t;
}

TTypeInfo TTypeInfo::floating(const char* name, TFloatType floatType)
{
    TTypeInfo t;
    t.m_kind = tkFloat;
    t.m_name = QString::fromLatin1(name);
    t.m_floatType = floatType;
    return t;
}

TTypeInfo TTypeInfo::string(const char* name, TTypeKind kind)
{
    TTypeInfo t;
    t.m_kind = kind;
    t.m_name = QString::fromLatin1(name);
    return t;
}

TTypeInfo TTypeInfo::simple(const char* name, TTypeKind kind)
{
    return string(name, kind);
}

// Only the function is kept; the TClass is looked up when Name or ClassType is called.
TTypeInfo TTypeInfo::classRef(const TClass* (*classFn)())
{
    TTypeInfo t;
    t.m_kind = tkClass;
    t.m_classFn = classFn;
    return t;
}

// sigTag is compared by pointer identity in SetMethodProp; the signature text is kept for display
// only as far as this code shows.
TTypeInfo TTypeInfo::method(const char* name, const char* signature, const void* sigTag)
{
    TTypeInfo t;
    t.m_kind = tkMethod;
    t.m_name = QString::fromLatin1(name);
    t.m_signature = QString::fromLatin1(signature);
    t.m_sigTag = sigTag;
    return t;
}

// Copies every field of base (kind, range, names, float type) and only renames it, linking
// m_aliasOf so IsBoolean and isDateType still recognise the base type. base must be fully built
// before this is called.
TTypeInfo TTypeInfo::alias(const char* name, const TTypeInfo* base)
{
    TTypeInfo t = *base;
    t.m_name = QString::fromLatin1(name);
    t.m_aliasOf = base;
    return t;
}

// Each overload returns a function-local static built on first call, so every caller sees the same
// descriptor address and pointer comparisons between descriptors work.
#define PLAT_BUILTIN(Type, ...)                                  \
    const TTypeInfo* platTypeInfo(const Type*)                   \
    {                                                            \
        static const TTypeInfo ti = __VA_ARGS__;                 \
        return &ti;                                              \
    }

// bool is an enumeration with ordinals False = 0 and True = 1, so enum paths handle it, and
// IsBoolean singles it out by address.
PLAT_BUILTIN(bool, TTypeInfo::enumeration("Boolean", {"False", "True"}))
PLAT_BUILTIN(char, TTypeInfo::ordinal("Char", tkChar, otUByte, 0, 255))
PLAT_BUILTIN(QChar, TTypeInfo::ordinal("WideChar", tkWChar, otUWord, 0, 65535))
PLAT_BUILTIN(char16_t, *platTypeInfo(static_cast<const QChar*>(nullptr)))
PLAT_BUILTIN(qint8, TTypeInfo::ordinal("ShortInt", tkInteger, otSByte, -128, 127))
PLAT_BUILTIN(quint8, TTypeInfo::ordinal("Byte", tkInteger, otUByte, 0, 255))
PLAT_BUILTIN(qint16, TTypeInfo::ordinal("SmallInt", tkInteger, otSWord, -32768, 32767))
PLAT_BUILTIN(quint16, TTypeInfo::ordinal("Word", tkInteger, otUWord, 0, 65535))
PLAT_BUILTIN(qint32, TTypeInfo::ordinal("Integer", tkInteger, otSLong, std::numeric_limits<qint32>::min(),
                                         std::numeric_limits<qint32>::max()))
PLAT_BUILTIN(quint32, TTypeInfo::ordinal("Cardinal", tkInteger, otULong, 0, std::numeric_limits<quint32>::max()))
PLAT_BUILTIN(long long, TTypeInfo::ordinal("Int64", tkInt64, otSInt64, std::numeric_limits<qint64>::min(),
                                            std::numeric_limits<qint64>::max()))
PLAT_BUILTIN(long, *platTypeInfo(static_cast<const long long*>(nullptr)))
PLAT_BUILTIN(float, TTypeInfo::floating("Single", ftSingle))
PLAT_BUILTIN(double, TTypeInfo::floating("Double", ftDouble))
PLAT_BUILTIN(long double, TTypeInfo::floating("Extended", ftExtended))
PLAT_BUILTIN(QString, TTypeInfo::string("String", tkLString))
PLAT_BUILTIN(Variant, TTypeInfo::simple("Variant", tkVariant))
#undef PLAT_BUILTIN

namespace ti {
// Same lazy-static pattern for the tag types in namespace ti, each exposing its descriptor through
// typeInfo().
#define PLAT_TAG(Tag, ...)                                       \
    const TTypeInfo* Tag::typeInfo()                             \
    {                                                            \
        static const TTypeInfo ti = __VA_ARGS__;                 \
        return &ti;                                              \
    }
// The alias gets the named base type's descriptor via typeInfoOf, so for example TColor ranges and
// checks like a 32-bit Integer.
#define PLAT_ALIAS_OF(Name, Base) TTypeInfo::alias(Name, typeInfoOf<Base>())

PLAT_TAG(WideString, TTypeInfo::string("WideString", tkWString))
PLAT_TAG(ShortString, TTypeInfo::string("ShortString", tkString))
PLAT_TAG(Currency, TTypeInfo::floating("Currency", ftCurr))
PLAT_TAG(Comp, TTypeInfo::floating("Comp", ftComp))
PLAT_TAG(TColor, PLAT_ALIAS_OF("TColor", qint32))
PLAT_TAG(TCursor, PLAT_ALIAS_OF("TCursor", qint16))
PLAT_TAG(TDateTime, PLAT_ALIAS_OF("TDateTime", double))
PLAT_TAG(TDate, PLAT_ALIAS_OF("TDate", double))
PLAT_TAG(TTime, PLAT_ALIAS_OF("TTime", double))
PLAT_TAG(TModalResult, PLAT_ALIAS_OF("TModalResult", qint32))
PLAT_TAG(TShortCut, PLAT_ALIAS_OF("TShortCut", quint16))
PLAT_TAG(TComponentName, PLAT_ALIAS_OF("TComponentName", QString))
PLAT_TAG(TFontCharset, PLAT_ALIAS_OF("TFontCharset", quint8))
PLAT_TAG(TFontName, PLAT_ALIAS_OF("TFontName", QString))
PLAT_TAG(TCaption, PLAT_ALIAS_OF("TCaption", QString))
PLAT_TAG(TImageIndex, PLAT_ALIAS_OF("TImageIndex", qint32))
PLAT_TAG(TAlphaColor, PLAT_ALIAS_OF("TAlphaColor", quint32))
#undef PLAT_ALIAS_OF
#undef PLAT_TAG
} // namespace ti

// ---------------------------------------------------------------------------
// Accessors and property descriptors

namespace detail {
// The default behaviour of every accessor method; an accessor overrides only the get/set pair of
// its own category.
void raiseInvalidPropertyType(const TPropAccessor&)
{
    throw EPropertyConvertError(QStringLiteral("Invalid property type"));
}
void raiseReadOnly()
{
    throw EPropertyError(QStringLiteral("Property is read-only"));
}
void raiseMethodSignatureMismatch()
{
    throw EPropertyConvertError(QStringLiteral("Invalid property type: the method has another signature"));
}
// Keeps the text after the last "::": "plat::TFoo" gives "TFoo", a name without "::" is returned
// unchanged.
QString stripNamespace(const char* name)
{
    QString s = QString::fromLatin1(name);
    const qsizetype pos = s.lastIndexOf(QLatin1String("::"));
    return pos < 0 ? s : s.mid(pos + 2);
}
} // namespace detail

TPropAccessor::~TPropAccessor() = default;
// Calling a get or set of the wrong category on an accessor ends here with "Invalid property
// type"; the checkCategory calls below normally stop such calls earlier.
qint64 TPropAccessor::getOrd(const TObject&, int) const { detail::raiseInvalidPropertyType(*this); }
void TPropAccessor::setOrd(TObject&, int, qint64) const { detail::raiseInvalidPropertyType(*this); }
long double TPropAccessor::getFloat(const TObject&, int) const { detail::raiseInvalidPropertyType(*this); }
void TPropAccessor::setFloat(TObject&, int, long double) const { detail::raiseInvalidPropertyType(*this); }
QString TPropAccessor::getStr(const TObject&, int) const { detail::raiseInvalidPropertyType(*this); }
void TPropAccessor::setStr(TObject&, int, const QString&) const { detail::raiseInvalidPropertyType(*this); }
Variant TPropAccessor::getVariant(const TObject&, int) const { detail::raiseInvalidPropertyType(*this); }
void TPropAccessor::setVariant(TObject&, int, const Variant&) const { detail::raiseInvalidPropertyType(*this); }
TObject* TPropAccessor::getObject(const TObject&, int) const { detail::raiseInvalidPropertyType(*this); }
void TPropAccessor::setObject(TObject&, int, TObject*) const { detail::raiseInvalidPropertyType(*this); }
TMethod TPropAccessor::getMethod(const TObject&, int) const { detail::raiseInvalidPropertyType(*this); }
void TPropAccessor::setMethod(TObject&, int, const TMethod&) const { detail::raiseInvalidPropertyType(*this); }

TPropInfo::TPropInfo(QString name, const TTypeInfo* type, const TClass* owner,
                     std::shared_ptr<const TPropAccessor> accessor)
    : m_name(std::move(name)), m_type(type), m_owner(owner), m_accessor(std::move(accessor))
{
}

// A predicate needs an instance: with a null instance the property counts as not stored. Values
// outside the three cases fall through to stored.
bool TPropInfo::IsStored(const TObject* instance) const
{
    switch (m_stored) {
    case Stored::Always:
        return true;
    case Stored::Never:
        return false;
    case Stored::Predicate:
        return instance && m_storedFn(*instance);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Class descriptors

TClass::TClass(QString name, const TClass* parent, const TTypeInfo* classInfo)
    : m_name(std::move(name)), m_parent(parent), m_classInfo(classInfo)
{
    // The child starts with its parent's property pointers in the parent's order, so the parent
    // must have received all its properties before any child descriptor is constructed; the
    // parent's m_ownProps keeps owning them.
    if (parent)
        m_props.assign(parent->m_props.begin(), parent->m_props.end());
}

// A class counts as inheriting from itself; the walk follows parent links to the root.
bool TClass::InheritsFrom(const TClass* ancestor) const noexcept
{
    for (const TClass* c = this; c; c = c->m_parent)
        if (c == ancestor)
            return true;
    return false;
}

// Same walk, matching by case-insensitive name instead of address.
bool TClass::InheritsFrom(QStringView ancestorName) const noexcept
{
    for (const TClass* c = this; c; c = c->m_parent)
        if (sameName(c->m_name, ancestorName))
            return true;
    return false;
}

// A null object is never an instance.
bool TClass::IsInstance(const TObject* obj) const noexcept
{
    return obj && obj->ClassType()->InheritsFrom(this);
}

const std::vector<const TPropInfo*>& TClass::SortedProperties() const
{
    return m_sorted;
}

// Linear probing in a power-of-two table built by finish(); until then the table is empty and
// every lookup returns nullptr. The loop ends because finish makes the table at least twice as
// large as the property count, so an empty slot (index -1) always exists. With mask 15 and a hash
// ending in 0x23 the probe starts at slot 3; the stored full hash is compared before the slower
// case-insensitive name compare.
const TPropInfo* TClass::FindProperty(QStringView name) const noexcept
{
    if (m_hash.empty())
        return nullptr;
    const size_t mask = m_hash.size() - 1;
    const size_t h = hashName(name);
    for (size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_hash[i];
        if (slot.index < 0)
            return nullptr;
        if (slot.hash == h) {
            const TPropInfo* p = m_props[static_cast<size_t>(slot.index)];
            if (sameName(p->Name(), name))
                return p;
        }
    }
}

bool TClass::IsComponentClass() const noexcept
{
    return InheritsFrom(TComponent::StaticClass());
}

// The owner factory is preferred, called with no owner; then the plain factory; a class with
// neither raises EAbstractError.
TObject* TClass::CreateInstance() const
{
    if (m_owned)
        return m_owned(nullptr);
    if (m_plain)
        return m_plain();
    throw EAbstractError(QStringLiteral("Cannot create an instance of %1").arg(m_name));
}

// Needs the owner factory and a class descending from TComponent; the cast relies on that check.
TComponent* TClass::CreateComponent(TComponent* owner) const
{
    if (!m_owned || !IsComponentClass())
        throw EAbstractError(QStringLiteral("Cannot create an instance of %1").arg(m_name));
    return static_cast<TComponent*>(m_owned(owner));
}

// Same pattern for collection items: an item factory and descent from TCollectionItem are both
// required.
TCollectionItem* TClass::CreateItem(TCollection* collection) const
{
    if (!m_item || !InheritsFrom(TCollectionItem::StaticClass()))
        throw EAbstractError(QStringLiteral("Cannot create an instance of %1").arg(m_name));
    return static_cast<TCollectionItem*>(m_item(collection));
}

void TClass::setFactories(PlainFactory plain, OwnerFactory owned, ItemFactory item)
{
    m_plain = plain;
    m_owned = owned;
    m_item = item;
}

// m_ownProps owns the descriptor; m_props holds raw pointers and also those of ancestors. A name
// equal ignoring case to an inherited one replaces that entry in place, so if the parent has Left
// and Top, a child's "top" takes index 1; any other name is appended. m_nameIndex records the
// position in m_props.
void TClass::addProperty(std::unique_ptr<TPropInfo> prop)
{
    TPropInfo* p = prop.get();
    m_ownProps.push_back(std::move(prop));
    for (size_t i = 0; i < m_props.size(); ++i) {
        if (sameName(m_props[i]->Name(), p->Name())) {
            // A redeclared property keeps its ancestor's place.
            p->m_nameIndex = static_cast<int>(i);
            m_props[i] = p;
            return;
        }
    }
    p->m_nameIndex = static_cast<int>(m_props.size());
    m_props.push_back(p);
}

// Rebuilds both derived views from m_props, so it must run after the last addProperty; calling it
// again starts over. The stable sort keeps declaration order for names that compare equal.
void TClass::finish()
{
    m_sorted.assign(m_props.begin(), m_props.end());
    std::stable_sort(m_sorted.begin(), m_sorted.end(), [](const TPropInfo* a, const TPropInfo* b) {
        return compareNames(a->Name(), b->Name()) < 0;
    });

    // Smallest power of two that is at least 8 and at least twice the property count: 3 properties
    // give 8, 5 give 16. The load of at most one half keeps probes short and guarantees the empty
    // slot FindProperty stops on.
    size_t size = 8;
    while (size < m_props.size() * 2)
        size *= 2;
    // index -1 marks an empty slot; names are already unique here because addProperty replaces
    // duplicates.
    m_hash.assign(size, Slot{0, -1});
    const size_t mask = size - 1;
    for (size_t i = 0; i < m_props.size(); ++i) {
        const size_t h = hashName(m_props[i]->Name());
        size_t j = h & mask;
        while (m_hash[j].index >= 0)
            j = (j + 1) & mask;
        m_hash[j] = Slot{h, static_cast<int>(i)};
    }
}

// ---------------------------------------------------------------------------
// Property access

namespace {

[[noreturn]] void raiseUnknownProperty(QStringView name)
{
    throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(name.toString()));
}

[[noreturn]] void raiseInvalidType(const TPropInfo* prop)
{
    throw EPropertyConvertError(QStringLiteral("Invalid property type: %1").arg(prop->PropType()->Name()));
}

// The instance's class must be the property's owner class or a descendant, so a TPropInfo taken
// from an unrelated class is refused before its accessor could run on the wrong object type.
void checkInstance(const TObject* instance, const TPropInfo* prop)
{
    if (!instance)
        throw EAccessViolation(QStringLiteral("Invalid object reference"));
    if (!prop)
        throw EPropertyError(QStringLiteral("Invalid property"));
    const TClass* cls = instance->ClassType();
    if (cls != prop->OwnerClass() && !cls->InheritsFrom(prop->OwnerClass()))
        throw EPropertyError(QStringLiteral("Invalid property"));
}

void checkCategory(const TPropInfo* prop, PropCategory category)
{
    if (prop->accessor().category() != category)
        raiseInvalidType(prop);
}

void checkWritable(const TPropInfo* prop)
{
    if (!prop->IsWritable())
        throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(prop->Name()));
}

// Int64 is never range-checked. A set passes when no bit lies outside its mask; otherwise the
// message reports 0..mask. A 32-bit integer accepts anything from -2^31 to 2^32-1, so 4278190095
// ($FF00000F) passes an Integer property, while 2^32 fails with the type's own range
// -2147483648..2147483647. Other ordinals use the type's min and max: 256 on a Byte gives "Value
// must be between 0 and 255", and an enumeration allows 0..count-1.
void checkRange(const TPropInfo* prop, qint64 value)
{
    const TTypeInfo* t = prop->PropType();
    qint64 min = t->MinValue();
    qint64 max = t->MaxValue();
    switch (t->Kind()) {
    case tkInt64:
        return;
    case tkSet:
        if ((static_cast<quint64>(value) & ~static_cast<quint64>(t->SetMask())) == 0)
            return;
        min = 0;
        max = t->SetMask();
        break;
    case tkInteger:
        // 32-bit integers take either reading of the 32 bits (a colour
        // such as $FF00000F may come as a signed or an unsigned number).
        if (t->OrdType() == otSLong || t->OrdType() == otULong) {
            min = std::numeric_limits<qint32>::min();
            max = std::numeric_limits<quint32>::max();
            if (value >= min && value <= max)
                return;
            min = t->MinValue();
            max = t->MaxValue();
        }
        break;
    default:
        break;
    }
    if (value < min || value > max)
        throw ERangeError(QStringLiteral("Value must be between %1 and %2").arg(min).arg(max));
}

// The by-name entry point: a null instance raises EAccessViolation and an unknown name
// EPropertyError, so callers get a non-null property or an exception.
const TPropInfo* need(const TObject* instance, QStringView name)
{
    if (!instance)
        throw EAccessViolation(QStringLiteral("Invalid object reference"));
    const TPropInfo* prop = instance->ClassType()->FindProperty(name);
    if (!prop)
        raiseUnknownProperty(name);
    return prop;
}

// Follows the alias chain, so an alias of TDateTime, TDate or TTime counts as a date, while a
// plain double property does not.
bool isDateType(const TTypeInfo* t)
{
    for (; t; t = t->AliasOf())
        if (t == ti::TDateTime::typeInfo() || t == ti::TDate::typeInfo() || t == ti::TTime::typeInfo())
            return true;
    return false;
}

} // namespace

// Non-throwing lookup: a null class or unknown name gives nullptr.
const TPropInfo* GetPropInfo(const TClass* cls, QStringView name) noexcept
{
    return cls ? cls->FindProperty(name) : nullptr;
}

const TPropInfo* GetPropInfo(const TObject* instance, QStringView name) noexcept
{
    return instance ? instance->ClassType()->FindProperty(name) : nullptr;
}

// Throwing counterpart of GetPropInfo, with need's errors.
const TPropInfo* FindPropInfo(const TObject* instance, QStringView name)
{
    return need(instance, name);
}

// The sorted view needs finish(); the unsorted branch copies m_props into a temporary whose
// lifetime the const reference extends to the end of the function. Only properties whose kind is
// in filter are kept.
std::vector<const TPropInfo*> GetPropList(const TClass* cls, TTypeKinds filter, bool sorted)
{
    std::vector<const TPropInfo*> result;
    if (!cls)
        return result;
    const auto& source = sorted ? cls->SortedProperties() : std::vector<const TPropInfo*>(cls->Properties().begin(), cls->Properties().end());
    for (const TPropInfo* p : source)
        if (filter.contains(p->Kind()))
            result.push_back(p);
    return result;
}

// Every property reachable through FindProperty counts as published.
bool IsPublishedProp(const TObject* instance, QStringView name) noexcept
{
    return GetPropInfo(instance, name) != nullptr;
}

bool IsStoredProp(const TObject* instance, const TPropInfo* prop)
{
    checkInstance(instance, prop);
    return prop->IsStored(instance);
}

bool PropIsType(const TObject* instance, QStringView name, TTypeKind kind)
{
    return need(instance, name)->Kind() == kind;
}

TTypeKind PropType(const TObject* instance, QStringView name)
{
    return need(instance, name)->Kind();
}

qint64 GetOrdProp(const TObject* instance, const TPropInfo* prop)
{
    checkInstance(instance, prop);
    checkCategory(prop, PropCategory::Ordinal);
    return prop->accessor().getOrd(*instance, prop->Index());
}

// Checks run in a fixed order (instance, category, writability, range), so a read-only property
// reports read-only even for an out-of-range value, and nothing reaches the accessor unless all
// pass.
void SetOrdProp(TObject* instance, const TPropInfo* prop, qint64 value)
{
    checkInstance(instance, prop);
    checkCategory(prop, PropCategory::Ordinal);
    checkWritable(prop);
    checkRange(prop, value);
    prop->accessor().setOrd(*instance, prop->Index(), value);
}

// Int64 properties share the ordinal path; checkRange lets every tkInt64 value through.
qint64 GetInt64Prop(const TObject* instance, const TPropInfo* prop)
{
    return GetOrdProp(instance, prop);
}

void SetInt64Prop(TObject* instance, const TPropInfo* prop, qint64 value)
{
    SetOrdProp(instance, prop, value);
}

long double GetFloatProp(const TObject* instance, const TPropInfo* prop)
{
    checkInstance(instance, prop);
    checkCategory(prop, PropCategory::Float);
    return prop->accessor().getFloat(*instance, prop->Index());
}

// NaN and infinities skip the limit test and go to the accessor. Single properties are limited to
// the float maximum, Extended to long double, all other float types (Double, Currency, Comp) to
// the double maximum: 1e39 on a Single raises EOverflow.
void SetFloatProp(TObject* instance, const TPropInfo* prop, long double value)
{
    checkInstance(instance, prop);
    checkCategory(prop, PropCategory::Float);
    checkWritable(prop);
    // A finite value beyond the storage's range would be undefined when
    // narrowed; the platform raises an overflow.
    if (std::isfinite(value)) {
        const TFloatType ft = prop->PropType()->FloatType();
        const long double limit = ft == ftSingle   ? std::numeric_limits<float>::max()
                                  : ft == ftExtended ? std::numeric_limits<long double>::max()
                                                     : std::numeric_limits<double>::max();
        if (std::fabs(value) > limit)
            throw EOverflow(QStringLiteral("Floating point overflow"));
    }
    prop->accessor().setFloat(*instance, prop->Index(), value);
}

QString GetStrProp(const TObject* instance, const TPropInfo* prop)
{
    checkInstance(instance, prop);
    checkCategory(prop, PropCategory::String);
    return prop->accessor().getStr(*instance, prop->Index());
}

void SetStrProp(TObject* instance, const TPropInfo* prop, const QString& value)
{
    checkInstance(instance, prop);
    checkCategory(prop, PropCategory::String);
    checkWritable(prop);
    prop->accessor().setStr(*instance, prop->Index(), value);
}

Variant GetVariantProp(const TObject* instance, const TPropInfo* prop)
{
    checkInstance(instance, prop);
    checkCategory(prop, PropCategory::Variant);
    return prop->accessor().getVariant(*instance, prop->Index());
}

void SetVariantProp(TObject* instance, const TPropInfo* prop, const Variant& value)
{
    checkInstance(instance, prop);
    checkCategory(prop, PropCategory::Variant);
    checkWritable(prop);
    prop->accessor().setVariant(*instance, prop->Index(), value);
}

TObject* GetObjectProp(const TObject* instance, const TPropInfo* prop)
{
    checkInstance(instance, prop);
    checkCategory(prop, PropCategory::Object);
    return prop->accessor().getObject(*instance, prop->Index());
}

// nullptr is always accepted; otherwise the object must descend from the property's declared
// class, and a property without a resolvable class accepts any object.
void SetObjectProp(TObject* instance, const TPropInfo* prop, TObject* value)
{
    checkInstance(instance, prop);
    checkCategory(prop, PropCategory::Object);
    checkWritable(prop);
    if (value) {
        const TClass* declared = prop->PropType()->ClassType();
        if (declared && !value->ClassType()->InheritsFrom(declared))
            throw EPropertyConvertError(QStringLiteral("Invalid property value"));
    }
    prop->accessor().setObject(*instance, prop->Index(), value);
}

TMethod GetMethodProp(const TObject* instance, const TPropInfo* prop)
{
    checkInstance(instance, prop);
    checkCategory(prop, PropCategory::Method);
    return prop->accessor().getMethod(*instance, prop->Index());
}

// An unassigned method clears the property without a signature check; an assigned one must carry
// the same signature tag address as the property's method type.
void SetMethodProp(TObject* instance, const TPropInfo* prop, const TMethod& value)
{
    checkInstance(instance, prop);
    checkCategory(prop, PropCategory::Method);
    checkWritable(prop);
    if (value.IsAssigned() && value.SignatureTag() != prop->PropType()->SignatureTag())
        raiseInvalidType(prop);
    prop->accessor().setMethod(*instance, prop->Index(), value);
}

// Reads through GetOrdProp first, so a non-ordinal property fails in checkCategory and an ordinal
// that is not an enumeration fails afterwards; a stored ordinal beyond the names gives "".
QString GetEnumProp(const TObject* instance, const TPropInfo* prop)
{
    const qint64 value = GetOrdProp(instance, prop);
    if (prop->Kind() != tkEnumeration)
        raiseInvalidType(prop);
    return prop->PropType()->EnumName(value);
}

// The name becomes an ordinal first; SetOrdProp then checks category, writability and range.
void SetEnumProp(TObject* instance, const TPropInfo* prop, QStringView name)
{
    checkInstance(instance, prop);
    if (prop->Kind() != tkEnumeration)
        raiseInvalidType(prop);
    const int value = prop->PropType()->EnumValue(name);
    if (value < 0)
        throw EPropertyConvertError(QStringLiteral("Invalid property element: %1").arg(name.toString()));
    SetOrdProp(instance, prop, value);
}

// The set's bits are turned into element names by SetToString.
QString GetSetProp(const TObject* instance, const TPropInfo* prop, bool brackets)
{
    const qint64 value = GetOrdProp(instance, prop);
    if (prop->Kind() != tkSet)
        raiseInvalidType(prop);
    return prop->PropType()->SetToString(static_cast<quint32>(value), brackets);
}

// Parsing happens before SetOrdProp, so an unknown element name is reported even on a read-only
// property.
void SetSetProp(TObject* instance, const TPropInfo* prop, QStringView text)
{
    checkInstance(instance, prop);
    if (prop->Kind() != tkSet)
        raiseInvalidType(prop);
    SetOrdProp(instance, prop, prop->PropType()->StringToSet(text));
}

// Each by-name overload resolves the property through need and delegates to the descriptor-based
// version, with the same checks.
qint64 GetOrdProp(const TObject* instance, QStringView name) { return GetOrdProp(instance, need(instance, name)); }
void SetOrdProp(TObject* instance, QStringView name, qint64 value) { SetOrdProp(instance, need(instance, name), value); }
long double GetFloatProp(const TObject* instance, QStringView name) { return GetFloatProp(instance, need(instance, name)); }
void SetFloatProp(TObject* instance, QStringView name, long double value) { SetFloatProp(instance, need(instance, name), value); }
QString GetStrProp(const TObject* instance, QStringView name) { return GetStrProp(instance, need(instance, name)); }
void SetStrProp(TObject* instance, QStringView name, const QString& value) { SetStrProp(instance, need(instance, name), value); }
TObject* GetObjectProp(const TObject* instance, QStringView name) { return GetObjectProp(instance, need(instance, name)); }
void SetObjectProp(TObject* instance, QStringView name, TObject* value) { SetObjectProp(instance, need(instance, name), value); }
TMethod GetMethodProp(const TObject* instance, QStringView name) { return GetMethodProp(instance, need(instance, name)); }
void SetMethodProp(TObject* instance, QStringView name, const TMethod& value) { SetMethodProp(instance, need(instance, name), value); }
QString GetEnumProp(const TObject* instance, QStringView name) { return GetEnumProp(instance, need(instance, name)); }
void SetEnumProp(TObject* instance, QStringView name, QStringView value) { SetEnumProp(instance, need(instance, name), value); }
QString GetSetProp(const TObject* instance, QStringView name, bool brackets) { return GetSetProp(instance, need(instance, name), brackets); }
void SetSetProp(TObject* instance, QStringView name, QStringView value) { SetSetProp(instance, need(instance, name), value); }

// Chooses the Variant form by type kind. 32-bit unsigned ordinals come back unsigned, other
// integers and characters as int codes; Boolean enumerations as bool whatever PreferStrings says;
// other enumerations and sets as names when PreferStrings is set, else as int. Floats are narrowed
// to double, date aliases and Currency get their own Variant forms, and kinds not listed (methods,
// for example) give a null Variant.
Variant GetPropValue(const TObject* instance, const TPropInfo* prop, bool PreferStrings)
{
    checkInstance(instance, prop);
    const TTypeInfo* t = prop->PropType();
    switch (t->Kind()) {
    case tkInteger:
    case tkChar:
    case tkWChar: {
        const qint64 v = GetOrdProp(instance, prop);
        if (t->OrdType() == otULong)
            return Variant(static_cast<unsigned>(v));
        return Variant(static_cast<int>(v));
    }
    case tkEnumeration: {
        const qint64 v = GetOrdProp(instance, prop);
        if (t->IsBoolean())
            return Variant(v != 0);
        if (PreferStrings)
            return Variant(t->EnumName(v));
        return Variant(static_cast<int>(v));
    }
    case tkSet: {
        const qint64 v = GetOrdProp(instance, prop);
        if (PreferStrings)
            return Variant(t->SetToString(static_cast<quint32>(v)));
        return Variant(static_cast<int>(v));
    }
    case tkInt64:
        return Variant(static_cast<long long>(GetOrdProp(instance, prop)));
    case tkFloat: {
        const long double v = GetFloatProp(instance, prop);
        if (isDateType(t))
            return Variant::fromDate(static_cast<double>(v));
        if (t->FloatType() == ftCurr)
            return Variant::fromCurrency(static_cast<double>(v));
        return Variant(static_cast<double>(v));
    }
    case tkString:
    case tkLString:
        return Variant(GetStrProp(instance, prop));
    case tkWString:
        return Variant::fromOleStr(GetStrProp(instance, prop));
    case tkVariant:
        return GetVariantProp(instance, prop);
    case tkClass:
        return ObjectToVariant(GetObjectProp(instance, prop));
    default:
        return Variant::null();
    }
}

Variant GetPropValue(const TObject* instance, QStringView name, bool PreferStrings)
{
    return GetPropValue(instance, need(instance, name), PreferStrings);
}

void SetPropValue(TObject* instance, const TPropInfo* prop, const Variant& value)
{
    checkInstance(instance, prop);
    const TTypeInfo* t = prop->PropType();
    switch (t->Kind()) {
    case tkInteger:
    case tkInt64:
        SetOrdProp(instance, prop, value.toInt64());
        return;
    case tkChar:
    case tkWChar:
        if (value.isString()) {
            const QString& s = value.rawString();
            if (s.size() > 1)
                throw EPropertyConvertError(QStringLiteral("Invalid property value"));
            SetOrdProp(instance, prop, s.isEmpty() ? 0 : s.at(0).unicode());
        } else {
            SetOrdProp(instance, prop, value.toInt64());
        }
        return;
    case tkEnumeration:
        if (value.isString()) {
            SetEnumProp(instance, prop, value.rawString());
        } else if (t->IsBoolean()) {
            SetOrdProp(instance, prop, value.toBoolean() ? 1 : 0);
        } else {
            SetOrdProp(instance, prop, value.toInt64());
        }
        return;
    case tkSet:
        if (value.isString())
            SetSetProp(instance, prop, value.rawString());
        else
            SetOrdProp(instance, prop, value.toInt64());
        return;
    case tkFloat:
        SetFloatProp(instance, prop, value.toDouble());
        return;
    case tkString:
    case tkLString:
    case tkWString:
        SetStrProp(instance, prop, value.isNull() ? QString() : value.toString());
        return;
    case tkVariant:
        SetVariantProp(instance, prop, value);
        return;
    case tkClass:
        SetObjectProp(instance, prop, VariantToObject(value));
        return;
    default:
        raiseInvalidType(prop);
    }
}

void SetPropValue(TObject* instance, QStringView name, const Variant& value)
{
    SetPropValue(instance, need(instance, name), value);
}

// ---------------------------------------------------------------------------
// Class registry

namespace {
// Keys are folded class names, so lookups ignore case; values are the static class descriptors.
struct ClassRegistry {
    QHash<QString, const TClass*> byName; // folded name
};
// Never destroyed, so that units may unregister during static destruction.
ClassRegistry& registry()
{
    // Allocated once on first use and never freed.
    static ClassRegistry* const r = new ClassRegistry;
    return *r;
}
} // namespace

// A null class is ignored and registering the same descriptor again does nothing; a different
// class whose name folds to the same key raises EFilerError and leaves the registry unchanged.
void RegisterClass(const TClass* cls)
{
    if (!cls)
        return;
    auto& map = registry().byName;
    const QString key = foldName(cls->ClassName());
    auto it = map.find(key);
    if (it != map.end()) {
        if (it.value() == cls)
            return;
        throw EFilerError(QStringLiteral("A class named %1 already exists").arg(cls->ClassName()));
    }
    map.insert(key, cls);
}

void RegisterClasses(std::initializer_list<const TClass*> classes)
{
    for (const TClass* c : classes)
        RegisterClass(c);
}

// Removes the entry only when it holds this very descriptor, so unregistering another class that
// happens to share the name leaves the registered one in place.
void UnRegisterClass(const TClass* cls)
{
    if (!cls)
        return;
    auto& map = registry().byName;
    auto it = map.find(foldName(cls->ClassName()));
    if (it != map.end() && it.value() == cls)
        map.erase(it);
}

// Non-throwing lookup: nullptr for a name nobody registered.
const TClass* GetClass(QStringView className) noexcept
{
    return registry().byName.value(foldName(className), nullptr);
}

// Sorted by QString's operator<, which compares UTF-16 units with case, unlike the
// case-insensitive lookups.
std::vector<const TClass*> RegisteredClasses()
{
    std::vector<const TClass*> out(registry().byName.cbegin(), registry().byName.cend());
    std::sort(out.begin(), out.end(),
              [](const TClass* a, const TClass* b) { return a->ClassName() < b->ClassName(); });
    return out;
}

// Throwing counterpart of GetClass, raising EClassNotFound with the name as given.
const TClass* FindClass(QStringView className)
{
    const TClass* cls = GetClass(className);
    if (!cls)
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className.toString()));
    return cls;
}

// Fails with EClassNotFound for an unknown name or EAbstractError for a class that cannot be
// created as a component; the new component belongs to owner when one is given.
TComponent* CreateComponentByName(QStringView className, TComponent* owner)
{
    return FindClass(className)->CreateComponent(owner);
}

} // namespace plat
