#pragma once

#include "ui/UDialogService.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

class TMainForm;

// What the widget tests share: the application object (with the factories
// and connections the windows use), answers to message boxes and file
// dialogs, and a hand for modal dialogs that appear while a test clicks.
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The message boxes shown so far, "caption: text".
    QStringList FMessages;
    // The answer to the next confirmations and questions (OK or Yes when true).
    bool FConfirm = true;
    // Files the next open and save dialogs choose, in order.
    QStringList FFiles;
    // Links opened with the system's viewer.
    QStringList FOpenedUrls;
    QList<TDialogRequest> FRequests;

    // Runs on every modal dialog that is open while the test waits or clicks
    // (polled on the event loop); the default rejects it.
    std::function<void(QWidget *)> FOnModal;
    // Titles of the modal dialogs FOnModal was called for, once per opening.
    QStringList FModalTitles;

    // Processes events until the condition holds or 5 seconds pass.
    bool WaitFor(const std::function<bool()> &condition);

private:
    QTimer FModalPoll;
    QPointer<QWidget> FLastModal;
};

// Peers: the port of the MongoDB test server without authentication and of
// the one with users; the PostgreSQL settings. A test skips itself when its
// peer is not running.
int MongoPort();
int MongoAuthPort();
bool HasPostgres();
#define REQUIRE_PEER(cond, what)                                                                                 \
    if (!(cond))                                                                                                 \
    GTEST_SKIP() << what << " is not running (scripts/peers.sh)"

// Types into a widget with real key events (after clearing a line edit).
void TypeInto(QWidget *widget, const QString &text);
// Clicks a widget with the left mouse button in its middle.
void Click(QWidget *widget);
// Clicks with the right mouse button, then asks for the context menu there.
void RightClick(QWidget *widget, const QPoint &at);
// The visible popup menu, if any.
class QMenu;
QMenu *OpenPopup();
// Clicks the menu's item of that caption.
void ClickMenuItem(QMenu *menu, const QString &caption);
