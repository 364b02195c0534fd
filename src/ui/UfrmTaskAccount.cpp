#include "ui/UfrmTaskAccount.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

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

TfrmTaskAccount::TfrmTaskAccount(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmTaskAccount"));
    setWindowTitle(QStringLiteral("Task Account Details"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *user = new QLineEdit(CrontabOwner(), this);
    user->setObjectName(QStringLiteral("edtUserName"));
    user->setReadOnly(true);
    form->addRow(QStringLiteral("&User name:"), user);
    layout->addLayout(form);
    auto *text = new QLabel(CronAccountText(), this);
    text->setObjectName(QStringLiteral("lblCronAccount"));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

bool EditTaskAccount(QString &, QString &, QWidget *parent)
{
    TfrmTaskAccount dialog(parent);
    dialog.exec();
    return false;
}
