#include "USourceItemsOptions.h"

#include "UConvertError.h"
#include "UMyIniFile.h"
#include "UStringListUtil.h"

namespace {

// The platform's text-to-boolean conversion: numbers (non-zero is true) and
// "True"/"False" in any case.
bool TextToBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
    return number != 0;
}

} // namespace

QStringList ParseTableMapsItems(const QString &text)
{
    QString maps = text;
    if (!maps.contains(u';'))
        maps.replace(u'#', u';');
    QStringList items;
    for (const QString &entry : maps.split(u'|', Qt::SkipEmptyParts)) {
        const qsizetype at = entry.indexOf(u';');
        const QString flag = at < 0 ? entry : entry.left(at);
        if (TextToBool(flag) && at >= 0)
            items << entry.mid(at + 1);
    }
    return items;
}

void TSourceItemsOptions::Save(const QString &fileName, const QString &section) const
{
    TIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("SelectedItems"), StringListUtil::DelimitedText(Items));
}

void TSourceItemsOptions::Load(const QString &fileName, const QString &section)
{
    const TMyIniFile ini(fileName);
    for (const char *key : {"SelectedItems", "Tables", "Collections"}) {
        Items = StringListUtil::SplitDelimited(ini.ReadString(section, QString::fromLatin1(key), QString()));
        if (!Items.isEmpty())
            return;
    }
    Items = ParseTableMapsItems(ini.ReadString(section, QStringLiteral("TableMaps"), QString()));
}
