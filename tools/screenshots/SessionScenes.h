#pragma once

#include <QString>
#include <functional>

class QWidget;

// Shows the widget, grabs it and writes it under the picture's name.
using TSceneSaver = std::function<void(QWidget *widget, const QString &name)>;

// The save dialog; with both sides logged on also the summary page, a run
// of the demo orders to its end and the run's log.
void RenderSessionScenes(QWidget *owner, bool loggedOn, const TSceneSaver &save);
