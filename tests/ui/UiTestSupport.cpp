/*
 * Sets up and tears down the shared state of the widget tests, and gives them helpers that drive
 * widgets with real input events. SetUp clears the stored settings, creates the application
 * instance, installs an answerer that records each dialog request and answers it from FConfirm and
 * FFiles, and starts a 20 ms timer that hands the visible modal dialog to FOnModal. TearDown stops
 * that timer, closes visible windows, disconnects both factories' connections and frees the
 * application, so each test starts from nothing. The free functions click, type and open context
 * menus through QTest, so the widgets get input events as they would from a user.
 */
#include "UiTestSupport.h"

#include "app/UApp.h"
#include "app/UQuillmere.h"
#include "mongo/UMongoConnection.h"
#include "mongo/UMongoObjectFactory.h"
#include "platform/uni/UUniConnection.h"
#include "targetdb/UDBObjectFactory.h"
#include "ui/UStartTaskDlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QRadioButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTest>

void UiTest::SetUp()
{
    // Every test starts without recent logons, sessions or flags.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brindlex"), QStringLiteral("Quillmere"))
        .clear();
    ReadShowLaunchDialog();
    ASSERT_NE(TQuillmere::Instance(QStringLiteral("quillmere"), {}), nullptr);
    // Every request is recorded before it is answered. File dialogs take names from the front of
    // FFiles and decline once it is empty. Input dialogs always decline. Any kind not listed is
    // recorded as a message and accepted.
    TDialogService::SetAnswerer([this](const TDialogRequest &request) {
        FRequests << request;
        TDialogAnswer answer;
        switch (request.Kind) {
        case TDialogKind::Confirm:
        case TDialogKind::Question:
            FMessages << request.Caption + QStringLiteral(": ") + request.Text;
            answer.Accepted = FConfirm;
            break;
        case TDialogKind::OpenFile:
        case TDialogKind::SaveFile:
            answer.Accepted = !FFiles.isEmpty();
            if (answer.Accepted)
                answer.Value = FFiles.takeFirst();
            break;
        case TDialogKind::OpenUrl:
            FOpenedUrls << request.Value;
            answer.Accepted = true;
            break;
        case TDialogKind::Input:
            answer.Accepted = false;
            break;
        default:
            FMessages << request.Caption + QStringLiteral(": ") + request.Text;
            answer.Accepted = true;
            break;
        }
        return answer;
    });
    FOnModal = [](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    };
    FModalPoll.setInterval(20);
    QObject::connect(&FModalPoll, &QTimer::timeout, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        // A modal that is hidden or closed resets FLastModal, so when the same dialog opens again
        // it is counted again in FModalTitles.
        if (!modal || !modal->isVisible()) {
            FLastModal = nullptr;
            return;
        }
        // Each time a dialog opens (the same dialog may open again).
        if (modal != FLastModal) {
            FLastModal = modal;
            FModalTitles << modal->windowTitle();
        }
        if (FOnModal)
            FOnModal(modal);
    });
    FModalPoll.start();
}

void UiTest::TearDown()
{
    // The poll stops first, so the windows closed below are not handed to FOnModal.
    FModalPoll.stop();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    // Both connections are closed while the application instance still exists, before it is freed.
    if (TApp::HasInstance()) {
        if (TMongoObjectFactory *mongo = MongoObjectFactory())
            mongo->GetConnection().Disconnect();
        if (TDBObjectFactory *target = DBObjectFactory())
            target->GetConnection().Disconnect();
    }
    TApp::FreeInstance();
    TDialogService::SetAnswerer({});
}

bool UiTest::WaitFor(const std::function<bool()> &condition)
{
    // 250 tries with 20 ms waits make the 5 seconds; the condition is checked once more after the
    // last wait.
    for (int i = 0; i < 250; ++i) {
        if (condition())
            return true;
        QTest::qWait(20);
    }
    return condition();
}

int MongoPort() { return qEnvironmentVariableIntValue("QM_MONGO_PORT"); }
int MongoAuthPort() { return qEnvironmentVariableIntValue("QM_MONGO6_PORT"); }
bool HasPostgres() { return !qEnvironmentVariableIsEmpty("QM_PG_PORT"); }

void TypeInto(QWidget *widget, const QString &text)
{
    // Selecting all and pressing Delete empties a line edit first, so the keys replace its text
    // instead of adding to it; other widgets get the keys as they are.
    if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
    }
    QTest::keyClicks(widget, text);
}

void Click(QWidget *widget)
{
    // A check box or radio button reacts on its box and text only.
    const bool box = qobject_cast<QCheckBox *>(widget) || qobject_cast<QRadioButton *>(widget);
    // For a box the click lands 8 pixels from the left at mid height, e.g. (8, 10) on a
    // 20-pixel-high check box; other widgets are clicked in their centre.
    const QPoint at = box ? QPoint(8, widget->height() / 2) : widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

void RightClick(QWidget *widget, const QPoint &at)
{
    QTest::mouseClick(widget, Qt::RightButton, {}, at);
    // The window system follows a right click with a context-menu event,
    // which the test functions do not make.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
}

QMenu *OpenPopup()
{
    // Returns the first visible menu among the top-level widgets, or null when none is open.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->isVisible())
            return menu;
    return nullptr;
}

void ClickMenuItem(QMenu *menu, const QString &caption)
{
    for (QAction *action : menu->actions())
        if (action->text() == caption) {
            // The item is clicked in the middle of its geometry, as a user would trigger it; a
            // caption that matches no item fails the test without stopping it.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    ADD_FAILURE() << "no menu item " << caption.toStdString();
}
