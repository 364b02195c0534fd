/*
 * Checks Oracle statement text against an outside grammar checker that runs as a Node.js child
 * process, and turns SQL scripts and fake OCI logs into lists of statements to check.
 * OracleSyntaxErrors removes duplicate statements and hands each one to the single
 * TOracleSyntaxChecker. The checker starts the process on first use, writes one compact JSON
 * request line per statement, reads back one JSON answer line, and caches answers by statement
 * text. A failure to start or a hang is kept in FStartError, so later statements fail at once
 * without a new start. SplitSqlScript walks the script one character at a time, keeps quotes and
 * comments whole, and asks StartsPlSqlBlock whether a ";" ends the statement.
 */
#include "OracleSyntax.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <memory>
#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace TestSupport {

namespace {

// How long one answer may take before the checker counts as hung. The first
// statements of a run take a second or more while the parser warms up.
constexpr int KAnswerTimeoutMs = 120000;

// The checker process, started at the first check. Its answers are kept by
// statement text: many tests prepare the same statements.
class TOracleSyntaxChecker
{
public:
    static TOracleSyntaxChecker &Instance()
    {
        // The lambda runs once, at the first Instance call. The checker lives on the heap and is
        // never deleted, so no static destructor touches the process after the application object
        // is gone; the post routine stops it instead.
        static TOracleSyntaxChecker *checker = [] {
            auto *created = new TOracleSyntaxChecker;
            // Ends the process while the application object still exists.
            qAddPostRoutine([] { Instance().Stop(); });
            return created;
        }();
        return *checker;
    }

    // The error for the statement, empty when the grammar accepts it.
    QString Check(const QString &statement)
    {
        // A cached answer is returned even when it is empty, which means the statement was
        // accepted, so a repeated statement costs no round trip.
        if (const auto known = FAnswers.constFind(statement); known != FAnswers.constEnd())
            return *known;
        QString error;
        if (!Ask(statement, &error))
            return u"the Oracle syntax checker did not answer: "_s + error; // not kept: says nothing of the text
        // Only answers the checker actually gave reach the cache; the failure text above is built
        // fresh each time.
        FAnswers.insert(statement, error);
        return error;
    }

private:
    // Returns true at once while the process runs. A start error, once recorded, is sticky: every
    // later call returns the same message and spawns nothing.
    bool Start(QString *problem)
    {
        if (FProcess && FProcess->state() == QProcess::Running)
            return true;
        if (!FStartError.isEmpty()) {
            *problem = FStartError;
            return false;
        }
        // When the variable is unset the script path is empty, QFileInfo::exists fails, and the
        // message ends after "names no file: ".
        const QString script = qEnvironmentVariable("QM_ORACLE_SQLCHECK");
        const QString node = QStandardPaths::findExecutable(u"node"_s);
        if (!QFileInfo::exists(script))
            FStartError = u"QM_ORACLE_SQLCHECK names no file: "_s + script;
        else if (node.isEmpty())
            FStartError = u"node is not on the PATH"_s;
        if (!FStartError.isEmpty()) {
            *problem = FStartError;
            return false;
        }
        FProcess = std::make_unique<QProcess>();
        // Its complaints go to the test's own error output.
        FProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess->start(node, {script});
        if (!FProcess->waitForStarted()) {
            FStartError = u"cannot start "_s + node + u" "_s + script + u": "_s + FProcess->errorString();
            *problem = FStartError;
            return false;
        }
        return true;
    }

