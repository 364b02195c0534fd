#pragma once

#include "platform/uni/UPgHandles.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniProvider.h"

#include <optional>

// The PostgreSQL provider: one libpq connection in UTF-8. Statements use
// "$n" markers and server-side prepared statements.
//
// PostgreSQL fails a whole transaction at its first error, where Oracle only
// fails the statement. So that a bad row in a long transaction does not lose
// the rows before it, statements inside a transaction run under a savepoint
// that is released on success and rolled back to on error (sent together
// with the statement, in one round trip).
class TPostgreSQLUniProvider : public TUniProvider
{
public:
    TPostgreSQLUniProvider() = default;
    ~TPostgreSQLUniProvider() override;

    QString Name() const override { return QStringLiteral("PostgreSQL"); }

    void Connect(const TUniConnectSettings &settings) override;
    void Disconnect() noexcept override;

    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override { return FInTransaction; }
    bool InputPending() const override;

    QString ServerVersion() const override;
    QString ServerVersionFull() const override { return FVersionBanner; }

    std::unique_ptr<TUniStatement> CreateStatement() override;
    // PQcancel: a request of its own to the server, safe from any thread.
    void Cancel() noexcept override;
    QString MetaDataSql(const QString &kind) const override;

    // For the statements of this connection.
    PGconn *Handle() const noexcept { return FConnection.get(); }
    QByteArray NewStatementName() { return "quillmere_" + QByteArray::number(++FStatementCount); }
    // Runs a command without parameters; raises EUniError on failure.
    void Exec(const char *sql);
    // A batch sent the COMMIT (and, when it ran, the next BEGIN) with its
    // rows: the next Commit raises the COMMIT's error, if any, and the next
    // StartTransaction finds its transaction open; neither sends anything.
    void CommitSentAhead(std::optional<EUniError> commitError, bool begun);

private:
    void ForgetSentAhead() noexcept;

    TPgConnection FConnection;
    TPgCancel FCancel; // made at logon, so that Cancel touches no shared state
    bool FInTransaction = false;
    bool FCommitAhead = false;
    std::optional<EUniError> FCommitAheadError;
    bool FBegunAhead = false;
    QString FVersionBanner;
    quint64 FStatementCount = 0;
};

// The text of a failed libpq result or connection as an exception.
EUniError PgError(PGconn *connection, const PGresult *result);
[[noreturn]] void ThrowPgError(PGconn *connection, const PGresult *result);
