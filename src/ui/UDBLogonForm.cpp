/*
 * Implements the logon behaviour shared by all pages: once a descendant calls BindControls, the
 * named controls are wired to Connect, help and the recent list. Choosing a recent entry loads
 * that saved logon into the shared option and then into the fields. Connect checks the fields,
 * copies them into the option, connects through the logon, and on success saves the settings under
 * their title and rebuilds the recent list. The status label follows each step, and the connected
 * signal fires only once the connection is actually open.
 */
#include "ui/UDBLogonForm.h"

#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "platform/uni/UUniConnection.h"
#include "targetdb/UDBLogon.h"
#include "targetdb/UDBLogonOption.h"
#include "targetdb/UDBKinds.h"
#include "ui/UDialogService.h"
#include "ui/UHelp.h"
#include "ui/ULogonStatus.h"
#include "ui/UWaitCursor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
// Looks a child control up by object name; a missing one raises an Exception naming both the
// control and the form, so a page whose layout lacks a required control fails at binding instead
// of later through a null pointer.
template <typename T>
T *Bound(QWidget *form, const char *name)
{
    T *control = form->findChild<T *>(QLatin1String(name));
    if (!control)
        throw Exception(QStringLiteral("Can not find '") + QLatin1String(name) + QStringLiteral("' in '") +
                        form->objectName() + u'\'');
    return control;
}
} // namespace

TDBLogonForm::TDBLogonForm(TDBLogon &logon, QWidget *parent) : QWidget(parent), FLogon(logon) {}

void TDBLogonForm::BindControls()
{
    FStatus = Bound<QLabel>(this, "lblConnect");
    FConnect = Bound<QPushButton>(this, "btnConnect");
    FHelp = Bound<QPushButton>(this, "btnHelp");
    FRecent = Bound<QComboBox>(this, "cbbRecentDatabases");
    FSSH = Bound<QGroupBox>(this, "gbSSH");
    FSSHHost = Bound<QLineEdit>(this, "edtSSHHost");
    FSSHPort = Bound<QLineEdit>(this, "edtSSHPort");
    FSSHUsername = Bound<QLineEdit>(this, "edtSSHUsername");
    FSSHPassword = Bound<QLineEdit>(this, "edtSSHPassword");
    // The validator limits the port to 1..65535; text it still lets through, such as an empty
    // field, becomes 22 in SaveToOption.
    FSSHPort->setValidator(new QIntValidator(1, 65535, FSSHPort));
    connect(FConnect, &QPushButton::clicked, this, &TDBLogonForm::Connect);
    connect(FHelp, &QPushButton::clicked, this, &TDBLogonForm::HelpClick);
    connect(FRecent, &QComboBox::activated, this, &TDBLogonForm::RecentChosen);
}

void TDBLogonForm::HelpClick()
{
    OpenHelpTopic(QStringLiteral("logon/") + DBKindToProviderName(Kind()).toLower() + QStringLiteral("_logon.html"));
}

void TDBLogonForm::ConnectionChanged()
{
    TDBLogonOption &option = FLogon.GetLogonOption();
    const QStringList names = option.GetSavedNames();
    // Blocked while the list is refilled; the chosen entry is loaded by the explicit RecentChosen
    // call below.
    const QSignalBlocker block(FRecent);
    FRecent->clear();
    FRecent->addItems(names);
    if (names.isEmpty())
        return;
    // The last server is preselected; if it is no longer among the saved names the first entry is
    // used, e.g. names {A, B} with last server C gives index 0.
    int index = names.indexOf(option.ReadLastServer(QString()));
    if (index < 0)
        index = 0;
    FRecent->setCurrentIndex(index);
    RecentChosen(index);
}

void TDBLogonForm::RecentChosen(int index)
{
    // A negative index means no entry, so the option and the fields are left as they are.
    if (index < 0)
        return;
    TDBLogonOption &option = FLogon.GetLogonOption();
    // The saved settings are loaded into the shared logon option first, so the fields show the
    // stored entry and not the previous edits.
    option.LoadFromRegistry(FRecent->itemText(index));
    LoadFromOption(option);
}

