#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The command line's reference, kept as data so that --help and a manual
// page are made from the same text. Every argument the command line reads
// is listed here; an argument that is not draws a warning.

struct THelpItem
{
    QString Term;           // "session=FILE", "0", "QUILLMERE_MONGO_PASSWORD"
    QString Text;
    QStringList OtherNames; // further argument names read for the same setting
};

struct THelpSection
{
    QString Title;
    QString Text;  // a paragraph before the items (may be empty)
    std::vector<THelpItem> Items;
    bool Arguments = false;  // the items are name=value arguments
};

struct TCmdLineHelp
{
    QString Program;
    QString Summary;      // one line: what the program does
    QStringList Usage;    // synopsis lines
    QString Description;
    std::vector<THelpSection> Sections;
    QStringList Examples;
};

// The product's command-line reference.
const TCmdLineHelp &CmdLineHelp();
// The text --help prints: usage, description, sections, examples, wrapped
// to 79 columns.
QString FormatHelp(const TCmdLineHelp &help);
// Every argument name the reference lists, as written there.
QStringList KnownArgumentNames(const TCmdLineHelp &help);
// The known name closest to a mistyped one (at most two edits away, case
// ignored), or empty.
QString ClosestName(const QString &name, const QStringList &known);
