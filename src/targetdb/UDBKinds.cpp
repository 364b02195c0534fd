#include "UDBKinds.h"

#include "UDBLogonOption.h"
#include "UExceptions.h"
#include "ULog.h"
#include "UOracleDBDictionary.h"
#include "UOracleDBHelper.h"
#include "UOracleDBLogonOption.h"
#include "UPostgresDBDictionary.h"
#include "UPostgresDBHelper.h"
#include "UPostgresDBLogonOption.h"
#include "UOracleTableCreator.h"
#include "UPostgresTableCreator.h"

namespace {

template <typename OracleT, typename PostgresT, typename Base>
std::unique_ptr<Base> CreateForKind(const QString &kind, const QString &suffix)
{
    const QString k = NormalizeDBKind(kind);
    if (k == QLatin1String("Oracle"))
        return std::make_unique<OracleT>();
    if (k == QLatin1String("Postgres"))
        return std::make_unique<PostgresT>();
    const QString message = QStringLiteral("Can not find class type: ") + KindClassName(kind, suffix);
    GetLogger().Error(message);
    throw Exception(message);
}

} // namespace

std::unique_ptr<TDBHelper> CreateDBHelper(const QString &kind)
{
    return CreateForKind<TOracleDBHelper, TPostgresDBHelper, TDBHelper>(kind, QStringLiteral("DBHelper"));
}

std::unique_ptr<TDBDictionary> CreateDBDictionary(const QString &kind)
{
    return CreateForKind<TOracleDBDictionary, TPostgresDBDictionary, TDBDictionary>(kind, QStringLiteral("DBDictionary"));
}

std::unique_ptr<TDBLogonOption> CreateDBLogonOption(const QString &kind)
{
    return CreateForKind<TOracleDBLogonOption, TPostgresDBLogonOption, TDBLogonOption>(kind,
                                                                                       QStringLiteral("DBLogonOption"));
}

std::unique_ptr<TTableCreator> CreateTableCreator(const QString &kind)
{
    auto creator =
        CreateForKind<TOracleTableCreator, TPostgresTableCreator, TTableCreator>(kind, QStringLiteral("TableCreator"));
    creator->Initialize();
    return creator;
}
