#include "platform/uni/UUniError.h"

EUniError::EUniError(QString message, QString code)
    : Exception(std::move(message)), FCode(std::move(code))
{
}
