/*
 * Checks the settings store, the recent-files lists kept in it, and the application data paths.
 * Entry names may hold any character and still read back unchanged. Each recent list keeps at most
 * ten entries, newest first, under its own key. The data folder is created on first use, and its
 * error names the path when creation fails.
 */
#include "platform/UAppPaths.h"
#include "platform/UExceptions.h"
#include "platform/USettingsStore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(SettingsStore, EntryNamesRoundTripAnyCharacter)
{
    TSettingsStore store("Software\\Brindlex\\Mongo");
    // Backslash, slash, percent, equals and non-ASCII characters must all survive as entry names.
    const QString names[] = {"host\\instance", "a/b", "50%=half", QString::fromUtf8("Größe")};
    for (const QString &name : names)
        store.WriteString(name, name + "-value");
    for (const QString &name : names)
        EXPECT_EQ(store.ReadString(name), name + "-value") << name.toStdString();
    EXPECT_EQ(store.ValueNames().size(), 4);
    // The parent key lists only the child key created above, so a backslash in a key path nests
    // keys rather than naming one flat key.
    EXPECT_EQ(TSettingsStore("Software\\Brindlex").SubKeys(), QStringList({"Mongo"}));
}

TEST(RecentList, KeepsTenMostRecentFirstAndMovesRepeatsToFront)
{
    TRecentList list("Software\\Brindlex\\Quillmere\\CollectionToTableSessions");
    for (int i = 0; i < 12; ++i)
        list.Add(QString("/s/%1.uld").arg(i));
    QStringList items = list.Items();
    ASSERT_EQ(items.size(), 10);
    EXPECT_EQ(items.front(), "/s/11.uld");
    EXPECT_EQ(items.back(), "/s/2.uld");

    // Re-adding an entry already in the list moves it to the front with no duplicate, so the size
    // stays at ten.
    list.Add("/s/5.uld");
    items = list.Items();
    EXPECT_EQ(items.size(), 10);
    EXPECT_EQ(items.front(), "/s/5.uld");
    EXPECT_EQ(items.count("/s/5.uld"), 1);
    // Lists of other kinds are separate.
    EXPECT_TRUE(TRecentList("Software\\Brindlex\\Quillmere\\QueryToTableSessions").Items().isEmpty());
}

TEST(AppPaths, FolderIsCreatedOnFirstUseAndFailsClearly)
{
    const QString folder = AppPaths::AppDataFolder();
    EXPECT_TRUE(folder.endsWith("/Quillmere/"));
    EXPECT_TRUE(QDir(folder).exists());

    // A file where the folder should be: cannot be created.
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // A plain file named Blocked stands where the folder would be created, so creation must fail.
    QFile blocker(root + "/Blocked");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        AppPaths::AppDataFolder("Blocked");
        FAIL() << "expected an error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot create \"")) << e.Message().toStdString();
    }
}

TEST(AppPaths, AppNameDropsFirstExeCaseSensitively)
{
    EXPECT_EQ(AppPaths::AppNameFromPath("/opt/q/Quillmere.exe"), "Quillmere");
    // Only a lower-case ".exe" is removed; any other case of the extension stays part of the name.
    EXPECT_EQ(AppPaths::AppNameFromPath("C:/q/Quillmere.EXE"), "Quillmere.EXE");
    EXPECT_EQ(AppPaths::AppNameFromPath("/usr/bin/quillmere"), "quillmere");
}
