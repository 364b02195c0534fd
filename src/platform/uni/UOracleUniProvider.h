#pragma once

#include "platform/uni/UOciLibrary.h"
#include "platform/uni/UUniProvider.h"

// The Oracle provider: one OCI session (environment, server attach, user
// session) through the client library loaded at run time. Texts travel in
// AL32UTF8. The session's date, timestamp and number formats are set at
// logon so that values can travel as text in a known form.
class TOracleUniProvider : public TUniProvider
{
public:
    TOracleUniProvider() = default;
    ~TOracleUniProvider() override;

    QString Name() const override { return QStringLiteral("Oracle"); }

    void Connect(const TUniConnectSettings &settings) override;
    void Disconnect() noexcept override;

    // Oracle opens a transaction with the first change; StartTransaction
    // only stops the statements from committing by themselves.
    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override { return FInTransaction; }

    QString ServerVersion() const override;
    QString ServerVersionFull() const override { return FVersionBanner; }

    std::unique_ptr<TUniStatement> CreateStatement() override;
    // OCIBreak from another thread (the environment is threaded); the
    // interrupted call fails with ORA-01013.
    void Cancel() noexcept override;
    QString MetaDataSql(const QString &kind) const override;

    // For the statements of this session.
    const TOciApi &Api() const noexcept { return *FApi; }
    OCIEnv *Environment() const noexcept { return FEnvironment.get(); }
    OCIError *Error() const noexcept { return FError.get(); }
    OCISvcCtx *ServiceContext() const noexcept { return FServiceContext.get(); }
    bool UseUnicode() const noexcept { return FUseUnicode; }
    // Whether the open transaction has changed anything yet: statements say
    // so after running DML; a commit or rollback starts afresh.
    bool HasChanges() const noexcept { return FChanged; }
    void NoteChanges() noexcept { FChanged = FInTransaction; }
    // Runs a statement without parameters or rows (SAVEPOINT and the like).
    void ExecuteText(const char *sql);

private:
    template <typename T>
    TOciHandle<T> AllocateHandle(ub4 type);
    void SetUpSession();
    // The text OCIErrorGet reads from the environment handle; empty when none.
    QString EnvironmentDiagnostic() const;

    const TOciApi *FApi = nullptr;
    // Declared in the order of creation, so they are freed the other way round.
    TOciHandle<OCIEnv> FEnvironment;
    TOciHandle<OCIError> FError;
    TOciHandle<OCIServer> FServer;
    TOciHandle<OCISvcCtx> FServiceContext;
    TOciHandle<OCISession> FSession;
    // Cancel's own: the running call's thread owns FError meanwhile.
    TOciHandle<OCIError> FBreakError;
    bool FAttached = false;
    bool FSessionBegun = false;
    bool FInTransaction = false;
    bool FChanged = false;
    bool FUseUnicode = false;
    QString FVersionBanner;
};
