// The MongoDB source option groups: their session-file keys and fallbacks,
// item names, and loading and sampling a source against the test server.

#include "MongoSourceFixture.h"
#include "TestSupport.h"
#include "session/U1ItemSourceSetOptions.h"
#include "parsing/UConvertError.h"
#include "engine/UDataReader.h"
#include "platform/UIniFile.h"
#include "session/UItemMapItem.h"
#include "mongo/UMongoCollectionItemMapSourceColumnOptions.h"
#include "mongo/UMongoCollectionSourceOptions.h"
#include "mongo/UMongoCollectionsChoiceOptions.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoConvertObjectFactory.h"
#include "mongo/UMongoLogon.h"
#include "mongo/UMongoObjectFactory.h"
#include "mongo/UMongoQuerySourceOptions.h"
#include "mongo/UMongoReader.h"
#include "mongo/UMongoRegistration.h"
#include "session/UNItemSourceSetOptions.h"
#include "platform/URttiUtil.h"
#include "mongo/USourceItemsOptions.h"
#include "targetdb/UTableStruct.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace MongoSourceFixture;

namespace {

// Every test in this file writes and reads its ini keys under this one section.
const QString kSection = QStringLiteral("Convert");

// ---- keys (no server) ----

TEST(MongoQuerySourceOptions, LineBreaksAreStoredOnOneLine)
{
    struct TCase
    {
        const char *Name;
        QString Query;
        QString Stored;
        QString Loaded;
    };
    // Each line break, CR LF or bare LF, is stored as "{<br>}" so the value fits on one ini line.
    // Loading turns every marker back into CR LF, so a bare-LF query comes back with CR LF.
    const TCase cases[] = {
        {"CR LF", "db.a.find({x: 1})\r\n.limit(5)", "db.a.find({x: 1}){<br>}.limit(5)", "db.a.find({x: 1})\r\n.limit(5)"},
        {"bare LF", "a.find(\n{})", "a.find({<br>}{})", "a.find(\r\n{})"},
        {"one line", "a.find()", "a.find()", "a.find()"},
    };
    TestSupport::TempDir dir;
    for (const TCase &c : cases) {
        const QString file = dir.Path(QStringLiteral("q.ulq"));
        // The same path is reused for every case. It is emptied first so keys saved by an earlier
        // case cannot be read back.
        TestSupport::WriteFile(file, "");
        TMongoQuerySourceOptions options;
        options.SetQuery(c.Query);
        options.Save(file, kSection);
        // The raw value is read with TIniFile, so the stored form is checked apart from Load.
        EXPECT_EQ(TIniFile(file).ReadString(kSection, QStringLiteral("Query"), QString()), c.Stored) << c.Name;
        TMongoQuerySourceOptions back;
        back.Load(file, kSection);
        EXPECT_EQ(back.Query, c.Loaded) << c.Name;
    }
}

TEST(MongoQuerySourceOptions, ItemNameAndSourceText)
{
    struct TCase
    {
        QString Query;
        QString ItemName;
    };
    // The item name is the text before ".find", with leading spaces and a lowercase "db." prefix
    // removed. "DB." is kept because the prefix check is case-sensitive. When ".find" is missing
    // or nothing comes before it, the name falls back to "data".
    const TCase cases[] = {
        {"db.orders.find({a: 1})", "orders"},
        {"orders.find()", "orders"},
        {"  db.orders.find()", "orders"},
        {"DB.orders.find()", "DB.orders"},  // the prefix is case-sensitive
        {"db.find()", "db"},
        {"orders", "data"},  // no ".find"
        {".find()", "data"},
        {"", "data"},
    };
    for (const TCase &c : cases) {
        TMongoQuerySourceOptions options;
        options.SetQuery(c.Query);
        EXPECT_EQ(options.GetQueryCollectionName(), c.ItemName) << c.Query.toStdString();
        EXPECT_EQ(options.GetSourceItemName(), c.ItemName) << c.Query.toStdString();
    }
    TMongoQuerySourceOptions options;
    // Queries of up to 84 characters are shown whole. At 85 characters the text becomes the first
    // 80 plus " ...". Both lengths are checked to pin that boundary.
    options.SetQuery(QString(84, u'q'));
    EXPECT_EQ(options.GetSourceText(), QString(84, u'q'));
    options.SetQuery(QString(85, u'q'));
    EXPECT_EQ(options.GetSourceText(), QString(80, u'q') + QStringLiteral(" ..."));
}

TEST(MongoQuerySourceOptions, IsSameComparesTrimmedQueriesAndColumns)
{
    // Spaces at either end of the query do not count. A different MapColumns value, or a different
    // options class, makes IsSame false.
    TMongoQuerySourceOptions a, b;
    a.SetQuery(QStringLiteral("a.find() "));
    b.SetQuery(QStringLiteral(" a.find()"));
    EXPECT_TRUE(a.IsSame(b));
    b.MapColumns = true;
    EXPECT_FALSE(a.IsSame(b));
    TMongoCollectionSourceOptions other;
    EXPECT_FALSE(a.IsSame(other));
}

TEST(MongoCollectionSourceOptions, KeysRoundTrip)
{
    TestSupport::TempDir dir;
    const QString file = dir.Path(QStringLiteral("c.uld"));
    TestSupport::WriteFile(file, "");
    TMongoCollectionSourceOptions options;
    options.SetCollection(QStringLiteral("people"));
    options.IncludeMongoID = true;
    // Column indexes are 0-based in memory and saved 1-based joined by '|'. So 0 and 2 are stored
    // as "1|3".
    options.SelectColumn(0, QStringLiteral("age"));
    options.SelectColumn(2, QStringLiteral("name"));
    options.Save(file, kSection);
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadString(kSection, QStringLiteral("SourceCollection"), QString()), QStringLiteral("people"));
    EXPECT_EQ(ini.ReadString(kSection, QStringLiteral("IncludeMongoID"), QString()), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(kSection, QStringLiteral("Columns"), QString()), QStringLiteral("1|3"));

