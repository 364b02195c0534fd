#include "MemoryRows.h"
#include "TestSupport.h"
#include "engine/UPartColumnDataReader.h"

#include <gtest/gtest.h>

using MemoryRows::TMemorySourceOptions;
using TestSupport::ReadFile;

class SourceOptions : public ::testing::Test
{
protected:
    TestSupport::TempDir dir;
    TMemorySourceOptions options;

    void SetUp() override
    {
        MemoryRows::Reset(dir.Path());
        MemoryRows::Tables()["t"] = MemoryRows::NumberedTable(12);
        options.TableName = "t";
    }
};

TEST_F(SourceOptions, ColumnsAreSavedOneBasedAndReadBackZeroBased)
{
    options.SelectedColumns = {0, 2};
    options.SelectedColumnNamesList = {"id", "qty"};
    options.MapColumns = true;
    options.Save(dir.Path("s.uld"), "Convert");
    EXPECT_EQ(ReadFile(dir.Path("s.uld")),
              "[Convert]\r\nColumns=1|3\r\nSelectedColumnNames=id|qty\r\nMapColumns=1\r\nSourceTable=t\r\n");

    TMemorySourceOptions loaded;
    loaded.Load(dir.Path("s.uld"), "Convert");
    EXPECT_EQ(loaded.SelectedColumns, QList<int>({0, 2}));
    EXPECT_TRUE(loaded.IsSame(options));
    loaded.MapColumns = false;
    EXPECT_FALSE(loaded.IsSame(options));
}

// Column numbers come from a file someone may have edited: one that is no
// column number (text, a negative number, -2147483648 whose 0-based form
// overflowed) is an error naming the key, not a column picked at random.
TEST_F(SourceOptions, ColumnsThatAreNoColumnNumbersAreRefused)
{
    const QString file = dir.Path("s.uld");
    for (const char *columns : {"-2147483648", "1|x|3", "2|-1", "99999999999"}) {
        TestSupport::WriteFile(file, QByteArray("[Convert]\r\nColumns=") + columns + "\r\n");
        TMemorySourceOptions loaded;
        try {
            loaded.Load(file, "Convert");
            ADD_FAILURE() << "accepted " << columns;
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Value of \"Columns\" in section \"Convert\" of \"%1\" is not a list "
                                                  "of column numbers separated by \"|\": \"%2\"")
                                       .arg(file, columns));
        }
    }
    // 0 stands for a column that was not found when the session was saved.
    TestSupport::WriteFile(file, "[Convert]\r\nColumns=0| 2 |2147483647\r\n");
    TMemorySourceOptions loaded;
    loaded.Load(file, "Convert");
    EXPECT_EQ(loaded.SelectedColumns, QList<int>({-1, 1, 2147483646}));
}

TEST_F(SourceOptions, SamplingKeepsColumnNamesAndTenRows)
{
    options.AfterLoad();
    EXPECT_EQ(options.OriginColumns, QStringList({"id", "name", "qty"}));
    ASSERT_EQ(options.SampleRows.size(), 10);
    EXPECT_EQ(options.SampleRows[9], QStringList({"10", "name10", "100"}));
    EXPECT_EQ(MemoryRows::Tables()["t"].Closes, 1);

    MemoryRows::Tables()["t"].Total = -1;  // a source that cannot tell gives names but no rows
    options.AfterLoad();
    EXPECT_EQ(options.OriginColumns.size(), 3);
    EXPECT_TRUE(options.SampleRows.isEmpty());
}

TEST_F(SourceOptions, ASelectionBeyondTheSourceIsDroppedAndEveryColumnTaken)
{
    options.SelectedColumns = {0, 5};
    options.SelectedColumnNamesList = {"id", "gone"};
    options.PrepareConvert();
    EXPECT_EQ(options.SelectedColumns, QList<int>({0, 1, 2}));
    EXPECT_EQ(options.SelectedColumnNamesList, options.OriginColumns);
    EXPECT_EQ(options.GetDataReader(), options.DataReader());  // the concrete reader as it is
}

TEST_F(SourceOptions, APartialOrReorderedSelectionReadsThroughAColumnSelector)
{
    struct Case
    {
        QList<int> positions;
        QStringList names, expectedValues;
    } cases[] = {
        {{2, 0}, {"QTY", "id"}, {"10", "1"}},               // names compared without regard to case
        {{0, 1}, {"id", "missing"}, {"1", ""}},             // a missing name reads empty
        {{2, 1, 0}, {}, {"10", "name1", "1"}},              // all columns, but not in source order
    };
    for (const Case &c : cases) {
        options.AfterLoad();
        options.SelectedColumns = c.positions;
        options.SelectedColumnNamesList = c.names;
        TDataReader *reader = options.GetDataReader();
        ASSERT_NE(reader, options.DataReader()) << c.names.join(',').toStdString();
        reader->Open();
        QStringList values;
        for (int i = 0; i < reader->ColumnCount(); ++i)
            values << reader->FilteredValue(i);
        EXPECT_EQ(values, c.expectedValues);
        reader->Close();
    }
}

TEST_F(SourceOptions, DescriptionNamesTheClassAndTheSource)
{
    EXPECT_EQ(options.GetDescription(), "DataConvertModel class TMemorySourceOptions\r\nSource:t");
}
