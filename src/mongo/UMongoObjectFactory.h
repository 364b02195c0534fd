#pragma once

#include <memory>

class TMongoConnection;
class TMongoDictionary;
class TMongoLogon;

// The MongoDB side of the process: owns the logon (with the one connection)
// and the dictionary over that connection. Everything on the MongoDB side
// that needs the connection reaches it through the process-wide factory.
class TMongoObjectFactory
{
public:
    TMongoObjectFactory();
    // Frees the dictionary, then the logon.
    ~TMongoObjectFactory();
    TMongoObjectFactory(const TMongoObjectFactory &) = delete;
    TMongoObjectFactory &operator=(const TMongoObjectFactory &) = delete;

    TMongoLogon &GetLogon() const { return *FLogon; }
    TMongoDictionary &GetDictionary() const { return *FDictionary; }
    TMongoConnection &GetConnection() const;

private:
    std::unique_ptr<TMongoLogon> FLogon;
    std::unique_ptr<TMongoDictionary> FDictionary;
};

// The process-wide MongoDB factory, set by the application object (not owned
// here).
TMongoObjectFactory *MongoObjectFactory();
void SetMongoObjectFactory(TMongoObjectFactory *factory);
