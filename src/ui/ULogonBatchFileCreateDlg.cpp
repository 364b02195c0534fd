/*
 * Runs the batch-file dialog. The constructor shows the source and target logon descriptions and
 * the proposed file names. Both action buttons go through CreateFiles, which copies the edited
 * names back into the options, validates them and writes the files. On success the dialog either
 * opens the written batch file or hands it to a task scheduler, which is made on first use and
 * kept by the dialog. Execute reports whether anything was written. The free functions build the
 * dialog over a given creator or over the application's two object factories.
 */
#include "ui/ULogonBatchFileCreateDlg.h"

#include "batch/UBatchFileWriter.h"
#include "batch/UTaskScheduler.h"
#include "mongo/UMongoLogon.h"
#include "mongo/UMongoLogonOption.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/UExceptions.h"
#include "targetdb/UDBLogon.h"
#include "targetdb/UDBLogonOption.h"
#include "targetdb/UDBObjectFactory.h"
#include "ui/UDialogService.h"
#include "ui/UTaskListForm.h"
#include "ui/ui_ULogonBatchFileCreateDlg.h"

#include <QUrl>

namespace {
// Each filter alternates descriptions and pattern lists, separated by "|"; patterns within a list
// are separated by ";".
const char *const kSessionFilter =
    "Session files (*.uld *.ulq *.ula *.uls)|*.uld;*.ulq;*.ula;*.uls|All Files (*)|*";
const char *const kLogFilter = "Log files (*.log)|*.log";

// The batch files of this platform: command files on Windows, shell scripts
// elsewhere.
QString BatchFilter()
{
    return NativeBatchFileForm() == TBatchFileForm::WindowsCommand ? QStringLiteral("Batch files (*.bat)|*.bat")
                                                                    : QStringLiteral("Shell scripts (*.sh)|*.sh");
}

// A save dialog for the file of an edit, starting at what the edit holds.
void ChooseFileToWrite(QWidget *parent, QLineEdit *edit, const QString &filter, const QString &defaultExtension)
{
    // The trimmed edit text is where the dialog starts. A cancelled dialog returns empty, and the
    // edit then keeps its text.
    const QString file = TDialogService::SaveFile(parent, edit->text().trimmed(), filter, defaultExtension);
    if (!file.isEmpty())
        edit->setText(file);
}
} // namespace

TLogonBatchFileCreateDlg::TLogonBatchFileCreateDlg(const TLogonBatchFileCreator &creator, TLogonBatchOptions options,
                                                   QWidget *parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TLogonBatchFileCreateDlg>()), FOptions(std::move(options))
{
    FUi->setupUi(this);
    FUi->lblSourceType->setText(creator.SourceTypeText());
    FUi->lblSourceParams->setText(creator.SourceParamsText());
    FUi->lblTargetType->setText(creator.TargetTypeText());
    FUi->lblTargetParams->setText(creator.TargetParamsText());
    FUi->edtSessionFile->setText(FOptions.SessionFile);
    FUi->edtLogFile->setText(FOptions.LogFile);
    FUi->edtBatchFile->setText(FOptions.BatchFile);
    connect(FUi->btnOK, &QPushButton::clicked, this, &TLogonBatchFileCreateDlg::CreateAndOpen);
    connect(FUi->btnSchedule, &QPushButton::clicked, this, &TLogonBatchFileCreateDlg::CreateAndSchedule);
    connect(FUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FUi->btnSessionFile, &QToolButton::clicked, this, &TLogonBatchFileCreateDlg::ChooseSessionFile);
    connect(FUi->btnLogFile, &QToolButton::clicked, this,
            [this] { ChooseFileToWrite(this, FUi->edtLogFile, QLatin1String(kLogFilter), QStringLiteral("log")); });
    connect(FUi->btnBatchFile, &QToolButton::clicked, this, [this] {
        // The first character of the native extension is dropped, so ".bat" becomes "bat".
        ChooseFileToWrite(this, FUi->edtBatchFile, BatchFilter(), NativeBatchFileExtension().mid(1));
    });
}

TLogonBatchFileCreateDlg::~TLogonBatchFileCreateDlg() = default;

