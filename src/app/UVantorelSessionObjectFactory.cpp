/*
 * Fills the generic convert session factory's tables for MongoDB sources and table destinations.
 * Extensions and session file settings come from SessionKinds. Role-to-class names are recorded
 * for the two MongoDB source kinds and the table destination. Dialog and field-map controller
 * classes are picked by item and dialog type; anything not matched here falls back to the base
 * class. Column option objects are created by class name through the run-time class registry, and
 * the column controller names are fixed strings.
 */
#include "app/UVantorelSessionObjectFactory.h"

#include "session/UConvertTypeOptions.h"
#include "session/UItemMapDestColumnOptions.h"
#include "session/UItemMapSourceColumnOptions.h"
#include "platform/URttiUtil.h"
#include "session/USessionFileSetting.h"

// FillTables is called from this class's constructor, so any virtual call it makes reaches the
// overrides here rather than the base versions.
TVantorelSessionObjectFactory::TVantorelSessionObjectFactory() { FillTables(); }

void TVantorelSessionObjectFactory::RegisterSessionExtensions()
{
    // Each session kind adds one extension, mapped to its convert type.
    for (const TSessionKind &kind : SessionKinds())
        AddExtension(kind.Extension, kind.ConvertType);
}

void TVantorelSessionObjectFactory::RegisterSessionFileSettings()
{
    for (const TSessionKind &kind : SessionKinds())
        AddSessionFileSetting(kind.ConvertType, kind.Setting);
}

// Only the names are recorded here; each subsystem registers the classes
// themselves with the class registry at start-up (see UClassRegistration).
void TVantorelSessionObjectFactory::RegisterTypeClasses()
{
    // Role names and class names are paired by array index. For example, index 2 pairs
    // "SourceController" with "MongoCollectionSourceController".
    static const char *const sourceRoles[] = {"SourceUIPackage",          "SourceOptions",
                                              "SourceController",         "SourceSetChoiceUIPackage",
                                              "SourceSetChoiceOptions",   "SourceSetChoiceController"};
    static const char *const collection[] = {"MongoCollectionSourceUIPackage", "MongoCollectionSourceOptions",
                                             "MongoCollectionSourceController", "MongoCollectionsChoiceUIPackage",
                                             "MongoCollectionsChoiceOptions", "MongoCollectionsChoiceController"};
    static const char *const query[] = {"MongoQuerySourceUIPackage", "MongoQuerySourceOptions",
                                        "MongoQuerySourceController"};
    // MongoCollection registers all six roles.
    for (int i = 0; i < 6; ++i)
        RegisterSourceClass(QStringLiteral("MongoCollection"), QString::fromLatin1(sourceRoles[i]),
                            QString::fromLatin1(collection[i]));
    // MongoQuery uses only the first three roles (UI package, options, controller), so it gets no
    // set-choice classes.
    for (int i = 0; i < 3; ++i)
        RegisterSourceClass(QStringLiteral("MongoQuery"), QString::fromLatin1(sourceRoles[i]),
                            QString::fromLatin1(query[i]));

    // Destination roles follow the same index pairing. Table registers all six, the last three
    // under SchemaContain class names.
    static const char *const destRoles[] = {"DestUIPackage",          "DestOptions",
                                            "DestController",         "DestSetContainUIPackage",
                                            "DestSetContainOptions",  "DestSetContainController"};
    static const char *const table[] = {"TableDestUIPackage",     "TableDestOptions",     "TableDestController",
                                        "SchemaContainUIPackage", "SchemaContainOptions", "SchemaContainController"};
    for (int i = 0; i < 6; ++i)
        RegisterDestClass(QStringLiteral("Table"), QString::fromLatin1(destRoles[i]), QString::fromLatin1(table[i]));
}

QString TVantorelSessionObjectFactory::FieldMapControllerClass(const TConvertTypeOptions &options) const
{
    // Only the Table destination has its own field-map controller; every other destination type
    // uses the base choice.
    if (options.DestType == QLatin1String("Table"))
        return QStringLiteral("TTableFieldMapController");
    return TConvertSessionObjectFactory::FieldMapControllerClass(options);
}

QString TVantorelSessionObjectFactory::WizardDialogClass(const QString &itemType, const QString &dialogType) const
{
    struct Row
    {
        const char *dialog;
        const char *item;
        const char *form;
    };
    // A row is used only when both dialog type and item type match. For example, ("Dest", "Table")
    // gives "TSetTableDlg", while ("Dest", "MongoQuery") matches no row and goes to the base
    // class.
    static const Row rows[] = {
        {"Source", "MongoCollection", "TOpenMongoCollectionDlg"},
        {"Source", "MongoQuery", "TOpenMongoQueryDlg"},
        {"SourceSet", "MongoCollectionSet", "TSourceMongoCollectionListDlg"},
        {"Dest", "Table", "TSetTableDlg"},
        {"DestSet", "TableSet", "TSelectDestDBSchemaDlg"},
    };
    for (const Row &row : rows)
        if (dialogType == QLatin1String(row.dialog) && itemType == QLatin1String(row.item))
            return QString::fromLatin1(row.form);
    return TConvertSessionObjectFactory::WizardDialogClass(itemType, dialogType);
}

std::unique_ptr<TItemMapSourceColumnOptions> TVantorelSessionObjectFactory::NewItemMapSourceColumnOptions() const
{
    // Each call creates a new object from the qualified class name and hands ownership to the
    // caller.
    return TRttiUtil::CreateInstanceAs<TItemMapSourceColumnOptions>(
        TRttiUtil::QualifiedName(QStringLiteral("TMongoCollectionItemMapSourceColumnOptions")),
        QStringLiteral("TItemMapSourceColumnOptions"));
}

std::unique_ptr<TItemMapDestColumnOptions> TVantorelSessionObjectFactory::NewItemMapDestColumnOptions() const
{
    // The same creation path is used for the table destination column options.
    return TRttiUtil::CreateInstanceAs<TItemMapDestColumnOptions>(
        TRttiUtil::QualifiedName(QStringLiteral("TTableItemMapDestColumnOptions")),
        QStringLiteral("TItemMapDestColumnOptions"));
}

QString TVantorelSessionObjectFactory::ItemMapSourceColumnControllerClass()
{
    return QStringLiteral("TMongoCollectionItemMapSourceColumnController");
}

QString TVantorelSessionObjectFactory::ItemMapDestColumnControllerClass()
{
    return QStringLiteral("TTableItemMapDestColumnController");
}

QString TVantorelSessionObjectFactory::ItemMapFieldsConfigColumnControllerClass()
{
    return QStringLiteral("TTableItemMapFiledsConfigColumnController");
}
