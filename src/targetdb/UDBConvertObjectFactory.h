#pragma once

#include "platform/URttiUtil.h"

#include <QString>
#include <memory>

class TDataWriter;
class TUniConnection;

// Implemented by the database writers (TUniDBWriter), so that the factory can
// bind a writer it knows only by name to the target connection.
class IUniConnectionClient
{
public:
    virtual ~IUniConnectionClient() = default;
    virtual void SetUniConnection(TUniConnection *connection) = 0;
};

// Creates row sinks and date-format parsers for the kind of the one target
// connection of the process (not owned). Classes are found by kind-named
// qualified names: "UOracleWriter.TOracleWriter".
class TDBConvertObjectFactory
{
public:
    explicit TDBConvertObjectFactory(TUniConnection *connection = nullptr) : FConnection(connection) {}

    void SetConnection(TUniConnection *connection) { FConnection = connection; }
    TUniConnection *Connection() const { return FConnection; }

    // The connection's provider name normalised to the kind the classes are
    // named after: "Postgres", "MsSql", "Mysql", "Sqlite", "DBF" or the
    // provider name itself ("Oracle").
    QString GetDBKind() const;
    static QString NormalizeProviderName(const QString &providerName);

    // kind + "Writer", which must be a TUniDBWriter, bound to the connection.
    std::unique_ptr<TDataWriter> NewDBWriter() const;
    // kind + "DateFormatParser", checked to be a TParser.
    template <class TParser>
    std::unique_ptr<TParser> NewDateFormatParser(const QString &kind) const
    {
        return TRttiUtil::CreateInstanceAs<TParser>(
            TRttiUtil::QualifiedName(u'T' + kind + QStringLiteral("DateFormatParser")),
            QStringLiteral("TDateFormatParser"));
    }

private:
    TUniConnection *FConnection;
};

// The process-wide factory, set by the application object.
TDBConvertObjectFactory *DBConvertObjectFactory();
void SetDBConvertObjectFactory(TDBConvertObjectFactory *factory);
