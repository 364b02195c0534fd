/*
 * Base of the write executors: it keeps the borrowed creator, field list and query, and gives
 * do-nothing defaults for executors that run rows one by one; the default Flush just resets the
 * outcomes.
 */
#include "targetdb/UDBWriteExecutor.h"

#include "engine/URowOutcomes.h"

#include "platform/UExceptions.h"

TDBWriteExecutor::TDBWriteExecutor(TSqlCreator &creator, QStringList fields)
    : FCreator(creator), FFields(std::move(fields))
{
}

TDBWriteExecutor::~TDBWriteExecutor() = default;

TUniQuery &TDBWriteExecutor::Query() const
{
    if (!FQuery)
        throw Exception(QStringLiteral("TDBWriteExecutor: Query is not set."));
    return *FQuery;
}

void TDBWriteExecutor::Flush(int, TRowOutcomes &outcomes) { outcomes.Reset(0); }
