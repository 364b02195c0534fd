#include "engine/UDataReader.h"

QString TDataReader::GetPositionText() const { return QStringLiteral(" Row ") + QString::number(RecNo()); }

QString TDataReader::GetDescription() const
{
    return QStringLiteral("DataReader class ") + ClassName() + QStringLiteral("\r\n Desc: ") + GetDesc();
}
