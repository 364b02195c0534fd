#include "UMongoRegistration.h"

#include "UMongoCollectionItemMapSourceColumnOptions.h"
#include "UMongoCollectionSourceOptions.h"
#include "UMongoCollectionsChoiceOptions.h"
#include "UMongoQuerySourceOptions.h"
#include "UMongoReader.h"
#include "URttiUtil.h"

void RegisterMongoClasses()
{
    TRttiUtil::RegisterClass<TMongoReader>(QStringLiteral("TMongoReader"));
    TRttiUtil::RegisterClass<TMongoCollectionSourceOptions>(QStringLiteral("TMongoCollectionSourceOptions"));
    TRttiUtil::RegisterClass<TMongoQuerySourceOptions>(QStringLiteral("TMongoQuerySourceOptions"));
    TRttiUtil::RegisterClass<TMongoCollectionsChoiceOptions>(QStringLiteral("TMongoCollectionsChoiceOptions"));
    TRttiUtil::RegisterClass<TMongoCollectionItemMapSourceColumnOptions>(
        QStringLiteral("TMongoCollectionItemMapSourceColumnOptions"));
}