bool TLogonBatchFileCreateDlg::Execute()
{
    // The flag is reset before each showing, so a repeated Execute reports only the current run.
    FCreated = false;
    exec();
    return FCreated;
}

void TLogonBatchFileCreateDlg::ChooseSessionFile()
{
    const QString file = TDialogService::OpenFile(this, QLatin1String(kSessionFilter), QString());
    if (file.isEmpty())
        return;
    FUi->edtSessionFile->setText(file);
    // A chosen session gets the files proposed beside it, as after saving.
    FUi->edtLogFile->setText(ProposedLogFile(file));
    FUi->edtBatchFile->setText(ProposedBatchFile(file));
}

bool TLogonBatchFileCreateDlg::CreateFiles()
{
    FOptions.SessionFile = FUi->edtSessionFile->text().trimmed();
    FOptions.LogFile = FUi->edtLogFile->text().trimmed();
    FOptions.BatchFile = FUi->edtBatchFile->text().trimmed();
    if (!FOptions.ValidateBatch()) {
        TDialogService::Warning(this, FOptions.ErrorMessage);
        // Focus goes to the first empty edit, checked in the order session, log, batch. If none is
        // empty, only the message is shown and focus stays where it was.
        if (FOptions.SessionFile.isEmpty())
            FUi->edtSessionFile->setFocus();
        else if (FOptions.LogFile.isEmpty())
            FUi->edtLogFile->setFocus();
        else if (FOptions.BatchFile.isEmpty())
            FUi->edtBatchFile->setFocus();
        return false;
    }
    try {
        // Any standard exception from writing is shown and counts as failure, so FCreated stays
        // false.
        FOptions.WriteBatchFile();
    } catch (const std::exception &e) {
        TDialogService::Error(this, QString::fromUtf8(e.what()));
        return false;
    }
    FCreated = true;
    return true;
}

void TLogonBatchFileCreateDlg::CreateAndOpen()
{
    if (!CreateFiles())
        return;
    // The confirmation names the batch file, which is then opened as text before the dialog closes
    // as accepted.
    TDialogService::Information(this, QStringLiteral("File ") + FOptions.BatchFile + QStringLiteral(" Created."));
    TDialogService::OpenTextFile(FOptions.BatchFile);
    accept();
}

void TLogonBatchFileCreateDlg::CreateAndSchedule()
{
    if (!CreateFiles())
        return;
    try {
        // The scheduler is made only when scheduling is first asked for, and then kept for the
        // dialog's lifetime.
        if (!FScheduler)
            FScheduler = NewTaskScheduler();
        TTaskListForm list(*FScheduler, this);
        list.ScheduleApplication(FOptions.BatchFile);
        list.exec();
    } catch (const std::exception &e) {
        TDialogService::Error(this, QString::fromUtf8(e.what()));
    }
    // The dialog closes as accepted even when scheduling failed, because the files were already
    // written and FCreated is already true.
    accept();
}

TLogonBatchFileCreator ApplicationBatchFileCreator()
{
    TMongoObjectFactory *mongo = MongoObjectFactory();
    TDBObjectFactory *target = DBObjectFactory();
    // Both factories must exist, because the creator is given pointers into their logon options.
    if (!mongo || !target)
        throw Exception(QStringLiteral("The object factories are not created."));
    return TLogonBatchFileCreator(&mongo->GetLogon().GetLogonOption(), &target->GetLogon().GetLogonOption());
}

bool ShowBatchDialog(const TLogonBatchFileCreator &creator, QWidget *parent)
{
    TLogonBatchFileCreateDlg dialog(creator, creator.NewOptions(), parent);
    return dialog.Execute();
}

bool ShowBatchDialogForSession(const TLogonBatchFileCreator &creator, const QString &sessionFile, QWidget *parent)
{
    TLogonBatchFileCreateDlg dialog(creator, creator.NewOptionsForSession(sessionFile), parent);
    return dialog.Execute();
}

bool ShowBatchDialog(QWidget *parent) { return ShowBatchDialog(ApplicationBatchFileCreator(), parent); }

bool ShowBatchDialogForSession(const QString &sessionFile, QWidget *parent)
{
    return ShowBatchDialogForSession(ApplicationBatchFileCreator(), sessionFile, parent);
}
