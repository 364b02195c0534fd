#pragma once

#include "platform/UExceptions.h"

#include <QString>

// The text cannot be prepared: it holds a character SASLprep prohibits or
// breaks the bidirectional-text rule. The message names the code point,
// never the text, since the text is a password.
class ESaslPrepError : public Exception
{
public:
    using Exception::Exception;
};

// SASLprep (RFC 4013, the stringprep profile of RFC 3454) as SCRAM-SHA-256
// applies it to passwords: non-ASCII spaces become U+0020, characters
// "commonly mapped to nothing" are removed, the result is normalised to
// NFKC, then prohibited output and the bidirectional rule are checked.
// Unassigned code points are let through (the "query" profile), as MongoDB's
// drivers and server do; character properties come from Qt's Unicode tables.
QString SaslPrep(const QString &text);
