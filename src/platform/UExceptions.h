#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// What kind of failure an error is. Layers that wrap an error to add context
// keep its category, so that the row loop can tell a row the target refused
// from a connection that is gone, whatever the message became on the way.
enum class TErrorCategory : quint8 {
    General,        // none of the below (a value that cannot be converted, a fault)
    ConnectionLost, // a peer's connection is gone or cannot be made: no later row can succeed
    TargetRefused,  // the target database refused a statement (a constraint, a type)
    SourceRead,     // a source document or value cannot be read
    InvalidSession, // a session file or its options contradict themselves
    Usage,          // the user asked for something that cannot be done (arguments, options)
};

// Base of every error Quillmere raises. The message text is behaviour: it
// reaches log files, dialogs and bad-row counts, so it is kept exactly. The
// code is the peer's own error code (an Oracle error number, a PostgreSQL
// SQLSTATE, a MongoDB code) when the peer gave one.
class Exception : public std::exception
{
public:
    explicit Exception(QString message, TErrorCategory category = TErrorCategory::General, QString code = QString());

    const QString &Message() const noexcept { return FMessage; }
    TErrorCategory Category() const noexcept { return FCategory; }
    const QString &Code() const noexcept { return FCode; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
    TErrorCategory FCategory;
    QString FCode;
};

// One class per category, so that callers can also catch by type.
class EConnectionLost : public Exception
{
public:
    explicit EConnectionLost(QString message, QString code = QString())
        : Exception(std::move(message), TErrorCategory::ConnectionLost, std::move(code))
    {
    }
};

class ETargetRefused : public Exception
{
public:
    explicit ETargetRefused(QString message, QString code = QString())
        : Exception(std::move(message), TErrorCategory::TargetRefused, std::move(code))
    {
    }
};

class ESourceReadError : public Exception
{
public:
    explicit ESourceReadError(QString message, QString code = QString())
        : Exception(std::move(message), TErrorCategory::SourceRead, std::move(code))
    {
    }
};

class EInvalidSession : public Exception
{
public:
    explicit EInvalidSession(QString message) : Exception(std::move(message), TErrorCategory::InvalidSession) {}
};

class EUsageError : public Exception
{
public:
    explicit EUsageError(QString message) : Exception(std::move(message), TErrorCategory::Usage) {}
};

// A file could not be opened, read or written.
class EInOutError : public Exception
{
public:
    using Exception::Exception;
};

// Text of any exception, for logging and wrapping.
QString ExceptionMessage(const std::exception &e);
// The category of any exception; General for those that are not ours.
TErrorCategory ExceptionCategory(const std::exception &e);
inline bool IsConnectionLost(const std::exception &e)
{
    return ExceptionCategory(e) == TErrorCategory::ConnectionLost;
}
// The peer's error code of any exception; empty for those that are not ours.
QString ExceptionCode(const std::exception &e);

// Raises an error with a new message (the caught one's message wrapped in
// context) that keeps the caught error's category and code, as the class of
// that category.
[[noreturn]] void RaiseWrapped(const std::exception &cause, QString message);
