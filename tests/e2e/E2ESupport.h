#pragma once

#include "TestSupport.h"
#include "mongo/UMongoLogonOption.h"
#include "targetdb/UPostgresDBLogonOption.h"

#include <QMap>
#include <QProcess>
#include <optional>
#include <QString>
#include <QStringList>
#include <functional>

// Helpers for whole command-line runs: a MongoDB test server seeded from an
// Extended JSON file, the throwaway PostgreSQL cluster, session files and
// their logs.
namespace E2E {

// A MongoDB test server of the project, seeded from an Extended JSON file
// ({"db": {"collection": [documents]}}); stopped when destroyed.
class MongoServer
{
public:
    MongoServer(const QString &version, const QString &seedFile, const QStringList &extra, const QString &dir);
    ~MongoServer();
    QString Port; // empty when the server did not start

private:
    QProcess FProcess;
};

// True when the PostgreSQL peer is there (scripts/test starts it).
bool HavePostgres();
// Runs SQL on the target and returns the first value of the first row.
QString PgValue(const QString &sql);
// Every row of a query as "v1|v2|...", NULL written as "NULL".
QStringList PgRows(const QString &sql);
// A query of two columns as first column → second; NULL as no value.
QMap<QString, std::optional<QString>> PgKeyedValues(const QString &sql);
// Runs an SQL script file through psql, going on after a failing statement;
// returns psql's error output.
QString RunPsql(const QString &file);

// The log's lines without their time stamps.
QStringList LogLines(const QString &path);

QString SourceSection(const QString &port);
QString PgTargetSection(const QString &extra = QString());

// Fill in the logons of an unattended run: the test server's "shop" database
// as the given reader, and the PostgreSQL peer.
void SetShopReaderLogon(TMongoLogonOption &mongo, const QString &port, const QString &user, const QString &password);
void SetPgPeerLogon(TPostgresDBLogonOption &pg);

// A collection-to-table session copying the "orders" documents' orderNo and
// note into the columns order_no and note of public.<table>.
QByteArray OrdersToTableSession(const QString &table);

// Writes the session file `name` into `dir`, runs it from the command line
// and returns its log; the run's exit code must be the one its log calls for.
QString RunSession(const TestSupport::TempDir &dir, const QString &name, const QString &text);
// The exit code a run log's own lines call for: failed items, the error
// limit, a stop or an error of the command line mean failure; rows that
// could not be converted, or a collection that does not exist, mean refused
// rows.
int ExitCodeTheLogCallsFor(const QString &log);

// The same with more command-line arguments (logon arguments, say).
QString RunSessionWith(const TestSupport::TempDir &dir, const QString &name, const QString &text,
                       const QStringList &arguments);

// What a run of the quillmere executable gave: its exit code (-1 when it
// did not end normally) and what it wrote.
struct Result
{
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs the quillmere executable itself, as an operator or a scheduler
// would; `environment` adds NAME=value settings (the passwords of the
// environment are left out unless given there).
Result RunQuillmere(const QStringList &args, const QStringList &environment = {});

// What the log of a run says became of the rows it read: written and kept
// ("Total Convert Records"), in the bad-row files it names, matched by no
// row of the target, or read but not kept when a connection was lost.
struct RunAccount
{
    int Written = 0;
    int Bad = 0;
    int Unmatched = 0;
    int NotKept = 0;
};
RunAccount AccountOf(const QString &log);
// Every document is accounted for: documents = written + bad + unmatched +
// not kept + outside (outside the rows window, or never read), and the
// target holds exactly the rows the log says were written (`inTarget`: the
// rows of this run counted in the target).
void ExpectEveryRowAccountedFor(const QString &log, int documents, int outside, int inTarget);

// An Extended JSON seed {"shop": {collection: [documents]}} of numbered
// documents: document n (from 1) is made by `document(n)`.
QByteArray NumberedSeed(const QString &collection, int count, const std::function<QString(int)> &document);

// Runs a command on the MongoDB test server through pymongo (the admin
// database): configureFailPoint and the like. The command is Python
// keyword syntax after the command's name, e.g.
// "'configureFailPoint', 'failCommand', mode={'skip': 2}, data={...}".
void MongoAdminCommand(const QString &port, const QString &command);

// The paths named by the log's "Please see the Bad File: <path>." lines.
QStringList BadFilePaths(const QString &log);
// The rows of the bad-row files a log names.
QStringList BadFileRows(const QString &log);

// What pymongo reads from a collection of the test server, with each field
// converted as the given kind ("int", "decimal2", "datetime", "text") the way
// PostgreSQL prints it. A document whose value cannot be converted comes back
// as "bad|<first value>". `filter` is a JSON query document.
QStringList PymongoRows(const QString &port, const QString &collection, const QStringList &fieldKinds,
                        const QString &filter = QStringLiteral("{}"), const QString &sort = QString());

} // namespace E2E
