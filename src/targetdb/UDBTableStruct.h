#pragma once

#include "targetdb/UTableStruct.h"

class TDBObjectFactory;

// The destination table as the target database describes it: the column
// types of the data dictionary and the data-access field types a query on
// the table reports. Reads through the target factory it is bound to, whose
// database kind it takes (and with it the kind's date parser).
class TDBTableStruct : public TTableStruct
{
public:
    explicit TDBTableStruct(TDBObjectFactory *factory = nullptr);

    // Borrowed; also makes the factory's kind this structure's DBType.
    void SetObjectFactory(TDBObjectFactory *factory);
    TDBObjectFactory *ObjectFactory() const { return FFactory; }

    // FieldDBTypes from the dictionary, then every column with its field
    // type from an empty query on SchemaName.TableName. Database errors
    // propagate.
    void FillStruct();
    // AllFieldNames, FieldNames and FieldTypes := the result columns of the
    // query text, in order.
    void FetchFieldNamesAndTypes(const QString &sql);

private:
    TDBObjectFactory &Factory() const;

    TDBObjectFactory *FFactory = nullptr;
};
