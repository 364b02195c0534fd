/*
 * Passes load, save and validate to each added controller in the order they were added.
 */
#include "ui/UConvertSessionFormMapper.h"

#include "ui/UDataConvertController.h"

void TConvertSessionFormMapper::LoadSessionOptions()
{
    for (TDataConvertController *controller : FControllers)
        controller->LoadSessionOptions();
}

void TConvertSessionFormMapper::SaveSessionOptions()
{
    for (TDataConvertController *controller : FControllers)
        controller->SaveSessionOptions();
}

bool TConvertSessionFormMapper::Validate()
{
    // Stops at the first controller that is not valid, so later controllers are not checked.
    for (TDataConvertController *controller : FControllers)
        if (!controller->IsValid())
            return false;
    return true;
}
