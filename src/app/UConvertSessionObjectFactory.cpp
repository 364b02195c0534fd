/*
 * Turns convert types and role names into objects. It looks up class names in tables that a
 * subclass fills through FillTables, then creates them by name through TRttiUtil. Loading a
 * session takes the convert type from the session file, or else from the file's extension. It then
 * builds the source set, destination set and item map options for the type's shape, and gives the
 * session a maker that calls back into this factory. Role tables map a role to "type=class"
 * entries, with class names kept without their leading T. Wizard parts that depend on shape come
 * from a fixed table, chosen by operation name and shape column.
 */
#include "app/UConvertSessionObjectFactory.h"

#include "session/U1ItemDestSetOptions.h"
#include "session/U1ItemSourceSetOptions.h"
#include "session/U1To1ItemMapOptions.h"
#include "session/UConvertSession.h"
#include "engine/UConvertSessionExecutor.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestOptions.h"
#include "session/UDestSetContainOptions.h"
#include "platform/UExceptions.h"
#include "session/UItemMapDestColumnOptions.h"
#include "session/UItemMapSourceColumnOptions.h"
#include "engine/ULogConvertOutputer.h"
#include "session/UNItemDestSetOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/UNTo1ItemMapOptions.h"
#include "session/UNToNItemMapOptions.h"
#include "platform/URttiUtil.h"
#include "session/USourceOptions.h"
#include "session/USourceSetChoiceOptions.h"
#include "platform/UStringListUtil.h"

#include <QFileInfo>

namespace {

// The enumerator values index ShapeRow::classes: OneToOne 0, ManyToOne 1, ManyToMany 2; Other has
// no column.
enum class Shape { OneToOne, ManyToOne, ManyToMany, Other };

// The predicates are tried in this order, so options that satisfy more than one take the first
// shape that matches.
Shape ShapeOf(const TConvertTypeOptions &options)
{
    if (options.IsOneToOne())
        return Shape::OneToOne;
    if (options.IsManyToOne())
        return Shape::ManyToOne;
    if (options.IsManyToMany())
        return Shape::ManyToMany;
    return Shape::Other;
}

// Marked noreturn so callers can let a switch fall out to this call with no return after it. For
// example, operation "NewItemMapOptions" gives "TConvertSessionObjectFactory.NewItemMapOptions
// Error ConvertTypeOptions: " followed by the options' description.
[[noreturn]] void RaiseShapeError(const QString &operation, const TConvertTypeOptions &options)
{
    throw Exception(QStringLiteral("TConvertSessionObjectFactory.") + operation +
                    QStringLiteral(" Error ConvertTypeOptions: ") + options.GetDescription());
}

// The wizard part of each shape-dependent operation: one-to-one,
// many-to-one, many-to-many. An empty one-to-one class means "the role's
// class of the item type" (NewSourceUIPackage / NewDestUIPackage).
struct ShapeRow
{
    const char *operation;
    const char *classes[3];
};

// ShapeClassName finds a row by comparing the operation text exactly, so callers must pass each
// name spelled as it stands here. The column is then picked by shape.
const ShapeRow kShapeRows[] = {
    {"NewSourceSetController",
     {"T1ItemSourceSetController", "TNItemSourceSetController", "TNItemSourceSetController"}},
    {"NewDestSetController", {"T1ItemDestSetController", "T1ItemDestSetController", "TNItemDestSetController"}},
    {"NewSourceAreaUIPackage", {"", "TNItemSourceSetUIPackage", "TNItemSourceSetUIPackage"}},
    {"NewDestAreaUIPackage", {"", "", "TNItemDestSetUIPackage"}},
    {"NewExecuteUIPackage",
     {"TConvertExecuteUIPackage", "TNItemConvertExecuteUIPackage", "TNItemConvertExecuteUIPackage"}},
    {"NewExcuteController",
     {"TConvertSessionExecuteController", "TNItemConvertSessionExecuteController",
      "TNItemConvertSessionExecuteController"}},
    {"NewItemMapUIPackage", {"TNullItemMapUIPackage", "TNullItemMapUIPackage", "TItemMapUIPackage"}},
    {"NewItemMapController", {"TNullItemMapController", "TNullItemMapController", "TNToNItemMapController"}},
};

// Role tables keep class names without their T, so "SourceOptions" becomes "TSourceOptions" before
// creation.
QString WithT(const QString &classNameWithoutT) { return u'T' + classNameWithoutT; }

// The expected base class name is passed along with the qualified class name, so TRttiUtil can
// create the object as T.
template <class T>
std::unique_ptr<T> CreateAs(const QString &className, const char *expected)
{
    return TRttiUtil::CreateInstanceAs<T>(TRttiUtil::QualifiedName(className), QString::fromLatin1(expected));
}

// Unlike CreateAs, no expected base class is given; the caller receives a plain TRttiObject.
std::unique_ptr<TRttiObject> CreateByName(const QString &className)
{
    return TRttiUtil::CreateInstance(TRttiUtil::QualifiedName(className));
}

} // namespace

