/*
 * Owns the provider of the open session and forwards session calls to it through Provider(), which
 * raises when there is none. It also keeps plain pointers to its bound queries. Disconnect
 * releases their statements before the provider goes, SetProviderName makes them relist their
 * parameters, and the destructor clears their back pointers.
 */
#include "platform/uni/UUniConnection.h"

#include "platform/ULog.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniProvider.h"
#include "platform/uni/UUniQuery.h"

#include <algorithm>

TUniConnection::TUniConnection() = default;

TUniConnection::~TUniConnection()
{
    Disconnect();
    // The back pointers are cleared after Disconnect, so queries that outlive the connection do
    // not reach it.
    for (TUniQuery *query : FQueries)
        query->FConnection = nullptr;
}

void TUniConnection::SetProviderName(const QString &name)
{
    // Setting the same name keeps the session open.
    if (name == FProviderName)
        return;
    Disconnect();
    FProviderName = name;
    for (TUniQuery *query : FQueries)
        query->ProviderChanged();
}

QString TUniConnection::SpecificOption(const QString &name) const
{
    // Keys are lower-cased on both set and get, so "Direct" and "direct" are one option.
    return FOptions.value(name.toLower());
}

void TUniConnection::SetSpecificOption(const QString &name, const QString &value)
{
    FOptions.insert(name.toLower(), value);
}

void TUniConnection::Connect()
{
    if (FProvider)
        return;
    std::unique_ptr<TUniProvider> provider = CreateUniProvider(FProviderName);
    TUniConnectSettings settings{FServer, FPort, FUsername, FPassword, FDatabase, FOptions};
    GetLogger().Debug(QStringLiteral("TUniConnection.Connect %1: server \"%2\", port %3, database \"%4\", user \"%5\"")
                          .arg(provider->Name(), FServer)
                          .arg(FPort)
                          .arg(FDatabase, FUsername));
    provider->Connect(settings);
    // The provider is stored only after its Connect succeeds. When Connect raises, the connection
    // stays closed and the provider is destroyed with the local pointer.
    FProvider = std::move(provider);
}

void TUniConnection::Cancel() noexcept
{
    if (FProvider)
        FProvider->Cancel();
}

void TUniConnection::Disconnect() noexcept
{
    if (!FProvider)
        return;
    // Statements are released while the session they belong to is still open.
    for (TUniQuery *query : FQueries)
        query->ReleaseStatement();
    if (FProvider->InTransaction()) {
        // Disconnect is noexcept, so a failed rollback is only logged and the session is closed
        // anyway.
        try {
            FProvider->Rollback();
        } catch (const std::exception &e) {
            GetLogger().Error(QStringLiteral("TUniConnection.Disconnect rollback failed: ") + ExceptionMessage(e));
        }
    }
    FProvider->Disconnect();
    FProvider.reset();
}

TUniProvider &TUniConnection::Provider() const
{
    if (!FProvider)
        throw EUniError(QStringLiteral("The database connection is not open."), QString(),
                        TErrorCategory::ConnectionLost);
    return *FProvider;
}

void TUniConnection::StartTransaction()
{
    Provider().StartTransaction();
}

void TUniConnection::Commit()
{
    Provider().Commit();
}

void TUniConnection::Rollback()
{
    Provider().Rollback();
}

bool TUniConnection::InTransaction() const
{
    return FProvider && FProvider->InTransaction();
}

QString TUniConnection::ServerVersion() const
{
    return Provider().ServerVersion();
}

QString TUniConnection::ServerVersionFull() const
{
    return Provider().ServerVersionFull();
}

qint64 TUniConnection::ExecSQL(const QString &sql)
{
    // The query is local to this call, so it goes away when the call returns.
    TUniQuery query(this);
    query.SetParamCheck(false);
    query.SetSQL(sql);
    return query.Execute();
}

void TUniConnection::AttachQuery(TUniQuery *query)
{
    FQueries.push_back(query);
}

void TUniConnection::DetachQuery(TUniQuery *query) noexcept
{
    // Removes every occurrence of the pointer; detaching a query that is not attached does
    // nothing.
    FQueries.erase(std::remove(FQueries.begin(), FQueries.end(), query), FQueries.end());
}

// Dereferences FProvider without a check; InputPending calls it only when connected.
bool TUniConnection::ProviderInputPending() const { return FProvider->InputPending(); }
