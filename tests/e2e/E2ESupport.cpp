/*
 * Supports the end-to-end tests: starts the Python MongoDB test server and learns the port it
 * chose, runs SQL on the PostgreSQL peer over a fresh libpq connection per call, and runs the
 * program either in-process (RunSession) or as a child process (RunQuillmere). LogLines strips
 * time stamps, and the other helpers read those lines: ExitCodeTheLogCallsFor derives the exit
 * code a log implies, and AccountOf sums how every document of a run was disposed of, following
 * the log's bad-file paths into BadFileRows. Peer settings are read through
 * TestSupport::PeerSetting on each call.
 */
#include "E2ESupport.h"

#include "app/UExitCode.h"
#include "app/UQuillmere.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <libpq-fe.h>

namespace E2E {

MongoServer::MongoServer(const QString &version, const QString &seedFile, const QStringList &extra,
                         const QString &dir)
{
    // One port file per version, so servers of two versions can share a directory; port 0 lets the
    // server pick a free port and write it there.
    const QString portFile = dir + "/mongo-" + version + ".port";
    FProcess.start("/usr/bin/python3", QStringList{QM_SOURCE_DIR "/tools/mongoserver/mongoserver.py", "--port", "0",
                                                   "--port-file", portFile, "--version", version, "--seed", seedFile} +
                                           extra);
    // Polls every 100 ms, at most 300 times (about 30 s). Port stays empty if the file never shows
    // up, which callers assert on.
    for (int i = 0; i < 300 && Port.isEmpty(); ++i) {
        QThread::msleep(100);
        Port = QString::fromUtf8(TestSupport::ReadFile(portFile)).trimmed();
    }
}

MongoServer::~MongoServer()
{
    // Sends a termination request and waits up to 5 s.
    FProcess.terminate();
    FProcess.waitForFinished(5000);
}

// Availability is judged only by a configured port; no connection is tried.
bool HavePostgres() { return !TestSupport::PeerSetting("QM_PG_PORT").isEmpty(); }

namespace {

QString PgConnInfo()
{
    return QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
        .arg(TestSupport::PeerSetting("QM_PG_HOST"), TestSupport::PeerSetting("QM_PG_PORT"),
             TestSupport::PeerSetting("QM_PG_USER"), TestSupport::PeerSetting("QM_PG_PASSWORD"),
             TestSupport::PeerSetting("QM_PG_DATABASE"));
}

// Runs SQL on a fresh connection and hands its result to `take`.
template <typename F> void PgQuery(const QString &sql, F take)
{
    // Every query connects and disconnects on its own, so no state carries between calls.
    PGconn *conn = PQconnectdb(PgConnInfo().toUtf8().constData());
    PGresult *res = PQexec(conn, sql.toUtf8().constData());
    // Row-returning results go to take; commands such as drop or create succeed silently; anything
    // else adds a failure without stopping the test.
    if (PQresultStatus(res) == PGRES_TUPLES_OK)
        take(res);
    else if (PQresultStatus(res) != PGRES_COMMAND_OK)
        ADD_FAILURE() << sql.toStdString() << ": " << PQerrorMessage(conn);
    PQclear(res);
    PQfinish(conn);
}

} // namespace

// First column of the first row, e.g. "40" for a count, or an empty string when there is no row.
QString PgValue(const QString &sql)
{
    QString value;
    PgQuery(sql, [&](PGresult *res) {
        if (PQntuples(res) > 0)
            value = QString::fromUtf8(PQgetvalue(res, 0, 0));
    });
    return value;
}

// Each row joined with '|' and SQL NULL spelled NULL, e.g. "1|1.50|n1".
QStringList PgRows(const QString &sql)
{
    QStringList rows;
    PgQuery(sql, [&](PGresult *res) {
        for (int r = 0; r < PQntuples(res); ++r) {
            QStringList values;
            for (int c = 0; c < PQnfields(res); ++c)
                values << (PQgetisnull(res, r, c) ? QStringLiteral("NULL") : QString::fromUtf8(PQgetvalue(res, r, c)));
            rows << values.join('|');
        }
    });
    return rows;
}

// Column 0 is the key and column 1 the value; nullopt keeps SQL NULL apart from an empty string. A
// repeated key keeps its last row, since QMap::insert replaces.
QMap<QString, std::optional<QString>> PgKeyedValues(const QString &sql)
{
    QMap<QString, std::optional<QString>> values;
    PgQuery(sql, [&](PGresult *res) {
        for (int r = 0; r < PQntuples(res); ++r)
            values.insert(QString::fromUtf8(PQgetvalue(res, r, 0)),
                          PQgetisnull(res, r, 1) ? std::nullopt
                                                 : std::optional<QString>(QString::fromUtf8(PQgetvalue(res, r, 1))));
    });
    return values;
}

QString RunPsql(const QString &file)
{
    QDir bin(QStringLiteral("/usr/lib/postgresql"));
    // Takes the last directory in name order under /usr/lib/postgresql, else psql from PATH.
    QStringList versions = bin.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    const QString psql = versions.isEmpty() ? QStringLiteral("psql") : bin.filePath(versions.last() + "/bin/psql");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", TestSupport::PeerSetting("QM_PG_PASSWORD"));
    process.setProcessEnvironment(env);
    // -X skips the user's psqlrc, and ON_ERROR_STOP=0 runs the whole file past errors, so standard
    // error gathers every error message.
    process.start(psql, {"-X", "-q", "-v", "ON_ERROR_STOP=0", "-h", TestSupport::PeerSetting("QM_PG_HOST"), "-p",
                         TestSupport::PeerSetting("QM_PG_PORT"), "-U", TestSupport::PeerSetting("QM_PG_USER"), "-d",
                         TestSupport::PeerSetting("QM_PG_DATABASE"), "-f", file});
    if (!process.waitForFinished(120000))
        ADD_FAILURE() << "psql did not finish";
    return QString::fromUtf8(process.readAllStandardError());
}

QStringList LogLines(const QString &path)
{
    QStringList lines;
    // Log lines end in CRLF; empty lines are dropped.
    for (const QString &line : QString::fromUtf8(TestSupport::ReadFile(path)).split("\r\n", Qt::SkipEmptyParts)) {
        // Lines that continue a multi-line message have no time stamp.
        const int stamp = line.startsWith('[') ? line.indexOf("] ") : -1;
        // A line starting with '[' loses everything up to the first "] ", so only its message
        // stays; other lines are kept whole.
        lines << (stamp < 0 ? line : line.mid(stamp + 2));
    }
    return lines;
}

QString SourceSection(const QString &port)
{
    // Holds no credentials; callers append Username or Password lines.
    return "[SourceDB]\r\nHost=127.0.0.1\r\nPort=" + port + "\r\nDatabase=shop\r\n";
}

QString PgTargetSection(const QString &extra)
{
    // extra follows Password, so it can add TargetDB keys or begin another section.
    return QStringLiteral("[TargetDB]\r\nDBType=Postgres\r\nServer=%1\r\nPort=%2\r\nDatabase=%3\r\nUsername=%4\r\n"
                          "Password=%5\r\n")
               .arg(TestSupport::PeerSetting("QM_PG_HOST"), TestSupport::PeerSetting("QM_PG_PORT"),
                    TestSupport::PeerSetting("QM_PG_DATABASE"), TestSupport::PeerSetting("QM_PG_USER"),
                    TestSupport::PeerSetting("QM_PG_PASSWORD")) +
           extra;
}

QString RunSession(const TestSupport::TempDir &dir, const QString &name, const QString &text)
{
    return RunSessionWith(dir, name, text, {});
}

QString RunSessionWith(const TestSupport::TempDir &dir, const QString &name, const QString &text,
                       const QStringList &arguments)
{
    const QString session = dir.Path(name);
    TestSupport::WriteFile(session, text.toUtf8());
    const QString log = dir.Path(name + ".log");
    // Removed first so a log left from an earlier run of the same name is not read.
    QFile::remove(log);
    // Runs in this process; the exit code must match the one the log calls for, so every session
    // run also checks the two agree.
    const int exitCode =
        QuillmereMain("quillmere", QStringList{"session=" + session, "logfile=" + log} + arguments);
    const QString lines = LogLines(log).join('\n');
    EXPECT_EQ(exitCode, ExitCodeTheLogCallsFor(lines)) << lines.toStdString();
    return lines;
}

Result RunQuillmere(const QStringList &args, const QStringList &environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removes inherited password settings so only the environment list supplies them.
    env.remove("QUILLMERE_MONGO_PASSWORD");
    env.remove("QUILLMERE_TARGET_PASSWORD");
    for (const QString &setting : environment)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    process.setProcessEnvironment(env);
    process.start(QM_QUILLMERE_EXE, args);
    if (!process.waitForFinished(120000)) {
        ADD_FAILURE() << "quillmere did not end: " << args.join(' ').toStdString();
        // A run past 120 s is killed; a crash or kill gives exit code -1.
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()), QString::fromLocal8Bit(process.readAllStandardError())};
}

