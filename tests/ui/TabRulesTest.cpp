/*
 * Checks how the main form's tab strip follows its MDI children: which child becomes active when a
 * tab closes, what a left click does, how a rename through the strip's popup treats blanks, and
 * what logoff leaves behind. The fixture shows a fresh TMainForm and waits until the logon dialog
 * has shown up. It then opens three empty children captioned A, B and C through the pager. The
 * helpers read the tab captions and the active subwindow's title, and drive the popup and the
 * rename dialog through the fixture's modal hand, FOnModal.
 */
#include "UiTestSupport.h"

#include "ui/UMDIPager.h"
#include "ui/UMainForm.h"
#include "ui/UTabRenameDlg.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

namespace {
class TabRules : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // One form per test; TearDown resets it before the base class tears down, so no window of
        // this test outlives it.
        FForm = std::make_unique<TMainForm>();
        FForm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
        // The logon dialog opens by itself; the default hand cancels it.
        ASSERT_TRUE(WaitFor([this] { return FModalTitles.contains(QStringLiteral("Quillmere Logon")); }));
        // Opened in this order, the children give the tabs A, B, C at indexes 0, 1, 2, which every
        // test below relies on.
        for (const char *caption : {"A", "B", "C"})
            FForm->Pager().OpenChildForm([] { return new QWidget; }, QLatin1String(caption));
    }

    void TearDown() override
    {
        FForm.reset();
        UiTest::TearDown();
    }

    QTabBar *Strip() const { return FForm->ChildStrip(); }

    QStringList Tabs() const
    {
        QStringList tabs;
        for (int i = 0; i < Strip()->count(); ++i)
            tabs << Strip()->tabText(i);
        return tabs;
    }

    QString ActiveChild() const
    {
        QMdiSubWindow *child = FForm->findChild<QMdiArea *>(QStringLiteral("mdiChildren"))->activeSubWindow();
        // With no active subwindow, for example after the last child closed, this gives an empty
        // string.
        return child ? child->windowTitle() : QString();
    }

    // Right-clicks a tab and chooses an item of the strip's popup.
    void PopupOnTab(int index, const QString &item)
    {
        RightClick(Strip(), Strip()->tabRect(index).center());
        QMenu *menu = nullptr;
        // The lambda stores the popup in `menu` by reference, and WaitFor polls until one is open.
        ASSERT_TRUE(WaitFor([&] { return (menu = OpenPopup()) != nullptr; }));
        ClickMenuItem(menu, item);
    }

    // The rename dialog types the text and clicks OK.
    void AnswerRenameWith(const QString &text)
    {
        // The flag is shared because the lambda is copied into FOnModal. It lets the hand answer
        // only the first rename dialog, even if it is called again for that same window.
        auto done = std::make_shared<bool>(false);
        FOnModal = [text, done](QWidget *modal) {
            auto *dialog = qobject_cast<TTabRenameDlg *>(modal);
            // Other modal windows, and any later call once this dialog is answered, are left
            // alone.
            if (!dialog || *done)
                return;
            *done = true;
            TypeInto(dialog->findChild<QLineEdit *>(QStringLiteral("edtNewName")), text);
            Click(dialog->findChild<QPushButton *>(QStringLiteral("btnOK")));
        };
    }

    std::unique_ptr<TMainForm> FForm;
};
} // namespace

TEST_F(TabRules, ClosingTheFirstOfThreeActivatesTheLastAndClosingTheOnlyTabHidesTheStrip)
{
    ASSERT_TRUE(Strip()->isVisible());
    ASSERT_EQ(Tabs(), QStringList({"A", "B", "C"}));
    // A is made active first, so the close below removes the active child.
    FForm->Pager().ActivateForm(0);

    // Closing the first of three activates the new last tab, C at index 1, and not its neighbour
    // B.
    PopupOnTab(0, QStringLiteral("Close"));
    ASSERT_TRUE(WaitFor([this] { return Strip()->count() == 2; }));
    EXPECT_EQ(Tabs(), QStringList({"B", "C"}));
    EXPECT_EQ(Strip()->currentIndex(), 1);
    EXPECT_EQ(ActiveChild(), QStringLiteral("C"));

    // Any other tab: the one before it.
    PopupOnTab(1, QStringLiteral("Close"));
    ASSERT_TRUE(WaitFor([this] { return Strip()->count() == 1; }));
    EXPECT_EQ(Tabs(), QStringList({"B"}));
    EXPECT_EQ(ActiveChild(), QStringLiteral("B"));

    // Closing the only tab hides the strip and leaves the pager with no forms.
    PopupOnTab(0, QStringLiteral("Close"));
    ASSERT_TRUE(WaitFor([this] { return Strip()->count() == 0; }));
    EXPECT_FALSE(Strip()->isVisible());
    EXPECT_EQ(FForm->Pager().FormCount(), 0);
}

TEST_F(TabRules, ClickingATabBringsItsChildToFront)
{
    QTest::mouseClick(Strip(), Qt::LeftButton, {}, Strip()->tabRect(0).center());
    EXPECT_EQ(ActiveChild(), QStringLiteral("A"));
    QTest::mouseClick(Strip(), Qt::LeftButton, {}, Strip()->tabRect(1).center());
    EXPECT_EQ(ActiveChild(), QStringLiteral("B"));
}

TEST_F(TabRules, RenamingToBlanksChangesNothingAndOtherNamesAreKeptAsTyped)
{
    // A name made only of blanks leaves both the tab caption and the child's title as they were.
    AnswerRenameWith(QStringLiteral("   "));
    PopupOnTab(1, QStringLiteral("Rename"));
    EXPECT_EQ(Tabs(), QStringList({"A", "B", "C"}));
    EXPECT_EQ(FForm->Pager().ChildOfTab(1)->windowTitle(), QStringLiteral("B"));

    // Any other name is kept with its leading and trailing blanks, in the tab and in the window
    // title alike.
    AnswerRenameWith(QStringLiteral(" abc "));
    PopupOnTab(1, QStringLiteral("Rename"));
    EXPECT_EQ(Tabs(), QStringList({"A", " abc ", "C"}));
    EXPECT_EQ(FForm->Pager().ChildOfTab(1)->windowTitle(), QStringLiteral(" abc "));
    EXPECT_TRUE(FModalTitles.contains(QStringLiteral("Rename Tab Name")));
}

TEST_F(TabRules, LogoffClosesEveryChildWindow)
{
    // Logoff closes every child, hides the strip and puts the logged-off caption on the main form.
    FForm->Logoff();
    EXPECT_EQ(FForm->Pager().FormCount(), 0);
    EXPECT_FALSE(Strip()->isVisible());
    EXPECT_EQ(FForm->windowTitle(), QStringLiteral("Quillmere -- Not Logged On"));
}
