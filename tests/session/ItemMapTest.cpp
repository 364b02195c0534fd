/*
 * Checks how many-item sessions map source items to destinations and how field-map text is
 * applied. The factory here puts a stub destination column into each session. The stub upper-cases
 * proposed names, fails on "bad", and records each source whose field map it applies. Sessions get
 * their chosen tables written straight into the memory choice options. ConfigOne(i) then sets up
 * the i-th included item, and the tests inspect the source, destination and flags it leaves
 * behind.
 */
#include "MemoryRows.h"
#include "TestSupport.h"
#include "session/UConvertItem.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UFieldsMapStringTranslator.h"
#include "session/UItemMapDestColumnOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/UNToNItemMapOptions.h"
#include "session/USourceSetOptions.h"

#include <gtest/gtest.h>

using namespace MemoryRows;
using TestSupport::WriteFile;

namespace {

// Resolves "new" names to upper case, failing for "bad".
class ResolvingDestColumn : public TItemMapDestColumnOptions
{
public:
    // Source names passed to ApplyItemFieldMap, in call order.
    QStringList Applied;
    // "bad" throws, and the session then keeps the proposed name unchanged. Any other name comes
    // back upper-cased.
    QString ResolveDestName(const QString &proposed) override
    {
        if (proposed == "bad")
            throw Exception("cannot resolve bad");
        return proposed.toUpper();
    }
    void ApplyItemFieldMap(const QString &source) override { Applied << source; }
};

class ResolvingFactory : public TMemorySessionObjectFactory
{
public:
    // Every session made by this factory gets the resolving stub as its destination column
    // options.
    std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions() const override
    {
        return std::make_unique<ResolvingDestColumn>();
    }
};

} // namespace

class ItemMap : public ::testing::Test
{
protected:
    TestSupport::TempDir dir;
    ResolvingFactory factory;

    void SetUp() override
    {
        Reset(dir.Path());
        // Five one-row tables named a to e, one for each item a test can choose.
        for (const char *t : {"a", "b", "c", "d", "e"})
            Tables()[t] = NumberedTable(1);
    }

    std::unique_ptr<TConvertSession> Session(const QString &type, const QStringList &items)
    {
        auto s = factory.NewSession(TConvertTypeOptions::CreateFromConvertType(type));
        // A many-item session's source set is a TNItemSourceSetOptions, and its choice is the
        // memory choice options the factory registers.
        static_cast<TMemoryChoiceOptions &>(static_cast<TNItemSourceSetOptions &>(s->SourceSetOptions()).Choice())
            .Items = items;
        return s;
    }
};

TEST_F(ItemMap, ManyToManyCountsAndConfiguresOnlyIncludedItems)
{
    auto session = Session("MemorySetToMemoryTableSet", {"a", "b", "c", "d", "e"});
    auto &map = static_cast<TNToNItemMapOptions &>(session->ItemMapOptions());
    // Each entry is (included, source, destination). Only b and d are included, at origin indexes
    // 1 and 3.
    map.Items() = {{false, "a", "ta"}, {true, "b", "tb"}, {false, "c", "tc"}, {true, "d", "to be CREATED"},
                   {false, "e", ""}};
    EXPECT_EQ(session->ItemCount(), 2);
    // Included index 1 is the second included entry, d, at origin index 3. With only two included,
    // index 2 has no match and throws.
    EXPECT_EQ(map.GetOriginIndex(1), 3);

    session->ConfigOne(1);
    EXPECT_EQ(session->GetSourceItemText(), "d");
    // The entry for d started as "to be CREATED" and ends as "D", the source name after
    // ResolveDestName upper-cased it.
    EXPECT_EQ(map.Items()[3].DestItem, "D");  // derived from the collection, then resolved
    EXPECT_EQ(session->GetDestItemText(), "D");
    // The field map is applied once, for the item being set up.
    EXPECT_EQ(static_cast<ResolvingDestColumn &>(map.DestColumn()).Applied, QStringList({"d"}));
    EXPECT_TRUE(session->Item().IsBatch);

    try {
        map.GetOriginIndex(2);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(), "TNToNItemMapOptions.GetOriginIndex(2)");
    }
}

