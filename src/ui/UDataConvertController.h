#pragma once

#include "platform/URttiObject.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TConvertSession;
class TDataConvertModel;
class TDataConvertView;
class TDestOptions;
class TPartUIPackage;
class TSourceOptions;
class TSourceSetOptions;

// Binds one options object of a session to one part of the wizard's pages:
// loads the options into the controls, saves them back, validates them, and
// tells the parts that depend on it when the user changed something. Parts
// made of smaller parts own sub-controllers, loaded, saved and validated
// after (saving: before) their owner.
class TDataConvertController : public TRttiObject
{
public:
    TDataConvertController();
    ~TDataConvertController() override;

    QString ClassName() const override { return QStringLiteral("TDataConvertController"); }

    std::function<void()> OnChange;

    virtual void SaveViewToOptions() {}
    virtual void LoadOptionsToView() {}
    virtual void InitUI() {}
    // Raises "Should inherited InitUIForSubControllers for " + class name
    // when the controller has sub-controllers: each such controller
    // initialises them itself.
    virtual void InitUIForSubControllers();
    virtual bool Validate() { return true; }
    virtual void SetOptions(TDataConvertModel *options) { FOptions = options; }

    // What the view configuration hands to the parts that need more than
    // their own options; nothing in the base.
    virtual void SetSession(TConvertSession *) {}
    virtual void SetItemOptions(TSourceOptions *, TDestOptions *) {}
    virtual void SetSourceSetOptions(TSourceSetOptions *) {}
    // The changes of other parts this one follows; nothing in the base.
    virtual void SourceChanged() {}
    virtual void DestChanged() {}
    virtual void MappingChanged() {}
    // After a run of the wizard (the item map shows the tables it created).
    virtual void AfterConvert() {}

    // Keeps the package, InitUI, hooks the view's changes, then
    // InitUIForSubControllers.
    void Init(TPartUIPackage *package);
    // Errors are logged and become "Can not load session" /
    // "Can not save session".
    void LoadSessionOptions();
    void SaveSessionOptions();
    bool IsValid();
    void SaveAndNotify();
    void DoChange();

    TPartUIPackage *UIPackage() const { return FUIPackage; }
    TDataConvertModel *Options() const { return FOptions; }
    TDataConvertView *View() const { return FView.get(); }
    const std::vector<std::unique_ptr<TDataConvertController>> &SubControllers() const { return FSubControllers; }

protected:
    void SetView(std::unique_ptr<TDataConvertView> view);
    TDataConvertController *AddSubController(std::unique_ptr<TDataConvertController> controller);
    void ClearSubControllers();
    // The view's change: save, then tell the others.
    virtual void ViewChanged();

private:
    TPartUIPackage *FUIPackage = nullptr;
    TDataConvertModel *FOptions = nullptr;
    std::unique_ptr<TDataConvertView> FView;
    std::vector<std::unique_ptr<TDataConvertController>> FSubControllers;
};

// What the run page's controller offers the wizard.
class IConvertRunner
{
public:
    virtual ~IConvertRunner() = default;
    virtual void Run() = 0;
    virtual void Stop() = 0;
};

// What a destination-set controller offers the run page's "View".
class IDestViewer
{
public:
    virtual ~IDestViewer() = default;
    virtual void ViewDest() = 0;
};

// A part that does nothing and always validates: the item map of the
// one-table kinds, the field map and preview of the many-table kind.
class TNullItemMapController : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TNullItemMapController"); }
};

class TNullFieldMapController : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TNullFieldMapController"); }
};

class TNullPreviewController : public TDataConvertController
{
public:
    QString ClassName() const override { return QStringLiteral("TNullPreviewController"); }
};
