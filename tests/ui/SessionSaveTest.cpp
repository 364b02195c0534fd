#include "SessionFixture.h"

#include "platform/UAppPaths.h"
#include "platform/USettingsStore.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertSession.h"
#include "session/UDataConvertModel.h"
#include "ui/UConvertSessionSaveLoadAgent.h"
#include "ui/USessionSaveDlg.h"
#include "ui/USessionSaver.h"
#include "ui/UStartTaskDlg.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

// The name checks of the "Save Session" dialog, the change question before a
// wizard closes, and "Save Session" with the recent list it feeds.

namespace {
const QString kPrompt = QStringLiteral("Confirm: Save changed session now?\r\n");

// The pages of a wizard as the agent sees them: they may be valid or not,
// and count what was asked of them.
class PagesStandIn : public ISessionFormMapper
{
public:
    bool Valid = true;
    QStringList Calls;
    void LoadSessionOptions() override { Calls << "load"; }
    void SaveSessionOptions() override { Calls << "save"; }
    bool Validate() override
    {
        Calls << "validate";
        return Valid;
    }
};

// Fills a new session (no file name) from a session file's groups, as the
// wizard's pages would.
void FillFromFile(TConvertSession &session, const QString &file)
{
    for (TDataConvertModel *group : session.Groups()) {
        group->Load(file, session.Section());
        group->AfterLoad();
    }
}
} // namespace

