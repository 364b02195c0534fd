#include "FakeOciFixture.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniMetaData.h"
#include "platform/uni/UUniQuery.h"
#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBKinds.h"
#include "targetdb/UTableInfo.h"

#include <gtest/gtest.h>

// The fake client library answers queries on Oracle's data dictionary views
// (ALL_USERS, ALL_TABLES, ALL_TAB_COLUMNS, ALL_INDEXES, ...) from the tables
// its script declares, with the views' own column names and types, as a
// database would: no scripted answer is needed for the catalogue.
namespace
{

const char *const kTables = "table ORDERS\n"
                            "column ORDERNO NUMBER(10)\n"
                            "column NOTE VARCHAR2(40)\n"
                            "column AMOUNT NUMBER\n"
                            "column TITLE NVARCHAR2(20)\n"
                            "column SHIPPED TIMESTAMP_TZ\n"
                            "primary-key ORDERNO\n"
                            "index ORDERS_NOTE unique NOTE,AMOUNT\n"
                            "table CUSTOMERS\n"
                            "column ID NUMBER(12)\n"
                            "column NAME VARCHAR2(30)\n"
                            "index CUSTOMERS_ID unique ID\n"
                            "table HR.STAFF\n"
                            "column ID NUMBER(6)\n";

class FakeOciCatalog : public FakeOciFixture
{
protected:
    void SetUp() override
    {
        FakeOciFixture::SetUp();
        if (HasFatalFailure())
            return;
        SetScript(kTables);
        FConnection = Connect();
        FDictionary = CreateDBDictionary(QStringLiteral("Oracle"));
        FDictionary->SetConnection(FConnection.get());
    }
    void TearDown() override
    {
        FDictionary.reset();
        FConnection.reset();
        FakeOciFixture::TearDown();
    }

    // The rows of a query, each as its values joined by "|" (NULL as \N).
    QStringList Rows(const QString &sql, const QStringList &binds = {})
    {
        TUniQuery query(FConnection.get());
        query.SetSQL(sql);
        for (int i = 0; i + 1 < binds.size(); i += 2)
            query.ParamByName(binds[i]).SetString(binds[i + 1]);
        query.Open();
        QStringList rows;
        while (!query.Eof()) {
            QStringList values;
            for (int i = 0; i < query.FieldCount(); ++i)
                values << (query.Field(i).IsNull() ? QStringLiteral("\\N") : query.Field(i).AsString());
            rows << values.join(u'|');
            query.Next();
        }
        return rows;
    }

    std::unique_ptr<TUniConnection> FConnection;
    std::unique_ptr<TDBDictionary> FDictionary;
};

} // namespace

// Schemas, the current schema and the tables of a schema, as the wizards'
// destination pages ask for them.
TEST_F(FakeOciCatalog, SchemasAndTablesComeFromTheScriptTables)
{
    EXPECT_EQ(FDictionary->GetSchemas(), (QStringList{"HR", "PUBLIC", "SCOTT", "SYS", "SYSTEM"}));
    EXPECT_EQ(FDictionary->GetCurrentSchema(), QStringLiteral("SCOTT"));
    EXPECT_EQ(FDictionary->GetTableNames(QString()), (QStringList{"CUSTOMERS", "ORDERS"}));
    EXPECT_EQ(FDictionary->GetTableNames(QStringLiteral("HR")), QStringList{"STAFF"});
    EXPECT_EQ(FDictionary->GetViewNames(QStringLiteral("SCOTT")), QStringList());
    EXPECT_EQ(FDictionary->GetTableNames(QStringLiteral("NOBODY")), QStringList());
}

