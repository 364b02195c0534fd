#include "TestSupport.h"
#include "session/UFieldsMapStringTranslator.h"
#include "platform/UIniFile.h"
#include "mongo/UMongoCollectionItemMapSourceColumnOptions.h"
#include "mongo/UMongoCollectionSourceOptions.h"
#include "mongo/UMongoQuerySourceOptions.h"
#include "mongo/USourceItemsOptions.h"
#include "platform/UStringListUtil.h"
#include "targetdb/UTableDestOptions.h"
#include "targetdb/UTableItemMapDestColumnOptions.h"

#include <gtest/gtest.h>

// Names hold whatever MongoDB and the target allow, the separators of the
// session file's lists included. Every key that holds names, in every
// session kind, is saved and read back unchanged; files written before
// names were quoted read as they always did.
using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

const QString kSection = QStringLiteral("Convert");

// One name per trap: each list separator, the quote, "=", blanks at the
// ends, letters beyond ASCII, and a name that is only a quoted word.
const QStringList kNames{"semi;colon", "bar|bar", "a=b", "say \"hi\"", "Größe-ü", " padded ", "\"quoted\"",
                         "x,y z", "#hash"};

// A field map of one column named like the item.
QString FieldMap(const QString &name)
{
    return "-1;" + StringListUtil::QuoteField(name, u";|") + ";to;auto detect;0|0;b;;;0";
}

class SessionNames : public ::testing::Test
{
protected:
    TestSupport::TempDir dir;
    QString File(const QString &name) const { return dir.Path(name); }
};

} // namespace

// One collection (uld) and the shared parts of the other kinds: the
// collection, the selected column names, the destination table and fields.
TEST_F(SessionNames, CollectionSourceAndTableDestinationKeepTheirNames)
{
    for (const QString &name : kNames) {
        SCOPED_TRACE(name.toStdString());
        const QString file = File("one.uld");
        QFile::remove(file);
        TMongoCollectionSourceOptions source;
        source.SetCollection(name);
        for (int i = 0; i < kNames.size(); ++i)
            source.SelectColumn(i, kNames[i]);
        source.Save(file, kSection);
        TTableDestOptions dest;
        dest.TableOptions.TableName = name;
        dest.TableOptions.LoadType = "Update";
        dest.TableOptions.UpdateKey = name;
        for (const QString &field : kNames)
            dest.AddFieldAsIs(TDestItemInfo{field, "fmt " + field, "null " + field});
        dest.Save(file, kSection);

        TMongoCollectionSourceOptions loadedSource;
        loadedSource.Load(file, kSection);
        EXPECT_EQ(loadedSource.Collection, name);
        EXPECT_EQ(loadedSource.SelectedColumnNamesList, kNames);
        TTableDestOptions loadedDest;
        loadedDest.Load(file, kSection);
        EXPECT_EQ(loadedDest.TableOptions.TableName, name);
        EXPECT_EQ(loadedDest.TableOptions.UpdateKey, name);
        EXPECT_EQ(loadedDest.FieldNames(), kNames);
        for (int i = 0; i < kNames.size(); ++i) {
            EXPECT_EQ(loadedDest.FieldFormat(i), "fmt " + kNames[i]);
            EXPECT_EQ(loadedDest.FieldNullIf(i), "null " + kNames[i]);
        }
    }
}

// A query (ulq) is one text: it keeps every character, line breaks too.
TEST_F(SessionNames, AQueryKeepsItsText)
{
    const QString query = "db.getCollection(\"semi;colon|a=b\").find({\"say \\\"hi\\\"\": \"Größe\"},\r\n {x: 1})";
    TMongoQuerySourceOptions source;
    source.SetQuery(query);
    source.Save(File("q.ulq"), kSection);
    TMongoQuerySourceOptions loaded;
    loaded.Load(File("q.ulq"), kSection);
    EXPECT_EQ(loaded.Query, query);
}

// Similar collections (uls) and collections to tables (ula): the chosen
// collections, the item map's collections and tables, and each item's field
// map.
TEST_F(SessionNames, CollectionListsItemMapsAndFieldMapsKeepTheirNames)
{
    const QString file = File("many.ula");
    TSourceItemsOptions chosen;
    chosen.Items = kNames;
    chosen.Save(file, kSection);
    TItemMapItems items;
    TMongoCollectionItemMapSourceColumnOptions collections;
    collections.SetItems(&items);
    collections.SetSourceItems(kNames);
    collections.Save(file, kSection);
    TTableItemMapDestColumnOptions tables;
    tables.SetItems(&items);
    for (int i = 0; i < kNames.size(); ++i) {
        items[size_t(i)].DestItem = kNames[(i + 1) % kNames.size()];
        tables.SetFieldMap(kNames[i], FieldMap(kNames[i]));
    }
    tables.Save(file, kSection);

    TSourceItemsOptions loadedChosen;
    loadedChosen.Load(file, kSection);
    EXPECT_EQ(loadedChosen.Items, kNames);
    TItemMapItems loadedItems;
    TMongoCollectionItemMapSourceColumnOptions loadedCollections;
    loadedCollections.SetItems(&loadedItems);
    loadedCollections.Load(file, kSection);
    EXPECT_EQ(loadedCollections.SourceItems(), kNames);
    TTableItemMapDestColumnOptions loadedTables;
    loadedTables.SetItems(&loadedItems);
    loadedTables.Load(file, kSection);
    EXPECT_EQ(loadedItems, items) << TestSupport::ReadFile(file).toStdString();
    for (const QString &name : kNames)
        EXPECT_EQ(loadedTables.FieldMapOf(name), FieldMap(name)) << name.toStdString();
}

