#pragma once

#include <QString>

class TUniConnection;

// Runs free SQL text (DDL, scripts) on the target.
class TSqlExecutor
{
public:
    virtual ~TSqlExecutor() = default;
    // True on success; a failing statement raises with the database's message.
    virtual bool Execute(const QString &sql) = 0;
};

// Runs the text as a script on the data-access layer: statement by
// statement, stopping at the first error.
class TUniSqlExecutor : public TSqlExecutor
{
public:
    explicit TUniSqlExecutor(TUniConnection *connection = nullptr) : FConnection(connection) {}

    void SetConnection(TUniConnection *connection) { FConnection = connection; }
    TUniConnection *Connection() const { return FConnection; }

    bool Execute(const QString &sql) override;

private:
    TUniConnection *FConnection;
};

// Closes and reopens a connection whose provider needs it after DDL; a
// server database (Oracle, PostgreSQL) needs nothing.
void ReconnectIfNeeded(TUniConnection *connection);
