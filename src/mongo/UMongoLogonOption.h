#pragma once

#include "targetdb/ULogonOption.h"
#include "mongo/simpleSock.h"

class TMongoConnection;

// The MongoDB logon settings in their three stored forms: an entry of the
// per-user recent-logon list, the "SourceDB" section of a session file and
// the command-line arguments. The password lives in the base class and is
// enciphered wherever it is stored.
class TMongoLogonOption : public TLogonOption
{
public:
    QString Host;
    int Port = 27017;
    // The database worked in; also the one authenticated against.
    QString Database;
    // Empty: no authentication.
    QString Username;
    // Modern servers: the database holding the user, and TLS.
    QString AuthDatabase;
    bool Tls = false;
    QString TlsCAFile;
    bool TlsAllowInvalidCertificates = false;
    // "ConnectTimeoutMS" and "SocketTimeoutMS" (0: no time-out), in the
    // session file's section and on the command line.
    TSocketTimeouts Timeouts;

    QString GetRegistryKey() const override { return QStringLiteral("Software\\Brindlex\\MongoList"); }
    // False with "Please enter Host (hostname or ip)." when Host is empty.
    bool Validate() override;
    void LoadFromRegistry(const QString &entryName) override;
    void SaveToRegistry(const QString &entryName) const override;
    // Missing keys give Host "localhost", Port 27017, Database "test", no user
    // and the default time-outs; a Port or time-out that is no number (or a
    // time-out below 0) raises EIniFileError naming the key.
    void LoadFromIni(const QString &fileName, const QString &section) override;
    void SaveToIni(const QString &fileName, const QString &section) const override;
    QString GetLogonKind() const override { return QStringLiteral("Mongo"); }
    // Reads Host, Port, Database, Username and Password (names without
    // regard to case, values trimmed), and the time-outs. A Port or time-out
    // that is not a number raises EConvertError.
    void LoadFromParams(const QStringList &params) override;
    // The " mongo_username=... mongo_port=..." text the batch-file dialog
    // shows. It holds the plain password: display it, never log it.
    QString GetCmdLineParams() const override;

    void ApplyToConnection(TMongoConnection &connection) const;
    // Username + "@" + Host + ":" + Port + ":" + Database of the connection.
    QString GetConnectionTitle(const TMongoConnection &connection) const;
};
