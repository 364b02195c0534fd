#include "platform/uni/UOciConnectString.h"

#include "platform/uni/UUniError.h"

#include <QRegularExpression>

namespace {

void CheckDescriptorPart(const QString &value, const char *what, const QString &server)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_.$#\\-\\[\\]:]+$"));
    if (!valid.match(value).hasMatch())
        throw EUniError(QStringLiteral("The Oracle server \"%1\" has an invalid %2 \"%3\".")
                            .arg(server, QLatin1String(what), value));
}

QString Descriptor(const QString &host, const QString &port, const QString &sid, const QString &server)
{
    CheckDescriptorPart(host, "host", server);
    CheckDescriptorPart(sid, "SID", server);
    bool ok = false;
    const int portNumber = port.toInt(&ok);
    if (!ok || portNumber <= 0 || portNumber > 65535)
        throw EUniError(QStringLiteral("The Oracle server \"%1\" has an invalid port \"%2\".").arg(server, port));
    return QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=%1)(PORT=%2))(CONNECT_DATA=(SID=%3)))")
        .arg(host)
        .arg(portNumber)
        .arg(sid);
}

} // namespace

QString OracleConnectString(const QString &server, int port, const QString &database, bool direct)
{
    const QString trimmed = server.trimmed();
    const QStringList parts = trimmed.split(u':');
    if (parts.size() >= 3)
        return Descriptor(parts[0].trimmed(), parts[1].trimmed(), parts[2].trimmed(), trimmed);
    if (direct && parts.size() == 1 && !trimmed.isEmpty() && !database.trimmed().isEmpty())
        return Descriptor(trimmed, QString::number(port > 0 ? port : 1521), database.trimmed(), trimmed);
    return trimmed.isEmpty() ? database.trimmed() : trimmed;
}
