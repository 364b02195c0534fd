/*
 * Checks how session files are classified, read and written. The kind table maps an extension to a
 * convert type, and the type options split that type into source, destination and shape. Section
 * detection and type loading read a file's INI sections. Saving through the session base keeps a
 * backup of the old file and leaves other sections in place. The rows and misc option groups
 * round-trip through one section. Each test writes its own files under a TempDir path, so no test
 * depends on another's files.
 */
#include "TestSupport.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertTypeOptions.h"
#include "session/UMyIniFile.h"
#include "session/USessionFileSetting.h"
#include "session/UTaskSession.h"

#include <QFile>
#include <gtest/gtest.h>

using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

// A session with the rows-selection group only: enough to exercise saving,
// backups and the recent list of the session base.
class RowsOnlySession : public TTaskSession
{
public:
    // The only option group, so a save writes just its keys into the section that the applied file
    // setting names.
    TConvertRowsSelectOptions Rows;

    // The base step comes first, then this group's keys. Together they give the backup, file name
    // and recent-list results that the saving test checks.
    void Save(const QString &fileName) override
    {
        TTaskSession::Save(fileName);
        SaveToFile(fileName);
    }
    // Section() is set by ApplyFileSetting. For the ".uld" kind the test reads the keys back from
    // "Convert".
    void SaveToFile(const QString &fileName) override { Rows.Save(fileName, Section()); }
    // The remaining overrides are bare stubs: no test here compares, copies or describes this
    // session.
    bool IsSame(const TTaskSession &) const override { return false; }
    bool IsEmpty() const override { return false; }
    std::unique_ptr<TTaskSession> CreateEmptyCopy() const override { return nullptr; }
    QString GetDescription() const override { return {}; }
};

// Matches the extension exactly, leading dot included. An unknown extension throws logic_error,
// which fails the calling test instead of yielding a reference to nothing.
const TSessionKind &Kind(const QString &ext)
{
    for (const TSessionKind &k : SessionKinds())
        if (k.Extension == ext)
            return k;
    throw std::logic_error("no kind");
}

} // namespace

TEST(SessionKinds, ConvertTypesSplitIntoSourceAndDestAndShape)
{
    // Each row pairs an extension with its convert type and the expected split: source type,
    // destination type, and exactly one of the three shapes set.
    struct Case
    {
        QString ext, convertType, source, dest;
        bool oneToOne, manyToOne, manyToMany;
    } cases[] = {
        {".uld", "MongoCollectionToTable", "MongoCollection", "Table", true, false, false},
        {".ulq", "MongoQueryToTable", "MongoQuery", "Table", true, false, false},
        {".uls", "MongoCollectionSetToTable", "MongoCollectionSet", "Table", false, true, false},
        {".ula", "MongoCollectionSetToTableSet", "MongoCollectionSet", "TableSet", false, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Kind(c.ext).ConvertType, c.convertType);
        // Derived from the name alone. For example, "MongoCollectionSetToTable" gives source
        // MongoCollectionSet, destination Table and many-to-one, while SourceStoreType stays
        // empty.
        const auto o = TConvertTypeOptions::CreateFromConvertType(c.convertType);
        EXPECT_EQ(o.SourceType, c.source);
        EXPECT_EQ(o.DestType, c.dest);
        EXPECT_EQ(o.SourceStoreType, "");
        EXPECT_EQ(o.IsOneToOne(), c.oneToOne) << c.convertType.toStdString();
        EXPECT_EQ(o.IsManyToOne(), c.manyToOne);
        EXPECT_EQ(o.IsManyToMany(), c.manyToMany);
    }
    // Besides the convert type, a kind's setting carries the file-dialog filter and the key of its
    // recent-files list.
    EXPECT_EQ(Kind(".uls").Setting.Filter, "Similar Collections To 1 Table Convert Session(*.uls)|*.uls");
    EXPECT_EQ(Kind(".ula").Setting.RecentKey, "CollectionsToTablesSessions");
}

