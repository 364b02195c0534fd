/*
 * Checks a convert session built by the memory session factory. It covers the fixed order of its
 * option groups, its description text, when it counts as empty, and saving and loading session
 * files. Each test starts from Reset on a fresh temp folder and a two-row table "t". Source and
 * Dest reach the memory option objects inside the session's set options.
 */
#include "MemoryRows.h"
#include "TestSupport.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/USourceSetOptions.h"

#include <gtest/gtest.h>

using namespace MemoryRows;
using TestSupport::WriteFile;

class ConvertSession : public ::testing::Test
{
protected:
    TestSupport::TempDir dir;
    TMemorySessionObjectFactory factory;

    void SetUp() override
    {
        // Reset registers the memory classes, clears all tables and sinks, and points bad-row
        // files at the temp folder.
        Reset(dir.Path());
        Tables()["t"] = NumberedTable(2);
    }

    std::unique_ptr<TConvertSession> OneItem()
    {
        return factory.NewSession(TConvertTypeOptions::CreateFromConvertType("MemoryToMemoryTable"));
    }
    static TMemorySourceOptions &Source(TConvertSession &s)
    {
        // The cast holds because the factory registers TMemorySourceOptions as the "Memory" source
        // options class.
        return static_cast<TMemorySourceOptions &>(s.SourceSetOptions().SourceOptions());
    }
    static TMemoryDestOptions &Dest(TConvertSession &s)
    {
        return static_cast<TMemoryDestOptions &>(s.DestSetOptions().DestOptions());
    }
};

TEST_F(ConvertSession, GroupsComeInTheirFixedOrder)
{
    auto session = OneItem();
    QStringList names;
    for (TDataConvertModel *group : session->Groups())
        names << group->ClassName();
    EXPECT_EQ(names, QStringList({"TConvertTypeOptions", "T1ItemSourceSetOptions", "T1ItemDestSetOptions",
                                  "T1To1ItemMapOptions", "TConvertRowsSelectOptions", "TConvertMiscOptions"}));
    EXPECT_EQ(session->ItemCount(), 1);
    // The default extension has no leading dot.
    EXPECT_EQ(session->DefaultExt(), "um1");
}

TEST_F(ConvertSession, DescriptionShortensLongSourcesAtEightyFiveCharacters)
{
    auto session = OneItem();
    Dest(*session).TableName = "dest";
    const QString q84(84, 'q');
    const QString q85(85, 'q');
    Source(*session).TableName = q84;
    EXPECT_EQ(session->GetDescription(), "From : " + q84 + "\r\nTo : dest");
    Source(*session).TableName = q85;
    // A source of 84 characters is kept whole. One of 85 is cut to its first 80 characters
    // followed by " ...".
    EXPECT_EQ(session->GetDescription(), "From : " + QString(80, 'q') + " ...\r\nTo : dest");
}

TEST_F(ConvertSession, IsEmptyUntilItHasATargetOrAFile)
{
    auto session = OneItem();
    EXPECT_TRUE(session->IsEmpty());
    Dest(*session).TableName = "dest";
    EXPECT_FALSE(session->IsEmpty());

    auto many = factory.NewSession(TConvertTypeOptions::CreateFromConvertType("MemorySetToMemoryTable"));
    static_cast<TMemoryDestOptions &>(many->DestSetOptions().DestOptions()).TableName = "dest";
    // A many-item session with a destination but no chosen items still counts as empty.
    EXPECT_TRUE(many->IsEmpty());  // no items
    const QString path = dir.Path("s.umn");
    WriteFile(path, "[Convert]\r\n");
    many->Load(path);
    EXPECT_EQ(many->ItemCount(), 0);
    // Having been loaded from a file is enough to make it non-empty, even with zero items.
    EXPECT_FALSE(many->IsEmpty());  // loaded from a file
}

TEST_F(ConvertSession, SavedSessionsLoadBackTheSameAndEmptyCopiesKeepTheType)
{
    auto session = OneItem();
    Source(*session).TableName = "t";
    Dest(*session).TableName = "dest";
    session->MiscOptions().ErrorsToAllow = 7;
    const QString path = dir.Path("job.um1");
    session->Save(path);

    auto loaded = factory.LoadConvertSession(path);
    EXPECT_TRUE(loaded->IsSame(*session));
    EXPECT_EQ(loaded->FileName(), path);
    // OriginColumns were not saved; they come from sampling table "t" while the file loads.
    EXPECT_EQ(Source(*loaded).OriginColumns, QStringList({"id", "name", "qty"}));  // sampled on load

    auto copy = loaded->CreateEmptyCopy();
    auto *convertCopy = dynamic_cast<TConvertSession *>(copy.get());
    ASSERT_NE(convertCopy, nullptr);
    EXPECT_EQ(convertCopy->ConvertTypeOptions().ConvertType, "MemoryToMemoryTable");
    // The empty copy keeps the convert type but none of the settings, so it no longer equals the
    // loaded session.
    EXPECT_EQ(Source(*convertCopy).TableName, "");
    EXPECT_FALSE(convertCopy->IsSame(*loaded));
}

TEST_F(ConvertSession, AFileWithoutAConvertTypeTakesTheKindOfItsExtension)
{
    const QString path = dir.Path("old.um1");
    // The file has no convert type entry, so the ".um1" extension decides it: the factory maps
    // that extension to MemoryToMemoryTable.
    WriteFile(path, "[Convert]\r\nSourceTable=t\r\nDestTable=d\r\n");
    auto session = factory.LoadConvertSession(path);
    EXPECT_EQ(session->ConvertTypeOptions().ConvertType, "MemoryToMemoryTable");
    EXPECT_EQ(Source(*session).TableName, "t");
}
