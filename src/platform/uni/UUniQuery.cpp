/*
 * Wraps one provider statement with parameter bookkeeping and a forward-only row cursor.
 * EnsureParams parses parameters from the SQL lazily, and PrepareStatement creates the statement
 * either as reusable or for one run. Execute binds FParams and builds TUniField objects that
 * FetchRow refills for each row, and Close ends the cursor. The query registers itself with its
 * connection, which as a friend can call ReleaseStatement and ProviderChanged.
 */
#include "platform/uni/UUniQuery.h"

#include "platform/ULog.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniProvider.h"
#include "platform/uni/UUniStatement.h"

TUniQuery::TUniQuery(TUniConnection *connection)
{
    SetConnection(connection);
}

TUniQuery::~TUniQuery()
{
    // The statement is dropped before detaching, because the provider expects its statements to be
    // gone before it disconnects.
    ReleaseStatement();
    if (FConnection)
        FConnection->DetachQuery(this);
}

void TUniQuery::SetConnection(TUniConnection *connection)
{
    if (connection == FConnection)
        return;
    // A prepared statement belongs to the old connection's session, so it is dropped before
    // switching. Parameters are reparsed because the marker style follows the provider.
    ReleaseStatement();
    if (FConnection)
        FConnection->DetachQuery(this);
    FConnection = connection;
    FParamsParsed = false;
    if (FConnection)
        FConnection->AttachQuery(this);
}

void TUniQuery::SetSQL(const QString &sql)
{
    Unprepare();
    FBatch.clear();
    FBatchCount = 0;
    FSql = sql;
    FParamsParsed = false;
}

void TUniQuery::SetParamCheck(bool check)
{
    Unprepare();
    FParamCheck = check;
    FParamsParsed = false;
}

void TUniQuery::EnsureParams()
{
    if (FParamsParsed)
        return;
    if (FParamCheck) {
        // Without a connection, the empty provider name yields named markers.
        FParsed = ParseSqlParams(FSql, ParamMarkersFor(FConnection ? FConnection->ProviderName() : QString()));
    } else {
        FParsed.Sql = FSql;
        FParsed.ParamNames.clear();
    }
    std::vector<std::unique_ptr<TUniParam>> params;
    params.reserve(FParsed.ParamNames.size());
    // FParams is replaced only after this loop, so FindExistingParam still sees the old list. For
    // example, if :ID was set to 5 before SetSQL, a new text that uses :id starts with 5.
    for (const QString &name : FParsed.ParamNames) {
        TUniParam *old = FindExistingParam(name);
        params.push_back(old ? std::make_unique<TUniParam>(*old) : std::make_unique<TUniParam>(name));
    }
    FParams = std::move(params);
    FParamsParsed = true;
}

int TUniQuery::ParamCount()
{
    EnsureParams();
    return static_cast<int>(FParams.size());
}

TUniParam &TUniQuery::Param(int index)
{
    EnsureParams();
    return *FParams.at(index);
}

TUniParam *TUniQuery::FindParam(const QString &name)
{
    EnsureParams();
    return FindExistingParam(name);
}

TUniParam *TUniQuery::FindExistingParam(const QString &name)
{
    // Looks at the current list without parsing: EnsureParams uses it on
    // the old list when the text changes.
    for (const auto &param : FParams)
        if (param->Name().compare(name, Qt::CaseInsensitive) == 0)
            return param.get();
    return nullptr;
}

