#pragma once

#include <QString>
#include <QStringList>

class TUniConnection;

// What can be learnt about the installed Oracle client: its home folder,
// TNS_ADMIN, whether SQL*Loader is there, and the aliases of tnsnames.ora.
// Every failure is swallowed and gives an empty answer.

// On Windows a value of the Oracle home in the local-machine registry; on
// other systems "ORACLE_HOME" comes from the environment or the usual
// Instant Client folders.
QString GetOracleHomeValue(const QString &valueName);
QString GetOracleHome();
QString GetTnsAdmin();
bool HasSqlLoader();
// Net service names defined in tnsnames.ora ("orcl.world" lists as "orcl").
QStringList GetTnsAliases();
// Aliases defined in the given tnsnames.ora text.
QStringList ParseTnsAliases(const QString &text);

// Trimmed; a text starting with a double quote loses its quotes.
QString DequoteText(const QString &text);
// Folder and name joined with one separator.
QString JoinPath(const QString &folder, const QString &name);

// The connection's "Direct" specific option.
QString ConnectionDirectOption(const TUniConnection *connection);
