#pragma once

#include "platform/URttiObject.h"

#include <QString>
#include <functional>
#include <memory>

// Creates classes by qualified name ("UMongoReader.TMongoReader"). Each
// subsystem registers its creatable classes from an explicit registration
// function called at start-up (self-registering statics would be dropped by
// the linker from static libraries).
class TRttiUtil
{
public:
    using TCreateFn = std::function<std::unique_ptr<TRttiObject>()>;

    // "U" + X + ".T" + X for a class named "T" + X.
    static QString QualifiedName(const QString &className);

    // Makes the class creatable under QualifiedName(className); a second
    // registration of the same name replaces the first.
    static void RegisterClass(const QString &className, TCreateFn create);
    template <class T>
    static void RegisterClass(const QString &className)
    {
        RegisterClass(className, [] { return std::unique_ptr<TRttiObject>(std::make_unique<T>()); });
    }
    static void UnregisterClass(const QString &className);
    static bool IsRegistered(const QString &qualifiedName);

    // A new object of the class registered under the name. An unknown name is
    // logged at error level on the Global logger and raised as
    // "Can not find class type: " + name.
    static std::unique_ptr<TRttiObject> CreateInstance(const QString &qualifiedName);

    // CreateInstance, then a check that the object is a T; otherwise raises
    // "Cast Error: TObject to " + expectedClass + ", Real type: " + real class.
    template <class T>
    static std::unique_ptr<T> CreateInstanceAs(const QString &qualifiedName, const QString &expectedClass)
    {
        std::unique_ptr<TRttiObject> object = CreateInstance(qualifiedName);
        auto *typed = dynamic_cast<T *>(object.get());
        if (!typed)
            RaiseCastError(*object, expectedClass);
        object.release();
        return std::unique_ptr<T>(typed);
    }

    [[noreturn]] static void RaiseCastError(const TRttiObject &object, const QString &expectedClass);
};
