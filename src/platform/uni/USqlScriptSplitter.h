#pragma once

#include <QString>
#include <QStringList>

// Whether the script may hold Oracle PL/SQL units, whose bodies contain ";"
// and end only at a line holding "/".
enum class TScriptDialect { Oracle, PostgreSQL };

// Splits a multi-statement script into statements: at each ";" outside
// literals and comments, and at each line that holds only "/". With the
// Oracle dialect a statement that opens a PL/SQL unit (DECLARE, BEGIN, or
// CREATE [OR REPLACE] FUNCTION, PROCEDURE, PACKAGE, TRIGGER, TYPE) keeps its
// semicolons and ends only at a "/" line or the end of the script. The
// terminating ";" of a plain statement is dropped; statements holding only
// white space and comments are left out; each statement is trimmed.
QStringList SplitSqlScript(const QString &script, TScriptDialect dialect);
