/*
 * Defines the fixed table of session-file kinds, each tying an extension and convert type to its
 * recent-list key, dialog filter, default extension and options section, and finds a session
 * file's section by searching its text for known headers.
 */
#include "session/USessionFileSetting.h"

#include "platform/UIniFile.h"

const std::vector<TSessionKind> &SessionKinds()
{
    static const std::vector<TSessionKind> kinds = {
        {".uld", "MongoCollectionToTable",
         {"CollectionToTableSessions", "Collection To Table Session(*.uld)|*.uld", "uld", "Convert"}},
        {".ulq", "MongoQueryToTable",
         {"QueryToTableSessions", "Query To Table Session(*.ulq)|*.ulq", "ulq", "Convert"}},
        {".uls", "MongoCollectionSetToTable",
         {"SimilarCollectionsToTableSessions", "Similar Collections To 1 Table Convert Session(*.uls)|*.uls", "uls",
          "Convert"}},
        {".ula", "MongoCollectionSetToTableSet",
         {"CollectionsToTablesSessions", "Collections To Tables Session(*.ula)|*.ula", "ula", "Convert"}},
    };
    return kinds;
}

QString DetectSessionSection(const QString &fileName)
{
    const QString text = QString::fromUtf8(ReadSettingsFileBytes(fileName));
    // The first header in this array that the text contains wins: a file holding both "[unload]"
    // and "[convert]" gives "Unload".
    static const std::pair<const char *, const char *> order[] = {
        {"[load]", "Load"}, {"[unload]", "Unload"}, {"[import]", "Import"}, {"[export]", "Export"},
        {"[convert]", "Convert"}};
    for (const auto &[header, section] : order)
        if (text.contains(QLatin1String(header), Qt::CaseInsensitive))
            return QString::fromLatin1(section);
    return {};
}