    TMongoCollectionSourceOptions back;
    back.Load(file, kSection);
    EXPECT_EQ(back.Collection, QStringLiteral("people"));
    EXPECT_TRUE(back.IncludeMongoID);
    EXPECT_TRUE(back.IsSame(options));
    back.IncludeMongoID = false;
    EXPECT_FALSE(back.IsSame(options));
    EXPECT_EQ(back.GetSourceText(), QStringLiteral("people"));
}

TEST(SourceItemsOptions, SelectedItemsAndTheirOlderKeys)
{
    struct TCase
    {
        const char *Name;
        QByteArray Section;
        QStringList Items;
    };
    // SelectedItems wins when present. Otherwise the items come from Tables, Collections or
    // TableMaps. A TableMaps entry is flag#name or flag;name, and only entries whose flag is true
    // are kept. Splitting happens at the first ';', so "a#1" keeps its '#'; the cases show that -1
    // counts as true. Quoted names come back without their quotes.
    const TCase cases[] = {
        {"selected items", "SelectedItems=a,\"b c\",d\n", {"a", "b c", "d"}},
        {"selected items win over tables", "SelectedItems=a\nTables=x,y\n", {"a"}},
        {"tables", "Tables=x,y\n", {"x", "y"}},
        {"only collections", "Collections=p,q\n", {"p", "q"}},
        {"table maps with hashes", "TableMaps=1#orders|0#items\n", {"orders"}},
        {"table maps with semicolons", "TableMaps=True;a#1|False;b|-1;c\n", {"a#1", "c"}},
        {"nothing", "", {}},
    };
    TestSupport::TempDir dir;
    for (const TCase &c : cases) {
        const QString file = dir.Path(QStringLiteral("s.uls"));
        TestSupport::WriteFile(file, "[Convert]\n" + c.Section);
        TSourceItemsOptions options;
        options.Load(file, kSection);
        EXPECT_EQ(options.Items, c.Items) << c.Name;
    }
}

