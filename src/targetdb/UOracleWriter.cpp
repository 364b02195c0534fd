#include "targetdb/UOracleWriter.h"

void TOracleWriter::ChooseExecutor()
{
    SetExecutorName(QStringLiteral("one_by_one"));
}

void TOracleWriter::CheckDestination()
{
    if (Creator().HasFieldDBType(QStringLiteral("BFILE")))
        Refuse(QStringLiteral("BFILE is not supported now."));
}