int ExitCodeTheLogCallsFor(const QString &log)
{
    static const QRegularExpression failed(R"(^(Convert Failed|Maxinum error count .*|Stopped|\[error\]\t.*)$)",
                                           QRegularExpression::MultilineOption);
    // Checked first: a log with both refused rows and a failure line calls for RunFailed.
    if (failed.match(log).hasMatch())
        return static_cast<int>(TExitCode::RunFailed);
    static const QRegularExpression missing(R"(^\[warn\]\tCollection ".*" does not exist in database )",
                                            QRegularExpression::MultilineOption);
    // Refused rows or a missing collection warning without any failure gives RowsRefused;
    // otherwise Success.
    if (log.contains(QLatin1String(" rows can not convert.")) || missing.match(log).hasMatch())
        return static_cast<int>(TExitCode::RowsRefused);
    return static_cast<int>(TExitCode::Success);
}

namespace {

// The sum of the first capture of every match.
int SumOf(const QString &log, const QString &pattern)
{
    int sum = 0;
    const QRegularExpression re(pattern, QRegularExpression::MultilineOption);
    // E.g. two items ending "Total Convert Records: 4" and "...: 24" sum to 28.
    for (const QRegularExpressionMatch &m : re.globalMatch(log))
        sum += m.captured(1).toInt();
    return sum;
}

} // namespace

