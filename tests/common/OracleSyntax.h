#pragma once

#include <QString>
#include <QStringList>

// Syntax checks of Oracle statements by an independent grammar: the PL/SQL
// parser of tools/sqlcheck, which shares no code with the product.
// QM_ORACLE_SQLCHECK names the checker's script (scripts/test sets it); the
// checker runs under Node.js, started at the first check and kept for the
// life of the test executable. Without the variable nothing is checked.
namespace TestSupport {

// Whether QM_ORACLE_SQLCHECK names a checker, so the statements are checked.
bool OracleSyntaxCheckAvailable();

// One message per distinct statement the grammar rejects: the statement, then
// "\n  -> <line>:<col> <error>". Each statement is one statement as the
// server gets it, without a terminating ";" (PL/SQL blocks keep their
// "END;"). Empty when every statement passes or when no checker is set.
// When the checker is set but cannot run, every statement gets a message.
QStringList OracleSyntaxErrors(const QStringList &statements);

// A failure of the current test for each statement the grammar rejects.
void ExpectOracleSyntax(const QStringList &statements);

// The SQL texts of the "OCIStmtPrepare2 sql=<text> language=N mode=N" lines of
// a fake OCI log (tools/fakeoci), in order. The log shows line breaks of a
// statement as blanks.
QStringList FakeOciPreparedSql(const QStringList &logLines);

// The statements of an SQL script, each without its ";" and without the
// white space around it. A ";" inside a quoted literal or identifier or a
// comment ends nothing; a line holding only "/" ends a PL/SQL block.
QStringList SplitSqlScript(const QString &script);

} // namespace TestSupport
