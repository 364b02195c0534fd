#pragma once

#include <vector>

class TDataConvertController;

// Loads, saves and validates every controller of a wizard as a whole, in the
// order they were added (the controllers are not owned).
class TConvertSessionFormMapper
{
public:
    void AddController(TDataConvertController *controller) { FControllers.push_back(controller); }
    void LoadSessionOptions();
    void SaveSessionOptions();
    // False at the first controller that is not valid.
    bool Validate();
    const std::vector<TDataConvertController *> &Controllers() const { return FControllers; }

private:
    std::vector<TDataConvertController *> FControllers;
};
