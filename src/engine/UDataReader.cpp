/*
 * Builds position and description texts for messages and logs; e.g. RecNo 7 gives " Row 7".
 */
#include "engine/UDataReader.h"

QString TDataReader::GetPositionText() const { return PositionText(RecNo()); }

QString TDataReader::PositionText(int recNo) { return QStringLiteral(" Row ") + QString::number(recNo); }

QString TDataReader::GetDescription() const
{
    return QStringLiteral("DataReader class ") + ClassName() + QStringLiteral("\r\n Desc: ") + GetDesc();
}
