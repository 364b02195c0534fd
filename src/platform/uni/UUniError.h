#pragma once

#include "platform/UExceptions.h"

// An error reported by a database or its client library. The message is the
// database's own text ("ORA-00942: table or view does not exist", or the
// PostgreSQL server message); Code is the Oracle error number or the
// PostgreSQL SQLSTATE when the database gave one. An error with a code is
// the database refusing a statement unless the provider says the
// connection is gone; one without a code is the client's own.
class EUniError : public Exception
{
public:
    explicit EUniError(QString message, QString code = QString());
    EUniError(QString message, QString code, TErrorCategory category);
};

// The Oracle error numbers that mean the session or its connection is gone
// (end-of-file on the channel, not connected, session killed, ...).
bool IsOracleConnectionError(int code);
// The SQLSTATEs that mean the same for PostgreSQL: class 08 and the
// administrator's or the server's shutdown of the session (57P01..57P03).
bool IsPostgresConnectionState(const QString &sqlState);