// Column types read as Oracle's catalogue gives them; unique columns are
// those with a one-column unique index (the primary key's included).
TEST_F(FakeOciCatalog, TableInfoAndUniqueColumnsFollowTheCatalogue)
{
    const std::unique_ptr<TTableInfo> info = FDictionary->GetTableInfo(QString(), QStringLiteral("ORDERS"));
    EXPECT_EQ(info->FieldNames, (QStringList{"ORDERNO", "NOTE", "AMOUNT", "TITLE", "SHIPPED"}));
    EXPECT_EQ(info->FieldTypes, (QStringList{"ORDERNO=number(10,0)", "NOTE=varchar2(40)", "AMOUNT=number(,)",
                                             "TITLE=nvarchar2(20)", "SHIPPED=timestamp(6) with time zone"}));
    EXPECT_EQ(info->NotNulls, (QStringList{"ORDERNO=-1", "NOTE=0", "AMOUNT=0", "TITLE=0", "SHIPPED=0"}));
    EXPECT_TRUE(info->PrimaryKeys.contains(QStringLiteral("ORDERNO=-1"))) << info->PrimaryKeys.join(u',').toStdString();
    EXPECT_TRUE(info->Indexes.contains(QStringLiteral("ORDERS_NOTE=NOTE,AMOUNT")))
        << info->Indexes.join(u',').toStdString();
    EXPECT_EQ(FDictionary->GetUniqueColumns(QString(), QStringLiteral("ORDERS")), QStringList{"ORDERNO"});
    EXPECT_EQ(FDictionary->GetUniqueColumns(QString(), QStringLiteral("CUSTOMERS")), QStringList{"ID"});
    EXPECT_EQ(FDictionary->GetDBFieldTypes(QStringLiteral("HR"), QStringLiteral("STAFF")), QStringList{"ID=NUMBER"});
    // The empty probe of a table ("select * from ... where 1=0") names its columns.
    EXPECT_EQ(FDictionary->GetFieldNames(QStringLiteral("SCOTT"), QStringLiteral("ORDERS")),
              (QStringList{"ORDERNO", "NOTE", "AMOUNT", "TITLE", "SHIPPED"}));
    const std::unique_ptr<TTableInfo> none = FDictionary->GetTableInfo(QString(), QStringLiteral("LOGS"));
    EXPECT_TRUE(none->FieldNames.isEmpty());
}

// The views' columns by Oracle's names and types, with joins, binds,
// DECODE, CASE, NVL and the errors Oracle gives for unknown or ambiguous
// columns.
TEST_F(FakeOciCatalog, ViewsAnswerWithOraclesColumnsAndErrors)
{
    EXPECT_EQ(Rows("select column_name, data_type, data_length, data_precision, data_scale, char_length, char_used "
                   "from user_tab_columns where table_name = :T order by column_id desc",
                   {"T", "ORDERS"}),
              (QStringList{"SHIPPED|TIMESTAMP(6) WITH TIME ZONE|13|\\N|6|0|\\N", "TITLE|NVARCHAR2|40|\\N|\\N|20|C",
                           "AMOUNT|NUMBER|22|\\N|\\N|0|\\N", "NOTE|VARCHAR2|40|\\N|\\N|40|B",
                           "ORDERNO|NUMBER|22|10|0|0|\\N"}));
    EXPECT_EQ(Rows("select i.index_name, decode(i.uniqueness, 'UNIQUE', 1, 0) u, c.column_position, "
                   "case when c.column_position > 1 then 'later' else 'first' end pos "
                   "from all_indexes i, all_ind_columns c where c.index_name = i.index_name "
                   "and c.index_owner = i.owner and i.table_owner = nvl(:O, user) order by 1, 3",
                   {"O", ""}),
              (QStringList{"CUSTOMERS_ID|1|1|first", "ORDERS_NOTE|1|1|first", "ORDERS_NOTE|1|2|later",
                           "SYS_C1000010|1|1|first"}));
    EXPECT_EQ(Rows("select cols.column_name from all_constraints cons, all_cons_columns cols "
                   "where cons.constraint_type = 'P' and cons.constraint_name = cols.constraint_name"),
              QStringList{"ORDERNO"});

    TUniQuery described(FConnection.get());
    described.SetSQL("select owner, table_name TABLE_NAME, num_rows from all_tables where rownum < 0 or 1 = 0");
    // ROWNUM is not kept by the fake: such a query gets no answer.
    described.Open();
    EXPECT_EQ(described.FieldCount(), 0);

    const std::pair<const char *, const char *> errors[] = {
        {"select nosuch from all_tables", "ORA-00904: \"NOSUCH\": invalid identifier"},
        {"select t.owner from all_tables t, all_tab_columns c where table_name = 'X'",
         "ORA-00918: column ambiguously defined"},
        {"select owner from user_tables", "ORA-00904: \"OWNER\": invalid identifier"},
    };
    for (const auto &[sql, message] : errors) {
        try {
            Rows(sql);
            ADD_FAILURE() << sql;
        } catch (const EUniError &e) {
            EXPECT_EQ(e.Message().toStdString(), message);
        }
    }
}