RunAccount AccountOf(const QString &log)
{
    RunAccount account;
    account.Written = SumOf(log, "^Total Convert Records: (\\d+)$");
    // Counts rows found in the bad files, not row errors in the log.
    account.Bad = int(BadFileRows(log).size());
    account.Unmatched = SumOf(log, "^(\\d+) rows matched no row of the target$");
    const QRegularExpression notKept("Rows (\\d+) to (\\d+) were read but not kept");
    for (const QRegularExpressionMatch &m : notKept.globalMatch(log))
        account.NotKept += m.captured(2).toInt() - m.captured(1).toInt() + 1;
    return account;
}

void ExpectEveryRowAccountedFor(const QString &log, int documents, int outside, int inTarget)
{
    const RunAccount a = AccountOf(log);
    EXPECT_EQ(a.Written, inTarget) << "the log's total is not what the target holds\n" << log.toStdString();
    // Each document must be written, bad, unmatched, not kept or outside (rows the caller counts
    // as excluded), e.g. 30 = 24 written + 6 bad.
    EXPECT_EQ(documents, a.Written + a.Bad + a.Unmatched + a.NotKept + outside)
        << "written " << a.Written << ", bad " << a.Bad << ", unmatched " << a.Unmatched << ", not kept "
        << a.NotKept << ", outside " << outside << "\n"
        << log.toStdString();
}

QByteArray NumberedSeed(const QString &collection, int count, const std::function<QString(int)> &document)
{
    QStringList documents;
    for (int n = 1; n <= count; ++n)
        documents << document(n);
    // document gets 1 to count, e.g. count 2 gives {"shop": {"orders": [d(1),\nd(2)]}}.
    return ("{\"shop\": {\"" + collection + "\": [" + documents.join(",\n") + "]}}").toUtf8();
}

void MongoAdminCommand(const QString &port, const QString &command)
{
    QProcess python;
    // command is pasted as Python source into admin.command(...), so callers pass a Python
    // expression; the port arrives as sys.argv[1].
    python.start("/usr/bin/python3",
                 {"-c", "import sys; from pymongo import MongoClient; "
                        "MongoClient('127.0.0.1', int(sys.argv[1])).admin.command(" + command + ")",
                  port});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        ADD_FAILURE() << "admin command " << command.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
}

QStringList BadFilePaths(const QString &log)
{
    QStringList paths;
    // The path is the text between the prefix and the closing period; each path is kept once, so a
    // file named twice is read once.
    QRegularExpression line("Please see the Bad File: (.*)\\.$", QRegularExpression::MultilineOption);
    for (const QRegularExpressionMatch &match : line.globalMatch(log))
        if (!paths.contains(match.captured(1)))
            paths << match.captured(1);
    return paths;
}

QStringList BadFileRows(const QString &log)
{
    QStringList rows;
    for (const QString &path : BadFilePaths(log)) {
        QString text = QString::fromUtf8(TestSupport::ReadFile(path));
        // A leading byte order mark is removed so the first row compares as written.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        rows << text.split("\r\n", Qt::SkipEmptyParts); // no reader of ours writes a header
    }
    return rows;
}

QStringList PymongoRows(const QString &port, const QString &collection, const QStringList &fieldKinds,
                        const QString &filter, const QString &sort)
{
    QProcess python;
    // The script gets port, database shop, collection, filter and sort, then the field kinds; it
    // prints one row per line. A failure returns no rows.
    QStringList args{QM_SOURCE_DIR "/tests/e2e/pymongo_rows.py", port, "shop", collection, filter, sort};
    python.start("/usr/bin/python3", args + fieldKinds);
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "pymongo_rows.py: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

void SetShopReaderLogon(TMongoLogonOption &mongo, const QString &port, const QString &user, const QString &password)
{
    mongo.Host = "127.0.0.1";
    mongo.Port = port.toInt();
    mongo.Database = "shop";
    mongo.Username = user;
    mongo.Password = password;
}

void SetPgPeerLogon(TPostgresDBLogonOption &pg)
{
    pg.Server = TestSupport::PeerSetting("QM_PG_HOST");
    pg.Port = TestSupport::PeerSetting("QM_PG_PORT").toInt();
    pg.Database = TestSupport::PeerSetting("QM_PG_DATABASE");
    pg.Username = TestSupport::PeerSetting("QM_PG_USER");
    pg.Password = TestSupport::PeerSetting("QM_PG_PASSWORD");
}

QByteArray OrdersToTableSession(const QString &table)
{
    // Converts orders into the given table, mapping orderNo and note to order_no and note.
    return "[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\n"
           "DestType=Table\r\nSourceCollection=orders\r\nDestSchema=public\r\n"
           "DestTable=" + table.toUtf8() + "\r\nLoadType=0\r\nMapColumns=1\r\nColumns=1|2\r\n"
           "SelectedColumnNames=orderNo|note\r\nDestFields=order_no;;;|note;;;\r\n";
}

} // namespace E2E
