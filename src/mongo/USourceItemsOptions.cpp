#include "mongo/USourceItemsOptions.h"

#include "session/UFieldsMapStringTranslator.h"

#include "parsing/UConvertError.h"
#include "session/UMyIniFile.h"
#include "platform/UStringListUtil.h"

namespace {

// The platform's text-to-boolean conversion: numbers (non-zero is true) and
// Session booleans: "True"/"False" in any case or a number (non-zero is true).
bool TextToBool(const QString &text) { return TFieldsMapStringTranslator::TextToBool(text); }

} // namespace

QStringList ParseTableMapsItems(const QString &text)
{
    QString maps = text;
    if (!maps.contains(u';'))
        maps.replace(u'#', u';');
    QStringList items;
    for (const QString &entry : StringListUtil::SplitFields(maps, u'|', u";|")) {
        if (entry.isEmpty())
            continue;
        const qsizetype at = entry.indexOf(u';');
        const QString flag = at < 0 ? entry : entry.left(at);
        if (TextToBool(flag) && at >= 0) {
            // The name is the rest of the entry, as it always was; a quoted
            // one (written with the table beside it) is its first field.
            const QString rest = entry.mid(at + 1);
            items << (rest.startsWith(u'"') ? StringListUtil::SplitAndUnquoteFields(rest, u';', u";|").front() : rest);
        }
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
