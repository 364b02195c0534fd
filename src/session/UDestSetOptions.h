#pragma once

#include "session/UDataConvertModel.h"

#include <memory>

class TDestOptions;

// The destination side of a session: its destination type and the
// destination options of the current item (owned).
class TDestSetOptions : public TDataConvertModel
{
public:
    TDestSetOptions(QString destType, std::unique_ptr<TDestOptions> destOptions);
    ~TDestSetOptions() override;

    // Makes the named item of the container the current destination.
    virtual void SetDestItem(const QString &containerName, const QString &itemName) = 0;
    virtual QString GetDestSetText() const = 0;

    const QString &DestType() const { return FDestType; }
    TDestOptions &DestOptions() const { return *FDestOptions; }

private:
    QString FDestType;
    std::unique_ptr<TDestOptions> FDestOptions;
};
