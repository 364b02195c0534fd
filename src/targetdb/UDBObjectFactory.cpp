#include "UDBObjectFactory.h"

#include "UDBDictionary.h"
#include "UDBHelper.h"
#include "UDBKinds.h"
#include "UDBLogon.h"
#include "UDBLogonOption.h"
#include "UTableCreator.h"
#include "UUniConnection.h"
#include "UUniSqlExecutor.h"

namespace {
TDBObjectFactory *gDBObjectFactory = nullptr;
}

TDBObjectFactory *DBObjectFactory() { return gDBObjectFactory; }
void SetDBObjectFactory(TDBObjectFactory *factory) { gDBObjectFactory = factory; }

TDBObjectFactory::TDBObjectFactory(const QString &kind) : FLogon(std::make_unique<TDBLogon>(kind))
{
    FDictionary = CreateDBDictionary(FLogon->Kind());
    FDictionary->SetConnection(&FLogon->Connection());
    FSqlExecutor = std::make_unique<TUniSqlExecutor>(&FLogon->Connection());
}

TDBObjectFactory::~TDBObjectFactory()
{
    FSqlExecutor.reset();
    FDictionary.reset();
    FLogon.reset();
}

QString TDBObjectFactory::GetDBType() const { return FLogon->Kind(); }

TUniConnection &TDBObjectFactory::GetConnection() const { return FLogon->Connection(); }

void TDBObjectFactory::SetDBType(const QString &kind)
{
    if (NormalizeDBKind(kind) == FLogon->Kind())
        return;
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