TEST(SourceItemsOptions, TableMapsFlagThatIsNoBooleanRaises)
{
    try {
        // Only the recognised boolean spellings are accepted as flags. "yes" raises EConvertError
        // naming the bad value.
        ParseTableMapsItems(QStringLiteral("1#orders|yes#items"));
        FAIL() << "no error";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'yes' is not a valid boolean value"));
    }
}

TEST(SourceItemsOptions, OnlySelectedItemsIsWritten)
{
    TestSupport::TempDir dir;
    const QString file = dir.Path(QStringLiteral("s.uls"));
    TestSupport::WriteFile(file, "");
    TMongoCollectionsChoiceOptions choice;
    // Only the SelectedItems key is written. Names containing a space or a comma are quoted.
    choice.SourceItems().Assign({"a", "b c", "d,e"});
    choice.Save(file, kSection);
    // Carriage returns are stripped before comparing, so the line ending Save uses does not affect
    // the result.
    EXPECT_EQ(TestSupport::ReadFile(file).replace('\r', "").trimmed(), QByteArray("[Convert]\nSelectedItems=a,\"b c\",\"d,e\""));
    TMongoCollectionsChoiceOptions back;
    back.Load(file, kSection);
    EXPECT_TRUE(back.IsSame(choice));
    EXPECT_EQ(back.GetFirstItem(), QStringLiteral("a"));
    EXPECT_EQ(back.GetItemCount(), 3);
    // Lookup uses the unquoted name and gives -1 when the name is absent.
    EXPECT_EQ(back.IndexOfItem(QStringLiteral("d,e")), 2);
    EXPECT_EQ(back.IndexOfItem(QStringLiteral("zz")), -1);
}

TEST(MongoCollectionItemMapSourceColumnOptions, CollectionsKey)
{
    TestSupport::TempDir dir;
    const QString file = dir.Path(QStringLiteral("s.ula"));
    TestSupport::WriteFile(file, "");
    TItemMapItems items;
    TMongoCollectionItemMapSourceColumnOptions column;
    // Each column-options object gets its own TItemMapItems before Save or Load, in both halves of
    // the test.
    column.SetItems(&items);
    column.SetSourceItems({"orders", "my items"});
    column.Save(file, kSection);
    // Source items go under the "Collections" key, separated by commas, with "my items" quoted
    // because of its space.
    EXPECT_EQ(TIniFile(file).ReadString(kSection, QStringLiteral("Collections"), QString()),
              QStringLiteral("orders,\"my items\""));
    TItemMapItems loadedItems;
    TMongoCollectionItemMapSourceColumnOptions loaded;
    loaded.SetItems(&loadedItems);
    loaded.Load(file, kSection);
    EXPECT_EQ(loaded.SourceItems(), (QStringList{"orders", "my items"}));
    EXPECT_TRUE(loaded.IsSame(column));
}

TEST(MongoRegistration, EveryNameTheSessionFactoryAsksFor)
{
    // The classes are registered before any lookup. Each short name is qualified, must be
    // registered, and must produce an instance whose ClassName is that short name.
    RegisterMongoClasses();
    for (const char *name : {"TMongoReader", "TMongoCollectionSourceOptions", "TMongoQuerySourceOptions",
                             "TMongoCollectionsChoiceOptions", "TMongoCollectionItemMapSourceColumnOptions"}) {
        const QString qualified = TRttiUtil::QualifiedName(QString::fromLatin1(name));
        ASSERT_TRUE(TRttiUtil::IsRegistered(qualified)) << name;
        EXPECT_EQ(TRttiUtil::CreateInstance(qualified)->ClassName(), QString::fromLatin1(name));
    }
    TMongoConnection connection;
    TMongoConvertObjectFactory factory(&connection);
    // A factory bound to a bare, unconnected TMongoConnection must still hand out a TMongoReader.
    auto reader = factory.NewMongoReader();
    ASSERT_NE(dynamic_cast<TMongoReader *>(reader.get()), nullptr);
}

