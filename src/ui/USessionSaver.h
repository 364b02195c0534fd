#pragma once

#include <QString>

class QWidget;
class TTaskSession;

// True when the session has no file yet, or when what its file holds is not
// the same as the session (read into an empty session of the same kind). A
// file that cannot be read raises.
bool IsChanged(const TTaskSession &session);
// The session's file name, or its description while it has none.
QString GetSessionTitle(const TTaskSession &session);

// Asks whether to save a changed session and saves it through the "Save
// Session" dialog. The session is borrowed.
class TSessionSaver
{
public:
    TSessionSaver(TTaskSession &session, QWidget *parent) : FSession(session), FParent(parent) {}

    // True only for a session that is not empty, has changed, and whose
    // user answers Yes to "Save changed session now?".
    bool AskSaveChanges();
    // Shows the dialog; on a saving button the session is saved to the
    // chosen file (with its backup and recent-list entry). True when the
    // session's file exists afterwards.
    bool SaveWithDialog(bool offerBatch = false);

    // Set by SaveWithDialog: "Save && Make Batch File" was used.
    bool MakeBatch = false;

private:
    TTaskSession &FSession;
    QWidget *FParent;
};

// The process's one session manager: the change question and "save as",
// followed by the batch-file dialog for the saved file when "Save && Make
// Batch File" was used.
class TSessionManager
{
public:
    static TSessionManager &Instance();

    bool AskSave(TTaskSession &session, QWidget *parent);
    // True when the session's file exists afterwards.
    bool SaveAs(TTaskSession &session, QWidget *parent);

private:
    TSessionManager() = default;
};
