/*
 * Tests how the create-table dialog is opened and what it creates, with a scripted dialog
 * installed through SetCreateTableDialogFactory in SetUp and removed in TearDown. TScriptedDialog
 * keeps the last request in static fields, because the factory builds a new instance each time.
 * Unless CreateOnOk is false, it turns the offered "name=type" columns into a TTableInfo and has
 * the request's creator create the table. The tests check what the destination-page creator and
 * the object-tree creator offer, the names TCreateTableCommand suggests, and the error raised when
 * no factory is set.
 */
#include "DBWriterTestSupport.h"

#include "targetdb/UCreateTableCommand.h"
#include "engine/UDataReader.h"
#include "targetdb/UDestTableCreator.h"
#include "targetdb/UNewTableCreator.h"
#include "session/USourceOptions.h"
#include "targetdb/UTableCreateHelper.h"
#include "targetdb/UTableCreator.h"
#include "targetdb/UTableInfo.h"
#include "targetdb/UTableStruct.h"

#include <optional>

// The create-table dialog as the wizard's destination page and the object
// tree open it: what it is offered, and the table it creates through the
// creator it is handed, in the throwaway PostgreSQL cluster.
namespace
{

// Stands in for the window: remembers what it was opened with and, when
// told to, creates the offered table as a user pressing OK would.
class TScriptedDialog : public ICreateTableDialog
{
public:
    // Static, so a test can inspect the request after the dialog instance is gone. SetUp clears
    // it, so an empty optional means no dialog was opened.
    static inline std::optional<TCreateTableRequest> LastRequest;
    static inline bool CreateOnOk = true;

    bool ShowModal(const TCreateTableRequest &request) override
    {
        LastRequest = request;
        // Models Cancel: the request is still recorded, but nothing is created and ShowModal
        // returns false.
        if (!CreateOnOk)
            return false;
        TTableInfo info;
        info.SchemaName = request.SchemaName;
        // The creator normalizes the offered name; the first test expects "Orders 2024" to become
        // "orders_2024".
        info.TableName = request.Creator->NormalizeTableName(request.TableName);
        for (const QString &column : request.Columns) {
            // section(u'=', 0, 0) takes the text before the first '=' and section(u'=', 1) takes
            // everything after it, so a type that itself contains '=' stays whole.
            const QString name = request.Creator->NormalizeFieldName(column.section(u'=', 0, 0));
            info.FieldNames << name;
            info.FieldTypes << name + u'=' + column.section(u'=', 1);
        }
        // The first field becomes the key; value(0) gives an empty name instead of failing when
        // there are no columns.
        info.PrimaryKeys << info.FieldNames.value(0) + u"=-1"_s;
        // info is a local, so CreateTable has to run within this call, while the pointer handed
        // over still refers to it.
        request.Creator->SetTableInfo(&info);
        // The name is stored before CreateTable, so TableName() reports the normalized name
        // whatever the creation returns.
        FTableName = info.TableName;
        return request.Creator->CreateTable();
    }
    QString TableName() const override { return FTableName; }

private:
    QString FTableName;
};

// A source whose sample types are given, counting its re-samplings.
class TTypedSource : public TSourceOptions
{
public:
    QString ClassName() const override { return u"TTypedSource"_s; }
    void Save(const QString &, const QString &) const override {}
    void Load(const QString &, const QString &) override {}
    bool IsSame(const TDataConvertModel &) const override { return false; }
    // Counts re-samplings; the destination-page test expects exactly one per Execute.
    void AfterLoad() override { ++Samplings; }
    void ConfigDataReader() override {}
    QString GetSourceText() const override { return Name; }
    QString GetSourceItemName() const override { return Name; }
    void SetSourceItemName(const QString &name) override { Name = name; }
    TTableStruct *TableStruct() const override { return Struct.get(); }

    QString Name = u"Orders 2024"_s;
    int Samplings = 0;
    std::unique_ptr<TTableStruct> Struct = std::make_unique<TTableStruct>();

protected:
    std::unique_ptr<TDataReader> CreateDataReader() override { return nullptr; }
};

class CreateTableDialogTest : public PgWriterTest
{
protected:
    void SetUp() override
    {
        PgWriterTest::SetUp();
        TScriptedDialog::LastRequest.reset();
        TScriptedDialog::CreateOnOk = true;
        // Each creator that opens the dialog gets a fresh TScriptedDialog from this factory.
        SetCreateTableDialogFactory([] { return std::make_unique<TScriptedDialog>(); });
    }
    void TearDown() override
    {
        // Resetting the factory keeps the scripted dialog from reaching tests that expect no
        // dialog at all.
        SetCreateTableDialogFactory(nullptr);
        PgWriterTest::TearDown();
    }
};

} // namespace

