#include "mongo/UMongoConnection.h"

#include "mongo/UMongoAuthenticate.h"
#include "mongo/UMongoOpen.h"

#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "mongo/bsonUtils.h"
#include "mongo/mongoAuth.h"
#include "mongo/mongoAuth3.h"
#include "mongo/mongoWire.h"

TMongoConnection::TMongoConnection() = default;

TMongoConnection::~TMongoConnection()
{
    try {
        Disconnect();
    } catch (...) {
        // Only releasing here: the server drops the session with the socket.
    }
}

void TMongoConnection::Connect()
{
    FWire.reset();
    if (Port < 1 || Port > 65535)
        throw EMongoConnectFailed(QStringLiteral("MongoWire: invalid port %1").arg(Port));
    // Built aside and kept only once it is open and logged on, so that a
    // failure on the way leaves no wire behind.
    auto wire = std::make_unique<TMongoWire>(Database);
    // Connect, TLS when asked, the handshake that picks the protocol (OP_MSG
    // from MongoDB 3.6 on) and the logon that picks the mechanism: the
    // server's list when it gives one (SCRAM-SHA-256 first), else MONGODB-CR
    // then SCRAM-SHA-1 as old servers need.
    const TMongoCredentials credentials{WithAuthentication() ? Username : QString(), Password, AuthDatabase};
    try {
        OpenMongoWire(*wire, Host, uint16_t(Port), Tls, credentials, Timeouts);
    } catch (const EMongoAuthenticationFailed &e) {
        throw Exception(e.Message());
    }
    // A server that gets through the handshake and the logon may still fail
    // the first real command; a connection that cannot ping serves no run,
    // and the reason is only known here.
    try {
        wire->CheckPing();
    } catch (const std::exception &e) {
        // Wrapped with its category: a dropped connection stays one.
        RaiseWrapped(e, QStringLiteral("MongoWire: ping to \"%1:%2\" failed: ").arg(Host).arg(Port) +
                            ExceptionMessage(e));
    }
    FWire = std::move(wire);
}

void TMongoConnection::Disconnect()
{
    if (!FWire)
        return;
    // Taken out first: the wire goes whatever the logout does.
    const std::unique_ptr<TMongoWire> wire = std::move(FWire);
    if (!WithAuthentication())
        return;
    try {
        Logout(*wire);
    } catch (const std::exception &e) {
        // A logout on a broken connection is moot; the session ends with it.
        GetLogger().Debug(QStringLiteral("TMongoConnection.Disconnect Logout: ") + ExceptionMessage(e));
    }
}

bool TMongoConnection::IsConnected() { return FWire && FWire->Ping(); }

void TMongoConnection::Interrupt() noexcept
{
    if (FWire)
        FWire->Interrupt();
}

void TMongoConnection::ClearInterrupt() noexcept
{
    if (FWire)
        FWire->ClearInterrupt();
}

bool TMongoConnection::HasOpenWire() const { return FWire && FWire->Connected(); }

TMongoWire &TMongoConnection::Wire() const
{
    if (!FWire)
        throw EMongoNotConnected(QStringLiteral("MongoWire: not connected"));
    return *FWire;
}

QString TMongoConnection::RunCommand(const QString &json)
{
    GetLogger().Debug(QStringLiteral("RunCommand: ") + json);
    TMongoWire &wire = Wire();
    return BsonToJson(wire.RunCommand(JsonToBson(json)));
}

QString TMongoConnection::GetBuildInfo() { return RunCommand(QStringLiteral("{ \"buildInfo\" : 1 }")); }
