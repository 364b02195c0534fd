#include "E2ESupport.h"

#include "engine/UIterativeConverter.h"

#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

// Whole command-line runs, MongoDB test server → PostgreSQL, where something
// goes wrong on the way: a commit the target refuses, a connection that is
// killed, documents that cannot be read, a rows window, names that look like
// query syntax. After each run every document read is accounted for (see
// ExpectEveryRowAccountedFor) and the log says what happened.
using namespace E2E;

namespace {

// The numbered documents {"n": n, "note": "note n"} of a collection.
QString NoteDocument(int n) { return QStringLiteral(R"({"n": %1, "note": "note %1"})").arg(n); }

// The n values of the bad-row files a log names (the field that is all
// digits), in file order.
QList<int> BadNumbers(const QString &log)
{
    QList<int> numbers;
    static const QRegularExpression digits("^\"(\\d+)\"$");
    for (const QString &row : BadFileRows(log))
        for (const QString &field : row.split(','))
            if (const auto m = digits.match(field); m.hasMatch())
                numbers << m.captured(1).toInt();
    return numbers;
}

QList<int> Range(int first, int last)
{
    QList<int> numbers;
    for (int n = first; n <= last; ++n)
        numbers << n;
    return numbers;
}

QList<int> TargetNumbers(const QString &table)
{
    QList<int> numbers;
    for (const QString &row : PgRows("select n from " + table + " order by n"))
        numbers << row.toInt();
    return numbers;
}

class RowAccountingRuns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HavePostgres())
            GTEST_SKIP() << "no PostgreSQL peer";
    }
    void TearDown() override { TIterativeConverter::SetProcessEventsHook({}); }

    // A MongoDB test server seeded with `seed`.
    void StartServer(const QByteArray &seed, const QStringList &extra = {}, const QString &version = "6.0")
    {
        TestSupport::WriteFile(dir.Path("seed.json"), seed);
        server = std::make_unique<MongoServer>(version, dir.Path("seed.json"), extra, dir.Path());
        ASSERT_FALSE(server->Port.isEmpty()) << "MongoDB test server did not start";
    }

    // A table of the documents' two fields, n and note.
    static void CreateTable(const QString &table, const QString &constraint = QString())
    {
        PgValue("drop table if exists " + table);
        PgValue("create table " + table + " (n integer, note text" + constraint + ")");
    }

    // One collection (or, with "query", one query) into one table.
    QString Session(const QString &table, const QString &source, const QString &extra = QString()) const
    {
        const QString convert =
            source.contains(".find(")
                ? "ConvertType=MongoQueryToTable\r\nSourceType=MongoQuery\r\nDestType=Table\r\nQuery=" + source
                : "ConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\nDestType=Table\r\n"
                  "SourceCollection=" + source;
        return SourceSection(server->Port) + PgTargetSection() + "[Convert]\r\n" + convert +
               "\r\nMapColumns=1\r\nColumns=1|2\r\nSelectedColumnNames=n|note\r\nIncludeMongoID=0\r\n"
               "DestSchema=public\r\nDestTable=" + table + "\r\nLoadType=0\r\nDestFields=n;;;|note;;;\r\n"
               "ErrorsToAllow=0\r\n" + extra;
    }

    TestSupport::TempDir dir;
    std::unique_ptr<MongoServer> server;
};

} // namespace

// A deferred unique key fails the commit, not the row: the rows of that
// transaction go to the bad-row file with the commit's error, the next
// transaction starts properly, and the totals say so.
TEST_F(RowAccountingRuns, AFailedCommitPutsItsTransactionInTheBadFile)
{
    struct Case
    {
        const char *name;
        int collidingWith; // document n + 1 repeats document n's key
        QList<int> kept, bad;
    } cases[] = {
        {"first commit", 5, Range(1001, 1200), Range(1, 1000)},
        {"final commit", 1105, Range(1, 1000), Range(1001, 1200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartServer(NumberedSeed("docs", 1200, [&](int n) {
            return QStringLiteral(R"({"n": %1, "note": "key %2"})").arg(n).arg(n == c.collidingWith + 1 ? n - 1 : n);
        }));
        CreateTable("acc_deferred", ", constraint acc_deferred_note unique (note) deferrable initially deferred");
        const QString log = RunSession(dir, "deferred.uld", Session("acc_deferred", "docs"));

        EXPECT_EQ(TargetNumbers("acc_deferred"), c.kept) << log.toStdString();
        EXPECT_EQ(BadNumbers(log), c.bad);
        EXPECT_TRUE(log.contains(QStringLiteral("Commit Error, rows %1 to %2: their transaction could not be "
                                                "committed; its %3 rows are in the bad-row file.\nCOMMIT\n")
                                     .arg(c.bad.first())
                                     .arg(c.bad.last())
                                     .arg(c.bad.size())))
            << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("%1 records    Elapsed: ").arg(c.kept.size())));
        ExpectEveryRowAccountedFor(log, 1200, 0, c.kept.size());
        server.reset();
    }
}

