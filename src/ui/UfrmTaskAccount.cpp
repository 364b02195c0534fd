/*
 * Names the account that cron tasks run as, and shows it in a dialog that asks for nothing.
 */
#include "ui/UfrmTaskAccount.h"

#include "ui/ui_UfrmTaskAccount.h"

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

// Falls back to USER, then USERNAME, when the password entry is missing or on Windows; with
// neither set, the name is empty.
QString CrontabOwner()
{
#ifndef Q_OS_WIN
    // The crontab command edits the crontab of the real user.
    if (const passwd *entry = getpwuid(getuid()))
        return QString::fromLocal8Bit(entry->pw_name);
#endif
    return qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
}

QString CronAccountText()
{
    return QStringLiteral("cron runs the task as the user who owns the crontab, %1. It needs no password: the "
                          "logons of a session are kept, enciphered, in its session file.")
        .arg(CrontabOwner());
}

TfrmTaskAccount::TfrmTaskAccount(QWidget *parent) : QDialog(parent), FUi(std::make_unique<Ui::TfrmTaskAccount>())
{
    FUi->setupUi(this);
    FUi->edtUserName->setText(CrontabOwner());
    FUi->lblCronAccount->setText(CronAccountText());
}

TfrmTaskAccount::~TfrmTaskAccount() = default;

// Both strings are left untouched, and the result is false whatever the dialog returns.
bool EditTaskAccount(QString &, QString &, QWidget *parent)
{
    TfrmTaskAccount dialog(parent);
    dialog.exec();
    return false;
}
