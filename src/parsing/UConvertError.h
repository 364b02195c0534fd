#pragma once

#include "platform/UExceptions.h"

// A text could not be converted to a number or a date. Values that fail this
// way send their row to the bad-row file, so the message names the text.
class EConvertError : public Exception
{
public:
    using Exception::Exception;
};
