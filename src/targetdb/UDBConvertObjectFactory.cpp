/*
 * Keeps the single process-wide factory pointer and builds target-side objects by kind. GetDBKind
 * normalises the provider name of the bound connection. NewDBWriter turns that kind into a writer
 * class name, creates the writer and binds it to the same connection, so a connection must be set
 * first.
 */
#include "targetdb/UDBConvertObjectFactory.h"
#include "targetdb/UDBKinds.h"

#include "targetdb/UDBLogonOption.h"

#include "engine/UDataWriter.h"
#include "platform/UExceptions.h"
#include "platform/uni/UUniConnection.h"

namespace {
TDBConvertObjectFactory *gDBConvertObjectFactory = nullptr;
} // namespace

TDBConvertObjectFactory *DBConvertObjectFactory() { return gDBConvertObjectFactory; }
void SetDBConvertObjectFactory(TDBConvertObjectFactory *factory) { gDBConvertObjectFactory = factory; }

QString TDBConvertObjectFactory::NormalizeProviderName(const QString &providerName)
{
    return NormalizeDBKind(providerName);
}

QString TDBConvertObjectFactory::GetDBKind() const
{
    if (!FConnection)
        throw Exception(QStringLiteral("TDBConvertObjectFactory.GetDBKind: no target connection"));
    return NormalizeProviderName(FConnection->ProviderName());
}

std::unique_ptr<TDataWriter> TDBConvertObjectFactory::NewDBWriter() const
{
    // For provider "PostgreSQL" the kind is "Postgres", so the class sought is the qualified name
    // of "TPostgresWriter".
    auto writer = TRttiUtil::CreateInstanceAs<TDataWriter>(
        TRttiUtil::QualifiedName(u'T' + GetDBKind() + QStringLiteral("Writer")), QStringLiteral("TUniDBWriter"));
    auto *client = dynamic_cast<IUniConnectionClient *>(writer.get());
    if (!client)
        TRttiUtil::RaiseCastError(*writer, QStringLiteral("TUniDBWriter"));
    client->SetUniConnection(FConnection);
    return writer;
}
