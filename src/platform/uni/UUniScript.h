#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class Exception;
class TUniConnection;

// What a script does after a statement failed.
enum class TErrorAction {
    Fail,     // stop and raise the error
    Abort,    // stop quietly
    Continue, // go on with the next statement
};

// Runs a multi-statement script statement by statement (see SplitSqlScript
// for where statements end). Statements are sent as written: ":" is never
// taken for a parameter. Without an error handler the first error is raised.
class TUniScript
{
public:
    using TErrorHandler = std::function<TErrorAction(const Exception &error, const QString &statement)>;
    using TStatementHandler = std::function<void(const QString &statement, qint64 rowsAffected)>;

    explicit TUniScript(TUniConnection *connection = nullptr) : FConnection(connection) {}

    TUniConnection *Connection() const noexcept { return FConnection; }
    void SetConnection(TUniConnection *connection) { FConnection = connection; }
    const QString &SQL() const noexcept { return FSql; }
    void SetSQL(const QString &sql) { FSql = sql; }

    void SetOnError(TErrorHandler handler) { FOnError = std::move(handler); }
    // Called after each statement that ran without error.
    void SetAfterStatement(TStatementHandler handler) { FAfterStatement = std::move(handler); }

    // The statements of SQL as the connection's provider splits them.
    QStringList Statements() const;
    void Execute();

    // Per statement of the last Execute, in order: rows affected, or -1 for
    // a statement that failed and was skipped.
    const std::vector<qint64> &RowsAffected() const noexcept { return FRowsAffected; }
    qint64 TotalRowsAffected() const;

private:
    TUniConnection *FConnection;
    QString FSql;
    TErrorHandler FOnError;
    TStatementHandler FAfterStatement;
    std::vector<qint64> FRowsAffected;
};
