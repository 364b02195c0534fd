#pragma once

#include "ui/UFormUseMode.h"

#include <QString>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBLogon;
class TDBLogonOption;

// Base of the target logon pages. It finds by name the controls every page
// has ("lblConnect", "btnConnect", "btnHelp", "cbbRecentDatabases" and the
// "gbSSH" group with its edits) and runs the connect: check the fields, fill
// the logon option, connect (through the SSH tunnel when asked), remember
// the logon in the recent list.
class TDBLogonForm : public QWidget
{
    Q_OBJECT
public:
    TDBLogonForm(TDBLogon &logon, QWidget *parent);

    void SetFormUseMode(TFormUseMode mode) { FMode = mode; }
    TFormUseMode FormUseMode() const { return FMode; }
    // The database kind the page is made for ("Oracle", "Postgres").
    virtual QString Kind() const = 0;

    // Raises the connect error followed by GetConnectErrorHint.
    void Connect();
    void RefreshStatus();
    // The logon's option changed (a new kind, a new logon): reload the
    // recent list and the fields.
    virtual void ConnectionChanged();

    virtual bool ValidateInput() = 0;
    virtual void LoadFromOption(const TDBLogonOption &option);
    virtual void SaveToOption(TDBLogonOption &option) const;

signals:
    void connected();

protected:
    // Called by the descendant once its controls exist.
    void BindControls();
    virtual void BeforeConnect() {}
    virtual QString GetConnectErrorHint() const { return {}; }
    // A check of a field: false with the message shown and the field focused.
    bool Require(QLineEdit *edit, const QString &message);
    bool RequireText(QWidget *field, const QString &text, const QString &message);
    TDBLogon &Logon() const { return FLogon; }

private:
    void RecentChosen(int index);
    void HelpClick();

    TDBLogon &FLogon;
    TFormUseMode FMode = TFormUseMode::fumMultiLogon;
    QLabel *FStatus = nullptr;
    QPushButton *FConnect = nullptr;
    QPushButton *FHelp = nullptr;
    QComboBox *FRecent = nullptr;
    QGroupBox *FSSH = nullptr;
    QLineEdit *FSSHHost = nullptr;
    QLineEdit *FSSHPort = nullptr;
    QLineEdit *FSSHUsername = nullptr;
    QLineEdit *FSSHPassword = nullptr;
};
