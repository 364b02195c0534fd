/*
 * Out-of-line helpers of the lookup and cast templates declared with TUIPackage; each builds its
 * message and throws Exception when findChild or a cast finds nothing of the wanted class.
 */
#include "ui/UUIPackage.h"

#include "platform/UExceptions.h"

QObject *TUIPackage::FindObject(QWidget *form, const QString &name)
{
    // A null form counts as not found, and its name in the message is empty.
    QObject *found = form ? form->findChild<QObject *>(name) : nullptr;
    if (!found)
        throw Exception(QStringLiteral("Can not find '") + name + QStringLiteral("' in '") +
                        (form ? form->objectName() : QString()) + u'\'');
    return found;
}

void TUIPackage::RaiseControlCastError(const QObject *found, const char *className)
{
    // The real class comes from Qt's meta-object, so found must not be null.
    throw Exception(QStringLiteral("Cast Error: QWidget to ") + QLatin1String(className) +
                    QStringLiteral(", Real type: ") + QLatin1String(found->metaObject()->className()));
}

void RaisePartCastError(const char *base, const char *expected, const QString &real)
{
    throw Exception(QStringLiteral("Cast Error: ") + QLatin1String(base) + QStringLiteral(" to ") +
                    QLatin1String(expected) + QStringLiteral(", Real type: ") + real);
}
