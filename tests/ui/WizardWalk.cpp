/*
 * Implements WizardWalk's out-of-line helpers: teardown, wizard creation, choosing a drop-down
 * entry by keyboard, and the session-key check.
 */
#include "WizardWalk.h"

#include "TestSupport.h"
#include "platform/UIniFile.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "ui/UConvertSessionViewConfiguration.h"

#include <QFile>
#include <QTest>

void WizardWalk::TearDown()
{
    // The wizard is released before UiTest's own teardown, so its pages never outlive it.
    FWizard.reset();
    UiTest::TearDown();
}

TConvertWizard &WizardWalk::NewWizard(const QString &convertType)
{
    // Any previous wizard is destroyed here, and the returned reference is valid until the next
    // NewWizard or TearDown.
    FWizard = TConvertWizard::Create(TConvertTypeOptions::CreateFromConvertType(convertType));
    return *FWizard;
}

void WizardWalk::Choose(QComboBox *combo, const QString &text)
{
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    // After Home, Down is pressed at most count() times. If the text never appears, the
    // expectation fails showing the entry reached last.
    for (int i = 0; i < combo->count() && combo->currentText() != text; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), text);
}

void WizardWalk::ExpectSessionHolds(const QByteArray &reference)
{
    const TestSupport::TempDir dir;
    const QString referenceFile = dir.Path(QStringLiteral("reference.uld"));
    const QString savedFile = dir.Path(QStringLiteral("saved.uld"));
    QFile out(referenceFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reference);
    out.close();
    FWizard->ViewConfiguration().SaveAll();
    FWizard->Session().Save(savedFile);
    TIniFile expected(referenceFile);
    TIniFile saved(savedFile);
    const QString section = QStringLiteral("Convert");
    // Only keys that the reference names are checked, so extra saved keys pass; an absent one
    // reads as "<missing>".
    for (const QString &key : expected.ReadSection(section))
        EXPECT_EQ(saved.ReadString(section, key, QStringLiteral("<missing>")).toStdString(),
                  expected.ReadString(section, key, QString()).toStdString())
            << key.toStdString();
}
