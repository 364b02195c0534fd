/*
 * Builds the logon and a dictionary bound to the logon's connection; the process-wide pointer
 * stays nullptr until SetMongoObjectFactory sets it.
 */
#include "mongo/UMongoObjectFactory.h"

#include "mongo/UMongoConnection.h"
#include "mongo/UMongoDictionary.h"
#include "mongo/UMongoLogon.h"

namespace {
TMongoObjectFactory *gMongoObjectFactory = nullptr;
}

TMongoObjectFactory *MongoObjectFactory() { return gMongoObjectFactory; }
void SetMongoObjectFactory(TMongoObjectFactory *factory) { gMongoObjectFactory = factory; }

TMongoObjectFactory::TMongoObjectFactory()
    : FLogon(std::make_unique<TMongoLogon>()), FDictionary(std::make_unique<TMongoDictionary>())
{
    FDictionary->SetConnection(&FLogon->Connection());
}

TMongoObjectFactory::~TMongoObjectFactory()
{
    // The dictionary holds a pointer into the logon's connection, so it must go before the logon.
    FDictionary.reset();
    FLogon.reset();
}

TMongoConnection &TMongoObjectFactory::GetConnection() const { return FLogon->Connection(); }
