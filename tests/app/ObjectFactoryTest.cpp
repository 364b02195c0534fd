/*
 * Tests the name-based class registry and the factories that turn convert types, item types and
 * roles into class names and objects, down to the exact text of each failure. MessageOf captures
 * an exception's message for comparison. A test that registers classes under the Mongo names
 * unregisters them at its end, so later tests do not see them.
 */
#include "../session/MemoryRows.h"
#include "TestSupport.h"
#include "session/UConvertSession.h"
#include "app/UConvertSessionCmdHandler.h"
#include "session/UDestSetOptions.h"
#include "session/UConvertTypeOptions.h"
#include "targetdb/UDBConvertObjectFactory.h"
#include "engine/UDataWriter.h"
#include "platform/ULog.h"
#include "platform/UMemoryLogAppender.h"
#include "mongo/UMongoConvertObjectFactory.h"
#include "session/UNItemSourceSetOptions.h"
#include "platform/URttiUtil.h"
#include "app/UVantorelSessionObjectFactory.h"

#include <gtest/gtest.h>

using TestSupport::MessageOf;

using TestSupport::ReadFile;
using TestSupport::WriteFile;

namespace {

// Builds the options for a convert type name such as MongoCollectionToTable; the factory calls
// take these options in place of a plain string.
TConvertTypeOptions Type(const QString &convertType) { return TConvertTypeOptions::CreateFromConvertType(convertType); }

// The message of the exception f raises; empty when none.
} // namespace

TEST(RttiUtil, CreatesRegisteredClassesAndNamesTheRestInItsError)
{
    // The qualified name is U plus the class name without its T, then a dot and the class name:
    // TOracleWriter gives UOracleWriter.TOracleWriter. Registration is by class name, creation by
    // qualified name.
    EXPECT_EQ(TRttiUtil::QualifiedName("TOracleWriter"), "UOracleWriter.TOracleWriter");
    TRttiUtil::RegisterClass<MemoryRows::TMemoryWriter>("TMemoryWriter");
    auto object = TRttiUtil::CreateInstance("UMemoryWriter.TMemoryWriter");
    EXPECT_EQ(object->ClassName(), "TMemoryWriter");

    // A failed lookup both throws and logs at error level. An error-level memory appender on the
    // default logger catches the log line, and it is removed before the text is read.
    TMemoryLogAppender errors;
    errors.SetErrorLevel();
    GetLogger().AddAppender(&errors);
    EXPECT_EQ(MessageOf([] { TRttiUtil::CreateInstance("UNothing.TNothing"); }),
              "Can not find class type: UNothing.TNothing");
    GetLogger().RemoveAppender(&errors);
    EXPECT_TRUE(errors.GetText().contains("[error]\tCan not find class type: UNothing.TNothing"));

    // CreateInstanceAs creates first and casts second, so a wrong type produces a message naming
    // both the requested type and the real class.
    EXPECT_EQ(MessageOf([] {
                  TRttiUtil::CreateInstanceAs<TDataReader>("UMemoryWriter.TMemoryWriter", "TDataReader");
              }),
              "Cast Error: TObject to TDataReader, Real type: TMemoryWriter");
}

class VantorelFactory : public ::testing::Test
{
protected:
    TVantorelSessionObjectFactory factory;
};

// Session files need the exact lower-case extension, while GetConvertTypeByExt ignores case;
// unknown extensions and convert types give empty results rather than errors.
TEST_F(VantorelFactory, ExtensionsAreExactForFilesButNotForLookup)
{
    EXPECT_TRUE(factory.IsSessionFile("/x/job.uld"));
    EXPECT_FALSE(factory.IsSessionFile("/x/job.ULD"));
    EXPECT_FALSE(factory.IsSessionFile("/x/job"));
    EXPECT_EQ(factory.GetConvertTypeByExt(".ULD"), "MongoCollectionToTable");
    EXPECT_EQ(factory.GetConvertTypeByExt(".txt"), "");
    EXPECT_EQ(factory.GetSessionFileSetting("MongoQueryToTable").RecentKey, "QueryToTableSessions");
    EXPECT_EQ(factory.GetSessionFileSetting("Nothing").RecentKey, "");
}

// Role lookups return class names without the leading T. An entry that is present but empty and an
// entry that is missing fail with different texts. A class name that resolves but is not
// registered fails with the registry's own message.
TEST_F(VantorelFactory, RoleLookupsNameTheirFailure)
{
    EXPECT_EQ(factory.GetSourceTypeClass("MongoQuery", "SourceOptions"), "MongoQuerySourceOptions");
    EXPECT_EQ(factory.GetDestTypeClass("Table", "DestSetContainController"), "SchemaContainController");
    EXPECT_EQ(MessageOf([&] { factory.NewSourceSetChoiceOptions("MongoQuery"); }),
              "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: "
              "MongoQuery/SourceSetChoiceOptions");
    EXPECT_EQ(MessageOf([&] { factory.GetSourceTypeClass("MongoQuery", "FileExportOptions"); }),
              "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error SourceType/ClassType: "
              "MongoQuery/FileExportOptions");
    EXPECT_EQ(MessageOf([&] { factory.GetDestTypeClass("Csv", "DestOptions"); }),
              "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error DestType/ClassType: Csv/DestOptions");
    // Classes not built into this program fail with the registry's own message.
    EXPECT_EQ(MessageOf([&] { factory.NewSourceUIPackage("MongoCollection"); }),
              "Can not find class type: UMongoCollectionSourceUIPackage.TMongoCollectionSourceUIPackage");
}