void TDBLogonForm::LoadFromOption(const TDBLogonOption &option)
{
    const auto &ssh = option.SSHOption();
    FSSH->setChecked(option.UseSSH);
    FSSHHost->setText(ssh.SSHHost);
    FSSHPort->setText(QString::number(ssh.SSHPort));
    FSSHUsername->setText(ssh.SSHUserName);
    FSSHPassword->setText(ssh.SSHPassword);
}

void TDBLogonForm::SaveToOption(TDBLogonOption &option) const
{
    option.UseSSH = FSSH->isChecked();
    auto &ssh = option.SSHOption();
    ssh.SSHHost = FSSHHost->text().trimmed();
    bool ok = false;
    const int port = FSSHPort->text().trimmed().toInt(&ok);
    // A port that does not parse as a number becomes 22, e.g. empty text or "abc".
    ssh.SSHPort = ok ? port : 22;
    ssh.SSHUserName = FSSHUsername->text().trimmed();
    ssh.SSHPassword = FSSHPassword->text();
    // The tunnel's password is kept exactly when the database's is.
    ssh.SSHSavePassword = option.SavePassword;
}

bool TDBLogonForm::RequireText(QWidget *field, const QString &text, const QString &message)
{
    if (!text.isEmpty())
        return true;
    TDialogService::Information(this, message);
    field->setFocus();
    return false;
}

bool TDBLogonForm::Require(QLineEdit *edit, const QString &message) { return RequireText(edit, edit->text(), message); }

void TDBLogonForm::Connect()
{
    if (!ValidateInput())
        return;
    // The SSH host and user are demanded only when the tunnel group is checked.
    if (FSSH->isChecked()) {
        if (!Require(FSSHHost, QStringLiteral("Please input SSH Host")) ||
            !Require(FSSHUsername, QStringLiteral("Please input SSH User")))
            return;
    }
    ShowLogonStatus(FStatus, TLogonStatus::Connecting);
    TDBLogonOption &option = FLogon.GetLogonOption();
    {
        // Scoped to the connect attempt, so the cursor is restored before the status update or the
        // rethrown error.
        TWaitCursor wait;
        BeforeConnect();
        try {
            SaveToOption(option);
            // Named after the settings, not after the connection: through a
            // tunnel the connection points at the tunnel's local end.
            TUniConnection named;
            option.ApplyToConnection(named);
            const QString name = option.GetConnectionTitle(named);
            // The settings are remembered only when ConnectWithOption reports success; a false
            // result leaves the saved names and the last server untouched.
            if (FLogon.ConnectWithOption()) {
                option.SaveToRegistry(name);
                option.WriteLastServer(name, QString());
                GetLogger().Debug(option.GetDescription());
            }
        } catch (const std::exception &e) {
            ShowLogonStatus(FStatus, TLogonStatus::CannotConnect);
            throw Exception(ExceptionMessage(e) + GetConnectErrorHint());
        }
    }
    // Checked separately because the attempt may return without throwing and still leave the
    // connection closed.
    if (!FLogon.Connection().Connected()) {
        ShowLogonStatus(FStatus, TLogonStatus::CannotConnect);
        return;
    }
    {
        const QSignalBlocker block(FRecent);
        FRecent->clear();
        FRecent->addItems(option.GetSavedNames());
        // Reselects the entry just written as last server; findText gives -1 if it is absent,
        // which leaves no entry selected.
        FRecent->setCurrentIndex(FRecent->findText(option.ReadLastServer(QString())));
    }
    ShowLogonStatus(FStatus, TLogonStatus::Connected);
    emit connected();
    // In single-logon use the hosting window closes once connected.
    if (FMode == TFormUseMode::fumSingleLogon)
        window()->close();
}

void TDBLogonForm::RefreshStatus()
{
    ShowLogonStatus(FStatus, FLogon.Connection().Connected() ? TLogonStatus::Connected : TLogonStatus::NotConnected);
}
