#include "mongo/UMongoHandshake.h"

#include "mongo/mongoWire.h"

namespace {

// Wire versions run from 0 to a few dozen; anything outside this range is a
// broken or hostile server, not a newer one.
constexpr int64_t MaxPlausibleWireVersion = 1000;

int32_t WireVersion(const IBSONDocumentPtr &reply, const char *name)
{
    const TVariant v = reply->Get_Item(QString::fromLatin1(name));
    if (v.IsNull() || v.IsEmpty())
        return 0; // servers before 2.6 do not say
    if (!v.IsInteger() || v.AsInt64() < 0 || v.AsInt64() > MaxPlausibleWireVersion)
        throw EMongoException(QStringLiteral("MongoWire: the server's handshake reply holds an implausible %1 (%2)")
                                  .arg(QString::fromLatin1(name), v.ToString()));
    return int32_t(v.AsInt64());
}

} // namespace

TMongoHandshake MongoHandshake(TMongoWire &wire, const QString &authDatabase, const QString &user)
{
    const QString admin = QStringLiteral("admin");
    wire.SetUseOpMsg(false); // the first message is OP_QUERY, which every server answers

    IBSONDocumentPtr isMaster = BuildBSONDocument({"isMaster", 1});
    if (!user.isEmpty())
        isMaster->Set_Item(QStringLiteral("saslSupportedMechs"),
                           (authDatabase.isEmpty() ? wire.DatabaseName() : authDatabase) + QLatin1Char('.') + user);
    const IBSONDocumentPtr reply = wire.RunCommand(admin, isMaster);

    TMongoHandshake h;
    h.MinWireVersion = WireVersion(reply, "minWireVersion");
    h.MaxWireVersion = WireVersion(reply, "maxWireVersion");
    const TVariant mechs = reply->Get_Item(QStringLiteral("saslSupportedMechs"));
    if (mechs.IsArray() && !mechs.AsArray().IsBytes()) {
        h.HasSaslSupportedMechs = true;
        for (const TVariant &m : mechs.AsArray().Items())
            if (m.Kind() == VarKind::String)
                h.SaslSupportedMechs << m.AsString();
    }
    wire.SetUseOpMsg(h.MaxWireVersion >= OpMsgWireVersion);

    // The version is for messages and logs only; a server that will not
    // tell before the logon is no reason to fail.
    try {
        const IBSONDocumentPtr info = wire.CommandReply(admin, BuildBSONDocument({"buildinfo", 1}));
        const TVariant version = info->Get_Item(QStringLiteral("version"));
        if (version.Kind() == VarKind::String)
            h.Version = version.AsString();
    } catch (const EMongoQueryError &) {
    } catch (const EMongoCommandError &) {
    } catch (const EMongoException &e) {
        // The first OP_MSG is where a server that claims a newer wire
        // version than it speaks gives itself away: it drops the connection.
        if (h.MaxWireVersion < OpMsgWireVersion || wire.Connected())
            throw;
        throw EMongoException(QStringLiteral("MongoWire: the server claims maxWireVersion %1 but does not answer "
                                             "OP_MSG (%2)")
                                  .arg(h.MaxWireVersion)
                                  .arg(e.Message()));
    }
    return h;
}
