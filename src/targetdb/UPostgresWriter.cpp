#include "targetdb/UPostgresWriter.h"

void TPostgresWriter::ChooseExecutor()
{
    SetExecutorName(QStringLiteral("one_by_one"));
}
