/*
 * Carries out the wizard's close check, "Save Session" and file loading. Each goes through the
 * form mapper, which copies the pages into the borrowed session or back out of it.
 */
#include "ui/UConvertSessionSaveLoadAgent.h"

#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "session/UTaskSession.h"
#include "ui/UDialogService.h"
#include "ui/USessionSaver.h"

bool TConvertSessionSaveLoadAgent::CloseQuery()
{
    try {
        // The pages are copied into the session before the question, so that any save writes what
        // the pages show.
        FMapper->SaveSessionOptions();
        TSessionManager &manager = TSessionManager::Instance();
        // Declining to save lets the wizard close.
        if (!manager.AskSave(*FSession, FParent))
            return true;
        // Pages that are not valid keep the wizard open.
        if (!FMapper->Validate())
            return false;
        manager.SaveAs(*FSession, FParent);
        return true;
    } catch (const std::exception &e) {
        GetLogger().Error(QStringLiteral("TConvertSessionSaveLoadAgent.CloseQuery, ") + ExceptionMessage(e));
        // A failure is logged and lets the wizard close, without a dialog.
        return true;
    }
}

bool TConvertSessionSaveLoadAgent::SaveSession()
{
    // Validation comes before the copy, so pages that are not valid leave the session untouched.
    if (!FMapper->Validate())
        return false;
    try {
        FMapper->SaveSessionOptions();
        return TSessionManager::Instance().SaveAs(*FSession, FParent);
    } catch (const std::exception &e) {
        GetLogger().Error(QStringLiteral("TConvertSessionSaveLoadAgent.SaveSession, ") + ExceptionMessage(e));
        TDialogService::Error(FParent, ExceptionMessage(e));
        return false;
    }
}

void TConvertSessionSaveLoadAgent::LoadSessionFile(const QString &fileName)
{
    // The file is read before the pages load, so the pages show the file's values.
    FSession->Load(fileName);
    FMapper->LoadSessionOptions();
}
