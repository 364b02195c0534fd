/*
 * Binds the PostgreSQL logon controls to a TPostgresDBLogonOption. All five fields are required,
 * and the port is a number in the option but text in the form, limited by a validator to 1 through
 * 65535. LoadFromOption lets the base form go first and SaveToOption lets it go last; for an
 * option of another type, loading does only the base part and saving does nothing.
 */
#include "ui/UPostgresLogonForm.h"

#include "targetdb/UPostgresDBLogonOption.h"
#include "ui/ui_UPostgresLogonForm.h"

#include <QIntValidator>

TPostgresLogonForm::TPostgresLogonForm(TDBLogon &logon, QWidget *parent)
    : TDBLogonForm(logon, parent), FUi(std::make_unique<Ui::TPostgresLogonForm>())
{
    FUi->setupUi(this);
    BindControls();
    // QIntValidator still lets the box be left empty, so SaveToOption falls back on a default port
    // when the text does not parse.
    FUi->edtPort->setValidator(new QIntValidator(1, 65535, FUi->edtPort));
}

TPostgresLogonForm::~TPostgresLogonForm() = default;

bool TPostgresLogonForm::ValidateInput()
{
    return Require(FUi->edtUsername, QStringLiteral("Please input Username")) &&
           Require(FUi->edtPassword, QStringLiteral("Please input Password")) &&
           Require(FUi->edtServer, QStringLiteral("Please input Server IP")) &&
           Require(FUi->edtPort, QStringLiteral("Please input Port")) &&
           Require(FUi->edtDatabase, QStringLiteral("Please input Database"));
}

void TPostgresLogonForm::LoadFromOption(const TDBLogonOption &base)
{
    TDBLogonForm::LoadFromOption(base);
    const auto *option = dynamic_cast<const TPostgresDBLogonOption *>(&base);
    if (!option)
        return;
    FUi->edtUsername->setText(option->Username);
    FUi->edtPassword->setText(option->Password);
    FUi->chkSavePassword->setChecked(option->SavePassword);
    FUi->edtServer->setText(option->Server);
    FUi->edtPort->setText(QString::number(option->Port));
    FUi->edtDatabase->setText(option->Database);
}

void TPostgresLogonForm::SaveToOption(TDBLogonOption &base) const
{
    auto *option = dynamic_cast<TPostgresDBLogonOption *>(&base);
    if (!option)
        return;
    option->Username = FUi->edtUsername->text().trimmed();
    option->Password = FUi->edtPassword->text();
    option->SavePassword = FUi->chkSavePassword->isChecked();
    option->Server = FUi->edtServer->text().trimmed();
    bool ok = false;
    const int port = FUi->edtPort->text().trimmed().toInt(&ok);
    // An empty or unparsable port is saved as 5432; e.g. "" gives 5432 and " 5433 " gives 5433
    // after trimming.
    option->Port = ok ? port : 5432;
    option->Database = FUi->edtDatabase->text().trimmed();
    TDBLogonForm::SaveToOption(base);
}
