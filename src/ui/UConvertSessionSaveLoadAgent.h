#pragma once

#include <QString>

class QWidget;
class TTaskSession;

// What the agent needs of a wizard's pages: copying the pages into the
// session and back, and checking them.
class ISessionFormMapper
{
public:
    virtual ~ISessionFormMapper() = default;
    virtual void LoadSessionOptions() = 0;
    virtual void SaveSessionOptions() = 0;
    virtual bool Validate() = 0;
};

// Saving and loading a wizard's session: the close check, "Save Session" and
// opening a file. The session and the form mapper are borrowed.
class TConvertSessionSaveLoadAgent
{
public:
    TConvertSessionSaveLoadAgent() = default;
    TConvertSessionSaveLoadAgent(TTaskSession *session, ISessionFormMapper *mapper) : FSession(session), FMapper(mapper) {}

    void SetSession(TTaskSession *session) { FSession = session; }
    void SetFormMapper(ISessionFormMapper *mapper) { FMapper = mapper; }
    // The window the questions and dialogs belong to.
    void SetParentWidget(QWidget *parent) { FParent = parent; }

    // May the wizard close? Asks to save a changed session and saves it when
    // the pages are valid. A cancelled save dialog still closes; a failure on
    // the way (an unreadable session file, say) is logged and closes.
    bool CloseQuery();
    // "Save Session": false when the pages are not valid; otherwise the
    // session's file exists afterwards. A failed save is shown and gives false.
    bool SaveSession();
    // Reads the file into the session, then the session into the pages.
    void LoadSessionFile(const QString &fileName);

private:
    TTaskSession *FSession = nullptr;
    ISessionFormMapper *FMapper = nullptr;
    QWidget *FParent = nullptr;
};
