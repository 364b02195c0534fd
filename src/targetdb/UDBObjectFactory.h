#pragma once

#include <QString>
#include <memory>

class TDBDictionary;
class TDBHelper;
class TDBLogon;
class TDBLogonOption;
class TTableCreator;
class TUniConnection;
class TUniSqlExecutor;

// The target side of the process: owns the logon (with the one target
// connection), the data dictionary and the SQL executor, and creates the
// objects of its database kind. Everything that needs the target reaches
// it through the process-wide factory.
class TDBObjectFactory
{
public:
    explicit TDBObjectFactory(const QString &kind);
    ~TDBObjectFactory();

    QString GetDBType() const;
    TDBDictionary &GetDictionary() const { return *FDictionary; }
    TDBLogon &GetLogon() const { return *FLogon; }
    TUniSqlExecutor &GetSqlExecutor() const { return *FSqlExecutor; }
    TUniConnection &GetConnection() const;

    // Switches the factory to another database kind while disconnected; the
    // connection object stays the same, so borrowed pointers stay valid.
    void SetDBType(const QString &kind);

    std::unique_ptr<TDBHelper> CreateDBHelper() const;
    std::unique_ptr<TDBLogonOption> CreateLogonOption() const;
    std::unique_ptr<TTableCreator> CreateTableCreator() const;

private:
    std::unique_ptr<TDBLogon> FLogon;
    std::unique_ptr<TDBDictionary> FDictionary;
    std::unique_ptr<TUniSqlExecutor> FSqlExecutor;
};

// The process-wide target factory, set by the application object.
TDBObjectFactory *DBObjectFactory();
void SetDBObjectFactory(TDBObjectFactory *factory);
