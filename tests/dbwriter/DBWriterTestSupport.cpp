/*
 * Implements the shared helpers of the writer tests. PgWriterTest opens two connections from the
 * QM_PG_* peer settings. One belongs to FFactory and is used by the code under test. The other,
 * FObserver, serves Exec, Rows and Count. SetUp recreates the qm_dbw schema for every test. Table
 * fills a TDBTableStruct from the database, and Writer attaches a TPostgresWriter to the factory's
 * connection. WriteRows feeds rows to any writer and collects the per-row errors, and TLogCapture
 * registers a memory appender with the global logger for its lifetime.
 */
#include "DBWriterTestSupport.h"

#include "targetdb/UDBObjectFactory.h"
#include "targetdb/UDBTableStruct.h"
#include "engine/UDataWriter.h"
#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "targetdb/UPostgresDBLogonOption.h"
#include "targetdb/UPostgresWriter.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniQuery.h"
#include "targetdb/UUniSqlExecutor.h"

#include <QCoreApplication>
#include <QFileInfo>

QStringList WriteRows(TDataWriter &writer, const QList<QStringList> &rows)
{
    QStringList errors;
    // NewRecord sits outside the try, so only SetValue, SetNull and Write failures are caught and
    // charged to their row.
    for (const QStringList &row : rows) {
        writer.NewRecord();
        try {
            for (int i = 0; i < row.size(); ++i) {
                // Only a null QString is a missing value; an empty u""_s is written as a value.
                if (row[i].isNull())
                    writer.SetNull(i); // a missing value of the source
                else
                    writer.SetValue(i, row[i]);
            }
            writer.Write();
        } catch (const std::exception &e) {
            // The message is kept and the loop moves on, so one bad row does not stop the rows
            // after it.
            errors << ExceptionMessage(e);
        }
    }
    return errors;
}

TLogCapture::TLogCapture(LogLevel level)
{
    FAppender.SetMinLevel(level);
    // The appender is registered by address; the destructor removes it before FAppender itself is
    // destroyed.
    GetLogger().AddAppender(&FAppender);
}

TLogCapture::~TLogCapture()
{
    GetLogger().RemoveAppender(&FAppender);
}

namespace
{

void ApplyPeer(TUniConnection &connection)
{
    TPostgresDBLogonOption option;
    option.LoadFromParams({"postgres_server=" + TestSupport::PeerSetting("QM_PG_HOST"),
                           "postgres_port=" + TestSupport::PeerSetting("QM_PG_PORT"),
                           "postgres_database=" + TestSupport::PeerSetting("QM_PG_DATABASE"),
                           "postgres_username=" + TestSupport::PeerSetting("QM_PG_USER"),
                           "postgres_password=" + TestSupport::PeerSetting("QM_PG_PASSWORD")});
    connection.SetProviderName(u"PostgreSQL"_s);
    option.ApplyToConnection(connection);
}

} // namespace

void PgWriterTest::SetUp()
{
    // Without a port setting, the test is skipped and the rest of SetUp does not run, so FFactory
    // stays null.
    if (TestSupport::PeerSetting("QM_PG_PORT").isEmpty())
        GTEST_SKIP() << "no PostgreSQL peer";
    FFactory = std::make_unique<TDBObjectFactory>(u"PostgreSQL"_s);
    ApplyPeer(FFactory->GetConnection());
    FFactory->GetConnection().Connect();
    FObserver = std::make_unique<TUniConnection>();
    ApplyPeer(*FObserver);
    FObserver->Connect();
    // Dropping the schema with cascade removes tables left by an earlier test, so each test starts
    // from an empty qm_dbw.
    Exec(u"drop schema if exists qm_dbw cascade; create schema qm_dbw;"_s);
}

void PgWriterTest::TearDown()
{
    FObserver.reset();
    FFactory.reset();
}

void PgWriterTest::Exec(const QString &sql)
{
    TUniSqlExecutor executor(FObserver.get());
    executor.Execute(sql);
}

QStringList PgWriterTest::Rows(const QString &sql)
{
    QStringList rows;
    TUniQuery query(FObserver.get());
    query.SetSQL(sql);
    query.Open();
    while (!query.Eof()) {
        QStringList values;
        for (int i = 0; i < query.FieldCount(); ++i)
            values << (query.Field(i).IsNull() ? u"NULL"_s : query.Field(i).AsString());
        rows << values.join(u'|');
        query.Next();
    }
    return rows;
}

qint64 PgWriterTest::Count(const QString &table)
{
    // count(*) returns one row; if no rows came back, value(0) would give an empty string and
    // toLongLong would give 0.
    return Rows(u"select count(*) from qm_dbw."_s + table).value(0).toLongLong();
}

std::unique_ptr<TDBTableStruct> PgWriterTest::Table(const QString &table, const QString &mode, const QString &key)
{
    auto result = std::make_unique<TDBTableStruct>(FFactory.get());
    result->SchemaName = u"qm_dbw"_s;
    result->TableName = table;
    result->WriteMode = mode;
    result->KeyField = key;
    // FillStruct throws for a table that does not exist, and the exception leaves Table uncaught.
    result->FillStruct();
    return result;
}

std::unique_ptr<TPostgresWriter> PgWriterTest::Writer(TDBTableStruct &table)
{
    auto writer = std::make_unique<TPostgresWriter>();
    writer->SetUniConnection(&FFactory->GetConnection());
    writer->SetTableStruct(&table);
    return writer;
}
