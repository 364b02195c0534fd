/*
 * Source-set controllers keep the session's source-set options and rebuild a single sub-controller
 * from them on every SetOptions call: the source type's controller for one item, or the item
 * type's choice controller for many. The session object factory makes these sub-controllers and
 * must already exist, or Exception is raised. SetOptions must run before InitUIForSubControllers,
 * which reads the sub-controller at the front. The many-item UI package makes its choice package
 * on first use and binds it to the same form as itself.
 */
#include "ui/USourceSetController.h"

#include "app/UConvertSessionObjectFactory.h"
#include "platform/UExceptions.h"
#include "session/U1ItemSourceSetOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/USourceOptions.h"
#include "session/USourceSetChoiceOptions.h"
#include "ui/UConvertUIPackage.h"
#include "ui/UConvertSessionViewConfiguration.h"

namespace {
// Returns the global factory, raising Exception instead of dereferencing null when it has not been
// made yet.
TConvertSessionObjectFactory &Factory()
{
    TConvertSessionObjectFactory *factory = ConvertSessionObjectFactory();
    if (!factory)
        throw Exception(QStringLiteral("The convert session object factory is not created."));
    return *factory;
}

// The many-item source's collections are all MongoDB collections.
const QString kItemType = QStringLiteral("MongoCollection");
} // namespace

void TSourceSetController::SetOptions(TDataConvertModel *options)
{
    TDataConvertController::SetOptions(options);
    // The base SetOptions runs first, then the options are kept typed as source-set options for
    // SourceSet().
    FSourceSet = CastPart<TSourceSetOptions>(options, "TDataConvertModel", "TSourceSetOptions");
}

void T1ItemSourceSetController::SetOptions(TDataConvertModel *options)
{
    TSourceSetController::SetOptions(options);
    // Clearing first leaves exactly one sub-controller, so SourceController() at the front is the
    // new one even after repeated SetOptions calls.
    ClearSubControllers();
    auto source = TConvertSessionViewConfiguration::AsController(Factory().NewSourceController(SourceSet()->SourceType()));
    // The cast's result is dropped; the call is kept only for its check of the new controller's
    // type.
    CastPart<TSourceController>(source.get(), "TDataConvertController", "TSourceController");
    source->SetOptions(&SourceSet()->SourceOptions());
    // A change made on the source's page is reported as a change of the whole set.
    source->OnChange = [this] { DoChange(); };
    AddSubController(std::move(source));
}

void T1ItemSourceSetController::InitUIForSubControllers() { SourceController().Init(UIPackage()); }

void TNItemSourceSetController::SetOptions(TDataConvertModel *options)
{
    TSourceSetController::SetOptions(options);
    auto *set = CastPart<TNItemSourceSetOptions>(options, "TSourceSetOptions", "TNItemSourceSetOptions");
    ClearSubControllers();
    auto choice = TConvertSessionViewConfiguration::AsController(Factory().NewSourceSetChoiceController(set->ItemType()));
    choice->SetOptions(&set->Choice());
    AddSubController(std::move(choice));
}

void TNItemSourceSetController::InitUIForSubControllers()
{
    auto *package = CastPart<TNItemSourceSetUIPackage>(UIPackage(), "TPartUIPackage", "TNItemSourceSetUIPackage");
    // Asks for the package of the fixed MongoDB item type, the same one BindForm binds, so both
    // reach one shared package.
    ChoiceController().Init(&package->ChoicePackage(kItemType));
}

TNItemSourceSetUIPackage::TNItemSourceSetUIPackage() = default;
TNItemSourceSetUIPackage::~TNItemSourceSetUIPackage() = default;

TPartUIPackage &TNItemSourceSetUIPackage::ChoicePackage(const QString &itemType)
{
    // Made on the first call only; later calls return that same package whatever itemType they
    // pass.
    if (!FChoice)
        FChoice = TConvertUIPackage::AsPart(Factory().NewSourceSetChoiceUIPackage(itemType));
    return *FChoice;
}

void TNItemSourceSetUIPackage::BindForm(QWidget *form)
{
    TPartUIPackage::BindForm(form);
    // Going through ChoicePackage means binding the form creates the choice package if
    // InitUIForSubControllers has not yet done so.
    ChoicePackage(kItemType).BindForm(form);
}
