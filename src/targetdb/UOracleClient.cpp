/*
 * Finds an Oracle client on this machine and what it offers. On Windows the home folder and
 * TNS_ADMIN come from the registry; elsewhere they come from ORACLE_HOME and the usual Instant
 * Client folders. It also reports whether SQL*Loader is present and lists the net service aliases
 * of a tnsnames.ora. GetTnsAliases picks the file from TNS_ADMIN or from under the home, and
 * ParseTnsAliases extracts the alias names from its text. DequoteText, JoinPath and
 * ConnectionDirectOption are small string helpers.
 */
#include "targetdb/UOracleClient.h"

#include "platform/ULog.h"
#include "platform/uni/UUniConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// tnsnames.ora files are small; anything past this is not one.
constexpr qint64 kMaxTnsNamesSize = 16 * 1024 * 1024;

#ifdef Q_OS_WIN
QString ReadOracleKeyValue(const QString &subKey, const QString &valueName)
{
    // Reads HKEY_LOCAL_MACHINE\SOFTWARE\ORACLE\<subKey>; an absent key or value gives an empty
    // string.
    QSettings key(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE\\") + subKey, QSettings::NativeFormat);
    return key.value(valueName).toString();
}
#endif

} // namespace

QString GetOracleHomeValue(const QString &valueName)
{
#ifdef Q_OS_WIN
    // HOME0 is tried first.
    QString value = ReadOracleKeyValue(QStringLiteral("HOME0"), valueName);
    if (!value.isEmpty())
        return value;
    QSettings oracle(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\ORACLE"), QSettings::NativeFormat);
    const QStringList subKeys = oracle.childGroups();
    // Among subkeys whose names start with "KEY" in any case, the last one listed wins, e.g. KEY_A
    // then KEY_B gives KEY_B.
    QString lastKey;
    for (const QString &sub : subKeys)
        if (sub.toUpper().startsWith(QLatin1String("KEY")))
            lastKey = sub;
    if (!lastKey.isEmpty()) {
        value = ReadOracleKeyValue(lastKey, valueName);
        if (!value.isEmpty())
            return value;
    }
    // The last resort tries every subkey in listed order, including those already tried.
    for (const QString &sub : subKeys) {
        value = ReadOracleKeyValue(sub, valueName);
        if (!value.isEmpty())
            return value;
    }
    return {};
#else
    // Off Windows only ORACLE_HOME is looked up, so a TNS_ADMIN request returns empty here and
    // GetTnsAdmin falls back to the environment.
    if (valueName != QLatin1String("ORACLE_HOME"))
        return {};
    const QString fromEnv = qEnvironmentVariable("ORACLE_HOME");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // Instant Client packages install under these folders.
    for (const QString &pattern : {QStringLiteral("/usr/lib/oracle"), QStringLiteral("/opt/oracle")}) {
        QDir root(pattern);
        if (!root.exists())
            continue;
        // Names are taken in reverse order, so "instantclient_21_1" comes before
        // "instantclient_19_8". An instantclient folder is returned itself; any other folder
        // counts only through its client64 subfolder. The first match in the first existing root
        // wins.
        for (const QFileInfo &entry : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed)) {
            if (entry.fileName().startsWith(QLatin1String("instantclient")))
                return entry.absoluteFilePath();
            const QString client64 = entry.absoluteFilePath() + QStringLiteral("/client64");
            if (QFileInfo(client64).isDir())
                return client64;
        }
    }
    return {};
#endif
}

QString GetOracleHome() { return GetOracleHomeValue(QStringLiteral("ORACLE_HOME")); }

QString GetTnsAdmin()
{
    // The lookup order is the home's registry value, then the process environment, then, on
    // Windows, the user's environment key.
    QString value = GetOracleHomeValue(QStringLiteral("TNS_ADMIN"));
    if (value.isEmpty())
        value = qEnvironmentVariable("TNS_ADMIN");
#ifdef Q_OS_WIN
    if (value.isEmpty())
        value = QSettings(QStringLiteral("HKEY_CURRENT_USER\\Environment"), QSettings::NativeFormat)
                    .value(QStringLiteral("TNS_ADMIN"))
                    .toString();
#endif
    return value;
}

