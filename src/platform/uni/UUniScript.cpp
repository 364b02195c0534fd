/*
 * Splits a script into statements by the provider's dialect and runs them one by one on a single
 * query with parameter parsing turned off. Each attempt adds one entry to FRowsAffected, or -1 on
 * failure. FOnError then decides whether to rethrow, stop or go on.
 */
#include "platform/uni/UUniScript.h"

#include "platform/uni/UUniConnection.h"
#include "platform/uni/UUniError.h"
#include "platform/uni/UUniProvider.h"
#include "platform/uni/UUniQuery.h"
#include "platform/uni/USqlScriptSplitter.h"

QStringList TUniScript::Statements() const
{
    return SplitSqlScript(FSql, ScriptDialectFor(FConnection ? FConnection->ProviderName() : QString()));
}

void TUniScript::Execute()
{
    if (!FConnection)
        throw EUniError(QStringLiteral("The script has no connection."));
    FRowsAffected.clear();
    TUniQuery query(FConnection);
    query.SetParamCheck(false);
    for (const QString &statement : Statements()) {
        try {
            query.SetSQL(statement);
            const qint64 rows = query.Execute();
            query.Close();
            FRowsAffected.push_back(rows);
            if (FAfterStatement)
                FAfterStatement(statement, rows);
        } catch (const Exception &error) {
            FRowsAffected.push_back(-1);
            // Without a handler, any error is rethrown. An action other than Fail or Abort moves
            // on to the next statement.
            const TErrorAction action = FOnError ? FOnError(error, statement) : TErrorAction::Fail;
            if (action == TErrorAction::Fail)
                throw;
            if (action == TErrorAction::Abort)
                return;
        }
    }
}

qint64 TUniScript::TotalRowsAffected() const
{
    qint64 total = 0;
    for (qint64 rows : FRowsAffected)
        if (rows > 0)
            total += rows;
    return total;
}
