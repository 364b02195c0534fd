/*
 * Builds a wizard's eight controllers for the session's convert type and owns them. The order they
 * are created in fixes the indices that the accessors use. Their change handlers are chained, and
 * each is bound to its session option group before it is initialized on its UI package. The form
 * mapper walks the same controllers in the same order, and the save/load agent shares that mapper.
 * Run, Stop and View act only when the run or destination controller implements the matching
 * interface.
 */
#include "ui/UConvertSessionViewConfiguration.h"

#include "ui/UConvertSessionSaveLoadAgent.h"

#include "app/UConvertSessionObjectFactory.h"
#include "platform/UExceptions.h"
#include "platform/URttiUtil.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestSetOptions.h"
#include "session/USourceSetOptions.h"
#include "session/UItemMapOptions.h"
#include "session/UConvertRowsSelectOptions.h"
#include "session/UConvertMiscOptions.h"
#include "ui/UConvertSessionFormMapper.h"
#include "ui/UConvertUIPackage.h"
#include "ui/UDataConvertController.h"
#include "ui/UUIPackage.h"

namespace {
TConvertSessionObjectFactory &Factory()
{
    TConvertSessionObjectFactory *factory = ConvertSessionObjectFactory();
    // Constructing a configuration before the factory exists throws this exception to the caller.
    if (!factory)
        throw Exception(QStringLiteral("The convert session object factory is not created."));
    return *factory;
}
} // namespace

std::unique_ptr<TDataConvertController> TConvertSessionViewConfiguration::AsController(std::unique_ptr<TRttiObject> object)
{
    // A null object becomes a TNullItemMapController.
    if (!object)
        return std::make_unique<TNullItemMapController>();
    auto *controller = CastPart<TDataConvertController>(object.get(), "TObject", "TDataConvertController");
    // Ownership is released only after the cast, so the object stays owned if the cast throws.
    object.release();
    return std::unique_ptr<TDataConvertController>(controller);
}

std::unique_ptr<TDataConvertController> TConvertSessionViewConfiguration::NewPart(const QString &className)
{
    const QString qualified = TRttiUtil::QualifiedName(className);
    // An unregistered class gives a plain TDataConvertController.
    if (!TRttiUtil::IsRegistered(qualified))
        return std::make_unique<TDataConvertController>();
    return AsController(TRttiUtil::CreateInstance(qualified));
}

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSession &session,
                                                                   TConvertUIPackage &package)
    : FSession(session), FMapper(std::make_unique<TConvertSessionFormMapper>()),
      FAgent(std::make_unique<TConvertSessionSaveLoadAgent>(&session, FMapper.get()))
{
    TConvertSessionObjectFactory &factory = Factory();
    const TConvertTypeOptions &type = session.ConvertTypeOptions();

    // 1. The controllers, in the order the form mapper goes through them.
    FControllers.push_back(AsController(factory.NewShapeObject(QStringLiteral("NewSourceSetController"), type)));
    // The push order gives the indices: source 0, destination 1, item map 2, field map 3, then
    // preview 4, rows 5, run 6 and misc 7, matching the header's accessors.
    FControllers.push_back(AsController(factory.NewShapeObject(QStringLiteral("NewDestSetController"), type)));
    FControllers.push_back(AsController(factory.NewShapeObject(QStringLiteral("NewItemMapController"), type)));
    FControllers.push_back(AsController(factory.NewFieldMapController(type)));
    // The preview, rows, run and misc parts belong to the summary and run
    // pages; until their classes are registered they do nothing.
    FControllers.push_back(NewPart(TConvertSessionObjectFactory::PreviewControllerClass(type.DestType)));
    FControllers.push_back(NewPart(QStringLiteral("TConvertRowsSelectController")));
    FControllers.push_back(NewPart(TConvertSessionObjectFactory::ShapeClassName(QStringLiteral("NewExcuteController"), type)));
    FControllers.push_back(NewPart(QStringLiteral("TConvertMiscController")));
    // The mapper holds raw pointers into FControllers, and this configuration owns both, so the
    // controllers live as long as the mapper.
    for (const auto &controller : FControllers)
        FMapper->AddController(controller.get());

    // 2. Changes.
    TDataConvertController *dest = &DestSetController();
    // The lambdas capture these pointers by value. The pointed-to controllers are owned by
    // FControllers and outlive the handlers.
    TDataConvertController *itemMap = &ItemMapController();
    TDataConvertController *fieldMap = &FieldMapController();
    TDataConvertController *preview = &PreviewController();
    // A source change reaches the destination, item map, field map and preview in that order.
    SourceSetController().OnChange = [=] {
        dest->SourceChanged();
        itemMap->SourceChanged();
        fieldMap->SourceChanged();
        preview->SourceChanged();
    };
    DestSetController().OnChange = [=] {
        itemMap->DestChanged();
        fieldMap->DestChanged();
    };
    FieldMapController().OnChange = [=] { preview->MappingChanged(); };

    // 3. Options.
    TSourceSetOptions &sourceSet = session.SourceSetOptions();
    TDestSetOptions &destSet = session.DestSetOptions();
    SourceSetController().SetOptions(&sourceSet);
    DestSetController().SetOptions(&destSet);
    DestSetController().SetSourceSetOptions(&sourceSet);
    ItemMapController().SetOptions(&session.ItemMapOptions());
    ItemMapController().SetSession(&session);
    FieldMapController().SetItemOptions(&sourceSet.SourceOptions(), &destSet.DestOptions());
    PreviewController().SetItemOptions(&sourceSet.SourceOptions(), &destSet.DestOptions());
    RowsController().SetOptions(&session.RowsSelectOptions());
    RunController().SetSession(&session);
    MiscController().SetOptions(&session.MiscOptions());

    // 4. Packages.
    SourceSetController().Init(&package.SourcePackage());
    DestSetController().Init(&package.DestPackage());
    ItemMapController().Init(&package.ItemMapPackage());
    FieldMapController().Init(&package.FieldMapPackage());
    PreviewController().Init(&package.PreviewPackage());
    RowsController().Init(&package.RowsPackage());
    RunController().Init(&package.RunPackage());
    MiscController().Init(&package.MiscPackage());
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

void TConvertSessionViewConfiguration::SaveAll() { FMapper->SaveSessionOptions(); }

void TConvertSessionViewConfiguration::LoadAll() { FMapper->LoadSessionOptions(); }

// This loads the session only; the pages are not refreshed, unlike the agent's LoadSessionFile.
void TConvertSessionViewConfiguration::LoadFile(const QString &fileName) { FSession.Load(fileName); }

void TConvertSessionViewConfiguration::Run()
{
    // A placeholder run part is not an IConvertRunner, so Run and Stop then do nothing.
    if (auto *runner = dynamic_cast<IConvertRunner *>(&RunController()))
        runner->Run();
}

void TConvertSessionViewConfiguration::Stop()
{
    if (auto *runner = dynamic_cast<IConvertRunner *>(&RunController()))
        runner->Stop();
}

void TConvertSessionViewConfiguration::View()
{
    // View does nothing unless the destination controller implements IDestViewer.
    if (auto *viewer = dynamic_cast<IDestViewer *>(&DestSetController()))
        viewer->ViewDest();
}