    bool Ask(const QString &statement, QString *error)
    {
        QString problem;
        if (!Start(&problem)) {
            *error = problem;
            return false;
        }
        // Compact JSON escapes a line break inside the SQL as \n. For example, "select
        // 1<newline>from dual" goes out as {"sql":"select 1\nfrom dual"} on one line, and the
        // added '\n' ends the request.
        const QByteArray request =
            QJsonDocument(QJsonObject{{u"sql"_s, statement}}).toJson(QJsonDocument::Compact) + '\n';
        FProcess->write(request);
        // A read may deliver part of a line, so this loops until a whole answer line is buffered;
        // each wait can last up to KAnswerTimeoutMs.
        while (!FProcess->canReadLine()) {
            // Covers both a process that exited and one that stays silent past the timeout. The
            // process is killed and dropped, and FStartError makes Start refuse any later
            // statement.
            if (FProcess->state() != QProcess::Running || !FProcess->waitForReadyRead(KAnswerTimeoutMs)) {
                *error = u"no answer (exit code %1)"_s.arg(FProcess->exitCode());
                FProcess->kill();
                FProcess->waitForFinished();
                FProcess.reset();
                FStartError = u"it stopped answering: "_s + *error; // no new start for each statement
                return false;
            }
        }
        // trimmed drops the line's newline and any carriage return before parsing.
        const QByteArray line = FProcess->readLine().trimmed();
        QJsonParseError parseError;
        const QJsonDocument answer = QJsonDocument::fromJson(line, &parseError);
        // A malformed answer fails only this statement: the process keeps running, and Check does
        // not cache the result.
        if (parseError.error != QJsonParseError::NoError || !answer.isObject()) {
            *error = u"an answer that is no JSON object: "_s + QString::fromUtf8(line);
            return false;
        }
        const QJsonObject object = answer.object();
        // "ok" true means accepted. Otherwise the "error" string is used, or the fallback text
        // when it is missing or is not a string.
        if (object.value(u"ok"_s).toBool())
            error->clear();
        else
            *error = object.value(u"error"_s).toString(u"rejected without a reason"_s);
        return true;
    }

    // Runs from the post routine. Closing stdin lets the checker finish on its own; after 10 s it
    // is killed, and the second wait reaps it.
    void Stop()
    {
        if (!FProcess)
            return;
        FProcess->closeWriteChannel(); // the checker ends at the end of its input
        if (!FProcess->waitForFinished(10000))
            FProcess->kill();
        FProcess->waitForFinished();
        FProcess.reset();
    }

