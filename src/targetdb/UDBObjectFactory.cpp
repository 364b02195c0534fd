/*
 * Builds and owns the target side for one database kind. The logon holds the connection object,
 * and the dictionary and SQL executor both borrow that same object; the factory also hands out
 * kind-specific helpers. A process-wide pointer lets other code reach the factory, and that
 * pointer does not own it.
 */
#include "targetdb/UDBObjectFactory.h"

#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBHelper.h"
#include "targetdb/UDBKinds.h"
#include "targetdb/UDBLogon.h"
#include "targetdb/UDBLogonOption.h"
#include "targetdb/UTableCreator.h"
#include "platform/uni/UUniConnection.h"
#include "targetdb/UUniSqlExecutor.h"

namespace {
TDBObjectFactory *gDBObjectFactory = nullptr;
}

TDBObjectFactory *DBObjectFactory() { return gDBObjectFactory; }
void SetDBObjectFactory(TDBObjectFactory *factory) { gDBObjectFactory = factory; }

TDBObjectFactory::TDBObjectFactory(const QString &kind) : FLogon(std::make_unique<TDBLogon>(kind))
{
    // The logon is built in the initializer, so its connection exists before the dictionary and
    // executor borrow it.
    FDictionary = CreateDBDictionary(FLogon->Kind());
    FDictionary->SetConnection(&FLogon->Connection());
    FSqlExecutor = std::make_unique<TUniSqlExecutor>(&FLogon->Connection());
}

TDBObjectFactory::~TDBObjectFactory()
{
    // The borrowers are released before the logon that owns the connection they point to.
    FSqlExecutor.reset();
    FDictionary.reset();
    FLogon.reset();
}

QString TDBObjectFactory::GetDBType() const { return FLogon->Kind(); }

TUniConnection &TDBObjectFactory::GetConnection() const { return FLogon->Connection(); }

void TDBObjectFactory::SetDBType(const QString &kind)
{
    // A kind whose normalized name matches the current one changes nothing.
    if (NormalizeDBKind(kind) == FLogon->Kind())
        return;
    // The new dictionary is created before the logon switches, so if creating it raises, the logon
    // keeps its kind. The executor needs no update because the connection object stays the same.
    auto dictionary = CreateDBDictionary(kind);
    FLogon->SetKind(kind);
    FDictionary = std::move(dictionary);
    FDictionary->SetConnection(&FLogon->Connection());
}

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateDBHelper() const { return ::CreateDBHelper(FLogon->Kind()); }

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateLogonOption() const
{
    return ::CreateDBLogonOption(FLogon->Kind());
}

std::unique_ptr<TTableCreator> TDBObjectFactory::CreateTableCreator() const
{
    return ::CreateTableCreator(FLogon->Kind());
}
