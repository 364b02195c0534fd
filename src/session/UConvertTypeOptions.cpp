/*
 * Parses, saves and classifies the convert type. A name splits at the first "To" into a source
 * type and a destination type, and any type containing "Set" counts as many. A session file yields
 * options only when its section is found and both types are present. Clone refills empty types
 * from the name.
 */
#include "session/UConvertTypeOptions.h"

#include "session/UMyIniFile.h"
#include "session/USessionFileSetting.h"

namespace {

void SplitConvertType(const QString &convertType, QString &source, QString &dest)
{
    // The search is case-sensitive and uses the first "To" only: "AToBToC" gives source "A" and
    // dest "BToC".
    const int at = convertType.indexOf(QLatin1String("To"));
    if (at < 0) {
        // Without "To" the whole name is the source and dest is empty.
        source = convertType;
        dest.clear();
        return;
    }
    source = convertType.left(at);
    dest = convertType.mid(at + 2);
}

} // namespace

// A case-sensitive substring test: "TableSet" is a set, "Table" is not.
bool IsSetType(const QString &typeName) { return typeName.contains(QLatin1String("Set")); }

TConvertTypeOptions TConvertTypeOptions::CreateFromConvertType(const QString &convertType)
{
    TConvertTypeOptions options;
    options.ConvertType = convertType;
    // The types come from the name alone, never from a file.
    SplitConvertType(convertType, options.SourceType, options.DestType);
    return options;
}

std::optional<TConvertTypeOptions> TConvertTypeOptions::LoadFromSessionFile(const QString &fileName)
{
    const QString section = DetectSessionSection(fileName);
    // An empty section means the file is not a session file.
    if (section.isEmpty())
        return std::nullopt;
    TConvertTypeOptions options;
    options.Load(fileName, section);
    // Missing either type also counts as no options, even when ConvertType is present.
    if (options.SourceType.isEmpty() || options.DestType.isEmpty())
        return std::nullopt;
    return options;
}

TConvertTypeOptions TConvertTypeOptions::Clone() const
{
    TConvertTypeOptions copy = *this;
    // Types that are already set stay as they are. Only empty ones are taken from the name.
    if (copy.SourceType.isEmpty() || copy.DestType.isEmpty()) {
        QString source, dest;
        SplitConvertType(copy.ConvertType, source, dest);
        if (copy.SourceType.isEmpty())
            copy.SourceType = source;
        if (copy.DestType.isEmpty())
            copy.DestType = dest;
    }
    return copy;
}

// A single source into a set destination matches none of these three.
bool TConvertTypeOptions::IsOneToOne() const { return !IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsManyToOne() const { return IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsManyToMany() const { return IsSetType(SourceType) && IsSetType(DestType); }

void TConvertTypeOptions::Save(const QString &fileName, const QString &section) const
{
    TIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("ConvertType"), ConvertType);
    ini.WriteString(section, QStringLiteral("SourceType"), SourceType);
    ini.WriteString(section, QStringLiteral("DestType"), DestType);
    // SourceStoreType is saved and compared, but the classifiers never read it.
    ini.WriteString(section, QStringLiteral("SourceStoreType"), SourceStoreType);
}

void TConvertTypeOptions::Load(const QString &fileName, const QString &section)
{
    TMyIniFile ini(fileName);
    // A missing key loads as an empty string. LoadFromSessionFile rejects an empty type.
    ConvertType = ini.ReadString(section, QStringLiteral("ConvertType"), QString());
    SourceType = ini.ReadString(section, QStringLiteral("SourceType"), QString());
    DestType = ini.ReadString(section, QStringLiteral("DestType"), QString());
    SourceStoreType = ini.ReadString(section, QStringLiteral("SourceStoreType"), QString());
}

bool TConvertTypeOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const TConvertTypeOptions *>(&other);
    return o && ConvertType == o->ConvertType && SourceType == o->SourceType && DestType == o->DestType &&
           SourceStoreType == o->SourceStoreType;
}

QString TConvertTypeOptions::GetDescription() const
{
    return QStringLiteral("ConvertType: %1, SourceType: %2, DestType: %3, SourceStoreType: %4")
        .arg(ConvertType, SourceType, DestType, SourceStoreType);
}

// Any other source type, an empty one included, is called "files".
QString TConvertTypeOptions::ItemNoun(const QString &sourceType)
{
    if (sourceType == QLatin1String("TableSet"))
        return QStringLiteral("tables");
    if (sourceType == QLatin1String("MongoCollectionSet"))
        return QStringLiteral("collections");
    return QStringLiteral("files");
}
