#include "mongo/UMongoSourceOptions.h"

#include "engine/UDataReader.h"
#include "mongo/UMongoConvertObjectFactory.h"
#include "mongo/UMongoObjectFactory.h"
#include "mongo/UMongoReader.h"
#include "platform/URttiUtil.h"
#include "targetdb/UTableStruct.h"

TMongoSourceOptions::TMongoSourceOptions() : FTableStruct(std::make_unique<TTableStruct>()) {}

TMongoSourceOptions::~TMongoSourceOptions() = default;

std::unique_ptr<TDataReader> TMongoSourceOptions::CreateDataReader()
{
    if (TMongoConvertObjectFactory *factory = MongoConvertObjectFactory())
        return factory->NewMongoReader();
    // No application object (tests, tools): a reader over the process-wide
    // MongoDB connection, when there is one.
    auto reader = std::make_unique<TMongoReader>();
    if (TMongoObjectFactory *mongo = MongoObjectFactory())
        reader->SetConnection(&mongo->GetConnection());
    return reader;
}

TMongoReader &TMongoSourceOptions::Reader()
{
    TDataReader *reader = DataReader();
    auto *mongo = dynamic_cast<TMongoReader *>(reader);
    if (!mongo)
        TRttiUtil::RaiseCastError(*reader, QStringLiteral("TMongoReader"));
    return *mongo;
}

void TMongoSourceOptions::AfterLoad()
{
    TSourceOptions::AfterLoad();
    ApplySelectionToTableStruct();
}

void TMongoSourceOptions::ClearTableStruct() { FTableStruct->Clear(); }

void TMongoSourceOptions::ApplySelectionToTableStruct()
{
    // Types are inferred once per sample, over every sampled column, since
    // the sample rows hold every column; the selection then only picks names.
    if (FTableStruct->FieldTypes.IsEmpty() && !OriginColumns.isEmpty()) {
        FTableStruct->SetFieldNames(OriginColumns);
        FTableStruct->ReadSourceSampleForFieldTypes(SampleRows);
    }
    FTableStruct->SetFieldNames(SelectedColumnNamesList.isEmpty() ? OriginColumns : SelectedColumnNamesList);
}

void TMongoSourceOptions::RefreshTableStruct()
{
    SelectAllColumns();
    FTableStruct->Clear();
    ApplySelectionToTableStruct();
}
