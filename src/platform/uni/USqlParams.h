#pragma once

#include <QString>
#include <QStringList>

// How parameters reach the driver: Oracle binds the ":name" markers by name,
// so the text stays as written; libpq wants "$1".."$n".
enum class TParamMarkers { Named, Numbered };

// A statement text with its parameters found.
struct TParsedSql
{
    QString Sql;            // the text for the driver
    QStringList ParamNames; // distinct names (compared without case) in order of first use
};

// Finds the ":name" parameters of a statement. A ":" inside literals, quoted
// names and comments, a PostgreSQL "::" cast and a PL/SQL ":=" are not
// parameters. With Numbered markers each name becomes "$k", k being its
// place in ParamNames (a name used twice gets the same number), and a ":"
// followed by a digit (an array slice such as a[1:2]) stays as it is.
TParsedSql ParseSqlParams(const QString &sql, TParamMarkers markers);
