/*
 * Maps registry-style key paths onto nested QSettings groups in the per-user native store,
 * escaping every path component and entry name so that separators inside them survive. Each
 * TSettingsStore call opens its own QSettings, enters the group built from the key path, and does
 * one read, write or delete; nothing is held between calls. TRecentList builds on it, keeping its
 * entries as the values Item0 to Item9 under its key and rewriting them as a whole on each change.
 */
#include "platform/USettingsStore.h"

#include <QSettings>

namespace {

// Entry names are this prefix plus the slot number, 0 to kCapacity - 1.
constexpr auto kItemPrefix = "Item";

// Every call opens the store under the same fixed organization and application names, so all keys
// share one root.
QSettings OpenUserSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brindlex"),
                     QStringLiteral("Quillmere"));
}

} // namespace

TSettingsStore::TSettingsStore(QString keyPath) : FKeyPath(std::move(keyPath)) {}

QString TSettingsStore::EscapeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        // Each of %, the two slashes, = and control characters becomes % plus four lower-case hex
        // digits: "a/b" gives "a%002fb". Escaping % itself keeps the mapping reversible.
        if (c == u'%' || c == u'/' || c == u'\\' || c == u'=' || c.unicode() < 0x20)
            out += u'%' + QStringLiteral("%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        else
            out += c;
    }
    return out;
}

QString TSettingsStore::UnescapeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (int i = 0; i < name.size(); ++i) {
        // Only a % followed by four characters that parse as hex is decoded; any other % is kept
        // as it is, so "%zz" stays "%zz".
        if (name[i] == u'%' && i + 4 < name.size()) {
            bool ok = false;
            const ushort code = name.mid(i + 1, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 4;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

QString TSettingsStore::Group() const
{
    // Registry path components become nested settings groups; each component
    // is escaped so that the separators stay ours.
    QStringList parts;
    // Empty components are dropped, so a doubled or trailing backslash adds no group level.
    for (const QString &part : FKeyPath.split(u'\\', Qt::SkipEmptyParts))
        parts << EscapeName(part);
    return parts.join(u'/');
}

QString TSettingsStore::ReadString(const QString &name, const QString &def) const
{
    QSettings s = OpenUserSettings();
    s.beginGroup(Group());
    return s.value(EscapeName(name), def).toString();
}

int TSettingsStore::ReadInteger(const QString &name, int def) const
{
    bool ok = false;
    // A missing value reads as empty text, which fails toInt, so def comes back; so does any text
    // that is not a number.
    const int v = ReadString(name).toInt(&ok);
    return ok ? v : def;
}

bool TSettingsStore::ReadBool(const QString &name, bool def) const
{
    // Accepts true or false in any case; other text counts as true only when it parses as a
    // nonzero integer, so "yes" reads false, and empty or missing text gives def.
    const QString text = ReadString(name).trimmed();
    if (text.isEmpty())
        return def;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return text.toInt() != 0;
}

void TSettingsStore::WriteString(const QString &name, const QString &value)
{
    QSettings s = OpenUserSettings();
    s.beginGroup(Group());
    s.setValue(EscapeName(name), value);
}

void TSettingsStore::WriteInteger(const QString &name, int value) { WriteString(name, QString::number(value)); }

// Booleans are stored as "1" or "0", which ReadBool reads back through toInt.
void TSettingsStore::WriteBool(const QString &name, bool value) { WriteString(name, value ? "1" : "0"); }

bool TSettingsStore::ValueExists(const QString &name) const
{
    QSettings s = OpenUserSettings();
    s.beginGroup(Group());
    return s.contains(EscapeName(name));
}

void TSettingsStore::DeleteValue(const QString &name)
{
    QSettings s = OpenUserSettings();
    s.beginGroup(Group());
    s.remove(EscapeName(name));
}

QStringList TSettingsStore::ValueNames() const
{
    QSettings s = OpenUserSettings();
    s.beginGroup(Group());
    QStringList names;
    // Names come back unescaped, the reverse of EscapeName on the way in.
    for (const QString &key : s.childKeys())
        names << UnescapeName(key);
    return names;
}

QStringList TSettingsStore::SubKeys() const
{
    QSettings s = OpenUserSettings();
    s.beginGroup(Group());
    QStringList names;
    for (const QString &key : s.childGroups())
        names << UnescapeName(key);
    return names;
}

void TSettingsStore::DeleteKey()
{
    QSettings s = OpenUserSettings();
    // Removes the whole group, its values and sub-keys included, from outside it.
    s.remove(Group());
}

QStringList TRecentList::Items() const
{
    TSettingsStore store(FKeyPath);
    QStringList items;
    // Reads every slot and skips empty ones, so a gap in the stored slots closes up in the result.
    for (int i = 0; i < kCapacity; ++i) {
        const QString item = store.ReadString(kItemPrefix + QString::number(i));
        if (!item.isEmpty())
            items << item;
    }
    return items;
}

void TRecentList::Store(const QStringList &items)
{
    TSettingsStore store(FKeyPath);
    for (int i = 0; i < kCapacity; ++i) {
        const QString name = kItemPrefix + QString::number(i);
        // Slots past the list's end are deleted, so a shorter list leaves no stale entries behind.
        if (i < items.size())
            store.WriteString(name, items[i]);
        else
            store.DeleteValue(name);
    }
}

void TRecentList::Add(const QString &item)
{
    // Nothing is recorded without a key path or for an empty item.
    if (FKeyPath.isEmpty() || item.isEmpty())
        return;
    QStringList items = Items();
    // Drops any earlier copy regardless of case before putting the item first: adding "B.txt" to
    // {a, b.txt, c} gives {B.txt, a, c}.
    items.removeIf([&](const QString &s) { return s.compare(item, Qt::CaseInsensitive) == 0; });
    items.prepend(item);
    // Keeps only the kCapacity most recent entries; the oldest fall off.
    while (items.size() > kCapacity)
        items.removeLast();
    Store(items);
}

void TRecentList::Remove(const QString &item)
{
    QStringList items = Items();
    items.removeIf([&](const QString &s) { return s.compare(item, Qt::CaseInsensitive) == 0; });
    Store(items);
}

// An empty list makes Store delete every slot.
void TRecentList::Clear() { Store({}); }