// ---- against the server ----

// A process-wide MongoDB side logged on to the test server, as the
// application object would set it up.
class MongoSourceOptionsTest : public ::testing::Test
{
protected:
    // Skips before touching anything when no server runs. The C locale makes sample texts such as
    // "2.25" independent of the machine's locale. The object factory is logged on and installed
    // before the convert factory, which takes its connection.
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER(Port());
        QLocale::setDefault(QLocale::c());
        RegisterMongoClasses();
        FFactory = std::make_unique<TMongoObjectFactory>();
        FFactory->GetLogon().ConnectFromParams(
            {"Host=127.0.0.1", "Port=" + QString::number(Port()), "Database=shop"});
        SetMongoObjectFactory(FFactory.get());
        FConvertFactory = std::make_unique<TMongoConvertObjectFactory>(&FFactory->GetConnection());
        SetMongoConvertObjectFactory(FConvertFactory.get());
    }
    // The process-wide pointers are cleared, in reverse order of installation, before the
    // fixture's unique_ptr members destroy the factories. This leaves no global pointing at a
    // freed object.
    void TearDown() override
    {
        SetMongoConvertObjectFactory(nullptr);
        SetMongoObjectFactory(nullptr);
    }

    // Each test gets its own temporary directory for session files.
    TestSupport::TempDir FDir;
    std::unique_ptr<TMongoObjectFactory> FFactory;
    std::unique_ptr<TMongoConvertObjectFactory> FConvertFactory;
};

TEST_F(MongoSourceOptionsTest, CollectionSessionLoadsAndSamplesItsSource)
{
    const QString file = FDir.Path(QStringLiteral("c.uld"));
    TestSupport::WriteFile(file, "[Convert]\nSourceCollection=people\nIncludeMongoID=1\nMapColumns=0\n");
    T1ItemSourceSetOptions set(QStringLiteral("MongoCollection"), std::make_unique<TMongoCollectionSourceOptions>());
    set.Load(file, kSection);
    TSourceOptions &source = set.SourceOptions();
    EXPECT_TRUE(source.OriginColumns.contains(QStringLiteral("_id")));
    // The 13 columns are the keys of document 0, counting "_id". "extra" is not among them.
    EXPECT_EQ(source.OriginColumns.size(), 13);
    // Indexing row 9 below relies on kSampleRows being at least 10. "n9" shows that the sample
    // keeps seed order.
    ASSERT_EQ(source.SampleRows.size(), TSourceOptions::kSampleRows);
    const int name = source.IndexOfColumn(QStringLiteral("name"));
    EXPECT_EQ(source.SampleRows[9][name], QStringLiteral("n9"));
    EXPECT_EQ(set.GetSourceSetText(), QStringLiteral("people"));

    // The table structure has every column with a type inferred from the sample.
    TTableStruct *table = source.TableStruct();
    ASSERT_NE(table, nullptr);
    // The table fields follow the origin columns in the same order.
    EXPECT_EQ(table->FieldNames.Names(), source.OriginColumns);
    EXPECT_EQ(table->FieldType(QStringLiteral("age")), ftInteger);
    EXPECT_EQ(table->FieldType(QStringLiteral("name")), ftString);

    // A run takes every column through the reader itself.
    source.PrepareConvert();
    TDataReader *reader = source.GetDataReader();
    EXPECT_EQ(reader->ClassName(), QStringLiteral("TMongoReader"));
    reader->Open();
    EXPECT_EQ(reader->CalcTotalRows(), kPeopleCount);
    reader->Close();
}

