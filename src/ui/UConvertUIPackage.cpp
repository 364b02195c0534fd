/*
 * Builds a wizard's eight UI part packages for a convert type and owns them. The source,
 * destination and item map parts come from the session object factory, and the field map part is
 * created by the class name that the factory gives. The preview, rows, run and misc parts come
 * from NewPart, which gives an empty TPartUIPackage when the class is not registered.
 */
#include "ui/UConvertUIPackage.h"

#include "app/UConvertSessionObjectFactory.h"
#include "platform/UExceptions.h"
#include "platform/URttiUtil.h"
#include "session/UConvertTypeOptions.h"

namespace {
TConvertSessionObjectFactory &Factory()
{
    TConvertSessionObjectFactory *factory = ConvertSessionObjectFactory();
    if (!factory)
        throw Exception(QStringLiteral("The convert session object factory is not created."));
    return *factory;
}
} // namespace

std::unique_ptr<TPartUIPackage> TConvertUIPackage::AsPart(std::unique_ptr<TRttiObject> object)
{
    // A null object becomes an empty part with no controls.
    if (!object)
        return std::make_unique<TPartUIPackage>();
    auto *part = CastPart<TPartUIPackage>(object.get(), "TObject", "TPartUIPackage");
    // Ownership is released only after the cast, so the object stays owned if the cast throws.
    object.release();
    return std::unique_ptr<TPartUIPackage>(part);
}

std::unique_ptr<TPartUIPackage> TConvertUIPackage::NewPart(const QString &className)
{
    const QString qualified = TRttiUtil::QualifiedName(className);
    // Asking for the base class by name also gives a plain empty part instead of creating one by
    // name.
    if (className == QLatin1String("TPartUIPackage") || !TRttiUtil::IsRegistered(qualified))
        return std::make_unique<TPartUIPackage>();
    return AsPart(TRttiUtil::CreateInstance(qualified));
}

TConvertUIPackage::TConvertUIPackage(const TConvertTypeOptions &options)
{
    TConvertSessionObjectFactory &factory = Factory();
    FSource = AsPart(factory.NewShapeObject(QStringLiteral("NewSourceAreaUIPackage"), options));
    FDest = AsPart(factory.NewShapeObject(QStringLiteral("NewDestAreaUIPackage"), options));
    FItemMap = AsPart(factory.NewShapeObject(QStringLiteral("NewItemMapUIPackage"), options));
    // The field map is created directly, with no registration check; a null result is turned into
    // an empty part by AsPart.
    FFieldMap = AsPart(TRttiUtil::CreateInstance(
        TRttiUtil::QualifiedName(TConvertSessionObjectFactory::FieldMapUIPackageClass(options.DestType))));
    // The summary and run parts below come from their own units; until a
    // class is registered its part has no controls.
    FPreview = NewPart(TConvertSessionObjectFactory::PreviewUIPackageClass(options.DestType));
    FRows = NewPart(QStringLiteral("TConvertRowsSelectUIPackage"));
    FRun = NewPart(TConvertSessionObjectFactory::ShapeClassName(QStringLiteral("NewExecuteUIPackage"), options));
    FMisc = NewPart(QStringLiteral("TConvertMiscUIPackage"));
}

TConvertUIPackage::~TConvertUIPackage() = default;
