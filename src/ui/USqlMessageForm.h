#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TSqlMessageForm;
}

// The outcome of statements run for the user (a table creation): a message,
// red for a failure, and the SQL that was run.
class TSqlMessageForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSqlMessageForm(QWidget *parent = nullptr);
    ~TSqlMessageForm() override;

    void SetMessage(const QString &text, bool failed);
    void SetSql(const QString &sql);
    QString Message() const;
    bool MessageIsRed() const { return FFailed; }
    QString Sql() const;

private:
    std::unique_ptr<Ui::TSqlMessageForm> FUi;
    bool FFailed = false;
};
