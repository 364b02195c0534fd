#include "session/USessionFileSetting.h"

#include <QFile>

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
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll()).toLower();
    static const std::pair<const char *, const char *> order[] = {
        {"[load]", "Load"}, {"[unload]", "Unload"}, {"[import]", "Import"}, {"[export]", "Export"},
        {"[convert]", "Convert"}};
    for (const auto &[header, section] : order)
        if (text.contains(QLatin1String(header)))
            return QString::fromLatin1(section);
    return {};
}
