#include "ui/USessionSaver.h"

#include "session/UConvertSession.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/USourceOptions.h"
#include "session/UTaskSession.h"
#include "ui/UDialogService.h"
#include "ui/ULogonBatchFileCreateDlg.h"
#include "ui/USessionSaveDlg.h"

#include <QFileInfo>

bool IsChanged(const TTaskSession &session)
{
    if (session.FileName().isEmpty())
        return true;
    // An empty session of the same kind is filled from the file. An exception from Load propagates
    // to the caller.
    const std::unique_ptr<TTaskSession> saved = session.CreateEmptyCopy();
    saved->Load(session.FileName());
    // A many-collection session works on one of its collections at a time
    // (the last one after a run, the one whose fields were edited last),
    // and loading points at the first: which one is current is no choice of
    // the user's, so both are compared at the same collection.
    const auto *convert = dynamic_cast<const TConvertSession *>(&session);
    auto *copy = dynamic_cast<TConvertSession *>(saved.get());
    if (convert && copy) {
        auto *items = dynamic_cast<TNItemSourceSetOptions *>(&copy->SourceSetOptions());
        const QString current = convert->SourceSetOptions().SourceOptions().GetSourceItemName();
        // The current collection is copied only when the saved copy is a many-collection set that
        // has a collection of that name. Otherwise the comparison uses the saved copy as loaded.
        if (items && items->IndexOfItem(current) >= 0)
            items->SourceOptions().SetSourceItemName(current);
    }
    return !session.IsSame(*saved);
}

QString GetSessionTitle(const TTaskSession &session)
{
    // The file name is preferred when there is one. A new session falls back to its description.
    return session.FileName().isEmpty() ? session.GetDescription() : session.FileName();
}

bool TSessionSaver::AskSaveChanges()
{
    // No question is asked for an empty or unchanged session, and false is returned.
    if (FSession.IsEmpty() || !IsChanged(FSession))
        return false;
    return TDialogService::Question(FParent, QStringLiteral("Save changed session now?\r\n") + GetSessionTitle(FSession));
}

bool TSessionSaver::SaveWithDialog(bool offerBatch)
{
    TSessionSaveDlg dialog(FParent);
    dialog.SetFileName(FSession.FileName());
    dialog.SetFilter(FSession.Filter());
    dialog.SetDefaultExt(FSession.DefaultExt());
    QString title = GetSessionTitle(FSession);
    // The title's line breaks become two spaces each, so the description fits on one line.
    title.replace(QStringLiteral("\r\n"), QStringLiteral("  "));
    dialog.SetDescription(QStringLiteral("Save Session (") + title + u')');
    dialog.SetBatchButtonVisible(offerBatch);
    // MakeBatch is reset before the dialog is shown, so a cancelled dialog never leaves it set.
    MakeBatch = false;
    if (dialog.Execute()) {
        FSession.Save(dialog.FileName());
        MakeBatch = dialog.MakeBatch();
    }
    // This is checked on the file rather than on the button. A session whose file already exists
    // gives true even when the dialog was cancelled.
    return !FSession.FileName().isEmpty() && QFileInfo::exists(FSession.FileName());
}

TSessionManager &TSessionManager::Instance()
{
    // A function-local static, created on the first call and shared after that.
    static TSessionManager manager;
    return manager;
}

bool TSessionManager::AskSave(TTaskSession &session, QWidget *parent)
{
    return TSessionSaver(session, parent).AskSaveChanges();
}

bool TSessionManager::SaveAs(TTaskSession &session, QWidget *parent)
{
    TSessionSaver saver(session, parent);
    const bool saved = saver.SaveWithDialog(true);
    // The batch-file dialog opens only after a save that used "Save && Make Batch File".
    if (saved && saver.MakeBatch)
        ShowBatchDialogForSession(session.FileName(), parent);
    return saved;
}