bool HasSqlLoader()
{
    const QString home = GetOracleHome();
    if (home.isEmpty())
        return false;
#ifdef Q_OS_WIN
    return QFileInfo::exists(JoinPath(home, QStringLiteral("bin\\sqlldr.exe")));
#else
    // Off Windows, sqlldr is accepted either under bin or directly in the home folder.
    return QFileInfo::exists(JoinPath(home, QStringLiteral("bin/sqlldr"))) ||
           QFileInfo::exists(JoinPath(home, QStringLiteral("sqlldr")));
#endif
}

QStringList ParseTnsAliases(const QString &text)
{
    QStringList aliases;
    QString name;
    // depth counts open parentheses, and only text at depth 0 builds names, so everything inside a
    // descriptor is skipped.
    int depth = 0;
    bool afterDot = false;
    for (const QString &rawLine : text.split(u'\n')) {
        // Only whole comment lines are skipped; a '#' later in a line can be part of a token.
        if (rawLine.trimmed().startsWith(u'#'))
            continue;
        const QString line = rawLine;
        int i = 0;
        while (i < line.size()) {
            const QChar c = line[i];
            if (c == u'(') {
                ++depth;
                ++i;
            } else if (c == u')') {
                // Clamped at 0, so a stray ")" cannot make the depth negative.
                depth = qMax(0, depth - 1);
                ++i;
            } else if (depth > 0 || c.isSpace()) {
                ++i;
            } else if (c == u'=') {
                if (!name.isEmpty())
                    aliases << name;
                name.clear();
                afterDot = false;
                ++i;
            } else if (c == u'.') {
                // A dot joins the next token to the name, except a "WORLD" domain, which is
                // dropped: "ORCL.WORLD =" gives "ORCL", and "SALES.EX.COM =" gives "SALES.EX.COM".
                afterDot = true;
                ++i;
            } else if (c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'$' || c == u'#') {
                // A '-' can start a token but not continue one, so it becomes a token of its own
                // that is still appended: "MY-DB" gives "MY" + "-" + "DB".
                int end = i;
                while (end < line.size() &&
                       (line[end].isLetterOrNumber() || line[end] == u'_' || line[end] == u'$' || line[end] == u'#'))
                    ++end;
                if (end == i)
                    end = i + 1;  // a lone "-"
                const QString token = line.mid(i, end - i);
                if (afterDot) {
                    if (token.compare(QLatin1String("WORLD"), Qt::CaseInsensitive) != 0)
                        name += u'.' + token;
                    afterDot = false;
                } else {
                    name += token;
                }
                i = end;
            } else {
                // Any other character at depth 0 is ignored.
                ++i;
            }
        }
    }
    return aliases;
}

QStringList GetTnsAliases()
{
    try {
        const QString home = GetOracleHome();
        QStringList candidates;
        const QString tnsAdmin = GetTnsAdmin();
        if (!tnsAdmin.isEmpty())
            candidates << JoinPath(tnsAdmin, QStringLiteral("tnsnames.ora"));
        if (!home.isEmpty()) {
            candidates << JoinPath(home, QStringLiteral("network/admin/tnsnames.ora"));
            candidates << JoinPath(home, QStringLiteral("net80/admin/tnsnames.ora"));
        }
        // Only the first candidate that exists is used; a file that is too large or cannot be
        // opened ends the search with no aliases.
        for (const QString &path : candidates) {
            QFile file(path);
            if (!file.exists())
                continue;
            if (file.size() > kMaxTnsNamesSize) {
                GetLogger().Error(QStringLiteral("tnsnames.ora too large, ignored: ") + path);
                return {};
            }
            if (!file.open(QIODevice::ReadOnly))
                return {};
            // The file's bytes are read as UTF-8.
            return ParseTnsAliases(QString::fromUtf8(file.readAll()));
        }
    } catch (...) {
        // Whatever was found so far is all we can offer.
    }
    return {};
}

QString DequoteText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Text without a leading quote comes back trimmed. With one, a trailing quote is also dropped
    // when present: "\"abc\"" and "\"abc" both give abc.
    if (!trimmed.startsWith(u'"'))
        return trimmed;
    QString inner = trimmed.mid(1);
    if (inner.endsWith(u'"'))
        inner.chop(1);
    return inner;
}

QString JoinPath(const QString &folder, const QString &name)
{
    // A folder that already ends in a separator gets none added; otherwise QDir::separator is
    // used, which is '\' on Windows and '/' elsewhere.
    if (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder + name;
    return folder + QDir::separator() + name;
}

QString ConnectionDirectOption(const TUniConnection *connection)
{
    // A null connection gives an empty option.
    return connection ? connection->SpecificOption(QStringLiteral("Direct")) : QString();
}