    // Null until the first Start, and again after a hang or Stop.
    std::unique_ptr<QProcess> FProcess;
    // Empty while starting is still allowed; once set, it never clears.
    QString FStartError;
    // Keyed by exact statement text, so statements that differ only in blanks or case are checked
    // separately.
    QHash<QString, QString> FAnswers;
};

// Case-insensitive. After leading blanks it matches DECLARE, BEGIN, or CREATE [OR REPLACE]
// [EDITIONABLE|NONEDITIONABLE] followed by TRIGGER, PROCEDURE, FUNCTION, PACKAGE or TYPE. For
// example, "create or replace package body p" matches and "create table t" does not. \b rejects
// "begin_date", because "_" is a word character.
bool StartsPlSqlBlock(const QString &text)
{
    static const QRegularExpression start(
        u"^\\s*(declare\\b|begin\\b|create\\s+(or\\s+replace\\s+)?"
        "((editionable|noneditionable)\\s+)?(trigger|procedure|function|package|type)\\b)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return start.match(text).hasMatch();
}

// Whether the line from `pos` on holds only "/" (and blanks).
bool SlashLineAt(const QString &script, qsizetype pos, qsizetype *lineEnd)
{
    // Allows leading spaces and tabs, then exactly one "/", then spaces, tabs or CR. lineEnd is
    // left on the '\n' itself, or at the end, so the caller still sees that newline. For "  /
    // \r\nx" it returns true with lineEnd at index 5.
    qsizetype i = pos;
    while (i < script.size() && (script[i] == u' ' || script[i] == u'\t'))
        ++i;
    if (i >= script.size() || script[i] != u'/')
        return false;
    ++i;
    while (i < script.size() && (script[i] == u' ' || script[i] == u'\t' || script[i] == u'\r'))
        ++i;
    if (i < script.size() && script[i] != u'\n')
        return false;
    *lineEnd = i;
    return true;
}

} // namespace

bool OracleSyntaxCheckAvailable()
{
    // Only checks that the variable is non-empty. A wrong path still counts as available, and then
    // every statement gets Start's message.
    return !qEnvironmentVariable("QM_ORACLE_SQLCHECK").isEmpty();
}

QStringList OracleSyntaxErrors(const QStringList &statements)
{
    QStringList messages;
    if (!OracleSyntaxCheckAvailable())
        return messages;
    // removeDuplicates keeps the first occurrence in its place, so the messages follow input order
    // with one per distinct statement.
    QStringList distinct = statements;
    distinct.removeDuplicates();
    for (const QString &statement : distinct) {
        const QString error = TOracleSyntaxChecker::Instance().Check(statement);
        if (!error.isEmpty())
            messages << statement + u"\n  -> "_s + error;
    }
    return messages;
}

void ExpectOracleSyntax(const QStringList &statements)
{
    // ADD_FAILURE is non-fatal: every rejected statement is reported and the test goes on.
    for (const QString &message : OracleSyntaxErrors(statements))
        ADD_FAILURE() << "Oracle grammar rejects:\n" << message.toStdString();
}

QStringList FakeOciPreparedSql(const QStringList &logLines)
{
    // DotMatchesEverything lets the capture span line breaks. The greedy capture backtracks to the
    // last " language=N mode=N" before the end, so SQL containing " language=" stays whole. For
    // example, "OCIStmtPrepare2 sql=select 1 from dual language=1 mode=0" yields "select 1 from
    // dual".
    static const QRegularExpression prepared(u"^OCIStmtPrepare2 sql=(.*) language=\\d+ mode=\\d+$"_s,
                                             QRegularExpression::DotMatchesEverythingOption);
    QStringList sql;
    for (const QString &line : logLines)
        if (const auto match = prepared.match(line); match.hasMatch())
            sql << match.captured(1);
    return sql;
}

QStringList SplitSqlScript(const QString &script)
{
    QStringList statements;
    QString current;
    // Trims and drops empty text, so ";;" or a "/" line after a ";" adds no empty statement.
    const auto finish = [&] {
        const QString text = current.trimmed();
        if (!text.isEmpty())
            statements << text;
        current.clear();
    };
    qsizetype pos = 0;
    // Starts true so a "/" on the very first line counts.
    bool atLineStart = true;
    while (pos < script.size()) {
        qsizetype lineEnd = 0;
        // Only at the start of a line: a "/" elsewhere is division or part of a comment. The "/"
        // line itself is never added to the statement.
        if (atLineStart && SlashLineAt(script, pos, &lineEnd)) {
            finish();
            pos = lineEnd;
            continue;
        }
        const QChar c = script[pos];
        // Set from the current character only, so a line break inside a quoted literal never lets
        // a following "/" line split it.
        atLineStart = c == u'\n';
        if (c == u'\'' || c == u'"') {
            // Up to the closing quote; a doubled quote stays inside.
            qsizetype end = pos + 1;
            while (end < script.size()) {
                if (script[end] == c) {
                    // A doubled quote is skipped as a pair. For example, 'it''s' continues past
                    // the '' to the final quote.
                    if (end + 1 < script.size() && script[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // For an unclosed literal, end equals the size and qMin keeps end+1 in range, so the
            // rest of the script joins the statement.
            end = qMin(end + 1, script.size());
            current += script.mid(pos, end - pos);
            pos = end;
            continue;
        }
        if (c == u'-' && pos + 1 < script.size() && script[pos + 1] == u'-') {
            // The newline is left unconsumed so the next pass sees it and marks the line start.
            qsizetype end = script.indexOf(u'\n', pos);
            if (end < 0)
                end = script.size();
            current += script.mid(pos, end - pos);
            pos = end;
            continue;
        }
        if (c == u'/' && pos + 1 < script.size() && script[pos + 1] == u'*') {
            qsizetype end = script.indexOf(u"*/"_s, pos + 2);
            // An unclosed block comment runs to the end of the script.
            end = end < 0 ? script.size() : end + 2;
            current += script.mid(pos, end - pos);
            pos = end;
            continue;
        }
        // A PL/SQL block ends at its "/" line, whatever ";" it holds.
        if (c == u';' && !StartsPlSqlBlock(current)) {
            finish();
            ++pos;
            continue;
        }
        current += c;
        ++pos;
    }
    // Picks up a last statement that has no ";" or "/" line.
    finish();
    return statements;
}

} // namespace TestSupport