TEST(SessionFile, SectionDetectionFollowsTheFixedOrderNotThePosition)
{
    TestSupport::TempDir dir;
    // The answer depends on which section names appear, not on their place, and matching ignores
    // case. With [Convert] before [UNLOAD] the result is Unload; export with Import gives Import.
    // Only unrelated sections, or an empty file, give an empty string.
    struct Case
    {
        QByteArray text;
        QString section;
    } cases[] = {
        {"[Convert]\r\nA=1\r\n[UNLOAD]\r\n", "Unload"},
        {"[export]\r\n[Import]\r\n", "Import"},
        {"[SourceDB]\r\n[convert]\r\n", "Convert"},
        {"[SourceDB]\r\nHost=x\r\n", ""},
        {"", ""},
    };
    for (const Case &c : cases) {
        // Every case overwrites the same path, so no earlier case's text can leak into the next.
        const QString path = dir.Path("s.uld");
        WriteFile(path, c.text);
        EXPECT_EQ(DetectSessionSection(path), c.section) << c.text.constData();
    }
    // A file that does not exist is no error: it simply has no section.
    EXPECT_EQ(DetectSessionSection(dir.Path("missing.uld")), "");
    // Far larger than any session: refused before it is read whole.
    WriteFile(dir.Path("big.uld"), "[Convert]\r\n" + QByteArray(TIniFile::kMaxFileSize, ';'));
    // The header plus kMaxFileSize bytes exceeds the cap, and both detection and type loading
    // throw EIniFileError on that size.
    EXPECT_THROW(DetectSessionSection(dir.Path("big.uld")), EIniFileError);
    EXPECT_THROW(TConvertTypeOptions::LoadFromSessionFile(dir.Path("big.uld")), EIniFileError);
}

TEST(SessionFile, ConvertTypeLoadsFromTheFileOnlyWhenComplete)
{
    TestSupport::TempDir dir;
    const QString path = dir.Path("s.ula");
    WriteFile(path, "[Convert]\r\nConvertType=MongoCollectionSetToTableSet\r\nSourceType=MongoCollectionSet\r\n"
                    "DestType=TableSet\r\nSourceStoreType=\r\n");
    // With all four keys present the load yields a value equal to the one built from the convert
    // type name.
    auto loaded = TConvertTypeOptions::LoadFromSessionFile(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->IsSame(TConvertTypeOptions::CreateFromConvertType("MongoCollectionSetToTableSet")));
    EXPECT_EQ(loaded->GetDescription(), "ConvertType: MongoCollectionSetToTableSet, SourceType: MongoCollectionSet, "
                                        "DestType: TableSet, SourceStoreType: ");

    // With only ConvertType in the file, the load returns an empty optional instead of filling in
    // the rest.
    WriteFile(path, "[Convert]\r\nConvertType=MongoQueryToTable\r\n");
    EXPECT_FALSE(TConvertTypeOptions::LoadFromSessionFile(path).has_value());
    // Clone, by contrast, derives SourceType and DestType from ConvertType alone, as
    // CreateFromConvertType does.
    TConvertTypeOptions partial;
    partial.ConvertType = "MongoQueryToTable";
    const auto clone = partial.Clone();
    EXPECT_EQ(clone.SourceType, "MongoQuery");
    EXPECT_EQ(clone.DestType, "Table");
}

TEST(SessionFile, SavingOverAFileKeepsABackupAndOtherSections)
{
    TestSupport::TempDir dir;
    const QString path = dir.Path("job.uld");
    RowsOnlySession session;
    // Gives the session the ".uld" kind's section and recent key; without it Section() would not
    // name "Convert".
    session.ApplyFileSetting(Kind(".uld").Setting);

    session.Rows.LoadRowsType = "All";
    session.Save(path);
    EXPECT_FALSE(QFile::exists(path + ".bak"));  // a new path has nothing to back up

    // Adds a section the session does not own, so the second save must keep it.
    const QByteArray first = ReadFile(path) + "[SourceDB]\r\nHost=mongo\r\n";
    WriteFile(path, first);
    session.Rows.LoadRowsType = "Part";
    session.Rows.LoadRows = 5;
    session.Save(path);
    // The backup is the file byte for byte as it stood just before the second save.
    EXPECT_EQ(ReadFile(path + ".bak"), first);
    const TIniFile ini(path);
    // The session's own key was rewritten while the foreign SourceDB key survived.
    EXPECT_EQ(ini.ReadString("Convert", "LoadRowsType", ""), "Part");
    EXPECT_EQ(ini.ReadString("SourceDB", "Host", ""), "mongo");
    EXPECT_EQ(session.FileName(), path);
    // Two saves to one path leave that path once in the recent list.
    EXPECT_EQ(session.RecentFiles().Items(), QStringList({path}));
}

