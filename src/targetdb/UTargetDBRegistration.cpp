#include "UTargetDBRegistration.h"

#include "UOracleWriter.h"
#include "UPostgresWriter.h"
#include "URttiUtil.h"
#include "USchemaContainOptions.h"
#include "UTableDestOptions.h"
#include "UTableItemMapDestColumnOptions.h"

void RegisterTargetDBClasses()
{
    TRttiUtil::RegisterClass<TUniDBWriter>(QStringLiteral("TUniDBWriter"));
    TRttiUtil::RegisterClass<TOracleWriter>(QStringLiteral("TOracleWriter"));
    TRttiUtil::RegisterClass<TPostgresWriter>(QStringLiteral("TPostgresWriter"));
    TRttiUtil::RegisterClass<TTableDestOptions>(QStringLiteral("TTableDestOptions"));
    TRttiUtil::RegisterClass<TSchemaContainOptions>(QStringLiteral("TSchemaContainOptions"));
    TRttiUtil::RegisterClass<TTableItemMapDestColumnOptions>(QStringLiteral("TTableItemMapDestColumnOptions"));
}
