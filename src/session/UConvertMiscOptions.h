#pragma once

#include "session/UDataConvertModel.h"

// How many row errors an item may have before its loop stops (0 or less: no
// limit), and the file a window-mode run appends its output to.
class TConvertMiscOptions : public TDataConvertModel
{
public:
    static constexpr int kDefaultErrorsOnLoad = 50;

    int ErrorsToAllow = 0;  // a new session starts without a limit
    QString LogFile;

    void Save(const QString &fileName, const QString &section) const override;
    void Load(const QString &fileName, const QString &section) override;
    bool IsSame(const TDataConvertModel &other) const override;
    QString ClassName() const override { return QStringLiteral("TConvertMiscOptions"); }
};
