#pragma once

#include "ui/UConvertSessionSaveLoadAgent.h"

#include <vector>

class TDataConvertController;

// Loads, saves and validates every controller of a wizard as a whole, in the
// order they were added (the controllers are not owned).
class TConvertSessionFormMapper : public ISessionFormMapper
{
public:
    void AddController(TDataConvertController *controller) { FControllers.push_back(controller); }
    void LoadSessionOptions() override;
    void SaveSessionOptions() override;
    // False at the first controller that is not valid.
    bool Validate() override;
    const std::vector<TDataConvertController *> &Controllers() const { return FControllers; }

private:
    std::vector<TDataConvertController *> FControllers;
};
