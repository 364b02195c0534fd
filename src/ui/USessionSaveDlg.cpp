/*
 * The "Save Session" dialog. Both saving buttons go through Choose, which closes the dialog only
 * after ValidateSessionFileName accepts the name. Execute reports which button closed it through
 * FOK and FMakeBatch. Validation completes the name in the edit and makes sure the file exists,
 * creating it when needed.
 */
#include "ui/USessionSaveDlg.h"

#include "platform/UAppPaths.h"
#include "platform/UExceptions.h"
#include "ui/UDialogService.h"
#include "ui/ui_USessionSaveDlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TSessionSaveDlg::TSessionSaveDlg(QWidget *parent) : QDialog(parent), FUi(std::make_unique<Ui::TSessionSaveDlg>())
{
    FUi->setupUi(this);
    // The batch button is hidden until SetBatchButtonVisible(true) is called.
    FUi->btnSaveAndBatch->setVisible(false);
    connect(FUi->btnOK, &QPushButton::clicked, this, [this] { Choose(false); });
    connect(FUi->btnSaveAndBatch, &QPushButton::clicked, this, [this] { Choose(true); });
    connect(FUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FUi->btnBrowse, &QToolButton::clicked, this, &TSessionSaveDlg::Browse);
}

TSessionSaveDlg::~TSessionSaveDlg() = default;

QLineEdit *TSessionSaveDlg::FileEdit() const { return FUi->edtSessionFile; }

void TSessionSaveDlg::SetFileName(const QString &fileName) { FUi->edtSessionFile->setText(QDir::toNativeSeparators(fileName)); }

// Trimmed and in '/' form, so the bare-name check in ValidateSessionFileName works with native
// paths too.
QString TSessionSaveDlg::FileName() const { return QDir::fromNativeSeparators(FUi->edtSessionFile->text().trimmed()); }

void TSessionSaveDlg::SetDescription(const QString &text) { FUi->lblDescription->setText(text); }

void TSessionSaveDlg::SetBatchButtonVisible(bool visible) { FUi->btnSaveAndBatch->setVisible(visible); }

bool TSessionSaveDlg::Execute()
{
    // The flags are reset so a result from an earlier showing of the dialog does not carry over.
    // Cancel leaves FOK false.
    FOK = false;
    FMakeBatch = false;
    FUi->edtSessionFile->setFocus();
    exec();
    return FOK;
}

void TSessionSaveDlg::Choose(bool makeBatch)
{
    // When the name is refused, the dialog stays open with the edit focused.
    if (!ValidateSessionFileName())
        return;
    FOK = true;
    FMakeBatch = makeBatch;
    accept();
}

void TSessionSaveDlg::Browse()
{
    // The file dialog starts at the name currently in the edit.
    const QString file = TDialogService::SaveFile(this, FileName(), FFilter, FDefaultExt);
    if (!file.isEmpty())
        SetFileName(file);
}

bool TSessionSaveDlg::Fail(const QString &message)
{
    TDialogService::Information(this, message);
    FUi->edtSessionFile->setFocus();
    // Returning false lets validation steps end with "return Fail(...)".
    return false;
}

bool TSessionSaveDlg::ValidateSessionFileName()
{
    QString name = FileName();
    if (name.isEmpty())
        return Fail(QStringLiteral("Please choose/enter Sessoin file."));
    QString folderError;
    // A name without '/' is a bare name. For example, "my session" with the default extension
    // "ses" becomes the documents folder followed by "my_session.ses".
    if (!name.contains(u'/')) {
        name.replace(u' ', u'_');
        try {
            name = AppPaths::DocumentsFolder() + name;
        } catch (const std::exception &e) {
            // A failed documents-folder lookup is kept and reported below instead of a file error.
            // The name then stays bare.
            folderError = ExceptionMessage(e);
        }
    }
    // The default extension is added only when the name has none and an extension is set.
    if (QFileInfo(name).suffix().isEmpty() && !FDefaultExt.isEmpty())
        name += u'.' + FDefaultExt;
    // The edit shows the completed name, so FileName returns it from now on.
    SetFileName(name);
    // A folder of that name is no session file; creating one there fails below.
    if (QFileInfo(name).isFile())
        return true;
    QFile file(name);
    // NewOnly creates the file only if nothing exists there yet. Writing the two bytes proves the
    // file is writable. A new file is left on disk.
    if (folderError.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write("\r\n") == 2)
        return true;
    const QString reason = folderError.isEmpty() ? file.errorString() : folderError;
    return Fail(QStringLiteral("Can not create Session file \"") + QDir::toNativeSeparators(name) +
                QStringLiteral("\": ") + reason + QStringLiteral(", please select another file."));
}
