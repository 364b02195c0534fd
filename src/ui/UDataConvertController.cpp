/*
 * Base controller for one conversion step: Init stores the UI package, builds the view through
 * InitUI, routes view changes into saving the options and raising OnChange, and then lets a
 * descendant set up its sub-controllers. Loading a session goes view first, then sub-controllers;
 * saving goes sub-controllers first, then the view. Either failure is logged with the class name
 * and replaced by a generic exception. Validation stops at the first failing check.
 */
#include "ui/UDataConvertController.h"

#include "platform/UExceptions.h"
#include "platform/ULog.h"
#include "platform/ULogger.h"
#include "ui/UDataConvertView.h"
#include "ui/UUIPackage.h"

namespace {
// Prefers the project Exception's own message and falls back to what() decoded as UTF-8.
QString MessageOf(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Exception *>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}
} // namespace

TDataConvertController::TDataConvertController() = default;
TDataConvertController::~TDataConvertController() = default;

void TDataConvertController::InitUIForSubControllers()
{
    // A controller that has sub-controllers must override this; reaching the base version with any
    // added is treated as an error.
    if (!FSubControllers.empty())
        throw Exception(QStringLiteral("Should inherited InitUIForSubControllers for ") + ClassName());
}

void TDataConvertController::Init(TPartUIPackage *package)
{
    FUIPackage = package;
    InitUI();
    // Only a view set by this point, as by InitUI, is hooked up to ViewChanged.
    if (FView)
        FView->OnChange = [this] { ViewChanged(); };
    InitUIForSubControllers();
}

void TDataConvertController::ViewChanged()
{
    SaveViewToOptions();
    DoChange();
}

void TDataConvertController::DoChange()
{
    if (OnChange)
        OnChange();
}

void TDataConvertController::LoadSessionOptions()
{
    try {
        LoadOptionsToView();
        for (const auto &sub : FSubControllers)
            sub->LoadSessionOptions();
    } catch (const std::exception &e) {
        GetLogger().Error(QStringLiteral("Class: ") + ClassName() + QStringLiteral(".LoadSessionOptions, ") +
                          MessageOf(e));
        throw Exception(QStringLiteral("Can not load session"));
    }
}

void TDataConvertController::SaveSessionOptions()
{
    try {
        for (const auto &sub : FSubControllers)
            sub->SaveSessionOptions();
        SaveViewToOptions();
    } catch (const std::exception &e) {
        GetLogger().Error(QStringLiteral("Class: ") + ClassName() + QStringLiteral(".SaveSessionOptions, ") +
                          MessageOf(e));
        throw Exception(QStringLiteral("Can not save session"));
    }
}

bool TDataConvertController::IsValid()
{
    // Order: the view, then this controller's own Validate, then each sub-controller; without a
    // view the first check is skipped.
    if (FView && !FView->Validate())
        return false;
    if (!Validate())
        return false;
    for (const auto &sub : FSubControllers)
        if (!sub->IsValid())
            return false;
    return true;
}

void TDataConvertController::SaveAndNotify()
{
    // Options are saved before listeners are told, so OnChange sees the current values.
    SaveSessionOptions();
    DoChange();
}

void TDataConvertController::SetView(std::unique_ptr<TDataConvertView> view) { FView = std::move(view); }

TDataConvertController *TDataConvertController::AddSubController(std::unique_ptr<TDataConvertController> controller)
{
    FSubControllers.push_back(std::move(controller));
    return FSubControllers.back().get();
}

void TDataConvertController::ClearSubControllers() { FSubControllers.clear(); }
