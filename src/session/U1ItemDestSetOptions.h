/*
 * A destination set with exactly one destination options object, whose work the .cpp passes on to
 * it.
 */
#pragma once

#include "session/UDestSetOptions.h"

// The destination of a session that writes into one table.
class T1ItemDestSetOptions : public TDestSetOptions
{
public:
    using TDestSetOptions::TDestSetOptions;

    QString ClassName() const override { return QStringLiteral("T1ItemDestSetOptions"); }

    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;

    // Ignores both arguments: this call changes nothing.
    void SetDestItem(const QString &, const QString &) override {}
    // The destination options' own text.
    QString GetDestSetText() const override;
};