TEST_F(MongoSourceOptionsTest, QuerySessionSamplesAndKeepsItsSelection)
{
    const QString file = FDir.Path(QStringLiteral("q.ulq"));
    // "{<br>}" in the stored query is a line break. Columns=2|1 picks 1-based columns, and the
    // selection lists name before age.
    TestSupport::WriteFile(file, "[Convert]\nQuery=db.people.find({age: {$lt: 4}}){<br>}.limit(3)\n"
                                 "Columns=2|1\nSelectedColumnNames=name|age\nMapColumns=1\n");
    T1ItemSourceSetOptions set(QStringLiteral("MongoQuery"), std::make_unique<TMongoQuerySourceOptions>());
    set.Load(file, kSection);
    TSourceOptions &source = set.SourceOptions();
    EXPECT_EQ(source.GetSourceItemName(), QStringLiteral("people"));
    // The query source lists no "_id" column, although the seed documents have one.
    EXPECT_FALSE(source.OriginColumns.contains(QStringLiteral("_id")));
    // The query's limit holds for the sample as for a run.
    EXPECT_EQ(source.SampleRows.size(), 3);
    EXPECT_EQ(source.TableStruct()->FieldNames.Names(), (QStringList{"name", "age"}));
    EXPECT_EQ(source.TableStruct()->FieldType(QStringLiteral("age")), ftInteger);

    TDataReader *reader = source.GetDataReader();
    reader->Open();
    EXPECT_EQ(reader->CalcTotalRows(), 3);
    // Reader columns follow the selection order: 0 is name and 1 is age, here for document 0.
    EXPECT_EQ(reader->ColumnValue(0), QStringLiteral("n0"));
    EXPECT_EQ(reader->ColumnValue(1), QStringLiteral("0"));
    reader->Close();
}

TEST_F(MongoSourceOptionsTest, RefreshTableStructSelectsEveryColumn)
{
    TMongoCollectionSourceOptions source;
    // "nac" has one document with the keys name, age, city and _id. Selecting only "name" and
    // calling AfterLoad builds a one-field table.
    source.SetSourceItemName(QStringLiteral("nac"));
    source.SelectColumn(1, QStringLiteral("name"));
    source.AfterLoad();
    EXPECT_EQ(source.TableStruct()->FieldNames.Names(), QStringList{"name"});
    // RefreshTableStruct replaces the selection with every column except "_id", in the order age,
    // name, city rather than the seed's key order.
    source.RefreshTableStruct();
    EXPECT_EQ(source.SelectedColumnNamesList, (QStringList{"age", "name", "city"}));
    EXPECT_EQ(source.TableStruct()->FieldNames.Names(), (QStringList{"age", "name", "city"}));
}

TEST_F(MongoSourceOptionsTest, ManyCollectionSessionWalksItsCollections)
{
    const QString file = FDir.Path(QStringLiteral("s.uls"));
    // Flags 1, 0 and 1 keep "small" and "nac" and drop "people". That gives two items, and item 0
    // is "small".
    TestSupport::WriteFile(file, "[Convert]\nTableMaps=1#small|0#people|1#nac\n");
    TNItemSourceSetOptions set(QStringLiteral("MongoCollection"), QStringLiteral("SetTypeNTo1"),
                               std::make_unique<TMongoCollectionSourceOptions>(),
                               std::make_unique<TMongoCollectionsChoiceOptions>());
    set.Load(file, kSection);
    EXPECT_EQ(set.ItemCount(), 2);
    EXPECT_EQ(set.GetSourceSetText(), QStringLiteral("shop"));  // the connected database
    EXPECT_EQ(set.SourceOptions().GetSourceItemName(), QStringLiteral("small"));
    EXPECT_EQ(set.SourceOptions().OriginColumns, QStringList{"v"});
    // Selecting item 1 switches the source options to "nac" and reloads its columns.
    set.SelectItem(1);
    EXPECT_EQ(set.SourceOptions().GetSourceItemName(), QStringLiteral("nac"));
    EXPECT_EQ(set.SourceOptions().OriginColumns, (QStringList{"age", "name", "city"}));
}

} // namespace
