/*
 * Registers the MongoDB reader and four MongoDB source option classes with TRttiUtil, each under a
 * string that spells its own class name, so that each class can be created from that text.
 */
#include "mongo/UMongoRegistration.h"

#include "mongo/UMongoCollectionItemMapSourceColumnOptions.h"
#include "mongo/UMongoCollectionSourceOptions.h"
#include "mongo/UMongoCollectionsChoiceOptions.h"
#include "mongo/UMongoQuerySourceOptions.h"
#include "mongo/UMongoReader.h"
#include "platform/URttiUtil.h"

void RegisterMongoClasses()
{
    // Each string is written out by hand. Renaming a class means changing its string here too.
    TRttiUtil::RegisterClass<TMongoReader>(QStringLiteral("TMongoReader"));
    TRttiUtil::RegisterClass<TMongoCollectionSourceOptions>(QStringLiteral("TMongoCollectionSourceOptions"));
    TRttiUtil::RegisterClass<TMongoQuerySourceOptions>(QStringLiteral("TMongoQuerySourceOptions"));
    TRttiUtil::RegisterClass<TMongoCollectionsChoiceOptions>(QStringLiteral("TMongoCollectionsChoiceOptions"));
    TRttiUtil::RegisterClass<TMongoCollectionItemMapSourceColumnOptions>(
        QStringLiteral("TMongoCollectionItemMapSourceColumnOptions"));
}
