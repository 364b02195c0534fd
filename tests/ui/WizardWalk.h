#pragma once

#include "UiTestSupport.h"

#include "ui/UConvertWizard.h"
#include "ui/UWizardDlg.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>
#include <memory>

// Walking a conversion wizard with the keyboard and the mouse, whatever the
// target: the wizard under test, its pages' controls by name, Back and Next,
// and the session it holds compared with a session file's keys.
class WizardWalk : public UiTest
{
protected:
    void TearDown() override;

    TConvertWizard &NewWizard(const QString &convertType);

    template <class T> T *Find(QWidget *page, const char *name)
    {
        T *found = page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Chooses a drop-down entry with the keyboard: Home, then Down until it
    // is there.
    void Choose(QComboBox *combo, const QString &text);
    void Next(QWidget *page) { Click(Find<QPushButton>(page, "btnNext")); }
    void Back(QWidget *page) { Click(Find<QPushButton>(page, "btnBack")); }
    TWizardDlg *Current() const { return FWizard->CurrentPage(); }

    // The values of the keys of a session text in the session file saved
    // from the wizard's session.
    void ExpectSessionHolds(const QByteArray &reference);

    std::unique_ptr<TConvertWizard> FWizard;
};
