/*
 * Builds the writer's debug-log description from its class name and GetDesc.
 */
#include "engine/UDataWriter.h"

QString TDataWriter::GetDescription() const
{
    return QStringLiteral("DataWriter class ") + ClassName() + QStringLiteral("\r\n Desc: ") + GetDesc();
}
