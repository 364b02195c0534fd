/*
 * Edits MongoDB logon settings and connects with them. The form reads and writes the logon's
 * shared option: LoadRecentList and RecentChosen load a saved entry into the fields, and
 * SaveToOption copies the fields back. Connect applies the fields to the logon's connection, then
 * saves the entry under the connection title as the last source server and rebuilds the recent
 * list. FetchDatabaseNames lists databases over a separate temporary connection, so the drop-down
 * can be filled without touching the main connection.
 */
#include "ui/UMongoLogonForm.h"

#include "mongo/UMongoConnection.h"
#include "mongo/UMongoDictionary.h"
#include "mongo/UMongoLogon.h"
#include "mongo/UMongoLogonOption.h"
#include "platform/UExceptions.h"
#include "ui/UDialogService.h"
#include "ui/UHelp.h"
#include "ui/ULogonStatus.h"
#include "ui/UWaitCursor.h"
#include "ui/ui_UMongoLogonForm.h"

#include <QIntValidator>
#include <QSignalBlocker>

TMongoLogonForm::TMongoLogonForm(TMongoLogon &logon, QWidget *parent)
    : QWidget(parent), FUi(std::make_unique<Ui::TMongoLogonForm>()), FLogon(logon)
{
    FUi->setupUi(this);
    // Accepts only integers from 1 to 65535 while typing; an empty port still reaches
    // SaveToOption, which falls back to 27017.
    FUi->edtPort->setValidator(new QIntValidator(1, 65535, FUi->edtPort));
    connect(FUi->btnConnect, &QPushButton::clicked, this, &TMongoLogonForm::Connect);
    connect(FUi->btnHelp, &QPushButton::clicked, this, [] { OpenHelpTopic(QString()); });
    connect(FUi->cbbDatabase, &TDropDownComboBox::aboutToShowPopup, this, &TMongoLogonForm::FetchDatabaseNames);
    connect(FUi->cbbRecentDatabases, &QComboBox::activated, this, &TMongoLogonForm::RecentChosen);
    LoadRecentList();
}

TMongoLogonForm::~TMongoLogonForm() = default;

void TMongoLogonForm::LoadRecentList()
{
    TMongoLogonOption &option = FLogon.GetLogonOption();
    const QStringList names = option.GetSavedNames();
    // Signals from the recent list are blocked while it is refilled; the chosen entry is loaded by
    // the explicit RecentChosen call below.
    const QSignalBlocker block(FUi->cbbRecentDatabases);
    FUi->cbbRecentDatabases->clear();
    FUi->cbbRecentDatabases->addItems(names);
    if (names.isEmpty()) {
        // With no saved logons, only the server gets a default and the other fields keep their
        // form values.
        FUi->edServer->setText(QStringLiteral("localhost"));
        return;
    }
    // The last source server is preselected: with saved names [a, b] and last server b the index
    // is 1, while a last server c gives -1 and the first entry is used.
    int index = names.indexOf(option.ReadLastServer(QStringLiteral("Source")));
    if (index < 0)
        index = 0;
    FUi->cbbRecentDatabases->setCurrentIndex(index);
    RecentChosen(index);
}

void TMongoLogonForm::RecentChosen(int index)
{
    // A negative index names no entry, so nothing is loaded.
    if (index < 0)
        return;
    TMongoLogonOption &option = FLogon.GetLogonOption();
    option.LoadFromRegistry(FUi->cbbRecentDatabases->itemText(index));
    LoadFromOption(option);
}

void TMongoLogonForm::LoadFromOption(const TMongoLogonOption &option)
{
    FUi->edUsername->setText(option.Username);
    FUi->edPassword->setText(option.Password);
    FUi->chkSavePassword->setChecked(option.SavePassword);
    FUi->edServer->setText(option.Host);
    FUi->edtPort->setText(QString::number(option.Port));
    FUi->cbbDatabase->setEditText(option.Database);
    FUi->edAuthDatabase->setText(option.AuthDatabase);
    FUi->chkTls->setChecked(option.Tls);
    FUi->edTlsCAFile->setText(option.TlsCAFile);
    FUi->chkTlsAllowInvalid->setChecked(option.TlsAllowInvalidCertificates);
    // The advanced group opens when it holds a setting in use, an authentication database or TLS,
    // so that setting stays visible.
    FUi->gbAdvanced->setChecked(!option.AuthDatabase.isEmpty() || option.Tls);
}

