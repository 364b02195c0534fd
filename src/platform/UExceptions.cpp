/*
 * Exception keeps its message both as QString and as UTF-8 bytes for what(). The free functions
 * read the message, category and code of any std::exception, and RaiseWrapped rethrows under a new
 * message as the class that matches the cause's category.
 */
#include "platform/UExceptions.h"

// FUtf8 is built from FMessage, which is declared first and is therefore already set; what()
// returns a pointer owned by this object.
Exception::Exception(QString message, TErrorCategory category, QString code)
    : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()), FCategory(category), FCode(std::move(code))
{
}

QString ExceptionMessage(const std::exception &e)
{
    if (auto *own = dynamic_cast<const Exception *>(&e))
        return own->Message();
    // The what() text of a foreign exception is read as UTF-8.
    return QString::fromUtf8(e.what());
}

TErrorCategory ExceptionCategory(const std::exception &e)
{
    auto *own = dynamic_cast<const Exception *>(&e);
    return own ? own->Category() : TErrorCategory::General;
}

QString ExceptionCode(const std::exception &e)
{
    auto *own = dynamic_cast<const Exception *>(&e);
    return own ? own->Code() : QString();
}

void RaiseWrapped(const std::exception &cause, QString message)
{
    QString code = ExceptionCode(cause);
    switch (ExceptionCategory(cause)) {
    case TErrorCategory::ConnectionLost:
        throw EConnectionLost(std::move(message), std::move(code));
    case TErrorCategory::TargetRefused:
        throw ETargetRefused(std::move(message), std::move(code));
    case TErrorCategory::SourceRead:
        throw ESourceReadError(std::move(message), std::move(code));
    case TErrorCategory::InvalidSession:
        // The session and usage classes take no code, so the cause's code is dropped for them.
        throw EInvalidSession(std::move(message));
    case TErrorCategory::Usage:
        throw EUsageError(std::move(message));
    case TErrorCategory::General:
        break;
    }
    // General causes, foreign exceptions among them, become a plain Exception that still carries
    // the code.
    throw Exception(std::move(message), TErrorCategory::General, std::move(code));
}
