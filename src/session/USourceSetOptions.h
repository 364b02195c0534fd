#pragma once

#include "session/UDataConvertModel.h"

#include <QStringList>
#include <memory>

class TSourceOptions;

// The source side of a session: its source type and the source options of
// the current item (owned). One-item sets always have that one item current;
// many-item sets make item i current on request.
class TSourceSetOptions : public TDataConvertModel
{
public:
    TSourceSetOptions(QString sourceType, std::unique_ptr<TSourceOptions> sourceOptions);
    ~TSourceSetOptions() override;

    virtual void SetSucceededItems(const QStringList &items) {}
    virtual void SelectItem(int index) = 0;
    virtual int ItemCount() const = 0;
    virtual QString GetSourceSetText() const = 0;

    const QString &SourceType() const { return FSourceType; }
    TSourceOptions &SourceOptions() const { return *FSourceOptions; }

private:
    QString FSourceType;
    std::unique_ptr<TSourceOptions> FSourceOptions;
};
