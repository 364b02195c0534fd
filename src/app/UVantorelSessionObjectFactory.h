#pragma once

#include "app/UConvertSessionObjectFactory.h"

// The session object factory of the MongoDB-to-database products: the four
// session kinds and the MongoDB source and table destination classes.
class TVantorelSessionObjectFactory : public TConvertSessionObjectFactory
{
public:
    TVantorelSessionObjectFactory();

    QString FieldMapControllerClass(const TConvertTypeOptions &options) const override;
    QString WizardDialogClass(const QString &itemType, const QString &dialogType) const override;
    std::unique_ptr<TItemMapSourceColumnOptions> NewItemMapSourceColumnOptions() const override;
    std::unique_ptr<TItemMapDestColumnOptions> NewItemMapDestColumnOptions() const override;

    static QString ItemMapSourceColumnControllerClass();
    static QString ItemMapDestColumnControllerClass();
    static QString ItemMapFieldsConfigColumnControllerClass();

protected:
    void RegisterSessionExtensions() override;
    void RegisterSessionFileSettings() override;
    void RegisterFormClasses() override {}
    void RegisterTypeClasses() override;
};
