/*
 * Holds the settings of a schema destination: the schema options, one load type and a
 * NUL-stripping flag for every table, and a cached list of the tables the schema holds. Load reads
 * the INI file and refreshes that list from the current connection; PointDestAt copies the shared
 * settings into each table destination, and IsNewItem checks names against the cached list.
 */
#include "targetdb/USchemaContainOptions.h"

#include "targetdb/UDBDictionary.h"
#include "targetdb/UDBObjectFactory.h"
#include "platform/UIniFile.h"
#include "session/UMyIniFile.h"
#include "targetdb/UTableDestOptions.h"
#include "platform/uni/UUniConnection.h"

TSchemaContainOptions::TSchemaContainOptions() { RefreshTableNames(); }

void TSchemaContainOptions::Save(const QString &fileName, const QString &section) const
{
    SchemaOptions.Save(fileName, section);
    TIniFile ini(fileName);
    ini.WriteString(section, QStringLiteral("LoadType"), LoadType);
    // Load reads a missing StripNulChars key as 0.
    if (StripNulChars)
        ini.WriteInteger(section, QStringLiteral("StripNulChars"), 1);
}

void TSchemaContainOptions::Load(const QString &fileName, const QString &section)
{
    SchemaOptions.Load(fileName, section);
    LoadType = TMyIniFile(fileName).ReadString(section, QStringLiteral("LoadType"), QString());
    // Older files stored the load type as a number.
    if (LoadType == QLatin1String("0"))
        LoadType = QStringLiteral("Replace");
    else if (LoadType == QLatin1String("1"))
        LoadType = QStringLiteral("Append");
    StripNulChars = TMyIniFile(fileName).ReadInteger(section, QStringLiteral("StripNulChars"), 0) != 0;
    RefreshTableNames();
}

bool TSchemaContainOptions::IsSame(const TDataConvertModel &other) const
{
    auto *o = dynamic_cast<const TSchemaContainOptions *>(&other);
    return o && SchemaOptions == o->SchemaOptions && LoadType == o->LoadType && StripNulChars == o->StripNulChars;
}

void TSchemaContainOptions::RefreshTableNames()
{
    FTableNames.clear();
    TDBObjectFactory *factory = DBObjectFactory();
    // Without a factory or a live connection the list stays empty, so every item counts as new.
    if (factory && factory->GetConnection().Connected())
        FTableNames = factory->GetDictionary().GetTableNames(SchemaOptions.Schema);
}

void TSchemaContainOptions::PointDestAt(TDestOptions &destOptions, const QString &itemName)
{
    auto *table = dynamic_cast<TTableDestOptions *>(&destOptions);
    if (!table)
        return;
    table->SchemaOptions.Schema = SchemaOptions.Schema;
    table->TableOptions.Schema = SchemaOptions.Schema;
    table->TableOptions.TableName = itemName;
    table->TableOptions.LoadType = LoadType;
    table->TableOptions.StripNulChars = StripNulChars;
    // Clears the fields so none are carried over from an earlier item.
    table->ClearFields();
}

bool TSchemaContainOptions::IsNewItem(const QString &itemName) const
{
    // "Orders" matches a stored "ORDERS".
    return !FTableNames.contains(itemName, Qt::CaseInsensitive);
}

QString TSchemaContainOptions::GetContainerDescription() const
{
    // An empty schema falls back to the connection's database name, or to an empty text without a
    // factory.
    if (!SchemaOptions.Schema.isEmpty())
        return SchemaOptions.Schema;
    TDBObjectFactory *factory = DBObjectFactory();
    return factory ? factory->GetConnection().Database() : QString();
}
