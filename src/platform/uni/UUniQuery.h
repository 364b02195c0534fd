#pragma once

#include "platform/uni/UUniBatch.h"
#include "platform/uni/UUniField.h"
#include "platform/uni/UUniParam.h"
#include "platform/uni/USqlParams.h"

#include <QString>
#include <memory>
#include <vector>

class TUniConnection;
class TUniStatement;

// A statement on a connection, with named parameters (":name") and a
// forward-only cursor over its rows.
//
// Running one statement many times: set SQL, Prepare once, then per row set
// the parameter values (find them once with ParamByName and keep the
// references) and Execute. Without Prepare, Execute and Open prepare for
// that one run. Reading: Open, then while (!Eof()) { ...Field(i)...; Next(); }.
class TUniQuery
{
public:
    explicit TUniQuery(TUniConnection *connection = nullptr);
    ~TUniQuery();
    TUniQuery(const TUniQuery &) = delete;
    TUniQuery &operator=(const TUniQuery &) = delete;

    TUniConnection *Connection() const noexcept { return FConnection; }
    void SetConnection(TUniConnection *connection);

    const QString &SQL() const noexcept { return FSql; }
    // Closes and unprepares; parameters of the new text keep the values of
    // same-named parameters of the old one.
    void SetSQL(const QString &sql);
    // False sends the text as written, without looking for parameters (for
    // scripts and PL/SQL units that use ":new" or ":old").
    void SetParamCheck(bool check);

    int ParamCount();
    TUniParam &Param(int index);
    // Names compare without regard to case; raises EUniError when missing.
    TUniParam &ParamByName(const QString &name);
    TUniParam *FindParam(const QString &name);

    // True (the default) lets a provider read a result whole at execution;
    // false makes it read rows from the server as Next asks for them, so a
    // query over millions of rows opens at once in bounded memory. Takes
    // effect at the next Prepare or Open.
    void SetFetchAll(bool fetchAll) noexcept { FFetchAll = fetchAll; }
    bool FetchAll() const noexcept { return FFetchAll; }

    void Prepare();
    void Unprepare() noexcept;
    bool Prepared() const noexcept { return FStatement != nullptr && !FTemporary; }

    // Runs the statement; returns the rows it inserted, updated or deleted.
    // A statement that returns rows is left open as by Open.
    qint64 Execute();
    qint64 RowsAffected() const noexcept { return FRowsAffected; }

    // Many rows at once: after setting the parameters of a row, AddBatchRow
    // keeps their values as the next row of the batch; ExecuteBatch runs the
    // prepared statement for every kept row (see TUniStatement) and forgets
    // them. The rows' storage is kept for the next batch. For
    // commitWhenClean see TUniStatement::ExecuteBatch.
    void AddBatchRow();
    int BatchRows() const noexcept { return FBatchCount; }
    void ExecuteBatch(int maxFailures, TUniBatchResult &result, bool commitWhenClean = false);
    void ClearBatch() noexcept { FBatchCount = 0; }

    void Open();
    void Close() noexcept;
    bool Active() const noexcept { return FActive; }
    bool Eof() const noexcept { return FEof; }
    void Next();

    int FieldCount() const noexcept { return static_cast<int>(FFields.size()); }
    TUniField &Field(int index) { return FFields.at(index); }
    // Names compare without regard to case; raises EUniError when missing.
    TUniField &FieldByName(const QString &name);
    TUniField *FindField(const QString &name);

private:
    friend class TUniConnection;
    // The connection is closing: drop the driver statement.
    void ReleaseStatement() noexcept;
    // The connection's provider name changed: parameter markers may differ.
    void ProviderChanged() noexcept;

    void EnsureParams();
    TUniParam *FindExistingParam(const QString &name);
    void PrepareStatement(bool reusable);
    void FetchRow();

    TUniConnection *FConnection = nullptr;
    QString FSql;
    bool FParamCheck = true;
    bool FFetchAll = true;
    bool FParamsParsed = false;
    TParsedSql FParsed;
    std::vector<std::unique_ptr<TUniParam>> FParams;
    std::unique_ptr<TUniStatement> FStatement;
    bool FTemporary = false; // prepared for one run only
    std::vector<TUniField> FFields;
    bool FActive = false;
    bool FEof = true;
    qint64 FRowsAffected = 0;
    std::vector<TUniParamRow> FBatch;
    int FBatchCount = 0;
};