TEST_F(ItemMap, AFailedResolutionKeepsTheProposedName)
{
    auto session = Session("MemorySetToMemoryTableSet", {"a"});
    auto &map = static_cast<TNToNItemMapOptions &>(session->ItemMapOptions());
    map.Items() = {{true, "a", "bad"}};
    session->ConfigOne(0);
    EXPECT_EQ(map.Items()[0].DestItem, "bad");
}

TEST_F(ItemMap, ManyToOneMarksTheSharedDestinationFirstAndLast)
{
    auto session = Session("MemorySetToMemoryTable", {"a", "b", "c"});
    auto &dest = session->DestSetOptions().DestOptions();
    // For three items sharing one destination, only the first item is marked first, only the last
    // is marked last, and the middle one is neither.
    const bool expected[3][2] = {{true, false}, {false, false}, {false, true}};
    for (int i = 0; i < 3; ++i) {
        session->ConfigOne(i);
        EXPECT_TRUE(dest.SharedDest);
        EXPECT_EQ(dest.FirstItem, expected[i][0]) << i;
        EXPECT_EQ(dest.LastItem, expected[i][1]) << i;
    }
    EXPECT_TRUE(session->Item().IsBatch);
}

TEST_F(ItemMap, OlderManyToManyFilesWithoutMapColumnsKeepDefaultColumns)
{
    const QString path = dir.Path("s.umm");
    // An older file with a column count and selected column names but no map columns.
    WriteFile(path, "[Convert]\r\nSelectedItems=a,b\r\nColumns=2\r\nSelectedColumnNames=name\r\n");
    auto many = Session("MemorySetToMemoryTableSet", {});
    many->SourceSetOptions().Load(path, "Convert");
    // Many-to-many ignores the file's column selection, and the first chosen item "a" becomes the
    // source item name.
    EXPECT_TRUE(many->SourceSetOptions().SourceOptions().SelectedColumns.isEmpty());
    EXPECT_EQ(many->SourceSetOptions().SourceOptions().GetSourceItemName(), "a");

    auto manyToOne = Session("MemorySetToMemoryTable", {});
    manyToOne->SourceSetOptions().Load(path, "Convert");
    // Many-to-one keeps the selection: "name" is column 1 of id, name, qty.
    EXPECT_EQ(manyToOne->SourceSetOptions().SourceOptions().SelectedColumns, QList<int>({1}));
}

TEST_F(ItemMap, FieldMapTextSelectsColumnsAndKeepsFormatsTheMatcherAccepts)
{
    TMemorySourceOptions source;
    source.OriginColumns = {"a", "b", "c"};
    TMemoryDestOptions dest;
    TFieldsMapStringTranslator translator(source, dest);

    // Entries are split by '|' and their fields by ';': included, source, destination, format,
    // flag. "-1" and "True" both read as true and "0" as false, and a missing flag reads false.
    // Only included entries become selected columns and destination fields.
    translator.ApplyFieldMapText("-1;a;A;;0|0;b;;;0|True;c;C_date;yyyy");
    EXPECT_EQ(source.SelectedColumns, QList<int>({0, 2}));
    EXPECT_EQ(source.SelectedColumnNamesList, QStringList({"a", "c"}));
    EXPECT_EQ(dest.FieldNames(), QStringList({"A", "C_date"}));
    // C_date ends in "_date", so the memory destination treats it as a date field and keeps its
    // format.
    EXPECT_EQ(dest.FieldFormat(1), "yyyy");
    EXPECT_FALSE(dest.FieldFlag(1));
    // Written back, booleans become -1 or 0 and the missing flag is added.
    EXPECT_EQ(translator.FieldMapToText(), "-1;a;A;;0|0;b;;;0|-1;c;C_date;yyyy;0");

    translator.ApplyFieldMapText("-1;a;A;yyyy;-1");  // A is no date field: its format is dropped
    EXPECT_EQ(dest.FieldFormat(0), "");
    EXPECT_TRUE(dest.FieldFlag(0));

    try {
        translator.ApplyFieldMapText("yes;a;A");
        FAIL();
    } catch (const Exception &e) {
        // Only the spellings above parse as booleans; "yes" raises this message.
        EXPECT_EQ(e.Message(), "'yes' is not a valid boolean value");
    }
}

TEST(DestSetContain, NormalizeItemNameReplacesSlashes)
{
    TMemoryContainOptions container;
    // Both kinds of slash become underscores.
    EXPECT_EQ(container.NormalizeItemName("a/b\\c"), "a_b_c");
}
