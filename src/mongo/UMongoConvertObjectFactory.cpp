/*
 * A process-wide factory pointer is stored in this file and read and written through two free
 * functions. The factory builds MongoDB readers by their registered class name and binds each
 * reader to the connection it was given.
 */
#include "mongo/UMongoConvertObjectFactory.h"

#include "engine/UDataReader.h"
#include "platform/URttiUtil.h"

namespace {
TMongoConvertObjectFactory *gMongoConvertObjectFactory = nullptr;
}

TMongoConvertObjectFactory *MongoConvertObjectFactory() { return gMongoConvertObjectFactory; }
void SetMongoConvertObjectFactory(TMongoConvertObjectFactory *factory) { gMongoConvertObjectFactory = factory; }

std::unique_ptr<TDataReader> TMongoConvertObjectFactory::NewMongoReader() const
{
    // The reader is found only by its qualified name in the type registry.
    auto reader = TRttiUtil::CreateInstanceAs<TDataReader>(TRttiUtil::QualifiedName(QStringLiteral("TMongoReader")),
                                                           QStringLiteral("TDataReader"));
    // The reader must also implement IMongoConnectionClient to take the connection; a null
    // connection is handed over as it is.
    auto *client = dynamic_cast<IMongoConnectionClient *>(reader.get());
    if (!client)
        TRttiUtil::RaiseCastError(*reader, QStringLiteral("IMongoConnectionClient"));
    client->SetMongoConnection(FConnection);
    return reader;
}
