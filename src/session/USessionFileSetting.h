#pragma once

#include <QString>
#include <vector>

// What a kind of session file needs besides its options: where its recent
// list lives, the open/save dialog filter, its extension and its section.
struct TSessionFileSetting
{
    QString RecentKey;
    QString Filter;
    QString DefaultExt;  // without the dot
    QString Section;
};

// One row of the table of the four session kinds.
struct TSessionKind
{
    QString Extension;    // with the dot
    QString ConvertType;
    TSessionFileSetting Setting;
};

const std::vector<TSessionKind> &SessionKinds();

// The section that holds a session's options, by the first of "[load]",
// "[unload]", "[import]", "[export]", "[convert]" the file's lower-cased text
// contains (tested in that order); empty when none does or the file cannot be
// read.
QString DetectSessionSection(const QString &fileName);

// Registry path of the product's per-user settings.
inline QString ProductRegistryKey() { return QStringLiteral("Software\\Brindlex\\Quillmere\\"); }
