#pragma once

#include <QString>
#include <QStringList>

class TMongoConnection;

// The catalogue of the MongoDB server: its databases and the collections of
// the connected database.
class TMongoDictionary
{
public:
    // Not owned.
    void SetConnection(TMongoConnection *connection) { FConnection = connection; }
    TMongoConnection *Connection() const { return FConnection; }

    // Names in reply order. listDatabases runs in the connection's database,
    // so the caller connects to "admin" first.
    QStringList GetDatabaseNames() const;
    // The first batch of listCollections; empty when the reply has no cursor.
    QStringList GetCollectionNames() const;
    QString GetDatabaseName() const;

private:
    TMongoConnection &Checked() const;

    TMongoConnection *FConnection = nullptr;
};