void TMongoLogonForm::SaveToOption(TMongoLogonOption &option) const
{
    option.Username = FUi->edUsername->text().trimmed();
    // Blanks around a password are part of it.
    option.Password = FUi->edPassword->text();
    option.SavePassword = FUi->chkSavePassword->isChecked();
    option.Host = FUi->edServer->text().trimmed();
    bool ok = false;
    // Port text that is not a number, e.g. empty text, sets ok to false and the port falls back to
    // 27017.
    const int port = FUi->edtPort->text().trimmed().toInt(&ok);
    option.Port = ok ? port : 27017;
    option.Database = FUi->cbbDatabase->currentText().trimmed();
    // With the advanced group closed, its settings are cleared rather than kept, so hidden values
    // are not applied to the connection.
    const bool advanced = FUi->gbAdvanced->isChecked();
    option.AuthDatabase = advanced ? FUi->edAuthDatabase->text().trimmed() : QString();
    option.Tls = advanced && FUi->chkTls->isChecked();
    option.TlsCAFile = advanced ? FUi->edTlsCAFile->text().trimmed() : QString();
    option.TlsAllowInvalidCertificates = advanced && FUi->chkTlsAllowInvalid->isChecked();
}

bool TMongoLogonForm::ValidateServer()
{
    if (!FUi->edServer->text().trimmed().isEmpty())
        return true;
    TDialogService::Information(this, QStringLiteral("Please input Server."));
    FUi->edServer->setFocus();
    return false;
}

void TMongoLogonForm::Connect()
{
    if (!ValidateServer())
        return;
    ShowLogonStatus(FUi->lblConnect, TLogonStatus::Connecting);
    TMongoLogonOption &option = FLogon.GetLogonOption();
    TMongoConnection &connection = FLogon.Connection();
    {
        // The wait cursor covers saving, applying and connecting, and is restored as any exception
        // leaves the block.
        TWaitCursor wait;
        try {
            SaveToOption(option);
            option.ApplyToConnection(connection);
            connection.Connect();
        } catch (const std::exception &e) {
            const QString message = ExceptionMessage(e);
            // A failure whose trimmed message is exactly this text is not treated as an error, and
            // IsConnected below decides the outcome. Any other message sets the Cannot Connect
            // status and is raised again as an Exception.
            if (message.trimmed() != QStringLiteral("The operation completed successfully")) {
                ShowLogonStatus(FUi->lblConnect, TLogonStatus::CannotConnect);
                throw Exception(message);
            }
        }
    }
    if (!connection.IsConnected()) {
        ShowLogonStatus(FUi->lblConnect, TLogonStatus::CannotConnect);
        return;
    }
    // The entry is saved under the connection's title, and that name becomes the last source
    // server, so LoadRecentList preselects it next time.
    const QString name = option.GetConnectionTitle(connection);
    option.SaveToRegistry(name);
    option.WriteLastServer(name, QStringLiteral("Source"));
    {
        // The recent list is rebuilt with its signals blocked, and the new entry is selected
        // without reloading the fields just saved.
        const QSignalBlocker block(FUi->cbbRecentDatabases);
        FUi->cbbRecentDatabases->clear();
        FUi->cbbRecentDatabases->addItems(option.GetSavedNames());
        FUi->cbbRecentDatabases->setCurrentIndex(FUi->cbbRecentDatabases->findText(name));
    }
    ShowLogonStatus(FUi->lblConnect, TLogonStatus::Connected);
    // Emitted only after a connection is open and its entry is saved.
    emit connected();
}

void TMongoLogonForm::RefreshStatus()
{
    ShowLogonStatus(FUi->lblConnect,
                    FLogon.Connection().IsConnected() ? TLogonStatus::Connected : TLogonStatus::NotConnected);
}

void TMongoLogonForm::FetchDatabaseNames()
{
    const QString previous = FUi->cbbDatabase->currentText();
    // Skips the fetch when the drop-down was already filled for the same text; for example,
    // opening it twice without editing "shop" fetches once.
    if (FFetched && previous == FFetchedFor)
        return;
    if (!ValidateServer())
        return;
    // A connection of its own: listing the databases must not close or
    // switch the connection the application works with.
    TMongoLogonOption option;
    SaveToOption(option);
    TMongoConnection connection;
    option.ApplyToConnection(connection);
    // The typed database becomes the authentication database when none is set, and admin becomes
    // the connection's database for the listing.
    if (connection.AuthDatabase.isEmpty())
        connection.AuthDatabase = connection.Database;
    connection.Database = QStringLiteral("admin");
    QStringList names;
    {
        TWaitCursor wait;
        // If connecting or listing throws, the drop-down and FFetched keep their old values, so
        // the next popup tries again.
        connection.Connect();
        TMongoDictionary dictionary;
        dictionary.SetConnection(&connection);
        names = dictionary.GetDatabaseNames();
        connection.Disconnect();
    }
    ++FFetches;
    FUi->cbbDatabase->clear();
    FUi->cbbDatabase->addItems(names);
    // The typed name is reselected when the server lists it; otherwise the first name is chosen.
    // For example, typed x with [admin, shop] selects admin, and an empty list restores the typed
    // text.
    const int index = names.indexOf(previous);
    FUi->cbbDatabase->setCurrentIndex(index >= 0 ? index : 0);
    if (names.isEmpty())
        FUi->cbbDatabase->setEditText(previous);
    // The text now shown is stored, and the next popup compares the current text against it.
    FFetchedFor = FUi->cbbDatabase->currentText();
    FFetched = true;
}
