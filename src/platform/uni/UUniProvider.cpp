/*
 * Maps a provider name to its client implementation and to its parameter-marker and
 * script-splitting conventions. Names are trimmed and compared without regard to case. The two
 * convention functions treat every name other than PostgreSQL, including an empty one, as
 * Oracle-style.
 */
#include "platform/uni/UUniProvider.h"

#include "platform/uni/UOracleUniProvider.h"
#include "platform/uni/UPostgreSQLUniProvider.h"
#include "platform/uni/UUniError.h"

namespace {

bool IsPostgreSQL(const QString &providerName)
{
    return providerName.trimmed().compare(u"PostgreSQL", Qt::CaseInsensitive) == 0;
}

} // namespace

TParamMarkers ParamMarkersFor(const QString &providerName)
{
    return IsPostgreSQL(providerName) ? TParamMarkers::Numbered : TParamMarkers::Named;
}

TScriptDialect ScriptDialectFor(const QString &providerName)
{
    return IsPostgreSQL(providerName) ? TScriptDialect::PostgreSQL : TScriptDialect::Oracle;
}

std::unique_ptr<TUniProvider> CreateUniProvider(const QString &providerName)
{
    const QString name = providerName.trimmed();
    if (name.compare(u"Oracle", Qt::CaseInsensitive) == 0)
        return std::make_unique<TOracleUniProvider>();
    if (name.compare(u"PostgreSQL", Qt::CaseInsensitive) == 0)
        return std::make_unique<TPostgreSQLUniProvider>();
    // The message quotes the name as it was given, before trimming.
    throw EUniError(QStringLiteral("Unknown data-access provider \"%1\"; the providers are Oracle and PostgreSQL.")
                        .arg(providerName));
}
