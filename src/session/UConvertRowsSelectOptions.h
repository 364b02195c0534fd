#pragma once

#include "session/UDataConvertModel.h"

// Which rows of each item to convert: all of them, or LoadRows rows after
// skipping SkipRows when LoadRowsType is "Part" (in any case).
class TConvertRowsSelectOptions : public TDataConvertModel
{
public:
    QString LoadRowsType;
    int LoadRows = 0;
    int SkipRows = 0;

    bool IsPart() const { return LoadRowsType.compare(QLatin1String("part"), Qt::CaseInsensitive) == 0; }

    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;
    QString ClassName() const override { return QStringLiteral("TConvertRowsSelectOptions"); }
};