TEST(SessionFile, LongValuesReadWholeUpToTheCapAndAreRefusedBeyondIt)
{
    TestSupport::TempDir dir;
    const QString path = dir.Path("s.ulq");
    // 300000 characters stays under the read cap, while tooLong is one character past it. Both are
    // written with the plain TIniFile; only the TMyIniFile reader applies kMaxValueLength.
    const QString query(300000, QChar('q'));
    const QString tooLong(TMyIniFile::kMaxValueLength + 1, QChar('x'));
    {
        TIniFile ini(path);
        ini.WriteString("Convert", "Query", query);
        ini.WriteString("Convert", "Huge", tooLong);
    }
    const TMyIniFile ini(path);
    EXPECT_EQ(ini.ReadString("Convert", "Query", ""), query);
    // Past the cap the value is refused with an exception, not cut short.
    EXPECT_THROW(ini.ReadString("Convert", "Huge", ""), EIniFileError);
}

TEST(RowsAndMiscOptions, DefaultsOnLoadDifferFromANewSession)
{
    TestSupport::TempDir dir;
    const QString path = dir.Path("s.uld");
    // The file has a Convert section, but none of the rows or misc keys.
    WriteFile(path, "[Convert]\r\nConvertType=MongoCollectionToTable\r\n");

    // A new object starts at 0, while loading with the key absent gives 50. A session loaded this
    // way therefore never equals a new one.
    TConvertMiscOptions fresh;
    EXPECT_EQ(fresh.ErrorsToAllow, 0);
    TConvertMiscOptions loaded;
    loaded.Load(path, "Convert");
    EXPECT_EQ(loaded.ErrorsToAllow, 50);
    EXPECT_FALSE(fresh.IsSame(loaded));

    TConvertRowsSelectOptions rows;
    rows.Load(path, "Convert");
    // Rows defaults on load are an empty type and 0 rows, which is not a partial load.
    EXPECT_EQ(rows.LoadRowsType, "");
    EXPECT_EQ(rows.LoadRows, 0);
    EXPECT_FALSE(rows.IsPart());
}

TEST(RowsAndMiscOptions, SaveLoadRoundTripAndPartTestIgnoresCase)
{
    TestSupport::TempDir dir;
    const QString path = dir.Path("s.uld");
    TConvertRowsSelectOptions rows;
    rows.LoadRowsType = "PART";
    rows.LoadRows = 100;
    rows.SkipRows = 10;
    TConvertMiscOptions misc;
    misc.ErrorsToAllow = 7;
    misc.LogFile = "/var/log/q.log";
    // Both groups write to one section, in call order: rows keys first, then misc, each line
    // ending in CRLF.
    rows.Save(path, "Convert");
    misc.Save(path, "Convert");
    EXPECT_EQ(ReadFile(path), "[Convert]\r\nLoadRowsType=PART\r\nLoadRows=100\r\nSkipRows=10\r\n"
                              "ErrorsToAllow=7\r\nLogFile=/var/log/q.log\r\n");

    TConvertRowsSelectOptions rows2;
    TConvertMiscOptions misc2;
    // The lower-case section name still finds [Convert].
    rows2.Load(path, "convert");
    misc2.Load(path, "convert");
    EXPECT_TRUE(rows2.IsSame(rows));
    EXPECT_TRUE(misc2.IsSame(misc));
    // "PART" counts as partial, so the type test ignores case.
    EXPECT_TRUE(rows2.IsPart());
    rows2.LoadRowsType = "All";
    EXPECT_FALSE(rows2.IsPart());
    EXPECT_FALSE(rows2.IsSame(rows));
    // An option group of another class never compares equal.
    EXPECT_FALSE(rows2.IsSame(misc));
    EXPECT_EQ(misc.GetDescription(), "DataConvertModel class TConvertMiscOptions");
}
