/*
 * Binds the destination-schema controls of the many-table conversion. BindForm finds the
 * import-type group. The view turns its radio buttons into change events and reads or sets the
 * checked button by its text. The container controller owns a schema sub-controller at index 0 and
 * an import-type sub-controller at index 1. It points them at the fields of the
 * TSchemaContainOptions and forwards their changes.
 */
#include "ui/USchemaContainController.h"

#include "targetdb/USchemaContainOptions.h"

#include <QGroupBox>
#include <QRadioButton>

void TDestBatchDBUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    // rgConvertType is looked up in the form by its object name. The view constructor dereferences
    // it, so BindForm must run before a view is made.
    rgConvertType = FindControl<QGroupBox>(form, QStringLiteral("rgConvertType"), "TRadioGroup");
}

void TSchemaContainUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    // Both parts are bound to the same form as the container.
    Schema.BindForm(form);
    BatchDB.BindForm(form);
}

TDestBatchDBView::TDestBatchDBView(TDestBatchDBUIPackage &package) : FPackage(package)
{
    for (QRadioButton *button : FPackage.rgConvertType->findChildren<QRadioButton *>()) {
        // Switching buttons toggles one off and one on. Reacting only to "on" gives one DoChange
        // per switch.
        connect(button, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                DoChange();
        });
        RegisterEvent(button, QStringLiteral("OnClick"));
    }
}

QString TDestBatchDBView::ConvertType() const
{
    // The checked button's caption is the value. An empty string is returned when no button is
    // checked.
    for (const QRadioButton *button : FPackage.rgConvertType->findChildren<QRadioButton *>())
        if (button->isChecked())
            return button->text();
    return QString();
}

void TDestBatchDBView::SetConvertType(const QString &text)
{
    for (QRadioButton *button : FPackage.rgConvertType->findChildren<QRadioButton *>())
        if (button->text() == text)
            button->setChecked(true);
}

void TDestBatchDBController::InitUI()
{
    auto *package = CastPart<TDestBatchDBUIPackage>(UIPackage(), "TPartUIPackage", "TDestBatchDBUIPackage");
    // The view keeps a reference to the package, so the package must outlive it.
    SetView(std::make_unique<TDestBatchDBView>(*package));
}

void TDestBatchDBController::LoadOptionsToView()
{
    // The guard is held for the whole call, so the radio change made below happens under it.
    const TViewEventsOff off(View());
    // FLoadType is dereferenced without a check, so SetLoadType must have been called first.
    // SetOptions does this for the container.
    static_cast<TDestBatchDBView *>(View())->SetConvertType(*FLoadType);
}

void TDestBatchDBController::SaveViewToOptions() { *FLoadType = static_cast<TDestBatchDBView *>(View())->ConvertType(); }

TSchemaContainController::TSchemaContainController()
{
    // The order of these two calls fixes the indices that SchemaController and BatchDBController
    // use.
    AddSubController(std::make_unique<TDestSchemaController>());
    AddSubController(std::make_unique<TDestBatchDBController>());
    // A change in either part is reported as a change of the container.
    SchemaController().OnChange = [this] { DoChange(); };
    BatchDBController().OnChange = [this] { DoChange(); };
}

TDestSchemaController &TSchemaContainController::SchemaController() const
{
    return static_cast<TDestSchemaController &>(*SubControllers()[0]);
}

TDestBatchDBController &TSchemaContainController::BatchDBController() const
{
    return static_cast<TDestBatchDBController &>(*SubControllers()[1]);
}

void TSchemaContainController::SetOptions(TDataConvertModel *options)
{
    // The base is set first. The cast then requires the options to be TSchemaContainOptions, and
    // the sub-controllers get pointers into them, so the options must outlive those pointers.
    TDataConvertController::SetOptions(options);
    auto *contain = CastPart<TSchemaContainOptions>(options, "TDestSetContainOptions", "TSchemaContainOptions");
    SchemaController().SetSchemaOptions(&contain->SchemaOptions);
    BatchDBController().SetLoadType(&contain->LoadType);
}

void TSchemaContainController::InitUIForSubControllers()
{
    auto *package = CastPart<TSchemaContainUIPackage>(UIPackage(), "TPartUIPackage", "TSchemaContainUIPackage");
    // Each sub-controller is given its own part of the container's package.
    SchemaController().Init(&package->Schema);
    BatchDBController().Init(&package->BatchDB);
}
