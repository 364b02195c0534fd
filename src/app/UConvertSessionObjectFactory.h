#pragma once

#include "app/USessionObjectFactory.h"
#include "session/USessionFileSetting.h"

#include <QHash>
#include <QStringList>

class TConvertSession;
class TConvertTypeOptions;
class TDestOptions;
class TDestSetContainOptions;
class TDestSetOptions;
class TItemMapDestColumnOptions;
class TItemMapOptions;
class TItemMapSourceColumnOptions;
class TRttiObject;
class TSourceOptions;
class TSourceSetChoiceOptions;
class TSourceSetOptions;

// Maps convert types and roles to the classes that serve them: session
// files by extension, option groups, wizard parts and dialogs. Lookups that
// fail raise a message naming the operation. A concrete factory fills its
// tables by calling FillTables at the end of its constructor.
class TConvertSessionObjectFactory : public TSessionObjectFactory
{
public:
    ~TConvertSessionObjectFactory() override;

    // The extension, dot included, compared case-sensitively.
    bool IsSessionFile(const QString &fileName) const override;
    std::unique_ptr<TTaskSession> LoadSession(const QString &fileName) override;
    std::unique_ptr<TSessionExecutor> CreateExecutor(const QString &fileName) override;
    std::unique_ptr<TOutputer> CreateCmdOutputer(const QString &fileName, const QString &logFile) override;

    std::unique_ptr<TConvertSession> LoadConvertSession(const QString &fileName);
    std::unique_ptr<TConvertSession> NewSession(const TConvertTypeOptions &options);

    // Role tables: the class name is stored without its leading "T"; a
    // second entry for a type replaces the first.
    void RegisterSourceClass(const QString &type, const QString &role, const QString &className);
    void RegisterDestClass(const QString &type, const QString &role, const QString &className);
    QString GetSourceTypeClass(const QString &type, const QString &role) const;
    QString GetDestTypeClass(const QString &type, const QString &role) const;

    // The registered setting, or an empty one.
    TSessionFileSetting GetSessionFileSetting(const QString &convertType) const;
    // The convert type of an extension (with dot, any case); empty if none.
    QString GetConvertTypeByExt(const QString &ext) const;
    static bool IsFileType(const QString &type);
    // The text before "Set".
    static QString StripSet(const QString &type);

    // Creation by role of a source or destination type.
    std::unique_ptr<TSourceOptions> NewSourceOptions(const QString &sourceType) const;
    std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(const QString &sourceType) const;
    std::unique_ptr<TDestOptions> NewDestOptions(const QString &destType) const;
    std::unique_ptr<TDestSetContainOptions> NewDestSetContainOptions(const QString &destType) const;
    std::unique_ptr<TRttiObject> NewSourceUIPackage(const QString &sourceType) const;
    std::unique_ptr<TRttiObject> NewSourceController(const QString &sourceType) const;
    std::unique_ptr<TRttiObject> NewSourceSetChoiceUIPackage(const QString &sourceType) const;
    std::unique_ptr<TRttiObject> NewSourceSetChoiceController(const QString &sourceType) const;
    std::unique_ptr<TRttiObject> NewDestUIPackage(const QString &destType) const;
    std::unique_ptr<TRttiObject> NewDestController(const QString &destType) const;
    std::unique_ptr<TRttiObject> NewDestSetContainUIPackage(const QString &destType) const;
    std::unique_ptr<TRttiObject> NewDestSetContainController(const QString &destType) const;

    // Creation by the shape of the convert type (one-to-one, many-to-one,
    // many-to-many); another shape raises "TConvertSessionObjectFactory." +
    // the operation + " Error ConvertTypeOptions: " + the options' text.
    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions &options) const;
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions &options) const;
    std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions &options) const;
    // The wizard part class an operation ("NewExcuteController", ...) uses
    // for the options' shape; NewItemMapController of another shape gives "".
    static QString ShapeClassName(const QString &operation, const TConvertTypeOptions &options);
    std::unique_ptr<TRttiObject> NewShapeObject(const QString &operation, const TConvertTypeOptions &options) const;

    // Wizard parts by destination type and convert type.
    static QString PreviewUIPackageClass(const QString &destType);
    static QString PreviewControllerClass(const QString &destType);
    static QString FieldMapUIPackageClass(const QString &destType);
    static QString ConvertUIPackageClass(const TConvertTypeOptions &options);
    virtual QString FieldMapControllerClass(const TConvertTypeOptions &options) const;
    std::unique_ptr<TRttiObject> NewFieldMapController(const TConvertTypeOptions &options) const;
    // The form of a wizard dialog; raises "Error ItemType/DlgType: " + item
    // type + "/" + dialog type when there is none.
    virtual QString WizardDialogClass(const QString &itemType, const QString &dialogType) const;
    std::unique_ptr<TRttiObject> NewWizardDialog(const QString &itemType, const QString &dialogType) const;

    virtual std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions() const = 0;
    virtual std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions() const = 0;
    virtual bool ShowFieldMapExtraColumn() const { return true; }

protected:
    TConvertSessionObjectFactory();

    // Fills the tables in their fixed order: extensions, file settings, form
    // classes, role tables.
    void FillTables();
    virtual void RegisterSessionExtensions() = 0;
    virtual void RegisterSessionFileSettings() = 0;
    virtual void RegisterFormClasses() = 0;
    virtual void RegisterTypeClasses() = 0;

    void AddExtension(const QString &ext, const QString &convertType);
    void AddSessionFileSetting(const QString &convertType, const TSessionFileSetting &setting);

private:
    QString GetTypeClass(const QHash<QString, QStringList> &roles, const QString &operation, const QString &typeWord,
                         const QString &type, const QString &role) const;

    QStringList FExtensions;                           // ".uld=MongoCollectionToTable"
    QHash<QString, TSessionFileSetting> FFileSettings;  // by convert type
    QHash<QString, QStringList> FSourceRoles;           // role -> "type=class"
    QHash<QString, QStringList> FDestRoles;
};

// The process-wide convert session factory (the session object factory of
// a converting application), or null.
TConvertSessionObjectFactory *ConvertSessionObjectFactory();
