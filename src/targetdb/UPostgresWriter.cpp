/*
 * Always selects the executor named "batch".
 */
#include "targetdb/UPostgresWriter.h"

void TPostgresWriter::ChooseExecutor()
{
    SetExecutorName(QStringLiteral("batch"));
}