// A connection killed from a second session in the middle of an item stops
// the item: the rows committed before stay, the rows after the last commit
// are reported as not kept, and none of them is called a bad row.
TEST_F(RowAccountingRuns, ATargetConnectionKilledMidItemStopsTheItemWithoutBadRows)
{
    StartServer(NumberedSeed("docs", 3000, NoteDocument));
    CreateTable("acc_killed");
    int rows = 0;
    TIterativeConverter::SetProcessEventsHook([&rows] {
        if (++rows != 1500)
            return;
        PgValue("select pg_terminate_backend(pid) from pg_stat_activity where application_name = 'Quillmere'");
        for (int i = 0; i < 100 && PgValue("select count(*) from pg_stat_activity where application_name = "
                                           "'Quillmere'") != "0";
             ++i)
            QThread::msleep(50);
    });
    const QString log = RunSession(dir, "killed.uld", Session("acc_killed", "docs"));

    EXPECT_EQ(TargetNumbers("acc_killed"), Range(1, 1000)) << log.toStdString();
    EXPECT_EQ(BadFilePaths(log), QStringList());
    EXPECT_TRUE(log.contains("Convert Failed")) << log.toStdString();
    EXPECT_TRUE(log.contains("Connection Lost, at: Row 1501\nThe connection to the target database was lost; the "
                             "item stops. 1000 rows of the item are kept in the target. Rows 1001 to 1501 were read "
                             "but not kept; they are not in the bad-row file."))
        << log.toStdString();
    EXPECT_TRUE(log.contains("terminating connection due to administrator command")) << log.toStdString();
    EXPECT_TRUE(log.contains("Total Convert Records: 1000"));
    ExpectEveryRowAccountedFor(log, 3000, 3000 - 1501, 1000);
}

// A MongoDB server that drops the connection during a get-more: the rows read
// before are written and kept, the item stops, and the log says that the
// documents after the last row read were not read.
TEST_F(RowAccountingRuns, ASourceConnectionDroppedMidReadStopsTheItemAndKeepsWhatWasRead)
{
    StartServer(NumberedSeed("docs", 1000, NoteDocument));
    CreateTable("acc_dropped");
    // Two get-mores pass (111 documents each after the first 111), the third
    // finds the connection closed.
    MongoAdminCommand(server->Port, "'configureFailPoint', 'failCommand', mode={'skip': 2}, "
                                    "data={'failCommands': ['getMore'], 'closeConnection': True}");
    const QString log = RunSession(dir, "dropped.uld", Session("acc_dropped", "docs"));

    EXPECT_EQ(TargetNumbers("acc_dropped"), Range(1, 333)) << log.toStdString();
    EXPECT_EQ(BadFilePaths(log), QStringList());
    EXPECT_TRUE(log.contains("Connection Lost, at: Row 333\nThe connection to the source was lost; the item stops "
                             "and the rows after this one were not read. 333 rows of the item are kept in the "
                             "target."))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Total Convert Records: 333"));
    ExpectEveryRowAccountedFor(log, 1000, 1000 - 333, 333);
}

