#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Per-user settings that Windows builds keep in the registry under
// "Software\Brindlex\...". Keys are given as registry paths; on Windows they
// land in the registry, elsewhere in a settings file under the user's config
// folder (QSettings native format). Entry names may hold any character,
// backslashes and slashes included: they are escaped on the way in and out.
class TSettingsStore
{
public:
    // keyPath like "Software\Brindlex\Quillmere\CollectionToTableSessions".
    explicit TSettingsStore(QString keyPath);

    QString ReadString(const QString &name, const QString &def = QString()) const;
    int ReadInteger(const QString &name, int def) const;
    bool ReadBool(const QString &name, bool def) const;
    void WriteString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, int value);
    void WriteBool(const QString &name, bool value);
    bool ValueExists(const QString &name) const;
    void DeleteValue(const QString &name);
    QStringList ValueNames() const;

    // Sub-keys directly below this key.
    QStringList SubKeys() const;
    void DeleteKey();

    const QString &KeyPath() const { return FKeyPath; }

    static QString EscapeName(const QString &name);
    static QString UnescapeName(const QString &name);

private:
    QString Group() const;

    QString FKeyPath;
};

// A most-recently-used list of up to ten entries kept under one settings key,
// most recent first. Adding an entry already present moves it to the front
// (compared without regard to case, as file names are on Windows).
class TRecentList
{
public:
    static constexpr int kCapacity = 10;

    TRecentList() = default;
    explicit TRecentList(QString keyPath) : FKeyPath(std::move(keyPath)) {}

    void SetKeyPath(const QString &keyPath) { FKeyPath = keyPath; }
    const QString &KeyPath() const { return FKeyPath; }

    QStringList Items() const;
    void Add(const QString &item);
    void Remove(const QString &item);
    void Clear();

private:
    void Store(const QStringList &items);

    QString FKeyPath;
};
