/*
 * Runs SQL text as a script on a connection and turns the first script error into an exception.
 */
#include "targetdb/UUniSqlExecutor.h"

#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniScript.h"

bool TUniSqlExecutor::Execute(const QString &sql)
{
    GetLogger().Debug(sql);
    bool success = true;
    QString failure;
    TUniScript script(FConnection);
    script.SetSQL(sql);
    // The handler keeps the error's message and answers Fail, which stops the script; the throw
    // comes after Execute returns.
    script.SetOnError([&](const Exception &error, const QString &) {
        success = false;
        failure = error.Message();
        return TErrorAction::Fail;
    });
    script.Execute();
    if (!success)
        throw Exception(failure);
    ReconnectIfNeeded(FConnection);
    return success;
}

void ReconnectIfNeeded(TUniConnection *connection)
{
    // Only a "DBF" provider is closed and reopened.
    if (!connection || connection->ProviderName() != QLatin1String("DBF"))
        return;
    connection->Disconnect();
    connection->Connect();
}
