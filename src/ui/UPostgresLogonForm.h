/*
 * Declares the PostgreSQL logon page, which is a TDBLogonForm that checks its input and loads and
 * saves its fields through a TDBLogonOption.
 */
#pragma once

#include "ui/UDBLogonForm.h"

#include <memory>

namespace Ui {
class TPostgresLogonForm;
}

// The PostgreSQL logon page: server, port, database, user and password.
class TPostgresLogonForm : public TDBLogonForm
{
    Q_OBJECT
public:
    TPostgresLogonForm(TDBLogon &logon, QWidget *parent = nullptr);
    ~TPostgresLogonForm() override;

    QString Kind() const override { return QStringLiteral("Postgres"); }
    bool ValidateInput() override;
    void LoadFromOption(const TDBLogonOption &option) override;
    void SaveToOption(TDBLogonOption &option) const override;

private:
    // The generated form. It is owned here and released with the page.
    std::unique_ptr<Ui::TPostgresLogonForm> FUi;
};
