/*
 * Stores a query session's find text in an INI section next to the base source keys. A text over
 * several lines is written as one line with "{<br>}" markers and turned back on load. The text is
 * then handed to the reader.
 */
#include "mongo/UMongoQuerySourceOptions.h"

#include "mongo/UMongoReader.h"
#include "session/UMyIniFile.h"
#include "mongo/UMongoUtil.h"

#include <QRegularExpression>

namespace {
const QString kLineBreak = QStringLiteral("{<br>}");
}

QString TMongoQuerySourceOptions::GetQueryCollectionName() const
{
    const QString name = HasFindCall(Query) ? QueryCollection(Query) : QString();
    // A text with no find call, or an empty name before it, gives "data".
    return name.isEmpty() ? QStringLiteral("data") : name;
}

void TMongoQuerySourceOptions::Save(const QString &fileName, const QString &section) const
{
    TMongoSourceOptions::Save(fileName, section);
    // A bare LF or CR would end the INI value early, so every line break,
    // not only CR LF, is written in the one-line form.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QString text = Query;
    text.replace(lineBreak, kLineBreak);
    TIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("Query"), text);
}

void TMongoQuerySourceOptions::Load(const QString &fileName, const QString &section)
{
    TMongoSourceOptions::Load(fileName, section);
    const TMyIniFile ini(fileName);
    QString text = ini.ReadString(section, QStringLiteral("Query"), QString());
    // Every marker comes back as CR LF, so a query saved with bare LF breaks loads with CR LF
    // breaks.
    text.replace(kLineBreak, QStringLiteral("\r\n"));
    SetQuery(text);
}

bool TMongoQuerySourceOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const TMongoQuerySourceOptions *>(&other);
    // Blanks around the text do not make two sessions differ; the base options must match as well.
    return o && Query.trimmed() == o->Query.trimmed() && TMongoSourceOptions::IsSame(other);
}

void TMongoQuerySourceOptions::ConfigDataReader()
{
    TMongoReader &reader = Reader();
    reader.SourceKind = TMongoSourceKind::Query;
    reader.QueryText = Query;
    // Query sources never keep "_id" as a column.
    reader.IncludeId = false;
}

QString TMongoQuerySourceOptions::GetSourceText() const
{
    // A 90-character query shows its first 80 characters and " ..."; an 84-character one shows
    // whole.
    return Query.size() < 85 ? Query : Query.left(80) + QStringLiteral(" ...");
}
