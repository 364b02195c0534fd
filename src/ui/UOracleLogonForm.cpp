/*
 * Binds the Oracle logon controls to a TOracleDBLogonOption and back. The protocol radio buttons
 * decide which controls show: OCI shows only the alias combo, filled from GetTnsAliases, while
 * TCP/IP shows server, port and database. Validation, loading and saving follow the same choice.
 * LoadFromOption lets the base form go first and SaveToOption lets it go last; for an option of
 * another type, loading does only the base part and saving does nothing.
 */
#include "ui/UOracleLogonForm.h"

#include "targetdb/UOracleClient.h"
#include "targetdb/UOracleDBLogonOption.h"
#include "ui/ui_UOracleLogonForm.h"

#include <QIntValidator>
#include <QSignalBlocker>

namespace {
// Both protocol strings are stored in the option and compared on load; any stored value other than
// kTCPIP loads as OCI.
const QString kOCI = QStringLiteral("OCI Connect");
const QString kTCPIP = QStringLiteral("TCP/IP Connect");
} // namespace

TOracleLogonForm::TOracleLogonForm(TDBLogon &logon, QWidget *parent)
    : TDBLogonForm(logon, parent), FUi(std::make_unique<Ui::TOracleLogonForm>())
{
    FUi->setupUi(this);
    BindControls();
    FUi->edtPort->setValidator(new QIntValidator(1, 65535, FUi->edtPort));
    connect(FUi->rbOCI, &QRadioButton::toggled, this, &TOracleLogonForm::ProtocolChanged);
    // Called once by hand so the visible controls match the radio buttons' initial state, since
    // toggled only fires on a change.
    ProtocolChanged();
}

TOracleLogonForm::~TOracleLogonForm() = default;

bool TOracleLogonForm::IsOCI() const { return FUi->rbOCI->isChecked(); }

void TOracleLogonForm::ProtocolChanged()
{
    const bool tcp = !IsOCI();
    for (QWidget *w : {static_cast<QWidget *>(FUi->lblServer), static_cast<QWidget *>(FUi->edtServer),
                       static_cast<QWidget *>(FUi->lblPort), static_cast<QWidget *>(FUi->edtPort),
                       static_cast<QWidget *>(FUi->lblDatabase), static_cast<QWidget *>(FUi->edtDatabase)})
        w->setVisible(tcp);
    FUi->lblAliases->setVisible(!tcp);
    FUi->cbbAliases->setVisible(!tcp);
    // Each switch to OCI reads the aliases again from GetTnsAliases.
    if (!tcp)
        FillAliases();
}

void TOracleLogonForm::FillAliases()
{
    // The typed text is put back after the refill, since clear() would otherwise drop an alias
    // that is not in the list.
    const QString typed = FUi->cbbAliases->currentText();
    FUi->cbbAliases->clear();
    FUi->cbbAliases->addItems(GetTnsAliases());
    FUi->cbbAliases->setEditText(typed);
}

void TOracleLogonForm::ConnectionChanged()
{
    FillAliases();
    TDBLogonForm::ConnectionChanged();
}

bool TOracleLogonForm::ValidateInput()
{
    if (!Require(FUi->edtUsername, QStringLiteral("Please input Username")) ||
        !Require(FUi->edtPassword, QStringLiteral("Please input Password")))
        return false;
    if (!IsOCI())
        return Require(FUi->edtServer, QStringLiteral("Please input Server IP")) &&
               Require(FUi->edtPort, QStringLiteral("Please input Port")) &&
               Require(FUi->edtDatabase, QStringLiteral("Please input Database"));
    // OCI needs only an alias, and the combo's text is checked rather than a selected item, so a
    // typed alias passes.
    return RequireText(FUi->cbbAliases, FUi->cbbAliases->currentText(),
                       QStringLiteral("Please select or input Database"));
}

void TOracleLogonForm::LoadFromOption(const TDBLogonOption &base)
{
    TDBLogonForm::LoadFromOption(base);
    const auto *option = dynamic_cast<const TOracleDBLogonOption *>(&base);
    if (!option)
        return;
    FUi->edtUsername->setText(option->Username);
    FUi->edtPassword->setText(option->Password);
    FUi->chkSavePassword->setChecked(option->SavePassword);
    if (option->Protocol == kTCPIP)
        FUi->rbTCPIP->setChecked(true);
    else
        FUi->rbOCI->setChecked(true);
    FUi->edtServer->setText(option->Server);
    bool ok = false;
    // A stored port that does not parse as an integer (e.g. empty or "abc") shows as 1521; a valid
    // one shows as stored, untrimmed.
    option->Port.trimmed().toInt(&ok);
    FUi->edtPort->setText(ok ? option->Port : QStringLiteral("1521"));
    // IsOCI reads the radio button set just above, so the protocol must be loaded before this
    // choice is made.
    if (IsOCI()) {
        // A stored alias that is no longer listed leaves the box empty.
        const int index = FUi->cbbAliases->findText(option->Database);
        FUi->cbbAliases->setCurrentIndex(index);
        FUi->cbbAliases->setEditText(index >= 0 ? option->Database : QString());
    } else {
        FUi->edtDatabase->setText(option->Database);
    }
    const int mode = FUi->cbbConnectAs->findText(option->Mode);
    // An unknown connect mode falls back to the first item.
    FUi->cbbConnectAs->setCurrentIndex(mode >= 0 ? mode : 0);
    // Any letter case of "True" checks the box; every other value, empty included, unchecks it.
    FUi->chkUseUnicode->setChecked(option->UseUnicode.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0);
}

void TOracleLogonForm::SaveToOption(TDBLogonOption &base) const
{
    auto *option = dynamic_cast<TOracleDBLogonOption *>(&base);
    if (!option)
        return;
    option->Username = FUi->edtUsername->text().trimmed();
    option->Password = FUi->edtPassword->text();
    option->SavePassword = FUi->chkSavePassword->isChecked();
    option->Protocol = IsOCI() ? kOCI : kTCPIP;
    option->Server = FUi->edtServer->text().trimmed();
    option->Port = FUi->edtPort->text();
    // Only the field of the current protocol is saved as Database, while server and port are saved
    // whichever protocol is chosen.
    option->Database = IsOCI() ? FUi->cbbAliases->currentText().trimmed() : FUi->edtDatabase->text().trimmed();
    option->Mode = FUi->cbbConnectAs->currentText();
    option->UseUnicode = FUi->chkUseUnicode->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    TDBLogonForm::SaveToOption(base);
}

QString TOracleLogonForm::GetConnectErrorHint() const
{
    // The hint is given only for OCI when no ORACLE_HOME value is found; the leading line break
    // puts it on its own line.
    if (IsOCI() && GetOracleHomeValue(QStringLiteral("ORACLE_HOME")).isEmpty())
        return QStringLiteral("\r\nCan not connect with protocol \"OCI Connect\", please try with protocol "
                              "\"TCP/IP Connect\".");
    return {};
}