// Documents the reader cannot read (a string that is not UTF-8) at the start,
// in the middle and at the end: each goes to the bad-row file as the JSON of
// what the server sent, with the reason, and the read goes on, also for the
// first document, which names the columns and stands in the sample.
TEST_F(RowAccountingRuns, UnreadableDocumentsGoToTheBadFileAndTheReadGoesOn)
{
    const QList<int> unreadable{1, 500, 1000};
    StartServer(NumberedSeed("docs", 1000,
                             [&](int n) {
                                 return unreadable.contains(n)
                                            ? QStringLiteral(R"({"n": %1, "note": "@@BADUTF8@@"})").arg(n)
                                            : NoteDocument(n);
                             }),
                {"--invalid-utf8", "@@BADUTF8@@"});
    for (const QString &source : {QStringLiteral("docs"), QStringLiteral("db.docs.find({})")}) {
        SCOPED_TRACE(source.toStdString());
        CreateTable("acc_unreadable");
        const QString log = RunSession(dir, "unreadable.uld", Session("acc_unreadable", source));

        QList<int> kept = Range(1, 1000);
        for (int n : unreadable)
            kept.removeOne(n);
        EXPECT_EQ(TargetNumbers("acc_unreadable"), kept) << log.toStdString();
        const QStringList bad = BadFileRows(log);
        ASSERT_EQ(bad.size(), 3) << log.toStdString();
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(bad[i].startsWith("\"{\"\"_id\"\": {\"\"$oid\"\": ")) << bad[i].toStdString();
            EXPECT_TRUE(bad[i].contains(QStringLiteral("\"\"n\"\": %1, \"\"note\"\": \"\"").arg(unreadable[i])))
                << bad[i].toStdString();
            EXPECT_TRUE(bad[i].contains("\",\"Invalid UTF-8 string at offset ")) << bad[i].toStdString();
        }
        EXPECT_TRUE(log.contains("Read Data Error, at:  Row 500")) << log.toStdString();
        ExpectEveryRowAccountedFor(log, 1000, 0, 997);
    }
}

// Values of every kind a reader may not know how to show, first, among and
// last: whether each becomes a row or a bad row, no one of them ends the
// read, and every document is accounted for.
TEST_F(RowAccountingRuns, NoValueEndsTheRead)
{
    const QStringList odd{R"({"$numberDecimal": "1.5"})",
                          R"({"$minKey": 1})",
                          R"({"$maxKey": 1})",
                          R"({"$undefined": true})",
                          R"j({"$code": "f(x)", "$scope": {"x": 1}})j",
                          R"({"$binary": {"base64": "AAEC", "subType": "80"}})",
                          R"({"$binary": {"base64": "AAEC", "subType": "11"}})",
                          R"({"$regularExpression": {"pattern": "a.b", "options": "i"}})",
                          R"({"$timestamp": {"t": 1700000000, "i": 3}})"};
    const int count = 3 * odd.size() + 1;
    // Document 1, the odd ones at the even numbers, plain ones between them.
    StartServer(NumberedSeed("docs", count, [&](int n) {
        return n % 2 == 0 && n / 2 - 1 < odd.size()
                   ? QStringLiteral(R"({"n": %1, "note": %2})").arg(n).arg(odd[n / 2 - 1])
                   : n == 1 ? QStringLiteral(R"({"n": 1, "note": %1})").arg(odd.first()) : NoteDocument(n);
    }));
    CreateTable("acc_values");
    const QString log = RunSession(dir, "values.uld", Session("acc_values", "docs"));
    const QList<int> target = TargetNumbers("acc_values");
    for (int n = 3; n <= count; n += 2)
        EXPECT_TRUE(target.contains(n)) << n << "\n" << log.toStdString();
    EXPECT_FALSE(log.contains("Convert Failed")) << log.toStdString();
    ExpectEveryRowAccountedFor(log, count, 0, target.size());
}

