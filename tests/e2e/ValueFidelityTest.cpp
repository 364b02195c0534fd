#include "E2ESupport.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

// Every value exact: a collection of hostile values (doubles at their edges,
// NaN and the infinities, 64-bit extremes, Decimal128, "null" as a text, NUL,
// quotes and backslashes, boolean and number spellings, dates with and
// without offsets before 1970 and after 2038, inside arrays, UUIDs, regular
// expressions, code, timestamps...) goes into one table per column type of
// PostgreSQL, once through the database writer and once through an SQL file
// run by psql into a second table. Value by value both must hold what
// tests/e2e/pymongo_values.py works out from what pymongo reads, by the
// conversions docs/values.md states; the values a column cannot take must be
// refused, never changed. The same for Oracle through the fake OCI library:
// the values bound and the literals of the script.
using namespace E2E;

namespace {

struct TColumnKind
{
    const char *Kind; // as pymongo_values.py names it
    const char *Type; // the column type
    bool Dated;       // the field takes the date mask
};

const TColumnKind kPgKinds[] = {
    {"text", "text", false},           {"varchar50", "varchar(50)", false}, {"int", "integer", false},
    {"bigint", "bigint", false},       {"numeric", "numeric", false},       {"float8", "double precision", false},
    {"bool", "boolean", false},        {"date", "date", true},              {"timestamp", "timestamp", true},
    {"timestamptz", "timestamptz", true},
};

const TColumnKind kOracleKinds[] = {
    {"ora_text", "VARCHAR2(4000)", false},
    {"ora_number", "NUMBER", false},
    {"ora_timestamp", "TIMESTAMP", true},
};

// The form of the reader's dates.
const QString kMask = R"(YYYY-MM-DD"T"HH24:MI:SS.FF3)";

// One expected value: NULL, refused, or a text.
struct TExpected
{
    bool Bad = false;
    std::optional<QString> Value;
};

using TExpectedColumn = QMap<int, TExpected>;

class ValueFidelity : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir = std::make_unique<TestSupport::TempDir>();
        server = std::make_unique<MongoServer>("6.0", QM_SOURCE_DIR "/tests/e2e/hostile_values.json", QStringList(),
                                               dir->Path());
        if (server->Port.isEmpty())
            return;
        QStringList kinds;
        for (const TColumnKind &kind : kPgKinds)
            kinds << kind.Kind;
        for (const TColumnKind &kind : kOracleKinds)
            kinds << kind.Kind;
        QProcess python;
        python.start("/usr/bin/python3", QStringList{QM_SOURCE_DIR "/tests/e2e/pymongo_values.py", server->Port, "shop",
                                                     "hostile", "k", "v"} +
                                             kinds);
        if (!python.waitForFinished(60000) || python.exitCode() != 0) {
            ADD_FAILURE() << "pymongo_values.py: " << python.readAllStandardError().toStdString();
            return;
        }
        const QJsonObject rows = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        for (auto row = rows.begin(); row != rows.end(); ++row) {
            const QJsonObject values = row.value().toObject();
            for (auto value = values.begin(); value != values.end(); ++value) {
                TExpected e;
                if (value.value().isObject())
                    e.Bad = true;
                else if (!value.value().isNull())
                    e.Value = value.value().toString();
                expected[value.key()].insert(row.key().toInt(), e);
            }
        }
    }
    static void TearDownTestSuite()
    {
        server.reset();
        dir.reset();
    }
    void SetUp() override
    {
        ASSERT_FALSE(server->Port.isEmpty()) << "MongoDB test server did not start";
        ASSERT_EQ(expected.value("text").size(), 65) << "pymongo_values.py gave no expectations";
    }

    static QString Convert(const QString &target, const QString &schema, const QString &table, const TColumnKind &kind,
                           const QString &extra = QString())
    {
        return SourceSection(server->Port) + target +
               "[Convert]\r\nConvertType=MongoCollectionToTable\r\nSourceType=MongoCollection\r\nDestType=Table\r\n"
               "SourceCollection=hostile\r\nMapColumns=1\r\nColumns=1|2\r\nSelectedColumnNames=k|v\r\n"
               "IncludeMongoID=0\r\nDestSchema=" + schema + "\r\nDestTable=" + table + "\r\nLoadType=0\r\nDestFields=" +
               (schema == "HR" ? "K;;;|V;;" : "k;;;|v;;") +
               (kind.Dated ? kMask : QString()) + ";\r\nErrorsToAllow=1000\r\n" + extra;
    }

    static inline std::unique_ptr<TestSupport::TempDir> dir;
    static inline std::unique_ptr<MongoServer> server;
    static inline QMap<QString, TExpectedColumn> expected; // by kind, then key
};