// Null when no session object factory is set or the one set is not a convert factory.
TConvertSessionObjectFactory *ConvertSessionObjectFactory()
{
    return dynamic_cast<TConvertSessionObjectFactory *>(SessionObjectFactory());
}

TConvertSessionObjectFactory::TConvertSessionObjectFactory() = default;
TConvertSessionObjectFactory::~TConvertSessionObjectFactory() = default;

// Virtual calls made from a base constructor would not reach the subclass overrides, so this runs
// from the concrete constructor. The tables are filled in this order: extensions, file settings,
// form classes, role tables.
void TConvertSessionObjectFactory::FillTables()
{
    RegisterSessionExtensions();
    RegisterSessionFileSettings();
    RegisterFormClasses();
    RegisterTypeClasses();
}

// Kept as one "name=value" entry in FExtensions, with the extension as the name.
void TConvertSessionObjectFactory::AddExtension(const QString &ext, const QString &convertType)
{
    StringListUtil::SetValue(FExtensions, ext, convertType);
}

void TConvertSessionObjectFactory::AddSessionFileSetting(const QString &convertType,
                                                         const TSessionFileSetting &setting)
{
    // QHash::insert replaces any setting already held for the same convert type.
    FFileSettings.insert(convertType, setting);
}

bool TConvertSessionObjectFactory::IsSessionFile(const QString &fileName) const
{
    // suffix is the text after the last dot, so "a.b.uld" gives "uld". A name with no dot gives an
    // empty suffix and is never a session file.
    const QString suffix = QFileInfo(fileName).suffix();
    if (suffix.isEmpty())
        return false;
    const QString ext = u'.' + suffix;
    // A linear scan using exact QString equality, so ".ULD" does not match an entry registered as
    // ".uld".
    for (const QString &entry : FExtensions)
        if (StringListUtil::NameOf(entry) == ext)
            return true;
    return false;
}