// The rows window is checked against the run's own total, not the ten rows
// of the sample; over a query whose total is unknown the window counts its
// own rows.
TEST_F(RowAccountingRuns, RowsWindowsOverCollectionsAndQueries)
{
    StartServer(NumberedSeed("docs", 300, NoteDocument));
    struct Case
    {
        QString source;
        int skip;
        QList<int> rows; // empty with a failure: nothing is written
        QString failure;
    } cases[] = {
        {"docs", 0, Range(1, 10), {}},
        {"docs", 9, Range(10, 19), {}},
        {"docs", 10, Range(11, 20), {}},
        {"docs", 20, Range(21, 30), {}},
        {"docs", 295, Range(296, 300), {}},
        {"docs", 300, {}, "Error: Skip rows (300) >= Total rows (300)"},
        {"docs", 450, {}, "Error: Skip rows (450) >= Total rows (300)"},
        // A full first batch leaves the query's total unknown.
        {"db.docs.find({})", 0, Range(1, 10), {}},
        {"db.docs.find({})", 9, Range(10, 19), {}},
        {"db.docs.find({})", 10, Range(11, 20), {}},
        {"db.docs.find({})", 20, Range(21, 30), {}},
        {"db.docs.find({})", 295, Range(296, 300), {}},
        {"db.docs.find({})", 450, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, skip %2").arg(c.source).arg(c.skip).toStdString());
        CreateTable("acc_window");
        const QString log =
            RunSession(dir, "window.uld",
                       Session("acc_window", c.source,
                               QStringLiteral("LoadRowsType=Part\r\nSkipRows=%1\r\nLoadRows=10\r\n").arg(c.skip)));
        EXPECT_EQ(TargetNumbers("acc_window"), c.rows) << log.toStdString();
        if (!c.failure.isEmpty())
            EXPECT_TRUE(log.contains(c.failure)) << log.toStdString();
        else
            EXPECT_FALSE(log.contains("Convert Failed")) << log.toStdString();
        ExpectEveryRowAccountedFor(log, 300, 300 - c.rows.size(), c.rows.size());
    }
}

// A collection is read under the name it is stored with, whatever query
// syntax the name seems to hold; one that does not exist is a warning, not an
// empty success.
TEST_F(RowAccountingRuns, CollectionNamesAreTakenAsStoredAndAMissingOneIsAWarning)
{
    StartServer(R"({"shop": {
        "audit": [{"n": 1, "note": "audit"}],
        "audit.findings": [{"n": 11, "note": "finding"}, {"n": 12, "note": "finding"}],
        "users": [{"n": 21, "note": "user"}],
        "db.users": [{"n": 31, "note": "db user"}, {"n": 32, "note": "db user"}, {"n": 33, "note": "db user"}]}})");
    const struct
    {
        QString collection;
        QList<int> rows;
    } cases[] = {{"audit.findings", {11, 12}}, {"db.users", {31, 32, 33}}, {"audit", {1}}, {"users", {21}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.collection.toStdString());
        CreateTable("acc_names");
        const QString log = RunSession(dir, "names.uld", Session("acc_names", c.collection));
        EXPECT_EQ(TargetNumbers("acc_names"), c.rows) << log.toStdString();
        EXPECT_FALSE(log.contains("[warn]")) << log.toStdString();
        ExpectEveryRowAccountedFor(log, c.rows.size(), 0, c.rows.size());
    }

    CreateTable("acc_names");
    const QString log = RunSession(dir, "typo.uld", Session("acc_names", "audit.finding"));
    EXPECT_TRUE(log.contains("[warn]\tCollection \"audit.finding\" does not exist in database shop; nothing was read "
                             "from it."))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Total Convert Records: 0"));
}

// Filter and projection are split only at the top level of find's arguments.
TEST_F(RowAccountingRuns, AFilterHoldingCommasBetweenDocumentsStaysWhole)
{
    StartServer(NumberedSeed("docs", 10, NoteDocument));
    for (const QString &query : {QStringLiteral("db.docs.find({$or: [{n: 2}, {n: 7}]})"),
                                 QStringLiteral("db.docs.find({$or: [{n: 2}, {n: 7}]}, {n: 1, note: 1})"),
                                 QStringLiteral("db.docs.find({note: {$in: [\"note 2\", \"note 7\"]}})")}) {
        SCOPED_TRACE(query.toStdString());
        CreateTable("acc_filter");
        const QString log = RunSession(dir, "filter.ulq", Session("acc_filter", query));
        EXPECT_EQ(TargetNumbers("acc_filter"), QList<int>({2, 7})) << log.toStdString();
        ExpectEveryRowAccountedFor(log, 2, 0, 2);
    }
}

