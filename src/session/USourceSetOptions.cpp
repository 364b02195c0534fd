/*
 * Owns the source options; the destructor is defaulted here, where std::unique_ptr sees
 * TSourceOptions complete.
 */
#include "session/USourceSetOptions.h"

#include "session/USourceOptions.h"

TSourceSetOptions::TSourceSetOptions(QString sourceType, std::unique_ptr<TSourceOptions> sourceOptions)
    : FSourceType(std::move(sourceType)), FSourceOptions(std::move(sourceOptions))
{
}

TSourceSetOptions::~TSourceSetOptions() = default;
