#pragma once

#include "platform/UExceptions.h"

// An error reported by a database or its client library. The message is the
// database's own text ("ORA-00942: table or view does not exist", or the
// PostgreSQL server message); Code is the Oracle error number or the
// PostgreSQL SQLSTATE when the database gave one.
class EUniError : public Exception
{
public:
    explicit EUniError(QString message, QString code = QString());

    const QString &Code() const noexcept { return FCode; }

private:
    QString FCode;
};