std::unique_ptr<TTaskSession> TConvertSessionObjectFactory::LoadSession(const QString &fileName)
{
    return LoadConvertSession(fileName);
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::LoadConvertSession(const QString &fileName)
{
    // The session file's own options take precedence. Only when it yields none is the type
    // registered for the file's extension, dot included, used instead.
    std::optional<TConvertTypeOptions> options = TConvertTypeOptions::LoadFromSessionFile(fileName);
    if (!options)
        options = TConvertTypeOptions::CreateFromConvertType(
            GetConvertTypeByExt(u'.' + QFileInfo(fileName).suffix()));
    // NewSession raises for a shape other than the three supported ones, before any file content
    // is loaded.
    std::unique_ptr<TConvertSession> session = NewSession(*options);
    session->Load(fileName);
    return session;
}

// The file name is ignored, so every session gets the same executor class.
std::unique_ptr<TSessionExecutor> TConvertSessionObjectFactory::CreateExecutor(const QString &)
{
    return std::make_unique<TConvertSessionExecutor>();
}

std::unique_ptr<TOutputer> TConvertSessionObjectFactory::CreateCmdOutputer(const QString &, const QString &logFile)
{
    // The log file name is passed through unchanged; the caller sets the console afterwards.
    auto outputer = std::make_unique<TLogConvertOutputer>();
    outputer->SetOutputFile(logFile);
    return outputer;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(const TConvertTypeOptions &options)
{
    // All three option groups are built before the session exists, so a missing role class or
    // unsupported shape raises without a half-built session.
    auto sourceSet = NewSourceSetOptions(options);
    auto destSet = NewDestSetOptions(options);
    auto itemMap = NewItemMapOptions(options);
    // The session owns a copy of the options rather than the caller's object.
    auto session = std::make_unique<TConvertSession>(std::make_unique<TConvertTypeOptions>(options),
                                                     std::move(sourceSet), std::move(destSet), std::move(itemMap));
    // A convert type with no registered setting applies a default-constructed TSessionFileSetting.
    session->ApplyFileSetting(GetSessionFileSetting(options.ConvertType));
    // The lambda captures this, so the factory must outlive the session for as long as the maker
    // may be called.
    session->SetSessionMaker([this](const TConvertTypeOptions &o) { return NewSession(o); });
    return session;
}

void TConvertSessionObjectFactory::RegisterSourceClass(const QString &type, const QString &role,
                                                       const QString &className)
{
    // operator[] creates an empty list the first time a role is registered.
    StringListUtil::SetValue(FSourceRoles[role], type, className);
}

void TConvertSessionObjectFactory::RegisterDestClass(const QString &type, const QString &role,
                                                     const QString &className)
{
    StringListUtil::SetValue(FDestRoles[role], type, className);
}

QString TConvertSessionObjectFactory::GetTypeClass(const QHash<QString, QStringList> &roles, const QString &operation,
                                                   const QString &typeWord, const QString &type,
                                                   const QString &role) const
{
    // A missing role gives, for example, "TConvertSessionObjectFactory.GetSourceTypeClass
    // TryGetValue False Error SourceType/ClassType: Xml/SourceOptions".
    const QString context = QStringLiteral("TConvertSessionObjectFactory.") + operation;
    const QString subject = QStringLiteral(" Error ") + typeWord + QStringLiteral("/ClassType: ") + type + u'/' + role;
    // constFind keeps the lookup from inserting an empty list for an unknown role.
    const auto list = roles.constFind(role);
    if (list == roles.constEnd())
        throw Exception(context + QStringLiteral(" TryGetValue False") + subject);
    // Csv and Tsv are looked up under "Txt", but an error message still shows the type that was
    // asked for, such as "Csv".
    const bool textType = type == QLatin1String("Csv") || type == QLatin1String("Tsv");
    const QString result = StringListUtil::ValueOf(*list, textType ? QStringLiteral("Txt") : type);
    // An empty class name also raises, so every name returned is non-empty.
    if (result.isEmpty())
        throw Exception(context + QStringLiteral(" Result Empty") + subject);
    return result;
}

QString TConvertSessionObjectFactory::GetSourceTypeClass(const QString &type, const QString &role) const
{
    return GetTypeClass(FSourceRoles, QStringLiteral("GetSourceTypeClass"), QStringLiteral("SourceType"), type, role);
}

QString TConvertSessionObjectFactory::GetDestTypeClass(const QString &type, const QString &role) const
{
    return GetTypeClass(FDestRoles, QStringLiteral("GetDestTypeClass"), QStringLiteral("DestType"), type, role);
}

TSessionFileSetting TConvertSessionObjectFactory::GetSessionFileSetting(const QString &convertType) const
{
    return FFileSettings.value(convertType);
}

QString TConvertSessionObjectFactory::GetConvertTypeByExt(const QString &ext) const
{
    return StringListUtil::ValueOf(FExtensions, ext);
}

bool TConvertSessionObjectFactory::IsFileType(const QString &type)
{
    // Built once on first use. contains compares case-sensitively, so "txt" is not a file type.
    static const QStringList fileTypes = {QStringLiteral("Txt"),   QStringLiteral("Csv"), QStringLiteral("Tsv"),
                                          QStringLiteral("Ini"),   QStringLiteral("Excel"), QStringLiteral("Xml"),
                                          QStringLiteral("Json"),  QStringLiteral("Rdf")};
    return fileTypes.contains(type);
}

QString TConvertSessionObjectFactory::StripSet(const QString &type)
{
    // Cuts at the first "Set": "TableSet" gives "Table" and "MongoCollectionSet" gives
    // "MongoCollection". With no "Set" the text is unchanged, and a type starting with "Set" gives
    // an empty string.
    const int at = type.indexOf(QLatin1String("Set"));
    return at < 0 ? type : type.left(at);
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(const QString &sourceType) const
{
    // The class comes from the SourceOptions role, gets its T, and is created as a TSourceOptions.
    // The other option creators below follow the same pattern with their own roles.
    return CreateAs<TSourceOptions>(WithT(GetSourceTypeClass(sourceType, QStringLiteral("SourceOptions"))),
                                    "TSourceOptions");
}

std::unique_ptr<TSourceSetChoiceOptions>
TConvertSessionObjectFactory::NewSourceSetChoiceOptions(const QString &sourceType) const
{
    return CreateAs<TSourceSetChoiceOptions>(
        WithT(GetSourceTypeClass(sourceType, QStringLiteral("SourceSetChoiceOptions"))), "TSourceSetChoiceOptions");
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(const QString &destType) const
{
    return CreateAs<TDestOptions>(WithT(GetDestTypeClass(destType, QStringLiteral("DestOptions"))), "TDestOptions");
}

std::unique_ptr<TDestSetContainOptions>
TConvertSessionObjectFactory::NewDestSetContainOptions(const QString &destType) const
{
    return CreateAs<TDestSetContainOptions>(
        WithT(GetDestTypeClass(destType, QStringLiteral("DestSetContainOptions"))), "TDestSetContainOptions");
}

std::unique_ptr<TRttiObject> TConvertSessionObjectFactory::NewSourceUIPackage(const QString &type) const
{
    // UI packages and controllers are created by name only, without an expected base class.
    return CreateByName(WithT(GetSourceTypeClass(type, QStringLiteral("SourceUIPackage"))));
}

std::unique_ptr<TRttiObject> TConvertSessionObjectFactory::NewSourceController(const QString &type) const
{
    return CreateByName(WithT(GetSourceTypeClass(type, QStringLiteral("SourceController"))));
}

std::unique_ptr<TRttiObject> TConvertSessionObjectFactory::NewSourceSetChoiceUIPackage(const QString &type) const
{
    return CreateByName(WithT(GetSourceTypeClass(type, QStringLiteral("SourceSetChoiceUIPackage"))));
}

std::unique_ptr<TRttiObject> TConvertSessionObjectFactory::NewSourceSetChoiceController(const QString &type) const
{
    return CreateByName(WithT(GetSourceTypeClass(type, QStringLiteral("SourceSetChoiceController"))));
}

std::unique_ptr<TRttiObject> TConvertSessionObjectFactory::NewDestUIPackage(const QString &type) const
{
    return CreateByName(WithT(GetDestTypeClass(type, QStringLiteral("DestUIPackage"))));
}

std::unique_ptr<TRttiObject> TConvertSessionObjectFactory::NewDestController(const QString &type) const
{
    return CreateByName(WithT(GetDestTypeClass(type, QStringLiteral("DestController"))));
}

std::unique_ptr<TRttiObject> TConvertSessionObjectFactory::NewDestSetContainUIPackage(const QString &type) const
{
    return CreateByName(WithT(GetDestTypeClass(type, QStringLiteral("DestSetContainUIPackage"))));
}

std::unique_ptr<TRttiObject> TConvertSessionObjectFactory::NewDestSetContainController(const QString &type) const
{
    return CreateByName(WithT(GetDestTypeClass(type, QStringLiteral("DestSetContainController"))));
}

std::unique_ptr<TSourceSetOptions>
TConvertSessionObjectFactory::NewSourceSetOptions(const TConvertTypeOptions &options) const
{
    // Only the many shapes use the item type. One-to-one keeps the full source type.
    const QString itemType = StripSet(options.SourceType);
    switch (ShapeOf(options)) {
    case Shape::OneToOne:
        return std::make_unique<T1ItemSourceSetOptions>(options.SourceType, NewSourceOptions(options.SourceType));
    case Shape::ManyToOne:
        // The two many shapes differ only in the set type text passed, "SetTypeNTo1" or
        // "SetTypeNToN".
        return std::make_unique<TNItemSourceSetOptions>(itemType, QStringLiteral("SetTypeNTo1"),
                                                        NewSourceOptions(itemType), NewSourceSetChoiceOptions(itemType));
    case Shape::ManyToMany:
        return std::make_unique<TNItemSourceSetOptions>(itemType, QStringLiteral("SetTypeNToN"),
                                                        NewSourceOptions(itemType), NewSourceSetChoiceOptions(itemType));
    case Shape::Other: break;
    }
    // Reached only for Shape::Other; every other case returns inside the switch.
    RaiseShapeError(QStringLiteral("NewSourceSetOptions"), options);
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(const TConvertTypeOptions &options) const
{
    switch (ShapeOf(options)) {
    case Shape::OneToOne:
    // Many-to-one still writes a single destination, so it shares the one-to-one options built
    // from the full destination type.
    case Shape::ManyToOne:
        return std::make_unique<T1ItemDestSetOptions>(options.DestType, NewDestOptions(options.DestType));
    case Shape::ManyToMany: {
        const QString itemType = StripSet(options.DestType);
        return std::make_unique<TNItemDestSetOptions>(itemType, NewDestOptions(itemType),
                                                      NewDestSetContainOptions(itemType));
    }
    case Shape::Other: break;
    }
    RaiseShapeError(QStringLiteral("NewDestSetOptions"), options);
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(const TConvertTypeOptions &options) const
{
    switch (ShapeOf(options)) {
    // Only many-to-many needs column options, which come from the subclass's pure virtual
    // creators.
    case Shape::OneToOne: return std::make_unique<T1To1ItemMapOptions>();
    case Shape::ManyToOne: return std::make_unique<TNTo1ItemMapOptions>();
    case Shape::ManyToMany:
        return std::make_unique<TNToNItemMapOptions>(NewItemMapSourceColumnOptions(), NewItemMapDestColumnOptions());
    case Shape::Other: break;
    }
    RaiseShapeError(QStringLiteral("NewItemMapOptions"), options);
}

QString TConvertSessionObjectFactory::ShapeClassName(const QString &operation, const TConvertTypeOptions &options)
{
    // Operation names in kShapeRows are distinct, so at most one row matches.
    const ShapeRow *row = nullptr;
    for (const ShapeRow &r : kShapeRows)
        if (operation == QLatin1String(r.operation))
            row = &r;
    // An unknown operation raises its own message before the shape is checked.
    if (!row)
        throw Exception(QStringLiteral("TConvertSessionObjectFactory.ShapeClassName unknown operation: ") + operation);
    const Shape shape = ShapeOf(options);
    // For Shape::Other, NewItemMapController returns an empty name and every other operation
    // raises.
    if (shape == Shape::Other) {
        if (operation == QLatin1String("NewItemMapController"))
            return {};
        RaiseShapeError(operation, options);
    }
    // Shape::Other never reaches this line, so the index is always 0, 1 or 2.
    return QString::fromLatin1(row->classes[static_cast<int>(shape)]);
}

std::unique_ptr<TRttiObject> TConvertSessionObjectFactory::NewShapeObject(const QString &operation,
                                                                          const TConvertTypeOptions &options) const
{
    // An empty name comes from three cases: a one-to-one source area, a one-to-one or many-to-one
    // destination area, or NewItemMapController of another shape. The area cases fall back to the
    // role-table UI package for the full type.
    const QString className = ShapeClassName(operation, options);
    if (!className.isEmpty())
        return CreateByName(className);
    if (operation == QLatin1String("NewSourceAreaUIPackage"))
        return NewSourceUIPackage(options.SourceType);
    if (operation == QLatin1String("NewDestAreaUIPackage"))
        return NewDestUIPackage(options.DestType);
    return nullptr;  // NewItemMapController of another shape
}

QString TConvertSessionObjectFactory::PreviewUIPackageClass(const QString &destType)
{
    // Only an exact "Table" gets the grid preview; "TableSet" gets TPartUIPackage.
    return destType == QLatin1String("Table") ? QStringLiteral("TGridPreviewUIPackage") : QStringLiteral("TPartUIPackage");
}

QString TConvertSessionObjectFactory::PreviewControllerClass(const QString &destType)
{
    return destType == QLatin1String("Table") ? QStringLiteral("TGridPreviewController")
                                              : QStringLiteral("TNullPreviewController");
}

QString TConvertSessionObjectFactory::FieldMapUIPackageClass(const QString &destType)
{
    // The two set destinations get the generic part package; every other destination type gets the
    // field map package.
    const bool set = destType == QLatin1String("MongoCollectionSet") || destType == QLatin1String("TableSet");
    return set ? QStringLiteral("TPartUIPackage") : QStringLiteral("TFieldMapUIPackage");
}

QString TConvertSessionObjectFactory::ConvertUIPackageClass(const TConvertTypeOptions &options)
{
    return options.IsManyToMany() ? QStringLiteral("TBatchConvertUIPackage") : QStringLiteral("TConvertUIPackage");
}

QString TConvertSessionObjectFactory::FieldMapControllerClass(const TConvertTypeOptions &options) const
{
    // Only the two set destinations have a class here, and any other type raises with
    // "NewFieldMapController" in the message. Because the method is virtual, an override may
    // answer other types.
    if (options.DestType == QLatin1String("MongoCollectionSet") || options.DestType == QLatin1String("TableSet"))
        return QStringLiteral("TNullFieldMapController");
    RaiseShapeError(QStringLiteral("NewFieldMapController"), options);
}

std::unique_ptr<TRttiObject> TConvertSessionObjectFactory::NewFieldMapController(const TConvertTypeOptions &options) const
{
    return CreateByName(FieldMapControllerClass(options));
}

QString TConvertSessionObjectFactory::WizardDialogClass(const QString &itemType, const QString &dialogType) const
{
    // The dialog type is checked before the item type. "Convert" picks the output dialog by
    // IsSetType, and "Summary" picks by an exact "Table" match.
    if (dialogType == QLatin1String("Convert"))
        return IsSetType(itemType) ? QStringLiteral("TOutputAllDlg") : QStringLiteral("TOutputDlg");
    if (dialogType == QLatin1String("Summary"))
        return itemType == QLatin1String("Table") ? QStringLiteral("TPreviewSummaryDlg")
                                                  : QStringLiteral("TSimpleSummaryDlg");
    // Any other dialog type raises, for example "Error ItemType/DlgType: Table/Preview".
    throw Exception(QStringLiteral("Error ItemType/DlgType: ") + itemType + u'/' + dialogType);
}

std::unique_ptr<TRttiObject> TConvertSessionObjectFactory::NewWizardDialog(const QString &itemType,
                                                                           const QString &dialogType) const
{
    return CreateByName(WizardDialogClass(itemType, dialogType));
}