TEST_F(VantorelFactory, ManyToManySourceSetsTakeTheItemTypeAndTheirSetType)
{
    // The Mongo source and choice option names are backed by memory classes so that the set's item
    // options can be created.
    TRttiUtil::RegisterClass("TMongoCollectionSourceOptions",
                             [] { return std::make_unique<MemoryRows::TMemorySourceOptions>(); });
    TRttiUtil::RegisterClass("TMongoCollectionsChoiceOptions",
                             [] { return std::make_unique<MemoryRows::TMemoryChoiceOptions>(); });
    // A set-to-set type yields many-item options with item type MongoCollection and set type
    // SetTypeNToN, and the set type is passed on to the item source options.
    auto set = factory.NewSourceSetOptions(Type("MongoCollectionSetToTableSet"));
    auto *many = dynamic_cast<TNItemSourceSetOptions *>(set.get());
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->ItemType(), "MongoCollection");
    EXPECT_EQ(many->SetType(), "SetTypeNToN");
    EXPECT_EQ(many->SourceOptions().SetType, "SetTypeNToN");
    TRttiUtil::UnregisterClass("TMongoCollectionSourceOptions");
    TRttiUtil::UnregisterClass("TMongoCollectionsChoiceOptions");
}

TEST_F(VantorelFactory, ShapeOperationsNameTheirClassOrFailForOtherShapes)
{
    struct Case
    {
        QString operation, convertType, result;
    } cases[] = {
        {"NewExcuteController", "MongoCollectionToTable", "TConvertSessionExecuteController"},
        {"NewExcuteController", "MongoCollectionSetToTable", "TNItemConvertSessionExecuteController"},
        {"NewItemMapUIPackage", "MongoCollectionSetToTableSet", "TItemMapUIPackage"},
        {"NewDestSetController", "MongoCollectionSetToTable", "T1ItemDestSetController"},
        {"NewItemMapController", "MongoCollectionToTableSet", ""},
    };
    // ShapeClassName can answer with an empty name, as for an item map controller of a one-to-set
    // type, or it can throw, as shown below.
    for (const Case &c : cases)
        EXPECT_EQ(TConvertSessionObjectFactory::ShapeClassName(c.operation, Type(c.convertType)), c.result)
            << c.operation.toStdString();

    // SourceStoreType is empty for these types, so the description ends with ": " and nothing
    // after it.
    const QString description = "ConvertType: MongoCollectionToTableSet, SourceType: MongoCollection, "
                                "DestType: TableSet, SourceStoreType: ";
    EXPECT_EQ(MessageOf([&] { factory.NewDestSetOptions(Type("MongoCollectionToTableSet")); }),
              "TConvertSessionObjectFactory.NewDestSetOptions Error ConvertTypeOptions: " + description);
    EXPECT_EQ(MessageOf([&] { TConvertSessionObjectFactory::ShapeClassName("NewExcuteController",
                                                                           Type("MongoCollectionToTableSet")); }),
              "TConvertSessionObjectFactory.NewExcuteController Error ConvertTypeOptions: " + description);
    EXPECT_EQ(MessageOf([&] { factory.FieldMapControllerClass(Type("MongoCollectionToFile")); }),
              "TConvertSessionObjectFactory.NewFieldMapController Error ConvertTypeOptions: ConvertType: "
              "MongoCollectionToFile, SourceType: MongoCollection, DestType: File, SourceStoreType: ");
    // A table destination maps fields through TTableFieldMapController and a set-to-set type
    // through the null controller; a file destination has no controller and throws.
    EXPECT_EQ(factory.FieldMapControllerClass(Type("MongoCollectionToTable")), "TTableFieldMapController");
    EXPECT_EQ(factory.FieldMapControllerClass(Type("MongoCollectionSetToTableSet")), "TNullFieldMapController");
}

