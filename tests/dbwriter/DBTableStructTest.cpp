/*
 * Tests TDBTableStruct::FillStruct on the PostgreSQL fixture: column names, mapped field types,
 * database types and info log lines for a real table; an exception for a missing table; and the
 * error raised without a factory.
 */
#include "DBWriterTestSupport.h"

#include "targetdb/UDBObjectFactory.h"
#include "targetdb/UDBTableStruct.h"
#include "platform/UExceptions.h"

TEST_F(PgWriterTest, FillStructReadsColumnsTypesAndDatabaseTypes)
{
    Exec(u"create table qm_dbw.shape (id integer, name varchar(40), amount numeric(10,2), created timestamp, "
         "body text, flag boolean, big bigint)"_s);
    // The capture has to exist before Table() calls FillStruct, or the lines checked below would
    // not be collected.
    TLogCapture info(LogLevel::Info);
    auto table = Table(u"shape"_s);

    EXPECT_EQ(table->DBType(), u"Postgres"_s);
    const QStringList names{u"id"_s, u"name"_s, u"amount"_s, u"created"_s, u"body"_s, u"flag"_s, u"big"_s};
    EXPECT_EQ(table->FieldNames.Names(), names);
    EXPECT_EQ(table->AllFieldNames.Names(), names);
    EXPECT_EQ(table->GetFieldTypeNames(),
              (QStringList{u"id=ftInteger"_s, u"name=ftString"_s, u"amount=ftFloat"_s, u"created=ftDateTime"_s,
                           u"body=ftMemo"_s, u"flag=ftBoolean"_s, u"big=ftLargeint"_s}));
    // Database types keep length and precision as the catalogue spells them: varchar(40) reads
    // back as "character varying(40)".
    EXPECT_EQ(table->FieldDBTypes.Value(u"name"_s), u"character varying(40)"_s);
    EXPECT_EQ(table->FieldDBTypes.Value(u"amount"_s), u"numeric(10,2)"_s);

    const QString log = info.Text();
    for (const QString &line :
         {u"TDBTableStruct.FillStruct, DBType: Postgres\r\n"_s,
          u"TDBTableStruct.FillStruct, GetFieldDBTypes: qm_dbw.shape\r\n"_s,
          u"TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: select * from \"qm_dbw\".\"shape\" where 1=0\r\n"_s})
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
}

TEST_F(PgWriterTest, FillStructOfAMissingTableRaises)
{
    TDBTableStruct table(FFactory.get());
    table.SchemaName = u"qm_dbw"_s;
    table.TableName = u"missing"_s;
    // After the failure no field names are left behind, so a caller never sees a half-filled
    // structure.
    EXPECT_THROW(table.FillStruct(), std::exception);
    EXPECT_TRUE(table.FieldNames.IsEmpty());
}

TEST(DBTableStructTest, NeedsAFactoryToFill)
{
    // Built without a factory, the structure has no DBType, and FillStruct raises the Exception
    // checked below.
    TDBTableStruct table;
    EXPECT_TRUE(table.DBType().isEmpty());
    try {
        table.FillStruct();
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), u"TDBTableStruct: DBObjectFactory is not set."_s);
    }
}
