#pragma once

#include "session/USourceSetOptions.h"

// The source of a one-collection or one-query session.
class T1ItemSourceSetOptions : public TSourceSetOptions
{
public:
    using TSourceSetOptions::TSourceSetOptions;

    QString ClassName() const override { return QStringLiteral("T1ItemSourceSetOptions"); }

    void Save(const QString &fileName, const QString &section) const override;
    // Loads the source options and samples the source.
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;

    void SelectItem(int) override {}
    int ItemCount() const override { return 1; }
    QString GetSourceSetText() const override;
};