TUniParam &TUniQuery::ParamByName(const QString &name)
{
    EnsureParams();
    if (TUniParam *param = FindParam(name))
        return *param;
    throw EUniError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void TUniQuery::PrepareStatement(bool reusable)
{
    if (!FConnection)
        throw EUniError(QStringLiteral("The query has no connection."));
    TUniProvider &provider = FConnection->Provider();
    EnsureParams();
    TLogger &log = GetLogger();
    if (log.IsDebugEnabled())
        log.Debug((reusable ? QStringLiteral("Prepare: ") : QStringLiteral("Execute: ")) + FSql);
    std::unique_ptr<TUniStatement> statement = provider.CreateStatement();
    statement->SetFetchAll(FFetchAll);
    statement->Prepare(FParsed, reusable);
    FStatement = std::move(statement);
    // A statement made for one run is marked temporary, so Prepared() stays false and Close
    // discards it.
    FTemporary = !reusable;
}

void TUniQuery::Prepare()
{
    if (Prepared())
        return;
    // Any temporary statement left behind by Execute is dropped before the reusable one is made.
    Unprepare();
    PrepareStatement(true);
}

void TUniQuery::Unprepare() noexcept
{
    Close();
    FStatement.reset();
    FTemporary = false;
}

void TUniQuery::ReleaseStatement() noexcept
{
    Unprepare();
}

void TUniQuery::ProviderChanged() noexcept
{
    Unprepare();
    FParamsParsed = false;
}

qint64 TUniQuery::Execute()
{
    Close();
    if (!FStatement)
        PrepareStatement(false);
    try {
        const bool hasRows = FStatement->Execute(FParams);
        FRowsAffected = FStatement->RowsAffected();
        if (hasRows) {
            std::vector<TUniColumnInfo> columns = FStatement->Columns();
            FFields.reserve(columns.size());
            for (TUniColumnInfo &column : columns)
                FFields.emplace_back(std::move(column));
            FActive = true;
            // The first row is fetched at once, so after Open the fields already hold row one, or
            // Eof is true.
            FetchRow();
        }
    } catch (...) {
        // On failure a one-run statement is discarded, while a prepared one stays prepared for the
        // next attempt.
        if (FTemporary)
            Unprepare();
        else
            Close();
        throw;
    }
    // A temporary statement that opened a cursor is kept until Close frees it.
    if (FTemporary && !FActive)
        Unprepare();
    return FRowsAffected;
}

void TUniQuery::AddBatchRow()
{
    EnsureParams();
    if (std::size_t(FBatchCount) == FBatch.size())
        FBatch.emplace_back();
    TUniParamRow &row = FBatch[std::size_t(FBatchCount)];
    // Row storage left from an earlier batch is reused. It is rebuilt only when the parameter
    // count differs, such as after a new SQL text.
    if (row.size() != FParams.size()) {
        row.clear();
        for (const auto &param : FParams)
            row.push_back(std::make_unique<TUniParam>(*param));
    } else {
        for (std::size_t i = 0; i < FParams.size(); ++i)
            *row[i] = *FParams[i];
    }
    ++FBatchCount;
}

void TUniQuery::ExecuteBatch(int maxFailures, TUniBatchResult &result, bool commitWhenClean)
{
    const int count = FBatchCount;
    // The count is cleared before running, so the kept rows are forgotten even when the batch
    // throws.
    FBatchCount = 0;
    Close();
    if (!Prepared())
        Prepare();
    FStatement->ExecuteBatch(FBatch, count, maxFailures, result, commitWhenClean);
    FRowsAffected = 0;
    for (int i = 0; i < result.Count(); ++i)
        FRowsAffected += result.RowsAffected(i);
}

void TUniQuery::Open()
{
    Execute();
}

void TUniQuery::Close() noexcept
{
    if (FActive && FStatement)
        FStatement->CloseCursor();
    FActive = false;
    FEof = true;
    FFields.clear();
    if (FTemporary) {
        FStatement.reset();
        FTemporary = false;
    }
}

void TUniQuery::FetchRow()
{
    FEof = !FStatement->Fetch();
    if (FEof)
        return;
    for (int i = 0; i < static_cast<int>(FFields.size()); ++i)
        FFields[i].SetValue(FStatement->Value(i));
}

void TUniQuery::Next()
{
    if (!FActive || FEof)
        return;
    FetchRow();
}

TUniField *TUniQuery::FindField(const QString &name)
{
    for (TUniField &field : FFields)
        if (field.Name().compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

TUniField &TUniQuery::FieldByName(const QString &name)
{
    if (TUniField *field = FindField(name))
        return *field;
    throw EUniError(QStringLiteral("Field '%1' not found").arg(name));
}
