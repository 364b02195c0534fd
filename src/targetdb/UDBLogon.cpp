/*
 * Owns one target connection, an SSH tunnel and the logon option for the kind, and connects them
 * in a fixed sequence. Settings load into the option, which applies them to the connection and
 * tunnel, and an empty password is filled from the fallback. Where asked, the tunnel opens and the
 * connection is redirected to it; then the connection opens and the option runs its after-connect
 * step. SetKind must succeed before any connect method, since those methods dereference the logon
 * option.
 */
#include "targetdb/UDBLogon.h"

#include "targetdb/UDBHelper.h"
#include "targetdb/UDBKinds.h"
#include "targetdb/UDBLogonOption.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "targetdb/USSHConnection.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"

namespace {

// The database port the tunnel leads to: the port inside an Oracle connect
// string "host:port:sid", else the connection's port.
int TunnelDestinationPort(const TUniConnection &connection)
{
    const QStringList parts = connection.Server().split(u':');
    if (parts.size() >= 3) {
        bool ok = false;
        // Example: "db1:1522:ORCL" gives 1522; a plain host falls back to Port(), or to 1521 when
        // that is not positive.
        const int port = parts[1].toInt(&ok);
        if (ok)
            return port;
    }
    return connection.Port() > 0 ? connection.Port() : 1521;
}

// Sends the connection to the local end of the tunnel.
void PointConnectionAtTunnel(TUniConnection &connection, int localPort)
{
    QStringList parts = connection.Server().split(u':');
    if (parts.size() >= 3) {
        parts[0] = QStringLiteral("127.0.0.1");
        parts[1] = QString::number(localPort);
        connection.SetServer(parts.join(u':'));
    } else {
        connection.SetServer(QStringLiteral("127.0.0.1"));
    }
    connection.SetPort(localPort);
}

} // namespace

TDBLogon::TDBLogon(const QString &kind)
    : FConnection(std::make_unique<TUniConnection>()), FTunnel(std::make_unique<TSSHConnection>())
{
    // The connection and tunnel exist before SetKind because SetKind disconnects both.
    SetKind(kind);
}

TDBLogon::~TDBLogon()
{
    FLogonOption.reset();
    FTunnel->CloseTunnel();
    FConnection->Disconnect();
}

void TDBLogon::SetKind(const QString &kind)
{
    // An empty kind means Oracle, and the same kind with an option already made is a no-op that
    // keeps the current connection.
    const QString normalized = NormalizeDBKind(kind.isEmpty() ? QStringLiteral("Oracle") : kind);
    if (normalized == FKind && FLogonOption)
        return;
    auto option = CreateDBLogonOption(normalized);  // raises for an unknown kind
    // The option is created before disconnecting, so an unknown kind leaves the logon and its
    // connection untouched.
    Disconnect();
    FKind = normalized;
    FLogonOption = std::move(option);
    FConnection->SetProviderName(DBKindToProviderName(FKind));
    FLogonOption->PrepareConnection(*FConnection);
}

void TDBLogon::ApplyFallbackPassword()
{
    // A password from the settings wins; the fallback only fills an empty one.
    if (FConnection->Password().isEmpty())
        FConnection->SetPassword(FFallbackPassword);
}

bool TDBLogon::FinishConnect()
{
    const bool connected = FConnection->Connected();
    // AfterConnect runs only on a live connection; the result reports whether connecting
    // succeeded.
    if (connected)
        FLogonOption->AfterConnect(*FConnection);
    return connected;
}

bool TDBLogon::ConnectFromIni(const QString &fileName, const QString &section)
{
    FLogonOption->LoadFromIni(fileName, section);
    FLogonOption->ApplyToConnectionAndTunnel(*FConnection, FTunnel.get());
    ApplyFallbackPassword();
    // A tunnel failure raises before any connect attempt, with the database name and the SSH stage
    // in the message.
    if (FLogonOption->UseSSH) {
        try {
            FTunnel->DestPort = TunnelDestinationPort(*FConnection);
            FTunnel->OpenTunnel();
            PointConnectionAtTunnel(*FConnection, FTunnel->LocalPort());
        } catch (const std::exception &e) {
            RaiseWrapped(e, QStringLiteral("Can not via ini login database ") + FConnection->Database() +
                            QStringLiteral(". At SSH connect: ") + ExceptionMessage(e));
        }
    }
    try {
        FConnection->Connect();
    } catch (const std::exception &e) {
        RaiseWrapped(e, QStringLiteral("Can not via ini login database ") + FConnection->Database() +
                        QStringLiteral(". ") + ExceptionMessage(e));
    }
    return FinishConnect();
}

bool TDBLogon::ConnectFromParams(const QStringList &params)
{
    FLogonOption->LoadFromParams(params);
    FLogonOption->ApplyToConnectionAndTunnel(*FConnection, FTunnel.get());
    ApplyFallbackPassword();
    try {
        FConnection->Connect();
    } catch (const std::exception &e) {
        RaiseWrapped(e, QStringLiteral("Can not via cmd login database ") + FConnection->Database() +
                        QStringLiteral(". ") + ExceptionMessage(e));
    }
    return FinishConnect();
}

bool TDBLogon::ConnectWithOption()
{
    Disconnect();
    FLogonOption->ApplyToConnectionAndTunnel(*FConnection, FTunnel.get());
    ApplyFallbackPassword();
    // Any failure, including one from Connect, closes the tunnel and rethrows the error unchanged,
    // so no tunnel is left open.
    try {
        if (FLogonOption->UseSSH) {
            FTunnel->DestPort = TunnelDestinationPort(*FConnection);
            FTunnel->OpenTunnel();
            PointConnectionAtTunnel(*FConnection, FTunnel->LocalPort());
        }
        FConnection->Connect();
    } catch (...) {
        FTunnel->CloseTunnel();
        throw;
    }
    return FinishConnect();
}

bool TDBLogon::EnsureConnected()
{
    bool connected = false;
    try {
        // A kind without test SQL relies on Connected(); otherwise the test query must open, and
        // any exception counts as a lost connection.
        const QString testSql = CreateDBHelper(FKind)->GetTestSql();
        if (testSql.isEmpty()) {
            connected = FConnection->Connected();
        } else if (FConnection->Connected()) {
            TUniQuery query(FConnection.get());
            query.SetSQL(testSql);
            query.Open();
            connected = true;
        }
    } catch (const std::exception &) {
        connected = false;
    }
    if (connected)
        return true;
    // Only one reconnect is attempted and its error is only logged; the final Connected() state is
    // the answer.
    try {
        FConnection->Disconnect();
        FConnection->Connect();
    } catch (const std::exception &e) {
        GetLogger().Error(ExceptionMessage(e));
    }
    return FConnection->Connected();
}

void TDBLogon::Disconnect()
{
    FConnection->Disconnect();
    FTunnel->CloseTunnel();
}

QString TDBLogon::GetConnectionTitle() const { return FLogonOption->GetConnectionTitle(*FConnection); }