// Rows go to PostgreSQL a batch at a time; a row the table refuses (a check
// constraint) fails on its own wherever it stands in its batch: the rows
// around it are written, it goes to the bad-row file with its own error, and
// a batch of nothing but bad rows writes nothing and reports every row.
TEST_F(RowAccountingRuns, BadRowsAnywhereInABatchFailAloneWithTheirOwnErrors)
{
    struct Case
    {
        const char *name;
        QList<int> bad;
    } cases[] = {
        {"first, middle and last of the first batch", {1, 500, 1000}},
        {"every row of a batch", Range(1, 1000)},
        {"last row of the run", {1200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartServer(NumberedSeed("docs", 1200, [&](int n) {
            return QStringLiteral(R"({"n": %1, "note": "%2 %1"})").arg(n).arg(c.bad.contains(n) ? "bad" : "note");
        }));
        CreateTable("acc_batch", ", constraint acc_batch_note check (note not like 'bad%')");
        const QString log = RunSession(dir, "batch.uld", Session("acc_batch", "docs"));

        QList<int> kept = Range(1, 1200);
        for (int n : c.bad)
            kept.removeOne(n);
        EXPECT_EQ(TargetNumbers("acc_batch"), kept) << log.toStdString();
        EXPECT_EQ(BadNumbers(log), c.bad);
        for (int n : {c.bad.first(), c.bad.last()})
            EXPECT_TRUE(log.contains(QStringLiteral("Write Data Error, at:  Row %1\nCol: 0  Value: %1  Length: %2\nCol: "
                                                    "1  Value: bad %1  Length: %3\n")
                                         .arg(n)
                                         .arg(QString::number(n).size())
                                         .arg(QString::number(n).size() + 4)))
                << n << "\n" << log.toStdString();
        EXPECT_EQ(log.count("violates check constraint \"acc_batch_note\""), c.bad.size()) << log.toStdString();
        ExpectEveryRowAccountedFor(log, 1200, 0, kept.size());
        server.reset();
    }
}

// The error limit reached among the rows of a batch stops the item at the
// row a row-by-row write stops at: the rows after it are neither written
// nor reported, whether the errors come from the table or from values that
// cannot be converted before they are sent.
TEST_F(RowAccountingRuns, TheErrorLimitStopsInsideABatchAtTheRowItWouldStopAtAlone)
{
    struct Case
    {
        const char *name;
        QList<int> refused;    // the table refuses the note
        QList<int> unreadable; // n is no number: the value cannot be bound
        int stopRow;           // the fourth error
    } cases[] = {
        {"refused rows", {10, 20, 30, 40, 50}, {}, 40},
        {"refused and unconvertible rows", {10, 20, 40, 50}, {30}, 40},
        {"the limit reached by an unconvertible row", {10, 20, 30, 40}, {35}, 35},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartServer(NumberedSeed("docs", 100, [&](int n) {
            return QStringLiteral(R"({"n": %1, "note": "%2 %3"})")
                .arg(c.unreadable.contains(n) ? QStringLiteral("\"x%1\"").arg(n) : QString::number(n))
                .arg(c.refused.contains(n) ? "bad" : "note")
                .arg(n);
        }));
        CreateTable("acc_limit", ", constraint acc_limit_note check (note not like 'bad%')");
        const QString log = RunSession(dir, "limit.uld", Session("acc_limit", "docs").replace("ErrorsToAllow=0",
                                                                                               "ErrorsToAllow=3"));
        QList<int> kept = Range(1, c.stopRow);
        QList<int> bad;
        for (int n : c.refused + c.unreadable)
            if (n <= c.stopRow) {
                kept.removeOne(n);
                bad << n;
            }
        std::sort(bad.begin(), bad.end());
        EXPECT_EQ(TargetNumbers("acc_limit"), kept) << log.toStdString();
        EXPECT_EQ(BadFileRows(log).size(), bad.size()) << log.toStdString();
        EXPECT_TRUE(log.contains("Maxinum error count (3) exceeded.")) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("%1 records    Elapsed: ").arg(kept.size()))) << log.toStdString();
        ExpectEveryRowAccountedFor(log, 100, 100 - c.stopRow, kept.size());
        server.reset();
    }
}
