#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TMongoConnection;
class TMongoLogonOption;

// What the logon object needs of its window (the logon form arrives with the
// window layer, which installs a maker through SetLogonFormMaker).
class IMongoLogonForm
{
public:
    virtual ~IMongoLogonForm() = default;
    virtual void SetConnection(TMongoConnection *connection) = 0;
};

// Logs on to MongoDB: owns the one connection, the logon form (window mode
// only) and the logon settings.
class TMongoLogon
{
public:
    using TLogonFormMaker = std::function<std::unique_ptr<IMongoLogonForm>(TMongoLogonOption &)>;

    TMongoLogon();
    // Frees the form, the option and the connection, in that order.
    ~TMongoLogon();
    TMongoLogon(const TMongoLogon &) = delete;
    TMongoLogon &operator=(const TMongoLogon &) = delete;

    TMongoConnection &Connection() const { return *FConnection; }
    TMongoLogonOption &GetLogonOption() const { return *FLogonOption; }
    // The form, made on first use and handed the connection; null while no
    // window layer has installed a maker (command-line runs, tests).
    IMongoLogonForm *GetLogonForm();
    static void SetLogonFormMaker(TLogonFormMaker maker);

    // Logs on with a session-file section ("SourceDB"); raises "Can not via
    // ini login database <db>. <reason>", a failed ping included. Returns
    // true: the connection has answered ping.
    bool ConnectFromIni(const QString &fileName, const QString &section);
    // Logs on with the command-line arguments; raises "Can not via cmd login
    // database <db>. <reason>" as above. Returns true.
    bool ConnectFromParams(const QStringList &params);
    void Disconnect();
    bool IsConnected();
    QString GetConnectionTitle() const;

    // The password to log on with when the settings of a connect leave it
    // empty (the command line takes it from the environment).
    void SetFallbackPassword(const QString &password) { FFallbackPassword = password; }

private:
    // Applies the option and connects; wraps any failure with the prefix.
    bool ConnectWithOption(const QString &failurePrefix);

    // Declared in creation order; members are freed in reverse, and the
    // destructor frees the form and the option before the connection.
    std::unique_ptr<TMongoConnection> FConnection;
    std::unique_ptr<IMongoLogonForm> FLogonForm;
    std::unique_ptr<TMongoLogonOption> FLogonOption;
    QString FFallbackPassword;
};
