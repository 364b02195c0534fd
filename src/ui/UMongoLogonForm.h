#pragma once

#include "ui/UFormUseMode.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TMongoLogonForm;
}

class TMongoLogon;
class TMongoLogonOption;

// The MongoDB logon page: server, port, user, password, database (its list
// fetched from the server when first dropped down), the recent logons and,
// out of the way, the authentication database and TLS.
class TMongoLogonForm : public QWidget
{
    Q_OBJECT
public:
    explicit TMongoLogonForm(TMongoLogon &logon, QWidget *parent = nullptr);
    ~TMongoLogonForm() override;

    void SetFormUseMode(TFormUseMode mode) { FMode = mode; }
    TFormUseMode FormUseMode() const { return FMode; }

    // Connects with the fields; a failure is raised with the server's message.
    void Connect();
    // "Connected." when the connection is open, else "Not Connected.".
    void RefreshStatus();
    // Fills the database drop-down from the server unless it was fetched
    // for the same database text already.
    void FetchDatabaseNames();
    int DatabaseListFetches() const { return FFetches; }

    void LoadRecentList();
    void LoadFromOption(const TMongoLogonOption &option);
    void SaveToOption(TMongoLogonOption &option) const;

signals:
    void connected();

private:
    bool ValidateServer();
    void RecentChosen(int index);

    std::unique_ptr<Ui::TMongoLogonForm> FUi;
    TMongoLogon &FLogon;
    TFormUseMode FMode = TFormUseMode::fumMultiLogon;
    QString FFetchedFor;
    bool FFetched = false;
    int FFetches = 0;
};
