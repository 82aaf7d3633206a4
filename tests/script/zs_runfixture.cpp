/*
 * Builds the script environment that the script tests run against. registerSystem gives a
 * TzsScript basic types, constants, two helpers, the exception variables and a set of system
 * routines, all handled by one closure that passes the routine's name to systemCall, with printed
 * text going to a function the caller supplies. registerDemoClasses adds TObject, TPersistent and
 * TComponent, then TDemoItem with its constructor, methods, properties and an OnChange event
 * bridged by TzsTestNotifyEvent. Host routines that produce 32-bit integers go through
 * integerResult, so they fail as the script's own arithmetic does. readScriptFile loads a script
 * as UTF-8, or as code page 1250 when the bytes are not valid UTF-8.
 */
#include "zs_runfixture.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "Handles.h"
#include "SysUtils.h"
#include "zs_items.h"
#include "zs_script.h"

#include <QFile>
#include <QStringDecoder>
#include <cmath>
#include <limits>

using plat::Variant;

namespace zstest {

PLAT_DEFINE_ENUM(TDemoKind, "dkSmall", "dkLarge")
PLAT_DEFINE_ENUM(TDemoStyle, "dsBold", "dsItalic")
PLAT_DEFINE_SET(TDemoStyles, TDemoStyle)
PLAT_DEFINE_CLASS(TDemoItem, c)
{
    // Each field of TDemoItem is registered under the property name given, for the platform's
    // class information; OnChange also needs the event bridge added in registerDemoClasses.
    c.property("Caption", &TDemoItem::Caption);
    c.property("Count", &TDemoItem::Count);
    c.property("Enabled", &TDemoItem::Enabled);
    c.property("Ratio", &TDemoItem::Ratio);
    c.property("Kind", &TDemoItem::Kind);
    c.property("Style", &TDemoItem::Style);
    c.property("Child", &TDemoItem::Child);
    c.property("OnChange", &TDemoItem::OnChange);
}

namespace {

// A bridge for TNotifyEvent handlers: procedure(Sender: TObject).
class TzsTestNotifyEvent : public TzsCustomEvent {
public:
    using TzsCustomEvent::TzsCustomEvent;
    // Wraps CallHandler in a TNotifyEvent whose lambda passes the sender as the handler's only
    // argument; this and the address of the static kCode go with it, and since the lambda captures
    // this, the bridge must outlive any event it was assigned to.
    plat::TMethod GetMethod() override
    {
        static const char kCode = 0;
        return plat::TNotifyEvent(
                   [this](plat::TObject* sender) { CallHandler({plat::ObjectToVariant(sender)}); }, this, &kCode)
            .toMethod();
    }
    // One parameter, matching the Sender of a TNotifyEvent handler.
    int ParamCount() const override { return 1; }
};

QString arg(TzsMethodHelper* caller, int i)
{
    return plat::VarToStr(caller->GetParam(i));
}

// Runs one system routine, chosen by comparing its name with upper-case spellings; a name matching
// none, like every procedure here, returns an empty Variant.
Variant systemCall(const QString& name, TzsMethodHelper* c, const std::function<void(const QString&)>& print)
{
    if (name == QLatin1String("PRINT")) {
        print(arg(c, 0));
        return Variant();
    }
    if (name == QLatin1String("INTTOSTR"))
        return Variant(plat::IntToStr(c->GetParam(0).toInt64()));
    if (name == QLatin1String("STRTOINT"))
        return Variant(plat::StrToInt(arg(c, 0)));
    if (name == QLatin1String("FLOATTOSTR"))
        return Variant(plat::FloatToStr(c->GetParam(0).toDouble()));
    if (name == QLatin1String("LENGTH")) {
        const Variant v = c->GetParam(0);
        // For an array, Length counts the elements of the first dimension, so bounds 0..9 give 10;
        // any other value counts the characters of its string form.
        if (v.isArray())
            return Variant(plat::VarArrayHighBound(v, 1) - plat::VarArrayLowBound(v, 1) + 1);
        return Variant(int(plat::VarToStr(v).size()));
    }
    if (name == QLatin1String("COPY")) {
        const QString s = arg(c, 0);
        // from is 1-based and raised to at least 1, count to at least 0, and mid returns only what
        // exists, so Copy('abc', 0, 5) gives 'abc'.
        const int from = std::max(1, c->GetParam(1).toInteger());
        const int count = std::max(0, c->GetParam(2).toInteger());
        return Variant(s.mid(from - 1, count));
    }
    if (name == QLatin1String("POS"))
        return Variant(int(arg(c, 1).indexOf(arg(c, 0)) + 1));
    if (name == QLatin1String("UPPERCASE"))
        return Variant(plat::AnsiUpperCase(arg(c, 0)));
    if (name == QLatin1String("CHR"))
        return Variant(QString(QChar(char16_t(c->GetParam(0).toInteger() & 0xFF))));
    if (name == QLatin1String("ORD")) {
        const QString s = arg(c, 0);
        // An empty string gives 0 instead of reading a first character that is not there.
        return Variant(s.isEmpty() ? 0 : int(s.at(0).unicode()));
    }
    if (name == QLatin1String("ROUND"))
        return Variant(int(std::nearbyint(c->GetParam(0).toDouble())));
    if (name == QLatin1String("TRUNC"))
        return Variant(int(std::trunc(c->GetParam(0).toDouble())));
    if (name == QLatin1String("INC") || name == QLatin1String("DEC")) {
        const plat::VarOp op = name == QLatin1String("INC") ? plat::VarOp::Add : plat::VarOp::Subtract;
        // SetParam writes the sum or difference back into the var parameter; the second argument
        // defaults to 1 through the prototypes registered below.
        c->SetParam(0, plat::VarBinaryOp(op, c->GetParam(0), c->GetParam(1)));
        return Variant();
    }
    if (name == QLatin1String("RAISEEXCEPTION"))
        throw plat::Exception(arg(c, 0));
    return Variant();
}

} // namespace

void registerSystem(TzsScript& s, std::function<void(const QString&)> print)
{
    struct Type {
        const char* name;
        TzsVarType kind;
    };
    // Maps each script type name to the variable kind the interpreter stores it as; several names
    // share one kind, such as the six integer names.
    static constexpr Type kTypes[] = {
        {"Byte", fvtInt},       {"Word", fvtInt},      {"Integer", fvtInt},      {"Longint", fvtInt},
        {"Cardinal", fvtInt},   {"TColor", fvtInt},    {"Boolean", fvtBool},     {"Real", fvtFloat},
        {"Single", fvtFloat},   {"Double", fvtFloat},  {"Extended", fvtFloat},   {"Currency", fvtFloat},
        {"TDateTime", fvtFloat}, {"Char", fvtChar},    {"String", fvtString},    {"Variant", fvtVariant},
        {"Pointer", fvtVariant}, {"Array", fvtArray},  {"Int64", fvtInt64},
    };
    for (const Type& t : kTypes)
        s.AddType(QString::fromLatin1(t.name), t.kind);
    s.AddConst(QStringLiteral("True"), QStringLiteral("Boolean"), Variant(true));
    s.AddConst(QStringLiteral("False"), QStringLiteral("Boolean"), Variant(false));
    // nil is an integer 0 carried as a ShortInt Variant, not a Null.
    s.AddConst(QStringLiteral("nil"), QStringLiteral("Variant"), Variant::fromInteger(0, plat::varShortInt));
    s.AddConst(QStringLiteral("Null"), QStringLiteral("Variant"), plat::Null());
    s.Add(QStringLiteral("__StringHelper"), new TzsStringHelper(QStringLiteral("__StringHelper")));
    s.Add(QStringLiteral("__ArrayHelper"),
          new TzsArrayHelper(QStringLiteral("__ArrayHelper"), fvtVariant, QStringLiteral("Variant"), 3, 1));
    s.AddVariable(QStringLiteral("ExceptionClassName"), QStringLiteral("String"), Variant(QString()));
    s.AddVariable(QStringLiteral("ExceptionMessage"), QStringLiteral("String"), Variant(QString()));

    // One closure serves every routine below; it ignores the instance and class and passes the
    // routine's name on, and it holds its own copy of print.
    auto call = [print](plat::TObject*, const plat::TClass*, const QString& name, TzsMethodHelper* caller) {
        return systemCall(name, caller, print);
    };
    // The default values in the Inc and Dec prototypes make their second argument optional in
    // scripts.
    for (const char* proto : {
             "procedure Print(s: Variant)",
             "function IntToStr(i: Integer): String",
             "function StrToInt(s: String): Integer",
             "function FloatToStr(e: Extended): String",
             "function Length(s: Variant): Integer",
             "function Copy(s: String; from, count: Integer): String",
             "function Pos(substr, s: String): Integer",
             "function UpperCase(s: String): String",
             "function Chr(i: Integer): Char",
             "function Ord(ch: Char): Integer",
             "function Round(e: Extended): Integer",
             "function Trunc(e: Extended): Integer",
             "procedure Inc(var i: Integer; incr: Integer = 1)",
             "procedure Dec(var i: Integer; decr: Integer = 1)",
             "procedure RaiseException(Param: String)",
         })
        s.AddMethod(QString::fromLatin1(proto), call, QStringLiteral("ctOther"));
}

namespace {

// Casts the receiver to TDemoItem; a null pointer or any other object raises EAccessViolation with
// the platform's message before any member is read.
TDemoItem* demo(plat::TObject* instance)
{
    auto* item = dynamic_cast<TDemoItem*>(instance);
    if (!item)
        throw plat::EAccessViolation(QStringLiteral("Invalid object reference"));
    return item;
}

// Script integers are 32 bits: a sum or product past them is the
// platform's overflow error, as in the script's own arithmetic.
Variant integerResult(qint64 value)
{
    // Checks the 64-bit value against the range of int: 2147483647 + 1 = 2147483648 raises
    // EIntOverflow instead of wrapping.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw plat::EIntOverflow(QStringLiteral("Integer overflow"));
    return Variant(int(value));
}

} // namespace

void registerDemoClasses(TzsScript& s, plat::TComponent* defaultOwner)
{
    // The platform's classes module may have given the base classes already.
    if (TzsClassVariable* tobject = s.AddClass(plat::TObject::StaticClass(), QString())) {
        tobject->AddMethod(QStringLiteral("procedure Free"),
                           [](plat::TObject* instance, const plat::TClass*, const QString&, TzsMethodHelper*) {
                               delete instance;
                               return Variant();
                           });
        tobject->AddMethod(QStringLiteral("function ClassName: String"),
                           [](plat::TObject* instance, const plat::TClass* cls, const QString&, TzsMethodHelper*) {
                               // Called on a class rather than an instance, the instance is null
                               // and the class's own name is returned.
                               return Variant(instance ? instance->ClassName() : cls->ClassName());
                           });
    }
    s.AddClass(plat::TPersistent::StaticClass(), QStringLiteral("TObject"));
    s.AddClass(plat::TComponent::StaticClass(), QStringLiteral("TPersistent"));

    s.AddEnum(QStringLiteral("TDemoKind"), QStringLiteral("dkSmall, dkLarge"));
    s.AddEnumSet(QStringLiteral("TDemoStyles"), QStringLiteral("dsBold, dsItalic"));

    TzsClassVariable* cls = s.AddClass(TDemoItem::StaticClass(), QStringLiteral("TComponent"));
    cls->AddConstructor(QStringLiteral("constructor Create(AOwner: TComponent)"),
                        [defaultOwner](plat::TObject*, const plat::TClass* classType, const QString&,
                                       TzsMethodHelper* caller) {
                            // The AOwner argument is used when it is a TComponent; nil or any
                            // other object falls back to defaultOwner for the new component.
                            auto* owner = dynamic_cast<plat::TComponent*>(zs::objectOf(caller->GetParam(0)));
                            plat::TComponent* created = classType->CreateComponent(owner ? owner : defaultOwner);
                            return plat::ObjectToVariant(created);
                        });
    cls->AddMethod(QStringLiteral("function Sum(a, b: Integer): Integer"),
                   [](plat::TObject* instance, const plat::TClass*, const QString&, TzsMethodHelper* c) {
                       // Count and both arguments are added in 64 bits so integerResult sees the
                       // true total; with Count 0, Sum(2147483647, 1) raises the overflow.
                       return integerResult(qint64(demo(instance)->Count) + c->GetParam(0).toInteger() +
                                            c->GetParam(1).toInteger());
                   });
    cls->AddMethod(QStringLiteral("procedure Change"),
                   [](plat::TObject* instance, const plat::TClass*, const QString&, TzsMethodHelper*) {
                       TDemoItem* item = demo(instance);
                       // The item itself is passed as Sender, so a script handler assigned to
                       // OnChange runs through the bridge with the item as its argument.
                       item->OnChange(item);
                       return Variant();
                   });
    cls->AddMethod(QStringLiteral("procedure Grow(var n: Integer)"),
                   [](plat::TObject*, const plat::TClass*, const QString&, TzsMethodHelper* c) {
                       // Doubling is done in 64 bits before the check, so Grow on 2147483647
                       // raises EIntOverflow and leaves the variable unchanged.
                       c->SetParam(0, integerResult(qint64(c->GetParam(0).toInteger()) * 2));
                       return Variant();
                   });
    cls->AddDefaultProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("String"),
                            [](plat::TObject* instance, const plat::TClass*, const QString& name, TzsMethodHelper* c) {
                                TDemoItem* item = demo(instance);
                                const int index = c->GetParam(0).toInteger();
                                // One accessor serves both directions: the name ITEMS.SET marks a
                                // write with the new value in parameter 1, and any other name is a
                                // read.
                                if (name == QLatin1String("ITEMS.SET")) {
                                    item->Items[index] = plat::VarToStr(c->GetParam(1));
                                    return Variant();
                                }
                                // An index with no item reads as an empty string.
                                return Variant(item->Items.value(index));
                            });
    cls->AddIndexProperty(QStringLiteral("Values"), QStringLiteral("String"), QStringLiteral("Integer"),
                          [](plat::TObject* instance, const plat::TClass*, const QString& name, TzsMethodHelper* c) {
                              TDemoItem* item = demo(instance);
                              const QString key = plat::VarToStr(c->GetParam(0));
                              if (name == QLatin1String("VALUES.SET")) {
                                  item->Values[key] = c->GetParam(1).toInteger();
                                  return Variant();
                              }
                              // A key never set reads as 0.
                              return Variant(item->Values.value(key));
                          });
    cls->AddProperty(QStringLiteral("Area"), QStringLiteral("Integer"),
                     [](plat::TObject* instance, const plat::TClass*, const QString&) {
                         // A read-only property derived on each read: Count 3 gives Area 30.
                         return Variant(demo(instance)->Count * 10);
                     });
    // Scripts assign procedure(Sender: TObject) handlers to OnChange through the bridge class
    // above.
    cls->AddEvent(QStringLiteral("OnChange"), zsEventClass<TzsTestNotifyEvent>());
}

QString readScriptFile(const QString& fileName, bool* ok)
{
    QFile f(fileName);
    *ok = f.open(QIODevice::ReadOnly);
    if (!*ok)
        return {};
    const QByteArray bytes = f.readAll();
    // A stateless decoder converts the whole file in one call, and hasError is true if any
    // sequence is not valid UTF-8; the whole file is then read again as code page 1250, so a file
    // that mixes both encodings is read entirely as 1250.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = plat::cp1250ToUnicode(bytes);
    return text;
}

} // namespace zstest
