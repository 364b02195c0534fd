#pragma once

#include "batch/ULogonBatchFileCreator.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TLogonBatchFileCreateDlg;
}

class TTaskScheduler;

// "Create Batch File": shows the two logons a batch file will run with
// (passwords masked), takes the session, log and batch file names, stores
// the logons into the session file and writes the batch file; "Create &&
// Schedule Task" then hands the batch file to the task scheduler.
class TLogonBatchFileCreateDlg : public QDialog
{
    Q_OBJECT
public:
    // `options` carries the logons and any proposed file names.
    TLogonBatchFileCreateDlg(const TLogonBatchFileCreator &creator, TLogonBatchOptions options,
                             QWidget *parent = nullptr);
    ~TLogonBatchFileCreateDlg() override;

    // Shows the dialog modally; true when a batch file was created.
    bool Execute();
    const TLogonBatchOptions &Options() const { return FOptions; }

private:
    // Copies the edits into the options, validates and writes; false (with
    // the message shown) when nothing was written.
    bool CreateFiles();
    void CreateAndOpen();
    void CreateAndSchedule();
    void ChooseSessionFile();

    std::unique_ptr<Ui::TLogonBatchFileCreateDlg> FUi;
    TLogonBatchOptions FOptions;
    std::unique_ptr<TTaskScheduler> FScheduler;
    bool FCreated = false;
};

// The batch-file creator over the running application's two logons (the
// MongoDB and the target logon of the object factories).
TLogonBatchFileCreator ApplicationBatchFileCreator();

// The dialog with nothing filled in; true when a file was created.
bool ShowBatchDialog(const TLogonBatchFileCreator &creator, QWidget *parent);
// The dialog for a saved session: the log file and batch file proposed next
// to it (same name, ".log" and ".sh", ".bat" on Windows).
bool ShowBatchDialogForSession(const TLogonBatchFileCreator &creator, const QString &sessionFile, QWidget *parent);
// The same over the application's logons.
bool ShowBatchDialog(QWidget *parent);
bool ShowBatchDialogForSession(const QString &sessionFile, QWidget *parent);
