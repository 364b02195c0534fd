/*
 * Construction only: stores the destination type and takes ownership of the current item's
 * destination options.
 */
#include "session/UDestSetOptions.h"

#include "session/UDestOptions.h"

TDestSetOptions::TDestSetOptions(QString destType, std::unique_ptr<TDestOptions> destOptions)
    : FDestType(std::move(destType)), FDestOptions(std::move(destOptions))
{
}

TDestSetOptions::~TDestSetOptions() = default;
