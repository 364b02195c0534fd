/*
 * Checks the PostgreSQL data dictionary against a live PostgreSQL peer, and that the table
 * creator's output lands where the dictionary can see it. SetUp skips the test when no peer port
 * is configured. Otherwise it logs one TUniConnection on from the peer settings, rebuilds schema
 * qm_dict with one table, two unique indexes and a view, and points both the SQL executor and the
 * dictionary at that connection. Each test then only reads through the dictionary or creates a
 * table through the executor.
 */
#include "TestSupport.h"
#include "targetdb/UDBKinds.h"
#include "targetdb/UDBDictionary.h"
#include "platform/UExceptions.h"
#include "targetdb/UPostgresDBLogonOption.h"
#include "targetdb/UTableCreator.h"
#include "platform/uni/UUniConnection.h"
#include "targetdb/UUniSqlExecutor.h"

#include <gtest/gtest.h>

// Talks to the throwaway PostgreSQL cluster that scripts/test starts.
class PostgresDictionaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the port is tested; the host, database, user and password settings are used as they
        // come.
        if (TestSupport::PeerSetting("QM_PG_PORT").isEmpty())
            GTEST_SKIP() << "no PostgreSQL peer";
        TPostgresDBLogonOption option;
        option.LoadFromParams({"postgres_server=" + TestSupport::PeerSetting("QM_PG_HOST"),
                               "postgres_port=" + TestSupport::PeerSetting("QM_PG_PORT"),
                               "postgres_database=" + TestSupport::PeerSetting("QM_PG_DATABASE"),
                               "postgres_username=" + TestSupport::PeerSetting("QM_PG_USER"),
                               "postgres_password=" + TestSupport::PeerSetting("QM_PG_PASSWORD")});
        connection.SetProviderName("PostgreSQL");
        option.ApplyToConnection(connection);
        connection.Connect();
        executor.SetConnection(&connection);
        // Dropping with cascade before recreating gives every test the same starting schema,
        // including removing the new_items table a previous CreatesTablesFromInferredTypes run
        // left behind.
        executor.Execute("drop schema if exists qm_dict cascade; create schema qm_dict;"
                         "create table qm_dict.orders (id integer primary key, code varchar(50) not null, "
                         "amount numeric(10,2) default 0, created timestamp, a int, b int, email text);"
                         "create unique index ux_email on qm_dict.orders (email);"
                         "create unique index ux_ab on qm_dict.orders (a, b);"
                         "create view qm_dict.v_orders as select id from qm_dict.orders;");
        dictionary = CreateDBDictionary("PostgreSQL");
        dictionary->SetConnection(&connection);
    }

    // Members are destroyed in reverse order, so the dictionary and the executor go before the
    // connection whose address they hold.
    TUniConnection connection;
    TUniSqlExecutor executor;
    std::unique_ptr<TDBDictionary> dictionary;
};

TEST_F(PostgresDictionaryTest, ListsSchemasTablesAndViews)
{
    EXPECT_TRUE(dictionary->GetSchemas().contains("qm_dict"));
    // qm_dict is not the current schema even though this session just created it; the current
    // schema is expected to be public.
    EXPECT_EQ(dictionary->GetCurrentSchema(), "public");
    EXPECT_EQ(dictionary->GetTableNames("qm_dict"), QStringList({"orders"}));
    EXPECT_EQ(dictionary->GetViewNames("qm_dict"), QStringList({"v_orders"}));
    EXPECT_EQ(dictionary->GetFieldNames("qm_dict", "orders"),
              QStringList({"id", "code", "amount", "created", "a", "b", "email"}));
    // An unknown table yields an empty list rather than an exception.
    EXPECT_TRUE(dictionary->GetFieldNames("qm_dict", "missing").isEmpty());
}

TEST_F(PostgresDictionaryTest, TableInfoWithTypesKeysAndIndexes)
{
    auto info = dictionary->GetTableInfo("qm_dict", "orders");
    EXPECT_EQ(info->FieldNames, QStringList({"id", "code", "amount", "created", "a", "b", "email"}));
    EXPECT_TRUE(info->FieldTypes.contains("code=character varying(50)"));
    EXPECT_TRUE(info->FieldTypes.contains("amount=numeric(10,2)"));
    // NotNulls and PrimaryKeys pair each column with a flag: -1 for set, 0 for not set, so code is
    // not null and email is nullable.
    EXPECT_TRUE(info->NotNulls.contains("code=-1"));
    EXPECT_TRUE(info->NotNulls.contains("email=0"));
    EXPECT_TRUE(info->DefaultValues.contains("amount=0"));
    EXPECT_EQ(info->PrimaryKeys, QStringList({"id=-1"}));
    EXPECT_TRUE(info->Indexes.contains("ux_ab=a,b"));
    EXPECT_TRUE(info->IndexTypes.contains("ux_email=UNIQUE"));
    // a and b are left out because they are unique only together in ux_ab; id (primary key) and
    // email (ux_email) are unique on their own.
    EXPECT_EQ(dictionary->GetUniqueColumns("qm_dict", "orders"), QStringList({"id", "email"}));

    // A missing table still gives an info object, with empty lists, so dereferencing it here is
    // expected to work.
    auto missing = dictionary->GetTableInfo("qm_dict", "no_such_table");
    EXPECT_TRUE(missing->FieldNames.isEmpty());
}

TEST_F(PostgresDictionaryTest, NamesTravelAsParametersNotSqlText)
{
    // If the quoted text reached the SQL as written, the trailing or '1'='1' would match every
    // row; an empty result shows the names are compared as whole values.
    EXPECT_TRUE(dictionary->GetDBFieldTypes("qm_dict", "orders' or '1'='1").isEmpty());
    EXPECT_TRUE(dictionary->GetTableNames("qm_dict' or '1'='1").isEmpty());
}

TEST_F(PostgresDictionaryTest, CreatesTablesFromInferredTypes)
{
    auto creator = CreateTableCreator("Postgres");
    TTableInfo info;
    info.SchemaName = "qm_dict";
    info.TableName = creator->NormalizeTableName("New Items");
    for (const char *f : {"sku", "qty", "added.at"})
        info.FieldNames << creator->NormalizeFieldName(f);
    // The type keys use the already normalized names, so at, not added.at.
    info.FieldTypes = {"sku=varchar(255)", "qty=bigint", "at=timestamp"};
    info.PrimaryKeys = {"sku=-1"};
    creator->SetTableInfo(&info);
    creator->SetSqlExecutor(&executor);
    ASSERT_TRUE(creator->CreateTable());
    EXPECT_EQ(dictionary->GetFieldNames("qm_dict", "new_items"), QStringList({"sku", "qty", "at"}));
    // The second create must fail, which shows the first statement really created the table in the
    // database.
    EXPECT_THROW(executor.Execute("create table qm_dict.new_items (x int)"), Exception);
}
