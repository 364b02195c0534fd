/*
 * Chooses the application object by whether any arguments were given, then passes the executable
 * path and arguments to QuillmereMain; with none, the window application is created and
 * InstallWindowApplication runs first.
 */
#include "ui/UMainForm.h"
#include "ui/UQuillmereApplication.h"
#include "app/UQuillmere.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString executable = QString::fromLocal8Bit(argv[0]);

    // Any argument means a headless command-line run: no display is needed.
    if (!arguments.isEmpty()) {
        QCoreApplication app(argc, argv);
        return QuillmereMain(executable, arguments);
    }
    TQuillmereApplication app(argc, argv);
    InstallWindowApplication();
    return QuillmereMain(executable, arguments);
}
