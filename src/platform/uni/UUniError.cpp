/*
 * Builds database errors and sorts error codes into the cases that mean the connection is lost.
 */
#include "platform/uni/UUniError.h"

#include <algorithm>
#include <array>

EUniError::EUniError(QString message, QString code)
    : EUniError(std::move(message), code, code.isEmpty() ? TErrorCategory::General : TErrorCategory::TargetRefused)
{
}

EUniError::EUniError(QString message, QString code, TErrorCategory category)
    : Exception(std::move(message), category, std::move(code))
{
}

bool IsOracleConnectionError(int code)
{
    // ORA-00028 session killed, 01012 not logged on, 01089/01092 shutdown,
    // 02396 idle time exceeded, 03113/03114/03135 channel gone, 12152..12571
    // network (TNS) failures during a session.
    static constexpr std::array kCodes{28,    1012,  1033,  1034,  1089,  1092,  2396,  3106,  3113,  3114,
                                       3135,  12152, 12153, 12170, 12537, 12541, 12543, 12547, 12560, 12570,
                                       12571, 25408};
    // A linear search of the fixed list; any number outside it is not a connection error.
    return std::find(kCodes.begin(), kCodes.end(), code) != kCodes.end();
}

bool IsPostgresConnectionState(const QString &sqlState)
{
    // Any SQLSTATE of class 08 qualifies, plus three exact states of class 57.
    return sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01") ||
           sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03");
}
