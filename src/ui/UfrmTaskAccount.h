#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmTaskAccount;
}

// The user whose crontab holds the tasks: the user this program runs as.
QString CrontabOwner();
// What the account page says instead of asking for a password: cron starts
// every job of a crontab as the crontab's owner.
QString CronAccountText();

// "Task Account Details": the account a task runs as. cron has no accounts
// of its own, so the dialog names the crontab's owner and asks nothing.
class TfrmTaskAccount : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTaskAccount(QWidget *parent = nullptr);
    ~TfrmTaskAccount() override;

private:
    std::unique_ptr<Ui::TfrmTaskAccount> FUi;
};

// Shows the account of a task; true when it was changed (never for cron:
// the values stay as they are).
bool EditTaskAccount(QString &userName, QString &password, QWidget *parent);