TEST_F(CreateTableDialogTest, TheDestinationPageOffersTheSampledColumnsUnderTheSourceName)
{
    TTypedSource source;
    source.Struct->SetFieldNames({u"orderNo"_s, u"created"_s, u"amount"_s, u"note"_s});
    source.Struct->FieldTypes.SetValue(u"orderNo"_s, ftInteger);
    source.Struct->FieldTypes.SetValue(u"created"_s, ftDateTime);
    source.Struct->FieldTypes.SetValue(u"amount"_s, ftFloat);
    source.Struct->FieldTypes.SetValue(u"note"_s, ftString);
    TDestTableCreator creator(FFactory.get());
    creator.SetSourceOptions(&source);
    creator.SetSchemaName(u"qm_dbw"_s);

    ASSERT_TRUE(creator.Execute());
    EXPECT_EQ(source.Samplings, 1);
    ASSERT_TRUE(TScriptedDialog::LastRequest);
    EXPECT_EQ(TScriptedDialog::LastRequest->SchemaName, u"qm_dbw"_s);
    // The request carries the source item name as it is; normalization happens only when the
    // dialog builds the table (see the check of GetCreatedTableName).
    EXPECT_EQ(TScriptedDialog::LastRequest->TableName, u"Orders 2024"_s);
    EXPECT_EQ(TScriptedDialog::LastRequest->Dictionary, &FFactory->GetDictionary());
    EXPECT_EQ(TScriptedDialog::LastRequest->Columns.size(), 4);
    EXPECT_EQ(creator.GetCreatedTableName(), u"orders_2024"_s);
    // The sampled ftInteger, ftDateTime, ftFloat and ftString columns come back from PostgreSQL as
    // bigint, timestamp without time zone, numeric and character varying.
    EXPECT_EQ(Rows(u"select column_name || ' ' || data_type from information_schema.columns where "
                   "table_schema = 'qm_dbw' and table_name = 'orders_2024' order by ordinal_position"_s),
              QStringList({u"orderno bigint"_s, u"created timestamp without time zone"_s, u"amount numeric"_s,
                           u"note character varying"_s}));
}

TEST_F(CreateTableDialogTest, TheObjectTreeOpensAnEmptyDialogAndACancelCreatesNothing)
{
    TScriptedDialog::CreateOnOk = false;
    TNewTableCreator creator(FFactory.get(), u"qm_dbw"_s);
    // A cancelled dialog makes Execute return false, and CreatedTableName stays empty.
    EXPECT_FALSE(creator.Execute());
    ASSERT_TRUE(TScriptedDialog::LastRequest);
    EXPECT_EQ(TScriptedDialog::LastRequest->SchemaName, u"qm_dbw"_s);
    EXPECT_EQ(TScriptedDialog::LastRequest->TableName, QString());
    EXPECT_EQ(TScriptedDialog::LastRequest->Columns, QStringList());
    EXPECT_EQ(creator.CreatedTableName(), QString());
}

TEST_F(CreateTableDialogTest, PlainNamesGetANameOfTheirOwnAndTheDefaultType)
{
    auto tableCreator = FFactory->CreateTableCreator();
    TTableCreateHelper helper;
    // Trace of the expected suggestions: the empty and blank names take Field_ plus their 1-based
    // position (1 and 6). "A" collides with "a" case-insensitively and becomes A_2. "a_2" then
    // collides with A_2 and becomes a_2_2.
    helper.FieldNames = {u""_s, u"a"_s, u"A"_s, u"a_2"_s, u"b"_s, u" "_s};
    TCreateTableCommand command(&FFactory->GetDictionary(), &helper, tableCreator.get());
    const QString type = tableCreator->DefaultType();
    EXPECT_EQ(command.SuggestedColumns(),
              QStringList({u"Field_1="_s + type, u"a="_s + type, u"A_2="_s + type, u"a_2_2="_s + type,
                           u"b="_s + type, u"Field_6="_s + type}));
}

TEST(CreateTableCommandLine, WithoutTheWindowApplicationTheDialogIsAClearError)
{
    // This plain TEST skips the fixture's SetUp, so it clears the factory itself; with no factory,
    // ShowForNewTable throws.
    SetCreateTableDialogFactory(nullptr);
    TTableCreateHelper helper;
    TCreateTableCommand command(nullptr, &helper, nullptr);
    ExpectThrowsMessage([&] { command.ShowForNewTable(); },
                        u"Creating a table asks for the create-table dialog, which only the window application has."_s);
}
