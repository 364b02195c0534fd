#include "mongo/UMongoLogon.h"

#include "platform/UExceptions.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoLogonOption.h"
#include "session/UMyIniFile.h"

namespace {
TMongoLogon::TLogonFormMaker &FormMaker()
{
    static TMongoLogon::TLogonFormMaker maker;
    return maker;
}
} // namespace

TMongoLogon::TMongoLogon()
    : FConnection(std::make_unique<TMongoConnection>()), FLogonOption(std::make_unique<TMongoLogonOption>())
{
}

TMongoLogon::~TMongoLogon()
{
    FLogonForm.reset();
    FLogonOption.reset();
    FConnection.reset();
}

void TMongoLogon::SetLogonFormMaker(TLogonFormMaker maker) { FormMaker() = std::move(maker); }

IMongoLogonForm *TMongoLogon::GetLogonForm()
{
    if (!FLogonForm && FormMaker())
        FLogonForm = FormMaker()(*FLogonOption);
    if (FLogonForm)
        FLogonForm->SetConnection(FConnection.get());
    return FLogonForm.get();
}

bool TMongoLogon::ConnectWithOption(const QString &failurePrefix)
{
    FLogonOption->ApplyToConnection(*FConnection);
    if (FConnection->Password.isEmpty())
        FConnection->Password = FFallbackPassword;
    try {
        FConnection->Connect();
    } catch (const std::exception &e) {
        RaiseWrapped(e, failurePrefix + FConnection->Database + QStringLiteral(". ") + ExceptionMessage(e));
    }
    // Connect has pinged: a second round trip could only fail without saying why.
    return true;
}

bool TMongoLogon::ConnectFromIni(const QString &fileName, const QString &section)
{
    const QString prefix = QStringLiteral("Can not via ini login database ");
    // A section holding garbage (a password that does not decipher) fails
    // while loading; it is reported like a failed logon, naming the
    // section's database.
    try {
        FLogonOption->LoadFromIni(fileName, section);
    } catch (const std::exception &e) {
        const QString database =
            TMyIniFile(fileName).ReadString(section, QStringLiteral("Database"), QStringLiteral("test"));
        RaiseWrapped(e, prefix + database + QStringLiteral(". ") + ExceptionMessage(e));
    }
    return ConnectWithOption(prefix);
}

bool TMongoLogon::ConnectFromParams(const QStringList &params)
{
    // A Port that is no number fails here, before any connection attempt,
    // and is wrapped like the other failures of this path.
    try {
        FLogonOption->LoadFromParams(params);
    } catch (const std::exception &e) {
        RaiseWrapped(e, QStringLiteral("Can not via cmd login database ") + FLogonOption->Database +
                        QStringLiteral(". ") + ExceptionMessage(e));
    }
    return ConnectWithOption(QStringLiteral("Can not via cmd login database "));
}

void TMongoLogon::Disconnect() { FConnection->Disconnect(); }

bool TMongoLogon::IsConnected() { return FConnection->IsConnected(); }

QString TMongoLogon::GetConnectionTitle() const { return FLogonOption->GetConnectionTitle(*FConnection); }
