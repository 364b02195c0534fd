#pragma once

#include "mongo/UMongoTls.h"
#include "mongo/simpleSock.h"

#include <QString>
#include <memory>

class TMongoWire;

// The one MongoDB connection of the process: settings, and the wire while
// connected. Connect always starts from a fresh wire; a failed Connect leaves
// none behind, so IsConnected is then false.
class TMongoConnection
{
public:
    TMongoConnection();
    // Disconnects; errors on the way are dropped.
    ~TMongoConnection();
    TMongoConnection(const TMongoConnection &) = delete;
    TMongoConnection &operator=(const TMongoConnection &) = delete;

    QString Host;
    int Port = 27017;
    QString Database;
    QString Username;
    QString Password;  // plain in memory; never logged
    // The database holding the user; empty: Database.
    QString AuthDatabase;
    TMongoTlsSettings Tls;
    // Bounds on every wait for the server, from connecting to the last reply.
    TSocketTimeouts Timeouts;

    // Opens the wire on Host:Port for Database, logs on when Username and
    // Password are both set, and pings. Errors are those of the wire and the
    // logon, and a ping that fails ("MongoWire: ping to \"host:port\"
    // failed: " and why); no wire is kept after an error.
    void Connect();
    // Logs out (when logged on) and drops the wire.
    void Disconnect();
    // A network round trip (ping) every time; false without a wire.
    bool IsConnected();
    // Runs a command given as JSON text in Database; the reply as JSON text.
    QString RunCommand(const QString &json);
    // The server's buildInfo reply as JSON text.
    QString GetBuildInfo();

    // From another thread, while a run reads: ends the wait on the server
    // at once; the wire is then broken and a later run connects again.
    void Interrupt() noexcept;
    // Before a run: forgets an Interrupt that came after the last wait.
    void ClearInterrupt() noexcept;
    // True while the wire is there and its stream open (no round trip).
    bool HasOpenWire() const;

    // The open wire; raises EMongoNotConnected while disconnected.
    TMongoWire &Wire() const;
    bool HasWire() const { return FWire != nullptr; }

private:
    bool WithAuthentication() const { return !Username.isEmpty() && !Password.isEmpty(); }

    std::unique_ptr<TMongoWire> FWire;
};
