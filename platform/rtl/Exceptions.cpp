/*
 * Defines the out-of-line members of the platform exception classes and a table that lets scripts
 * check and create them by name. Setting a message also stores a UTF-8 copy, so what() can hand
 * out a C string that stays valid as long as the exception does. One macro expansion of
 * PLAT_EXCEPTION_CLASSES gives each class its destructor, className, clone and raise. A second
 * expansion fills a case-folded table of parent names and factories, built once on first use.
 * classInheritsFrom walks the parent chain in that table, and create calls a factory, falling back
 * to a plain Exception for names it lacks.
 */
#include "Exceptions.h"

#include <QHash>

#include <cstring>

namespace plat {

// m_message is declared before m_utf8, so it is already moved in when the UTF-8 copy is made from
// it.
Exception::Exception(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toStdString())
{
}

Exception::~Exception() = default;

// throw *this copies the static type Name, which is why every class overrides raise instead of
// inheriting the base one.
#define PLAT_DEFINE_EXCEPTION(Name, Parent)                                                 \
    Name::~Name() = default;                                                                \
    const char* Name::className() const noexcept { return #Name; }                          \
    std::unique_ptr<Exception> Name::clone() const { return std::make_unique<Name>(*this); } \
    void Name::raise() const { throw *this; }
PLAT_EXCEPTION_CLASSES(PLAT_DEFINE_EXCEPTION)
#undef PLAT_DEFINE_EXCEPTION

void Exception::setMessage(QString message)
{
    m_message = std::move(message);
    // Both fields change together; without this line what() would keep returning the old text.
    m_utf8 = m_message.toStdString();
}

void Exception::setFileError(QString fileName, int osError)
{
    m_fileName = std::move(fileName);
    m_osError = osError;
}

void RaiseFileError(bool create, const QString& fileName, int osError, QString reason)
{
    // A reason the caller gives always wins; the errno text fills in only an empty reason, and
    // with osError 0 the message ends in an empty reason.
    if (reason.isEmpty() && osError != 0)
        reason = QString::fromLocal8Bit(std::strerror(osError));
    const QString message =
        (create ? QStringLiteral("Cannot create file \"%1\". %2") : QStringLiteral("Cannot open file \"%1\". %2"))
            .arg(fileName, reason);
    if (create) {
        EFCreateError e(message);
        e.setFileError(fileName, osError);
        throw e;
    }
    EFOpenError e(message);
    e.setFileError(fileName, osError);
    throw e;
}

namespace {

struct ClassEntry {
    QString parent;
    std::unique_ptr<Exception> (*make)(const QString&);
};

const QHash<QString, ClassEntry>& classTable()
{
    // A function-local static is built once, on the first call, and C++ guarantees that even when
    // threads race to it.
    static const QHash<QString, ClassEntry> table = [] {
        QHash<QString, ClassEntry> t;
        // The root's empty parent is what ends the walk in classInheritsFrom.
        t.insert(QStringLiteral("exception"),
                 {QString(), [](const QString& m) { return std::make_unique<Exception>(m); }});
// Keys and parents are both case-folded, so lookups match "econverterror" and "EConvertError"
// alike.
#define PLAT_TABLE_ENTRY(Name, Parent)                                          \
        t.insert(QStringLiteral(#Name).toCaseFolded(),                          \
                 {QStringLiteral(#Parent).toCaseFolded(),                       \
                  [](const QString& m) -> std::unique_ptr<Exception> { return std::make_unique<Name>(m); }});
        PLAT_EXCEPTION_CLASSES(PLAT_TABLE_ENTRY)
#undef PLAT_TABLE_ENTRY
        return t;
    }();
    return table;
}

} // namespace

bool Exception::classInheritsFrom(const QString& className, const QString& ancestor)
{
    const QString target = ancestor.toCaseFolded();
    QString name = className.toCaseFolded();
    const auto& table = classTable();
    // The name is compared before it is looked up, so a name equal to the ancestor matches even
    // when the table lacks it. For example, ("EFOpenError", "EStreamError") goes efopenerror,
    // efilestreamerror, estreamerror and returns true.
    while (!name.isEmpty()) {
        if (name == target)
            return true;
        auto it = table.find(name);
        // An unknown name partway up the chain stops the walk with false.
        if (it == table.end())
            return false;
        name = it->parent;
    }
    return false;
}

bool Exception::isKnownClass(const QString& className)
{
    return classTable().contains(className.toCaseFolded());
}

std::unique_ptr<Exception> Exception::create(const QString& className, const QString& message)
{
    auto it = classTable().find(className.toCaseFolded());
    // Unknown names still give an exception carrying the message, only of the root class.
    if (it == classTable().end())
        return std::make_unique<Exception>(message);
    return it->make(message);
}

} // namespace plat
