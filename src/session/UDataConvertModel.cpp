/*
 * Gives every option group a default description made of a fixed prefix and its class name.
 */
#include "session/UDataConvertModel.h"

QString TDataConvertModel::GetDescription() const { return QStringLiteral("DataConvertModel class ") + ClassName(); }
