/*
 * Picks the batch executor and refuses any destination that has a BFILE column.
 */
#include "targetdb/UOracleWriter.h"

void TOracleWriter::ChooseExecutor()
{
    SetExecutorName(QStringLiteral("batch"));
}

void TOracleWriter::CheckDestination()
{
    if (Creator().HasFieldDBType(QStringLiteral("BFILE")))
        Refuse(QStringLiteral("BFILE is not supported now."));
}