// The keys of the rows a log's bad-row files hold.
QSet<int> BadKeys(const QString &log)
{
    QSet<int> keys;
    static const QRegularExpression key(R"re(^"(\d+)",)re");
    for (const QString &line : BadFileRows(log)) {
        const QRegularExpressionMatch m = key.match(line);
        if (m.hasMatch())
            keys.insert(m.captured(1).toInt());
    }
    return keys;
}

QString SqlString(const QString &text)
{
    QString quoted = text;
    return u'\'' + quoted.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The expected values as the column type prints them: each expected text is
// cast to the type by PostgreSQL itself (a timestamptz taken in UTC).
QMap<int, QString> AsPrinted(const TExpectedColumn &column, const TColumnKind &kind)
{
    QMap<int, QString> printed;
    QStringList rows;
    for (auto it = column.begin(); it != column.end(); ++it) {
        if (it->Bad || !it->Value)
            continue;
        if (QString(kind.Type) == "text" || QString(kind.Type).startsWith("varchar")) {
            printed.insert(it.key(), *it->Value);
            continue;
        }
        const QString value = QString(kind.Type) == "timestamptz" ? *it->Value + "+00" : *it->Value;
        rows << QStringLiteral("(%1,%2)").arg(it.key()).arg(SqlString(value));
    }
    if (!rows.isEmpty()) {
        const auto cast = PgKeyedValues(QStringLiteral("set time zone 'UTC'; select x.k, x.e::%1::text from (values %2) "
                                                       "as x(k, e)")
                                            .arg(QLatin1String(kind.Type), rows.join(',')));
        for (auto it = cast.begin(); it != cast.end(); ++it)
            printed.insert(it.key().toInt(), it.value().value_or(QString()));
    }
    return printed;
}

// Compares a table of (k, v) with what the column must hold.
void ExpectTable(const QString &table, const TColumnKind &kind, const TExpectedColumn &column, const QString &how)
{
    const QMap<int, QString> printed = AsPrinted(column, kind);
    const auto stored = PgKeyedValues("select k, v::text from " + table);
    for (auto it = column.begin(); it != column.end(); ++it) {
        const QString key = QString::number(it.key());
        const std::string what = (how + " " + kind.Kind + " k=" + key).toStdString();
        if (it->Bad) {
            EXPECT_FALSE(stored.contains(key)) << what << ": refused, yet stored as "
                                               << stored.value(key).value_or("NULL").toStdString();
            continue;
        }
        ASSERT_TRUE(stored.contains(key)) << what << ": not stored";
        if (!it->Value) {
            EXPECT_FALSE(stored.value(key).has_value()) << what << ": stored " << stored.value(key)->toStdString();
            continue;
        }
        ASSERT_TRUE(stored.value(key).has_value()) << what << ": stored NULL for " << it->Value->toStdString();
        EXPECT_EQ(*stored.value(key), printed.value(it.key())) << what;
    }
    EXPECT_EQ(stored.size(), std::count_if(column.begin(), column.end(), [](const TExpected &e) { return !e.Bad; }))
        << how.toStdString() << " " << kind.Kind;
}

} // namespace

