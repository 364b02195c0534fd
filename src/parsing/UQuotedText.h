#pragma once

#include <QChar>
#include <QString>

// When the text begins with the quote character, the quoted part: everything
// up to the closing quote, doubled quotes made single. An unpaired opening
// quote takes the rest of the text. Any other text is returned unchanged.
QString ExtractQuoted(const QString &text, QChar quote);