TEST_F(VantorelFactory, WizardDialogsComeFromTheFamilyThenTheBase)
{
    struct Case
    {
        QString item, dialog, form;
    } cases[] = {
        {"MongoQuery", "Source", "TOpenMongoQueryDlg"},
        {"MongoCollectionSet", "SourceSet", "TSourceMongoCollectionListDlg"},
        {"TableSet", "DestSet", "TSelectDestDBSchemaDlg"},
        {"MongoCollectionSet", "Convert", "TOutputAllDlg"},
        {"MongoCollection", "Convert", "TOutputDlg"},
        {"Table", "Summary", "TPreviewSummaryDlg"},
        {"TableSet", "Summary", "TSimpleSummaryDlg"},
    };
    // The item type and the dialog kind pick the form: Convert gives TOutputAllDlg for a set item
    // and TOutputDlg for a single one.
    for (const Case &c : cases)
        EXPECT_EQ(factory.WizardDialogClass(c.item, c.dialog), c.form);
    // A pair with no form throws. A pair that has a form still fails at creation when that form is
    // not registered in this test program.
    EXPECT_EQ(MessageOf([&] { factory.WizardDialogClass("Table", "Source"); }), "Error ItemType/DlgType: Table/Source");
    EXPECT_EQ(MessageOf([&] { factory.NewWizardDialog("Table", "Dest"); }),
              "Can not find class type: USetTableDlg.TSetTableDlg");
}

TEST(ObjectFactories, NounsFileTypesAndDatabaseKinds)
{
    EXPECT_EQ(TConvertTypeOptions::ItemNoun("MongoCollectionSet"), "collections");
    EXPECT_EQ(TConvertTypeOptions::ItemNoun("TableSet"), "tables");
    EXPECT_EQ(TConvertTypeOptions::ItemNoun("MongoQuery"), "files");
    // IsFileType tells file kinds such as Json apart from table kinds.
    EXPECT_TRUE(TConvertSessionObjectFactory::IsFileType("Json"));
    EXPECT_FALSE(TConvertSessionObjectFactory::IsFileType("Table"));

    struct Case
    {
        QString provider, kind;
    } cases[] = {{"PostgreSQL", "Postgres"}, {"SQL Server", "MsSql"}, {"MySQL", "Mysql"},
                 {"SQLite", "Sqlite"},       {"DBF", "DBF"},          {"Oracle", "Oracle"}};
    // Provider display names map to short kind names; names that are already short stay as they
    // are.
    for (const Case &c : cases)
        EXPECT_EQ(TDBConvertObjectFactory::NormalizeProviderName(c.provider), c.kind);
}

TEST(ObjectFactories, ConvertFactoriesCreateByKindNamesThroughTheRegistry)
{
    TMongoConvertObjectFactory mongo;
    // Unregistered first, so the not-found message appears whatever was registered before.
    TRttiUtil::UnregisterClass("TMongoReader");
    EXPECT_EQ(MessageOf([&] { mongo.NewMongoReader(); }), "Can not find class type: UMongoReader.TMongoReader");
    TRttiUtil::RegisterClass("TMongoReader", [] { return std::make_unique<MemoryRows::TMemoryReader>(); });
    // A registered class that lacks the Mongo connection interface fails the cast instead.
    EXPECT_EQ(MessageOf([&] { mongo.NewMongoReader(); }),
              "Cast Error: TObject to IMongoConnectionClient, Real type: TMemoryReader");
    TRttiUtil::UnregisterClass("TMongoReader");

    TDBConvertObjectFactory db;
    // With no target connection set, asking for the database kind throws.
    EXPECT_EQ(MessageOf([&] { db.GetDBKind(); }), "TDBConvertObjectFactory.GetDBKind: no target connection");
}

TEST(ConvertSessionCmdHandler, RunsASessionFileIntoTheLog)
{
    // Held for the whole test; with it in place, the run's elapsed time is logged as 00:00:00.
    TestSupport::ManualClock clock;
    TestSupport::TempDir dir;
    // Reset takes the temporary directory; source t then gets four numbered rows and sink s gets
    // three fields.
    MemoryRows::Reset(dir.Path());
    MemoryRows::Tables()["t"] = MemoryRows::NumberedTable(4);
    MemoryRows::Sinks()["s"].Fields = {"id", "name", "qty"};
    MemoryRows::TMemorySessionObjectFactory factory;
    const QString session = dir.Path("job.um1");
    WriteFile(session, "[Convert]\r\nConvertType=MemoryToMemoryTable\r\nSourceType=Memory\r\nDestType=MemoryTable\r\n"
                       "SourceTable=t\r\nDestTable=s\r\nErrorsToAllow=5\r\n");
    TConvertSessionCmdHandler handler(&factory);
    // The handler loads the session through the memory factory and writes the run's log to
    // run.log; all four rows reach sink s, within the five errors allowed.
    handler.Execute(session, dir.Path("run.log"));

    QStringList lines;
    for (const QString &line : QString::fromUtf8(ReadFile(dir.Path("run.log"))).split("\r\n", Qt::SkipEmptyParts))
        lines << line.mid(line.indexOf("] ") + 2);
    EXPECT_EQ(lines, QStringList({"Start Convert", "From memory: t", "To memory: s",
                                  "4 records    Elapsed: 00:00:00", "Total Convert Records: 4", "End Convert"}));
    EXPECT_EQ(MemoryRows::Sinks()["s"].Rows.size(), 4);
}
