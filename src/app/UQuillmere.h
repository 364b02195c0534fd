#pragma once

#include "app/UVantorel.h"

// The product's application object.
class TQuillmere : public TVantorel
{
public:
    // Creates the application object on first call. A failure while creating
    // it is reported and leaves no object; a second call returns the first.
    static TApp *Instance(const QString &executablePath, const QStringList &arguments);

protected:
    using TVantorel::TVantorel;
};

// The process entry: creates the application object, runs it, frees it.
// Returns the process exit code: a command-line run's TExitCode (the log
// tells the details), 0 after the window application.
int QuillmereMain(const QString &executablePath, const QStringList &arguments);