TEST_F(ValueFidelity, EveryPostgresColumnTypeHoldsExactlyWhatPymongoReads)
{
    if (!HavePostgres())
        GTEST_SKIP() << "no PostgreSQL peer";
    for (const TColumnKind &kind : kPgKinds) {
        SCOPED_TRACE(kind.Kind);
        const TExpectedColumn &column = expected.value(kind.Kind);
        const QString table = QStringLiteral("hv_%1").arg(QLatin1String(kind.Kind));
        for (const QString &name : {table, table + "_sql"}) {
            PgValue("drop table if exists " + name);
            PgValue(QStringLiteral("create table %1 (k integer primary key, v %2)").arg(name, QLatin1String(kind.Type)));
        }

        // The database writer.
        const QString log = RunSession(*dir, table + ".uld", Convert(PgTargetSection(), "public", table, kind));
        ExpectTable(table, kind, column, "database writer");
        QSet<int> bad;
        for (auto it = column.begin(); it != column.end(); ++it)
            if (it->Bad)
                bad.insert(it.key());
        EXPECT_EQ(BadKeys(log), bad) << log.toStdString();

        // The SQL file, run by psql into the second table.
        const QString file = dir->Path(table + ".sql");
        const QString fileLog =
            RunSession(*dir, table + "_sql.uld",
                       Convert(PgTargetSection(), "public", table + "_sql", kind, "SaveToSqlFile=" + file + "\r\n"));
        ASSERT_TRUE(QFile::exists(file)) << fileLog.toStdString();
        EXPECT_FALSE(TestSupport::ReadFile(file).contains('\0')) << "a raw NUL in " << file.toStdString();
        const QString errors = RunPsql(file);
        ExpectTable(table + "_sql", kind, column, "SQL file");
        // Every refused row is either in the bad-row file or refused by the
        // database; none is both.
        EXPECT_EQ(BadKeys(fileLog).size() + errors.count("ERROR:"), bad.size()) << errors.left(3000).toStdString();
    }
}

namespace {

// A number text in a canonical form for comparing: sign, significant digits,
// exponent of the first digit; "nan", "inf", "-inf" as they are.
QString CanonicalNumber(QString text)
{
    text = text.trimmed().toLower().replace("binary_double_", "");
    if (text == "nan" || text == "infinity" || text == "inf")
        return text.startsWith("inf") ? "inf" : "nan";
    if (text == "-infinity" || text == "-inf")
        return "-inf";
    static const QRegularExpression form(R"(^([+-]?)(\d*)(?:\.(\d*))?(?:e([+-]?\d+))?$)");
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return "not a number: " + text;
    QString digits = m.captured(2) + m.captured(3);
    int exponent = m.captured(4).toInt() + int(m.captured(2).size()) - 1;
    while (digits.startsWith('0')) {
        digits.remove(0, 1);
        --exponent;
    }
    while (digits.endsWith('0'))
        digits.chop(1);
    if (digits.isEmpty())
        return "0";
    return (m.captured(1) == "-" ? "-" : "") + digits + "e" + QString::number(exponent);
}

// What the fake OCI library logs for a bound text (cut after 80 bytes).
QString LoggedText(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() <= 80)
        return text;
    return QString::fromUtf8(bytes.left(40)) + "...(" + QString::number(bytes.size()) + " bytes)";
}

// The quoted text that starts at e[at] (a quote), doubled quotes made single;
// `at` ends after the closing quote.
QString QuotedText(const QString &e, int &at)
{
    QString text;
    for (++at; at < e.size(); ++at) {
        if (e[at] != '\'') {
            text += e[at];
        } else if (at + 1 < e.size() && e[at + 1] == '\'') {
            text += '\'';
            ++at;
        } else {
            ++at;
            break;
        }
    }
    return text;
}

// The value of an Oracle script literal: quoted pieces and chr() joined by
// ||, a number, null, or the first quoted text of a conversion call.
std::optional<QString> ScriptValue(const QString &expression)
{
    const QString e = expression.trimmed();
    if (e == "null")
        return std::nullopt;
    int at = int(e.indexOf('\''));
    if (at < 0)
        return e; // a number, or a named constant
    if (at > 0 && !e.startsWith("chr("))
        return QuotedText(e, at); // a conversion call
    QString value;
    at = 0;
    while (at < e.size()) {
        if (e.mid(at).startsWith("chr(")) {
            const int close = int(e.indexOf(')', at));
            value += QChar(e.mid(at + 4, close - at - 4).toInt());
            at = close + 1;
        } else if (e[at] == '\'') {
            value += QuotedText(e, at);
        } else {
            ++at; // the || between pieces
        }
    }
    return value;
}

} // namespace

