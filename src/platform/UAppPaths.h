#pragma once

#include <QString>

// Folders the product keeps its files in.
namespace AppPaths {

// The user's roaming application data folder + "/" + name + "/", created (one
// level) on first use. Raises "Cannot create \"<path>\"" when it can be
// neither found nor created.
QString AppDataFolder(const QString &name = QStringLiteral("Quillmere"));

// The user's documents folder + "/" + name + "/", created on first use.
QString DocumentsFolder(const QString &name = QStringLiteral("Quillmere"));

// The executable's file name with the first ".exe" removed (case-sensitive).
QString AppNameFromPath(const QString &executablePath);

} // namespace AppPaths
