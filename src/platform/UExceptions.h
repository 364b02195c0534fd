#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of every error Quillmere raises. The message text is behaviour: it
// reaches log files, dialogs and bad-row counts, so it is kept exactly.
class Exception : public std::exception
{
public:
    explicit Exception(QString message);

    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A file could not be opened, read or written.
class EInOutError : public Exception
{
public:
    using Exception::Exception;
};

// Text of any exception, for logging and wrapping.
QString ExceptionMessage(const std::exception &e);