TEST_F(ValueFidelity, OracleGetsTheSameValuesBoundAndInItsScript)
{
    const QString library = TestSupport::FakeOciLibrary();
    if (library.isEmpty())
        GTEST_SKIP() << "the fake OCI library is not built (ninja fakeoci)";
    qputenv("QUILLMERE_OCI_LIBRARY", library.toLocal8Bit());
    qputenv("FAKEOCI_LOG", dir->Path("oci.log").toLocal8Bit());
    qputenv("FAKEOCI_SCRIPT", dir->Path("oci.script").toLocal8Bit());
    const QString target = "[TargetDB]\r\nDBType=Oracle\r\nServer=dbhost\r\nPort=1521\r\nDatabase=orcl\r\n"
                           "Username=scott\r\nPassword=tiger\r\n";
    for (const TColumnKind &kind : kOracleKinds) {
        SCOPED_TRACE(kind.Kind);
        const TExpectedColumn &column = expected.value(kind.Kind);
        const QString table = QStringLiteral("HV_%1").arg(QString(kind.Kind).toUpper());
        TestSupport::WriteFile(dir->Path("oci.script"),
                               QStringLiteral("when FROM \"HR\".\"%1\" WHERE 1=0\ncolumn K NUMBER(10)\ncolumn V %2\n")
                                   .arg(table, QLatin1String(kind.Type))
                                   .toUtf8());
        const auto compare = [&](const QString &key, const std::optional<QString> &got, const TExpected &want,
                                 const char *how) {
            const std::string what = std::string(how) + " k=" + key.toStdString();
            ASSERT_FALSE(want.Bad) << what << ": refused, yet written";
            ASSERT_EQ(got.has_value(), want.Value.has_value()) << what;
            if (!got)
                return;
            if (QString(kind.Kind) == "ora_number")
                EXPECT_EQ(CanonicalNumber(*got), CanonicalNumber(*want.Value)) << what;
            else if (QString(how) == "bound")
                EXPECT_EQ(*got, LoggedText(*want.Value)) << what;
            else
                EXPECT_EQ(*got, *want.Value) << what;
        };

        // The database writer: the rows of one array execution, or one
        // execution per row where the values cannot go as arrays, with what
        // was bound.
        TestSupport::WriteFile(dir->Path("oci.log"), QByteArray());
        QString log = RunSession(*dir, table + ".uld", Convert(target, "HR", table, kind));
        const QString calls = QString::fromUtf8(TestSupport::ReadFile(dir->Path("oci.log")));
        EXPECT_TRUE(calls.contains("TIME_ZONE='+00:00'")) << "the session's time zone is UTC";
        static const QRegularExpression execution(
            R"((?:OCIStmtExecute iters=1 mode=0| \[\d+\]) :p_K_0=(\d+) :p_V_0=(NULL|'([\s\S]*?)'|[^'\s]+))"
            R"((?=\n(?=OCI|$)| \[\d+\] :p_K_0=))",
            QRegularExpression::DotMatchesEverythingOption);
        QSet<int> written;
        for (const QRegularExpressionMatch &m : execution.globalMatch(calls)) {
            const std::optional<QString> got =
                m.captured(2) == "NULL" ? std::nullopt
                                        : std::optional<QString>(m.captured(3).isNull() ? m.captured(2) : m.captured(3));
            compare(m.captured(1), got, column.value(m.captured(1).toInt()), "bound");
            written.insert(m.captured(1).toInt());
        }
        for (auto it = column.begin(); it != column.end(); ++it)
            EXPECT_EQ(written.contains(it.key()), !it->Bad) << "k=" << it.key() << " " << log.toStdString();

        // The script of the same session.
        const QString file = dir->Path(table + ".sql");
        log = RunSession(*dir, table + "_sql.uld", Convert(target, "HR", table, kind, "SaveToSqlFile=" + file + "\r\n"));
        const QString script = QString::fromUtf8(TestSupport::ReadFile(file));
        EXPECT_FALSE(script.contains(QChar(0))) << "a raw NUL in the script";
        static const QRegularExpression statement(R"(values \((\d+),([\s\S]*?)\) ;\r\n)");
        written.clear();
        for (const QRegularExpressionMatch &m : statement.globalMatch(script)) {
            compare(m.captured(1), ScriptValue(m.captured(2)), column.value(m.captured(1).toInt()), "script");
            written.insert(m.captured(1).toInt());
        }
        for (auto it = column.begin(); it != column.end(); ++it)
            EXPECT_EQ(written.contains(it.key()), !it->Bad) << "k=" << it.key() << " " << log.toStdString();
    }
    qunsetenv("QUILLMERE_OCI_LIBRARY");
    qunsetenv("FAKEOCI_LOG");
    qunsetenv("FAKEOCI_SCRIPT");
}