TEST_F(UiTest, SessionFileNamesAreCompletedAndTestedBeforeTheDialogCloses)
{
    TestSupport::TempDir dir;
    const QString documents = AppPaths::DocumentsFolder();
    TestSupport::WriteFile(dir.Path("kept.uld"), "[Convert]\r\nConvertType=MongoCollectionToTable\r\n");
    struct Case
    {
        QString Typed;
        QString Completed;  // empty: refused
        QString Message;    // the message shown, if any
    } cases[] = {
        {"", "", "Quillmere: Please choose/enter Sessoin file."},
        {"   ", "", "Quillmere: Please choose/enter Sessoin file."},
        {"night load", documents + "night_load.uld", ""},
        {" orders.ses ", documents + "orders.ses", ""},
        {dir.Path("sub dir name"), "", "Quillmere: Can not create Session file \"" + dir.Path("sub dir name.uld") + "\""},
        {dir.Path("kept"), dir.Path("kept.uld"), ""},
        {dir.Path("full path"), dir.Path("full path.uld"), ""},
        {dir.Path("missing/x.uld"), "", "Quillmere: Can not create Session file \"" + dir.Path("missing/x.uld") + "\": "},
    };
    // A folder where the file would go: it is no session file and cannot
    // be created as one.
    QDir().mkpath(dir.Path("sub dir name.uld"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        FMessages.clear();
        TSessionSaveDlg dialog;
        dialog.SetDefaultExt("uld");
        dialog.show();
        dialog.FileEdit()->setText(c.Typed);
        dialog.FileEdit()->clearFocus();
        const bool ok = dialog.ValidateSessionFileName();
        EXPECT_EQ(ok, !c.Completed.isEmpty());
        if (ok) {
            EXPECT_EQ(dialog.FileName(), c.Completed);
            EXPECT_TRUE(QFile::exists(c.Completed));
            EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join('\n').toStdString();
        } else {
            ASSERT_EQ(FMessages.size(), 1);
            EXPECT_TRUE(FMessages[0].startsWith(c.Message)) << FMessages[0].toStdString();
            if (c.Message.contains("Can not create")) {
                EXPECT_TRUE(FMessages[0].endsWith(", please select another file.")) << FMessages[0].toStdString();
            }
            EXPECT_EQ(dialog.focusWidget(), dialog.FileEdit());
        }
    }
    // The test file is one line break; a file that was there stays as it was.
    EXPECT_EQ(TestSupport::ReadFile(documents + "night_load.uld"), QByteArray("\r\n"));
    EXPECT_EQ(TestSupport::ReadFile(dir.Path("kept.uld")), QByteArray("[Convert]\r\nConvertType=MongoCollectionToTable\r\n"));
}

// The save dialog closes only through a name that passes; Cancel leaves no file.
TEST_F(UiTest, TheSaveDialogStaysOpenOnAnEmptyNameAndSavesThroughOK)
{
    TSessionSaveDlg dialog;
    dialog.SetDefaultExt("ulq");
    int shown = 0;
    bool stillOpenAfterEmpty = false;
    FOnModal = [&](QWidget *modal) {
        if (modal != &dialog)
            return;
        if (++shown == 1) {
            Click(dialog.findChild<QPushButton *>("btnOK"));
            stillOpenAfterEmpty = dialog.isVisible();
            TypeInto(dialog.FileEdit(), "query one");
            Click(dialog.findChild<QPushButton *>("btnOK"));
        }
    };
    EXPECT_TRUE(dialog.findChild<QPushButton *>("btnSaveAndBatch")->isHidden());
    EXPECT_TRUE(dialog.Execute());
    EXPECT_TRUE(stillOpenAfterEmpty);
    EXPECT_EQ(FMessages, QStringList("Quillmere: Please choose/enter Sessoin file."));
    EXPECT_EQ(dialog.FileName(), AppPaths::DocumentsFolder() + "query_one.ulq");
    EXPECT_FALSE(dialog.MakeBatch());
}

TEST_F(SessionUiTest, OnlyAChangedSessionThatIsNotEmptyAsksToBeSaved)
{
    StartServer(3);
    CreateTable("ses_ask");
    const QString text = SessionText("ses_ask");
    std::unique_ptr<TConvertSession> saved = LoadSession("ask.uld", text);
    const QString file = FDir.Path("ask.uld");

    // Loaded and unchanged: nothing to ask.
    EXPECT_FALSE(IsChanged(*saved));
    EXPECT_FALSE(TSessionManager::Instance().AskSave(*saved, nullptr));
    EXPECT_TRUE(FMessages.isEmpty());

    // Changed after loading: asked with the file name; No keeps it unsaved.
    saved->MiscOptions().ErrorsToAllow = 7;
    EXPECT_TRUE(IsChanged(*saved));
    FConfirm = false;
    EXPECT_FALSE(TSessionManager::Instance().AskSave(*saved, nullptr));
    EXPECT_EQ(FMessages, QStringList(kPrompt + file));

    // A new session whose table is not chosen yet is empty: nothing to ask.
    FMessages.clear();
    FConfirm = true;
    std::unique_ptr<TTaskSession> empty = saved->CreateEmptyCopy();
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_FALSE(TSessionManager::Instance().AskSave(*empty, nullptr));
    EXPECT_TRUE(FMessages.isEmpty());

    // A new session with a destination and items: asked with its description.
    auto fresh = std::unique_ptr<TConvertSession>(static_cast<TConvertSession *>(saved->CreateEmptyCopy().release()));
    FillFromFile(*fresh, file);
    EXPECT_TRUE(fresh->FileName().isEmpty());
    EXPECT_TRUE(TSessionManager::Instance().AskSave(*fresh, nullptr));
    const QString description = fresh->GetDescription();
    EXPECT_TRUE(description.startsWith("From : docs\r\nTo : DB: ")) << description.toStdString();
    EXPECT_TRUE(description.endsWith(", Table: public.ses_ask")) << description.toStdString();
    EXPECT_EQ(FMessages, QStringList(kPrompt + description));
    EXPECT_EQ(GetSessionTitle(*fresh), description);
}

// Closing a wizard: the pages go into the session first; Yes opens the save
// dialog, and cancelling it still closes. Invalid pages keep it open.
TEST_F(SessionUiTest, CloseQueryAsksSavesAndClosesEvenWhenTheSaveIsCancelled)
{
    StartServer(3);
    CreateTable("ses_close");
    std::unique_ptr<TConvertSession> loaded = LoadSession("close.uld", SessionText("ses_close"));
    auto session = std::unique_ptr<TConvertSession>(static_cast<TConvertSession *>(loaded->CreateEmptyCopy().release()));
    FillFromFile(*session, FDir.Path("close.uld"));
    PagesStandIn pages;
    TConvertSessionSaveLoadAgent agent(session.get(), &pages);

    struct Case
    {
        const char *Name;
        bool Yes;
        bool Valid;
        bool CancelDialog;
        bool Closes;
        QStringList Calls;
        QStringList Dialogs;
    } cases[] = {
        {"No", false, true, false, true, {"save"}, {}},
        {"Yes, save dialog cancelled", true, true, true, true, {"save", "validate"}, {"Save Session"}},
        {"Yes, pages not valid", true, false, false, false, {"save", "validate"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        pages.Calls.clear();
        pages.Valid = c.Valid;
        FConfirm = c.Yes;
        FModalTitles.clear();
        FMessages.clear();
        EXPECT_EQ(agent.CloseQuery(), c.Closes);
        EXPECT_EQ(pages.Calls, c.Calls);
        EXPECT_EQ(FModalTitles, c.Dialogs);
        EXPECT_EQ(FMessages, QStringList(kPrompt + session->GetDescription()));
        EXPECT_TRUE(session->FileName().isEmpty());
    }

    // Yes and a name: saved into the documents folder, in the kind's recent
    // list, and asked no more.
    FConfirm = true;
    pages.Valid = true;
    FOnModal = [](QWidget *modal) {
        if (auto *dialog = qobject_cast<TSessionSaveDlg *>(modal)) {
            TypeInto(dialog->FileEdit(), "close test");
            Click(dialog->findChild<QPushButton *>("btnOK"));
        }
    };
    EXPECT_TRUE(agent.CloseQuery());
    const QString file = AppPaths::DocumentsFolder() + "close_test.uld";
    EXPECT_EQ(session->FileName(), file);
    EXPECT_TRUE(TestSupport::ReadFile(file).contains("DestTable=ses_close"));
    EXPECT_EQ(TRecentList(RecentSessionsKey(TConvertKind::CollectionToTable)).Items().value(0), file);
    FMessages.clear();
    EXPECT_TRUE(agent.CloseQuery());
    EXPECT_TRUE(FMessages.isEmpty());

    // A session file that can no longer be read: the check fails, the
    // wizard closes all the same.
    TestSupport::WriteFile(file, TestSupport::ReadFile(file).replace("ErrorsToAllow=0", "ErrorsToAllow=many"));
    EXPECT_THROW(IsChanged(*session), std::exception);
    EXPECT_TRUE(agent.CloseQuery());
}

// "Save Session" on the run page: invalid pages save nothing; a saved
// session shows in the start dialog's recent list of its kind.
TEST_F(SessionUiTest, SaveSessionFeedsTheStartDialogsRecentList)
{
    StartServer(3);
    CreateTable("ses_save");
    std::unique_ptr<TConvertSession> session = LoadSession("first.uld", SessionText("ses_save"));
    PagesStandIn pages;
    TConvertSessionSaveLoadAgent agent(session.get(), &pages);

    pages.Valid = false;
    EXPECT_FALSE(agent.SaveSession());
    EXPECT_EQ(pages.Calls, QStringList("validate"));
    EXPECT_TRUE(FModalTitles.isEmpty());

    pages.Valid = true;
    pages.Calls.clear();
    const QString second = FDir.Path("second.uld");
    FOnModal = [&](QWidget *modal) {
        if (auto *dialog = qobject_cast<TSessionSaveDlg *>(modal)) {
            TypeInto(dialog->FileEdit(), second);
            Click(dialog->findChild<QPushButton *>("btnOK"));
        }
    };
    EXPECT_TRUE(agent.SaveSession());
    EXPECT_EQ(pages.Calls, QStringList({"validate", "save"}));
    EXPECT_EQ(session->FileName(), second);
    EXPECT_FALSE(IsChanged(*session));

    TStartTaskDlg start({}, {}, [](TConvertKind, const QString &) {});
    QMenu *recent = start.SessionButton(TConvertKind::CollectionToTable)->menu();
    QStringList entries;
    for (QAction *action : recent->actions())
        entries << action->text();
    EXPECT_EQ(entries, QStringList({second, FDir.Path("first.uld")}));
}

// "Save && Make Batch File" saves, then opens the batch-file dialog with the
// saved session, its log file and its batch file filled in.
TEST_F(SessionUiTest, SaveAndMakeBatchFileOpensTheBatchDialogForTheSavedSession)
{
    StartServer(3);
    CreateTable("ses_batch");
    std::unique_ptr<TConvertSession> session = LoadSession("batch.uld", SessionText("ses_batch"));
    PagesStandIn pages;
    TConvertSessionSaveLoadAgent agent(session.get(), &pages);
    const QString target = FDir.Path("nightly.uld");
    QStringList batchFields;
    FOnModal = [&](QWidget *modal) {
        if (auto *dialog = qobject_cast<TSessionSaveDlg *>(modal)) {
            TypeInto(dialog->FileEdit(), target);
            Click(dialog->findChild<QPushButton *>("btnSaveAndBatch"));
        } else if (modal->windowTitle() == "Create Batch File" && batchFields.isEmpty()) {
            for (const char *name : {"edtSessionFile", "edtLogFile", "edtBatchFile"})
                batchFields << modal->findChild<QLineEdit *>(name)->text();
            static_cast<QDialog *>(modal)->reject();
        }
    };
    EXPECT_TRUE(agent.SaveSession());
    EXPECT_EQ(session->FileName(), target);
    EXPECT_TRUE(TestSupport::ReadFile(target).contains("DestTable=ses_batch"));
    EXPECT_EQ(batchFields, QStringList({target, FDir.Path("nightly.log"), FDir.Path("nightly.sh")}));
}
