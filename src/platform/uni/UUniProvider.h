#pragma once

#include "platform/uni/USqlParams.h"
#include "platform/uni/USqlScriptSplitter.h"

#include <QMap>
#include <QString>
#include <memory>

class TUniStatement;

// Everything a provider needs to log on. Option names are lower-case.
struct TUniConnectSettings
{
    QString Server;
    int Port = 0;
    QString Username;
    QString Password;
    QString Database;
    QMap<QString, QString> Options; // the connection's specific options
    QString Option(const QString &name) const { return Options.value(name.toLower()); }
};

// One database session through one client library. TUniConnection owns it
// while connected; TUniQuery asks it for statements.
class TUniProvider
{
public:
    virtual ~TUniProvider() = default;

    virtual QString Name() const = 0;

    virtual void Connect(const TUniConnectSettings &settings) = 0;
    // Closes the session; never throws. Statements must be gone before.
    virtual void Disconnect() noexcept = 0;

    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;
    // Whether the server has sent something nobody asked for: a session the
    // server is ending. Cheap enough to ask after every row.
    virtual bool InputPending() const { return false; }

    virtual QString ServerVersion() const = 0;     // "19.0.0.0.0", "15.4"
    virtual QString ServerVersionFull() const = 0; // the server's banner

    virtual std::unique_ptr<TUniStatement> CreateStatement() = 0;

    // Asks the server to stop the statement this session is running. Made
    // for another thread than the one running the statement (a window's Stop
    // while a worker waits); the interrupted call then fails with the
    // database's "cancelled" error. Does nothing when nothing runs.
    virtual void Cancel() noexcept {}

    // The catalogue query of a metadata kind ("Tables", "Columns", "Indexes",
    // "IndexColumns") with one ":NAME" parameter per restriction it takes;
    // empty for an unknown kind. Its column names are the metadata names.
    virtual QString MetaDataSql(const QString &kind) const = 0;
};

// The provider named by a provider name ("Oracle", "PostgreSQL"; without
// regard to case); raises EUniError for any other name.
std::unique_ptr<TUniProvider> CreateUniProvider(const QString &providerName);

// How the provider of that name wants parameters and splits scripts; known
// from the name alone, so queries can list their parameters before connecting.
TParamMarkers ParamMarkersFor(const QString &providerName);
TScriptDialect ScriptDialectFor(const QString &providerName);
