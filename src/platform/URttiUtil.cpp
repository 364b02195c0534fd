/*
 * Keeps a process-wide table, guarded by a lock, of creation functions keyed by qualified class
 * name. RegisterClass fills the table and CreateInstance reads it, building an object of a class
 * the caller need not know.
 */
#include "platform/URttiUtil.h"

#include "platform/UExceptions.h"
#include "platform/ULog.h"

#include <QHash>
#include <mutex>

namespace {

struct ClassTable
{
    std::mutex lock;
    QHash<QString, TRttiUtil::TCreateFn> creators;  // by qualified name
};

ClassTable &Classes()
{
    static ClassTable table;
    return table;
}

} // namespace

QString TRttiUtil::QualifiedName(const QString &className)
{
    // "TMongoReader" gives "UMongoReader.TMongoReader"; a name without the leading T, such as
    // "Foo", gives "UFoo.TFoo".
    const QString x = className.startsWith(u'T') ? className.mid(1) : className;
    return u'U' + x + QStringLiteral(".T") + x;
}

void TRttiUtil::RegisterClass(const QString &className, TCreateFn create)
{
    ClassTable &table = Classes();
    std::lock_guard guard(table.lock);
    // A second registration under the same name replaces the first.
    table.creators.insert(QualifiedName(className), std::move(create));
}

void TRttiUtil::UnregisterClass(const QString &className)
{
    ClassTable &table = Classes();
    std::lock_guard guard(table.lock);
    table.creators.remove(QualifiedName(className));
}

bool TRttiUtil::IsRegistered(const QString &qualifiedName)
{
    ClassTable &table = Classes();
    std::lock_guard guard(table.lock);
    return table.creators.contains(qualifiedName);
}

std::unique_ptr<TRttiObject> TRttiUtil::CreateInstance(const QString &qualifiedName)
{
    TCreateFn create;
    {
        ClassTable &table = Classes();
        std::lock_guard guard(table.lock);
        // value() yields an empty function for an unknown name; taking a copy lets the call happen
        // after the lock is released.
        create = table.creators.value(qualifiedName);
    }
    if (!create) {
        const QString message = QStringLiteral("Can not find class type: ") + qualifiedName;
        // The failure is logged on Global before it is raised.
        GetLogger().Error(message);
        throw Exception(message);
    }
    // The constructor runs outside the lock: it may create further classes.
    return create();
}

void TRttiUtil::RaiseCastError(const TRttiObject &object, const QString &expectedClass)
{
    throw Exception(QStringLiteral("Cast Error: TObject to ") + expectedClass + QStringLiteral(", Real type: ") +
                    object.ClassName());
}
