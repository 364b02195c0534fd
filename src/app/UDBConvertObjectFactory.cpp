/*
 * Builds the target database writer for the current target connection. The connection's provider
 * name is reduced to a short kind, the kind names a writer class that is created by name through
 * the run-time class registry, and the new writer is bound to the same connection. The
 * process-wide pointer is only stored by its setter and does not own the factory.
 */
#include "UDBConvertObjectFactory.h"

#include "UDataWriter.h"
#include "UExceptions.h"
#include "UUniConnection.h"

namespace {
TDBConvertObjectFactory *gDBConvertObjectFactory = nullptr;
} // namespace

TDBConvertObjectFactory *DBConvertObjectFactory() { return gDBConvertObjectFactory; }
void SetDBConvertObjectFactory(TDBConvertObjectFactory *factory) { gDBConvertObjectFactory = factory; }

QString TDBConvertObjectFactory::NormalizeProviderName(const QString &providerName)
{
    // Matching is case-insensitive on substrings and the first hit wins. For example, "PostgreSQL"
    // gives "Postgres". A name that matches none comes back unchanged, with its case kept.
    const QString lower = providerName.toLower();
    if (lower.contains(QLatin1String("postgres")))
        return QStringLiteral("Postgres");
    if (lower.contains(QLatin1String("sql server")))
        return QStringLiteral("MsSql");
    if (lower.contains(QLatin1String("mysql")))
        return QStringLiteral("Mysql");
    if (lower.contains(QLatin1String("sqlite")))
        return QStringLiteral("Sqlite");
    if (lower.contains(QLatin1String("dbf")))
        return QStringLiteral("DBF");
    return providerName;
}

QString TDBConvertObjectFactory::GetDBKind() const
{
    if (!FConnection)
        throw Exception(QStringLiteral("TDBConvertObjectFactory.GetDBKind: no target connection"));
    return NormalizeProviderName(FConnection->ProviderName());
}

std::unique_ptr<TDataWriter> TDBConvertObjectFactory::NewDBWriter() const
{
    // For example, kind "Mysql" asks for class "TMysqlWriter". The writer must also be an
    // IUniConnectionClient, or RaiseCastError is called.
    auto writer = TRttiUtil::CreateInstanceAs<TDataWriter>(
        TRttiUtil::QualifiedName(u'T' + GetDBKind() + QStringLiteral("Writer")), QStringLiteral("TUniDBWriter"));
    auto *client = dynamic_cast<IUniConnectionClient *>(writer.get());
    if (!client)
        TRttiUtil::RaiseCastError(*writer, QStringLiteral("TUniDBWriter"));
    client->SetUniConnection(FConnection);
    return writer;
}
