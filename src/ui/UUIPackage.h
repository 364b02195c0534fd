#pragma once

#include "platform/URttiObject.h"

#include <QString>
#include <QWidget>

// Finds the controls a part of the wizard works with on a page by their
// component names and keeps typed references to them, so that controllers
// and views never depend on a page's class. A missing component raises
// "Can not find 'name' in 'form'"; one of another class raises
// "Cast Error: QWidget to <class>, Real type: <class>".
class TUIPackage : public TRttiObject
{
public:
    QString ClassName() const override { return QStringLiteral("TUIPackage"); }

    virtual void BindForm(QWidget *form) { FForm = form; }
    QWidget *Form() const { return FForm; }

    template <class T>
    static T *FindControl(QWidget *form, const QString &name, const char *className)
    {
        QObject *found = FindObject(form, name);
        auto *typed = qobject_cast<T *>(found);
        if (!typed)
            RaiseControlCastError(found, className);
        return typed;
    }
    // The same, but null when the form has no such component.
    template <class T>
    static T *FindOptionalControl(QWidget *form, const QString &name, const char *className)
    {
        QObject *found = form->findChild<QObject *>(name);
        if (!found)
            return nullptr;
        auto *typed = qobject_cast<T *>(found);
        if (!typed)
            RaiseControlCastError(found, className);
        return typed;
    }

private:
    static QObject *FindObject(QWidget *form, const QString &name);
    [[noreturn]] static void RaiseControlCastError(const QObject *found, const char *className);

    QWidget *FForm = nullptr;
};

// The base of every part's package; on its own the package of a part that
// has no controls.
class TPartUIPackage : public TUIPackage
{
public:
    QString ClassName() const override { return QStringLiteral("TPartUIPackage"); }
};

[[noreturn]] void RaisePartCastError(const char *base, const char *expected, const QString &real);

// Raises "Cast Error: " + base + " to " + expected + ", Real type: " + the
// object's class unless the object is a T (a null object passes as null);
// controllers use it for the packages and options they are given.
template <class T, class Base>
T *CastPart(Base *object, const char *base, const char *expected)
{
    auto *typed = dynamic_cast<T *>(object);
    if (!typed && object)
        RaisePartCastError(base, expected, object->ClassName());
    return typed;
}
