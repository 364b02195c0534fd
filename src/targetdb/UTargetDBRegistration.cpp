/*
 * Registers three writer classes and three options classes with the run-time type registry, each
 * under its own class name as the text key, so they can be created from that text.
 */
#include "targetdb/UTargetDBRegistration.h"

#include "targetdb/UOracleWriter.h"
#include "targetdb/UPostgresWriter.h"
#include "platform/URttiUtil.h"
#include "targetdb/USchemaContainOptions.h"
#include "targetdb/UTableDestOptions.h"
#include "targetdb/UTableItemMapDestColumnOptions.h"

void RegisterTargetDBClasses()
{
    TRttiUtil::RegisterClass<TUniDBWriter>(QStringLiteral("TUniDBWriter"));
    TRttiUtil::RegisterClass<TOracleWriter>(QStringLiteral("TOracleWriter"));
    TRttiUtil::RegisterClass<TPostgresWriter>(QStringLiteral("TPostgresWriter"));
    TRttiUtil::RegisterClass<TTableDestOptions>(QStringLiteral("TTableDestOptions"));
    TRttiUtil::RegisterClass<TSchemaContainOptions>(QStringLiteral("TSchemaContainOptions"));
    TRttiUtil::RegisterClass<TTableItemMapDestColumnOptions>(QStringLiteral("TTableItemMapDestColumnOptions"));
}
