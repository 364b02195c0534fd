#pragma once

#include <QString>
#include <functional>

class QWidget;

// The batch-file dialog and the scheduled-task windows, over example
// logons and an example scheduler (never the crontab of whoever renders).
// `save` shows a window and writes its picture under the name.
void RenderTaskScenes(QWidget *owner, const std::function<void(QWidget *, const QString &)> &save);
