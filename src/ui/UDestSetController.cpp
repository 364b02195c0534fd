/*
 * Builds the destination-set controllers from the session object factory and wires up their
 * sub-controllers. The one-table set owns a single table controller as its sub-controller and
 * forwards source changes and View to it. The many-table set owns the container controller as its
 * sub-controller and keeps a separate table controller that is used only for View. SetOptions
 * creates these parts, so it must run before any method that reaches them.
 */
#include "ui/UDestSetController.h"

#include "app/UConvertSessionObjectFactory.h"
#include "platform/UExceptions.h"
#include "session/U1ItemDestSetOptions.h"
#include "session/UDestOptions.h"
#include "session/UDestSetContainOptions.h"
#include "session/UNItemDestSetOptions.h"
#include "session/USourceSetOptions.h"
#include "ui/UConvertSessionViewConfiguration.h"
#include "ui/UConvertUIPackage.h"

namespace {
TConvertSessionObjectFactory &Factory()
{
    TConvertSessionObjectFactory *factory = ConvertSessionObjectFactory();
    // Every factory call in this file goes through this check, which throws when no factory
    // exists.
    if (!factory)
        throw Exception(QStringLiteral("The convert session object factory is not created."));
    return *factory;
}

const QString kItemType = QStringLiteral("Table");

std::unique_ptr<TDestController> NewDestController(const QString &type)
{
    // The factory result is turned into a controller and passed to CastPart with both class names
    // before it is released into a TDestController pointer.
    auto controller = TConvertSessionViewConfiguration::AsController(Factory().NewDestController(type));
    CastPart<TDestController>(controller.get(), "TDataConvertController", "TDestController");
    return std::unique_ptr<TDestController>(static_cast<TDestController *>(controller.release()));
}
} // namespace

void TDestSetController::SetOptions(TDataConvertModel *options)
{
    TDataConvertController::SetOptions(options);
    // FDestSet is the same object as Options(), seen as a destination set.
    FDestSet = CastPart<TDestSetOptions>(options, "TDataConvertModel", "TDestSetOptions");
}

void T1ItemDestSetController::SetOptions(TDataConvertModel *options)
{
    TDestSetController::SetOptions(options);
    // Clearing first means a repeated SetOptions replaces the table controller rather than adding
    // a second one; DestController reads front().
    ClearSubControllers();
    auto dest = NewDestController(DestSet()->DestType());
    dest->SetOptions(&DestSet()->DestOptions());
    // Changes in the table are raised as changes of the whole set.
    dest->OnChange = [this] { DoChange(); };
    AddSubController(std::move(dest));
}

TDestController &T1ItemDestSetController::DestController() const
{
    return static_cast<TDestController &>(*SubControllers().front());
}

void T1ItemDestSetController::SetSourceSetOptions(TSourceSetOptions *sourceSet)
{
    TDestSetController::SetSourceSetOptions(sourceSet);
    // A null source set clears the table's source as well.
    DestController().SetSourceOptions(sourceSet ? &sourceSet->SourceOptions() : nullptr);
}

void T1ItemDestSetController::InitUIForSubControllers() { DestController().Init(UIPackage()); }

void T1ItemDestSetController::SourceChanged() { DestController().SourceChanged(); }

void T1ItemDestSetController::ViewDest() { DestController().ShowData(); }

TNItemDestSetController::TNItemDestSetController() = default;
TNItemDestSetController::~TNItemDestSetController() = default;

void TNItemDestSetController::SetOptions(TDataConvertModel *options)
{
    TDestSetController::SetOptions(options);
    auto *set = CastPart<TNItemDestSetOptions>(options, "TDestSetOptions", "TNItemDestSetOptions");
    ClearSubControllers();
    auto contain = TConvertSessionViewConfiguration::AsController(Factory().NewDestSetContainController(set->ItemType()));
    contain->SetOptions(&set->Container());
    contain->OnChange = [this] { DoChange(); };
    AddSubController(std::move(contain));
    // This controller is kept outside SubControllers(), and InitUIForSubControllers initialises
    // only the container.
    FViewController = NewDestController(set->ItemType());
    FViewController->SetOptions(&set->DestOptions());
}

void TNItemDestSetController::InitUIForSubControllers()
{
    auto *package = CastPart<TNItemDestSetUIPackage>(UIPackage(), "TPartUIPackage", "TNItemDestSetUIPackage");
    ContainController().Init(&package->ContainPackage());
}

void TNItemDestSetController::ViewDest()
{
    // FViewController stays null until SetOptions has run.
    if (FViewController)
        FViewController->ShowData();
}

TNItemDestSetUIPackage::TNItemDestSetUIPackage() = default;
TNItemDestSetUIPackage::~TNItemDestSetUIPackage() = default;

TPartUIPackage &TNItemDestSetUIPackage::ContainPackage()
{
    // The package is created on first use with the Table item type and kept for later calls.
    if (!FContain)
        FContain = TConvertUIPackage::AsPart(Factory().NewDestSetContainUIPackage(kItemType));
    return *FContain;
}

void TNItemDestSetUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    // The container package binds to the same form as this package.
    ContainPackage().BindForm(form);
}