// The field map of one item: columns and fields with separators in their
// names select the same columns and fields after a round trip.
TEST_F(SessionNames, AFieldMapTextKeepsItsColumnsAndFields)
{
    TMongoCollectionSourceOptions source;
    source.OriginColumns = kNames;
    TTableDestOptions dest;
    for (int i = 0; i < kNames.size(); i += 2) {
        source.SelectColumn(i, kNames[i]);
        dest.AddFieldAsIs(TDestItemInfo{"to " + kNames[i], QString(), QString(), i % 4 == 0});
    }
    const QString text = TFieldsMapStringTranslator(source, dest).FieldMapToText();

    TMongoCollectionSourceOptions loadedSource;
    loadedSource.OriginColumns = kNames;
    TTableDestOptions loadedDest;
    TFieldsMapStringTranslator(loadedSource, loadedDest).ApplyFieldMapText(text);
    EXPECT_EQ(loadedSource.SelectedColumns, source.SelectedColumns) << text.toStdString();
    EXPECT_EQ(loadedSource.SelectedColumnNamesList, source.SelectedColumnNamesList);
    EXPECT_EQ(loadedDest.FieldNames(), dest.FieldNames());
    for (int i = 0; i < dest.FieldCount(); ++i)
        EXPECT_EQ(loadedDest.FieldFlag(i), dest.FieldFlag(i));
}

// Files written before names were quoted: plain names read as before, and
// what cannot be read is a clear error instead of a guess.
TEST_F(SessionNames, OlderFilesReadAsBeforeAndBrokenListsAreNamed)
{
    const QString file = File("old.ula");
    WriteFile(file, "[Convert]\r\nTableMaps=-1;orders;To Be Created|0;items;items|-1;people;persons\r\n"
                    "FieldsMaps=\"orders=-1;a;a;auto detect;0|0;b;;;0\",people=-1;n;name;;-1\r\n"
                    "DestFields=ID;NUMBER;;|NAME;VARCHAR2;;N/A\r\nSelectedColumnNames=a|b\r\n");
    TItemMapItems items;
    TTableItemMapDestColumnOptions tables;
    tables.SetItems(&items);
    tables.Load(file, kSection);
    EXPECT_EQ(items, (TItemMapItems{{true, "orders", "To Be Created"}, {true, "people", "persons"}}));
    EXPECT_EQ(tables.FieldMapOf("orders"), "-1;a;a;auto detect;0|0;b;;;0");
    EXPECT_EQ(tables.FieldMapOf("people"), "-1;n;name;;-1");
    TTableDestOptions dest;
    dest.Load(file, kSection);
    EXPECT_EQ(dest.FieldNames(), QStringList({"ID", "NAME"}));
    EXPECT_EQ(dest.FieldNullIf(1), "N/A");
    TMongoCollectionSourceOptions source;
    source.Load(file, kSection);
    EXPECT_EQ(source.SelectedColumnNamesList, QStringList({"a", "b"}));

    // An older program wrote a name holding ";" as it was: the entry has
    // more fields than it can have.
    WriteFile(file, "[Convert]\r\nTableMaps=-1;semi;colon;semi;colon\r\n");
    try {
        tables.Load(file, kSection);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidSession &e) {
        EXPECT_EQ(e.Message(), "The session's \"TableMaps\" entry \"-1;semi;colon;semi;colon\" is not "
                               "include;collection;table.");
    }
}

TEST(StringListFields, QuotedOnlyWhenTheyHoldASeparatorAQuoteOrOuterBlanks)
{
    const struct
    {
        QString field, written;
    } cases[] = {
        {"plain", "plain"},     {"a;b", "\"a;b\""},         {"a|b", "\"a|b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a b", "a b"},         {" a", "\" a\""},           {"Größe", "Größe"}, {"", ""},
        {"\"q\"", "\"\"\"q\"\"\""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(StringListUtil::QuoteField(c.field, u";|"), c.written) << c.field.toStdString();
        EXPECT_EQ(StringListUtil::UnquoteField(c.written), c.field);
    }
    // Inner fields of a nested list stay whole at the outer level.
    EXPECT_EQ(StringListUtil::SplitFields("-1;\"a|b\";x|0;\"c;d\";y", u'|', u";|"),
              QStringList({"-1;\"a|b\";x", "0;\"c;d\";y"}));
    // A quote inside an unquoted name does not open a field.
    EXPECT_EQ(StringListUtil::SplitAndUnquoteFields("it\"s|b", u'|', u"|"), QStringList({"it\"s", "b"}));
}

TEST(IniFile, ValuesThatReadingWouldChangeAreWrittenSoThatTheyReadBack)
{
    TestSupport::TempDir dir;
    const QString file = dir.Path("v.ini");
    for (const QString &value : {QStringLiteral("\"a;b\""), QStringLiteral(" padded "), QStringLiteral("'x'"),
                                 QStringLiteral("plain"), QStringLiteral("\"a\",\"b\"")}) {
        TIniFile(file).WriteString("S", "K", value);
        EXPECT_EQ(TIniFile(file).ReadString("S", "K", ""), value) << ReadFile(file).toStdString();
    }
    TIniFile(file).WriteString("S", "K", "plain");
    EXPECT_EQ(ReadFile(file), "[S]\r\nK=plain\r\n");
}
