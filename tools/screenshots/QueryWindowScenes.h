#pragma once

#include <QPixmap>
#include <QString>
#include <functional>

class QWidget;

using TSaveScene = std::function<void(const QPixmap &, const QString &)>;

// The SQL window, the MongoDB query window, the viewers and the
// create-table dialog. With loggedOn the query windows show results from the
// peers; the dialogs are drawn either way.
void RenderQueryWindowScenes(QWidget *owner, bool loggedOn, const TSaveScene &save);
