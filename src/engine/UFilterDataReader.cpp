/*
 * Describes a filter as its own class name followed by the inner reader's description.
 */
#include "engine/UFilterDataReader.h"

QString TFilterDataReader::GetDescription() const
{
    return QStringLiteral("FilterDataReader class ") + ClassName() + QStringLiteral("\r\n ") + FInner->GetDescription();
}
