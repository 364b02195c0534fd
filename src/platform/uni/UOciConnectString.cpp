/*
 * Builds the OCI connect string from the server text, port and database, trying in turn the Easy
 * Connect form, host:port:sid, and a plain host with direct set, before passing the text through
 * as it is. Every descriptor comes from Descriptor, which validates each part before formatting
 * it.
 */
#include "platform/uni/UOciConnectString.h"

#include "platform/uni/UUniError.h"

#include <QRegularExpression>

namespace {

void CheckDescriptorPart(const QString &value, const char *what, const QString &server)
{
    // Allows only letters, digits and _ . $ # - [ ] :, so parentheses, = and blanks cannot reach
    // the descriptor.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_.$#\\-\\[\\]:]+$"));
    if (!valid.match(value).hasMatch())
        throw EUniError(QStringLiteral("The Oracle server \"%1\" has an invalid %2 \"%3\".")
                            .arg(server, QLatin1String(what), value));
}

// connectData is "SID" or "SERVICE_NAME".
QString Descriptor(const QString &host, const QString &port, const QString &name, const QString &server,
                   const char *connectData = "SID")
{
    CheckDescriptorPart(host, "host", server);
    CheckDescriptorPart(name, connectData == QLatin1String("SID") ? "SID" : "service name", server);
    bool ok = false;
    const int portNumber = port.toInt(&ok);
    // The port is checked after host and name, as a number from 1 to 65535: "1522" passes, while
    // "0" or "abc" raise EUniError.
    if (!ok || portNumber <= 0 || portNumber > 65535)
        throw EUniError(QStringLiteral("The Oracle server \"%1\" has an invalid port \"%2\".").arg(server, port));
    return QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=%1)(PORT=%2))(CONNECT_DATA=(%3=%4)))")
        .arg(host)
        .arg(portNumber)
        .arg(QLatin1String(connectData), name);
}

} // namespace

QString OracleConnectString(const QString &server, int port, const QString &database, bool direct)
{
    const QString trimmed = server.trimmed();
    // Easy Connect "host[:port]/service" (optionally after "//"): reached by
    // service name, as pluggable and cloud databases are. Longer Easy Connect
    // forms (a server type, an instance) go to the client as they are.
    static const QRegularExpression easyConnect(QStringLiteral("^(?://)?([^:/()=\\s]+)(?::([^/]*))?/([^:/]+)$"));
    // Example: "//db1/pdb1" gives host db1, port 1521 since none is given, and SERVICE_NAME=pdb1;
    // "db1:abc/pdb1" matches too and then fails on its port.
    if (const QRegularExpressionMatch match = easyConnect.match(trimmed); match.hasMatch())
        return Descriptor(match.captured(1).trimmed(),
                          match.captured(2).trimmed().isEmpty() ? QStringLiteral("1521") : match.captured(2).trimmed(),
                          match.captured(3).trimmed(), trimmed, "SERVICE_NAME");
    const QStringList parts = trimmed.split(u':');
    // Example: "db1:1522:ORCL" gives HOST=db1, PORT=1522 and SID=ORCL; parts past the third are
    // ignored.
    if (parts.size() >= 3 && !trimmed.contains(u'/'))
        return Descriptor(parts[0].trimmed(), parts[1].trimmed(), parts[2].trimmed(), trimmed);
    // Reached only for a server with no colon; a port of 0 or less falls back to 1521.
    if (direct && parts.size() == 1 && !trimmed.isEmpty() && !database.trimmed().isEmpty())
        return Descriptor(trimmed, QString::number(port > 0 ? port : 1521), database.trimmed(), trimmed);
    // Anything else, such as a tnsnames alias, passes on as the trimmed text.
    return trimmed.isEmpty() ? database.trimmed() : trimmed;
}
