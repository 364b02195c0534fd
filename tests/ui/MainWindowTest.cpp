#include "app/UApp.h"
#include "ui/UMainForm.h"
#include "app/UQuillmere.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

TEST(WindowMode, OpensTheMainWindowCaptionedQuillmereAndClosesCleanly)
{
    InstallWindowApplication();
    TApp *app = TQuillmere::Instance("quillmere", {});
    ASSERT_NE(app, nullptr);
    ASSERT_FALSE(app->IsCmdLineMode());

    QStringList titles;
    bool guiModeDuringRun = false;
    QTimer::singleShot(50, [&] {
        guiModeDuringRun = IsGUIMode();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible()) {
                titles << w->windowTitle();
                w->close();
            }
    });
    app->Run();
    TApp::FreeInstance();

    EXPECT_EQ(titles, QStringList({"Quillmere"}));
    EXPECT_TRUE(guiModeDuringRun);
    EXPECT_FALSE(IsGUIMode());
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
