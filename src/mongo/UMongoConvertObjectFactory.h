#pragma once

#include <memory>

class TDataReader;
class TMongoConnection;

// Implemented by the MongoDB reader, so that the factory can bind it to the
// shared connection while knowing it only by name.
class IMongoConnectionClient
{
public:
    virtual ~IMongoConnectionClient() = default;
    virtual void SetMongoConnection(TMongoConnection *connection) = 0;
};

// Creates row sources over the one MongoDB connection of the process (not
// owned).
class TMongoConvertObjectFactory
{
public:
    explicit TMongoConvertObjectFactory(TMongoConnection *connection = nullptr) : FConnection(connection) {}

    void SetConnection(TMongoConnection *connection) { FConnection = connection; }
    TMongoConnection *Connection() const { return FConnection; }

    // A new TMongoReader bound to the connection; raises the registry's
    // message while no reader class is registered.
    std::unique_ptr<TDataReader> NewMongoReader() const;

private:
    TMongoConnection *FConnection;
};

// The process-wide factory, set by the application object.
TMongoConvertObjectFactory *MongoConvertObjectFactory();
void SetMongoConvertObjectFactory(TMongoConvertObjectFactory *factory);
