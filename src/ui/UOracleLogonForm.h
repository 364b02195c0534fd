#pragma once

#include "ui/UDBLogonForm.h"

#include <memory>

namespace Ui {
class TOracleLogonForm;
}

// The Oracle logon page: an alias of tnsnames.ora ("OCI Connect") or server,
// port and SID ("TCP/IP Connect"), the connect mode and Unicode.
class TOracleLogonForm : public TDBLogonForm
{
    Q_OBJECT
public:
    TOracleLogonForm(TDBLogon &logon, QWidget *parent = nullptr);
    ~TOracleLogonForm() override;

    QString Kind() const override { return QStringLiteral("Oracle"); }
    void ConnectionChanged() override;
    bool ValidateInput() override;
    void LoadFromOption(const TDBLogonOption &option) override;
    void SaveToOption(TDBLogonOption &option) const override;

protected:
    QString GetConnectErrorHint() const override;

private:
    bool IsOCI() const;
    void ProtocolChanged();
    void FillAliases();

    std::unique_ptr<Ui::TOracleLogonForm> FUi;
};
