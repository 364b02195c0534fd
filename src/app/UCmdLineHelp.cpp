/*
 * Builds the command line's reference once as data and derives three things from it: the --help
 * text, the list of accepted argument names and a suggestion for a mistyped name. MakeHelp fills
 * the reference, and CmdLineHelp caches it in a function-local static. FormatHelp lays everything
 * out within 79 columns: usage lines, a wrapped description, each section's paragraph and aligned
 * term/text items, and examples continued with backslashes. KnownArgumentNames takes names only
 * from sections flagged as arguments. ClosestName picks the nearest of them by case-insensitive
 * edit distance, at most two edits away.
 */
#include "app/UCmdLineHelp.h"

#include "app/UExitCode.h"

#include <algorithm>

namespace {

constexpr int kWidth = 79;
constexpr int kIndent = 2;
// A term with its indent and two-blank gap wider than this stays out of the shared column and goes
// on a line of its own. Example: a 29-character term needs 2 + 29 + 2 = 33 > 32.
constexpr int kMaxTermColumn = 32;

// Exit codes print as their numbers, so the Exit codes section's terms are digits.
QString Code(TExitCode code) { return QString::number(static_cast<int>(code)); }

// The MongoDB logon reads each of its names also with "mongo_" in front
// (the names the batch-file dialog shows).
THelpItem Mongo(const QString &term, const QString &text)
{
    // Only the name before '=' gets the prefix, lowercased: "Host=HOST" adds "mongo_host" as
    // another name.
    return {term, text, {QStringLiteral("mongo_") + term.section(u'=', 0, 0).toLower()}};
}

// The last field of each section decides whether KnownArgumentNames reads its items as argument
// names. Passwords, Environment, Exit codes and Files are false, so their terms never count as
// known arguments.
TCmdLineHelp MakeHelp()
{
    TCmdLineHelp help;
    help.Program = QStringLiteral("quillmere");
    help.Summary = QStringLiteral("copy MongoDB collections into Oracle or PostgreSQL tables");
    help.Usage = {
        QStringLiteral("quillmere session=FILE [logfile=FILE] [logon arguments]"),
        QStringLiteral("quillmere --help | -h | /?"),
        QStringLiteral("quillmere --version"),
        QStringLiteral("quillmere             (no arguments: the window application)"),
    };
    help.Description = QStringLiteral(
        "Runs a saved session file without a window: logs on to MongoDB and to the target database, converts the "
        "session's items and ends. Arguments are name=value pairs; names are matched without regard to case and "
        "values are trimmed; quote an argument whose value holds blanks (\"session=/data/my job.uld\").");

    // A section's fields in order are title, paragraph, items and arguments flag; an item's fields
    // are term, text and other names.
    help.Sections.push_back({QStringLiteral("Run"), QString(),
                             {
                                 {QStringLiteral("session=FILE"),
                                  QStringLiteral("The session file to run: .uld (collection to table), .ulq (query to "
                                                 "table), .uls (similar collections to one table) or .ula "
                                                 "(collections to tables); the extension is compared "
                                                 "case-sensitively. Without it Quillmere only logs on."),
                                  {}},
                                 {QStringLiteral("logfile=FILE"),
                                  QStringLiteral("Appends the run's log to FILE. Without it, errors, warnings and "
                                                 "the summary go to standard error."),
                                  {}},
                             },
                             true});

    help.Sections.push_back(
        {QStringLiteral("MongoDB source"),
         QStringLiteral("Without any argument whose name contains \"database\" or \"server\", both logons come from "
                        "the session file's \"SourceDB\" and \"TargetDB\" sections; with one, both come from the "
                        "arguments. Each name below may also be written with \"mongo_\" in front."),
         {
             Mongo(QStringLiteral("Host=HOST"), QStringLiteral("Server name or address (default localhost).")),
             Mongo(QStringLiteral("Port=PORT"), QStringLiteral("Server port (default 27017).")),
             Mongo(QStringLiteral("Database=NAME"),
                   QStringLiteral("Database to read; also the target database when no oracle_database or "
                                  "postgres_database is given.")),
             Mongo(QStringLiteral("Username=USER"),
                   QStringLiteral("User (none: no authentication); also the target user when no target user is "
                                  "given.")),
             Mongo(QStringLiteral("Password=PASSWORD"), QStringLiteral("See Passwords.")),
             Mongo(QStringLiteral("authdb=NAME"),
                   QStringLiteral("Database to authenticate against (default: Database).")),
             Mongo(QStringLiteral("tls=1"), QStringLiteral("Connect with TLS.")),
             Mongo(QStringLiteral("tlscafile=FILE"),
                   QStringLiteral("CA certificates the server's certificate must chain to.")),
             Mongo(QStringLiteral("tlsallowinvalidcertificates=1"),
                   QStringLiteral("Accept any server certificate (for tests only).")),
         },
         true});

    // The Oracle and PostgreSQL items share "username", "password" and "database" as other names;
    // KnownArgumentNames keeps each such name once.
    help.Sections.push_back(
        {QStringLiteral("Target database"), QString(),
         {
             {QStringLiteral("dbtype=KIND"),
              QStringLiteral("Oracle or Postgres; else the \"DBType\" of the session's \"TargetDB\" section, else "
                             "Oracle."),
              {}},
             {QStringLiteral("oracle_username=USER"), QStringLiteral("Oracle user."), {QStringLiteral("username")}},
             {QStringLiteral("oracle_password=PASSWORD"), QStringLiteral("See Passwords."),
              {QStringLiteral("password")}},
             {QStringLiteral("oracle_database=DB"),
              QStringLiteral("TNS alias, or host:port:sid (or service) for a direct connection."),
              {QStringLiteral("database")}},
             {QStringLiteral("oracle_mode=MODE"), QStringLiteral("normal (default), sysdba or sysoper."),
              {QStringLiteral("mode")}},
             {QStringLiteral("oracle_unicode=BOOL"), QStringLiteral("True or False (default)."),
              {QStringLiteral("unicode")}},
             {QStringLiteral("postgres_server=HOST"), QStringLiteral("PostgreSQL server name or address."), {}},
             {QStringLiteral("postgres_port=PORT"), QStringLiteral("PostgreSQL port (default 5432)."), {}},
             {QStringLiteral("postgres_database=DB"), QStringLiteral("PostgreSQL database."),
              {QStringLiteral("database")}},
             {QStringLiteral("postgres_username=USER"), QStringLiteral("PostgreSQL user."),
              {QStringLiteral("username")}},
             {QStringLiteral("postgres_password=PASSWORD"), QStringLiteral("See Passwords."),
              {QStringLiteral("password")}},
         },
         true});

    help.Sections.push_back(
        {QStringLiteral("Passwords"),
         QStringLiteral("Every user of the computer can read the arguments of a running program in the process list, "
                        "so keep passwords out of them. Either save the logons in the session file's \"SourceDB\" and "
                        "\"TargetDB\" sections, where the passwords are stored enciphered (the window "
                        "application's batch-file dialog writes them; the cipher keeps them from casual eyes, not "
                        "from someone who can read the file, so let only the account that runs the job read it), "
                        "or set the environment variables below, which serve when the arguments or the sections "
                        "give no password."),
         {},
         false});

    help.Sections.push_back(
        {QStringLiteral("Environment"), QString(),
         {
             {QStringLiteral("QUILLMERE_MONGO_PASSWORD"), QStringLiteral("The MongoDB password."), {}},
             {QStringLiteral("QUILLMERE_TARGET_PASSWORD"), QStringLiteral("The target database password."), {}},
             {QStringLiteral("QUILLMERE_OCI_LIBRARY"),
              QStringLiteral("Full path of the Oracle client library (default: libclntsh.so on the library path)."),
              {}},
         },
         false});

    help.Sections.push_back(
        {QStringLiteral("Exit codes"), QString(),
         {
             {Code(TExitCode::Success), QStringLiteral("Success: every item converted every row it read."), {}},
             {Code(TExitCode::RowsRefused),
              QStringLiteral("Finished with refused rows: some rows went to a bad-row file, some items ended "
                             "\"Partly\", or a collection to read does not exist (a warning in the log)."),
              {}},
             {Code(TExitCode::RunFailed),
              QStringLiteral("Failed: a logon failed, the session file is missing or invalid, an item failed, the "
                             "error limit was exceeded, or the run was stopped."),
              {}},
             {Code(TExitCode::UsageError),
              QStringLiteral("Usage error: an argument that is not name=value. Nothing was run."), {}},
         },
         false});

    // The bad-row and application-data paths are chosen per platform when compiling, so --help
    // shows only the running platform's paths.
    help.Sections.push_back(
        {QStringLiteral("Files"), QString(),
         {
             {QStringLiteral("log"),
              QStringLiteral("The file logfile= names (lines are appended), else standard error."), {}},
#ifdef _WIN32
             {QStringLiteral("bad-row files"),
              QStringLiteral("Documents\\Quillmere\\<collection>_bad.csv, one per source; the log names each."), {}},
             {QStringLiteral("application data"),
              QStringLiteral("%APPDATA%\\Quillmere\\: exception.log, config.ini, SSH host keys."), {}},
#else
             {QStringLiteral("bad-row files"),
              QStringLiteral("~/Documents/Quillmere/<collection>_bad.csv, one per source; the log names each."), {}},
             {QStringLiteral("application data"),
              QStringLiteral("~/.local/share/Quillmere/: exception.log, config.ini, SSH host keys."), {}},
#endif
         },
         false});

    // FormatHelp breaks an example longer than a line into backslash-continued lines.
    help.Examples = {
        QStringLiteral("quillmere session=/jobs/orders.uld logfile=/var/log/quillmere/orders.log"),
        QStringLiteral("QUILLMERE_MONGO_PASSWORD=... QUILLMERE_TARGET_PASSWORD=... quillmere Host=mongo1 "
                       "Database=shop Username=reader oracle_username=scott oracle_database=dbhost:1521:orcl "
                       "session=/jobs/orders.uld"),
    };
    return help;
}

// Words of `text` in lines of at most `width` characters (a longer word
// stands alone), each after `indent` blanks.
QStringList Wrap(const QString &text, int width, int indent)
{
    QStringList lines;
    QString line;
    // SkipEmptyParts collapses runs of blanks. Other whitespace, such as a line break, stays
    // inside a word.
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts)) {
        // A line is only broken when it already holds text, so a word wider than width starts its
        // own line without an empty line before it. Example: width 10 with "alpha": adding "beta"
        // gives 5 + 1 + 4 = 10 and fits, but "gamma" would give 11 and starts a new line.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << QString(indent, u' ') + line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // Flushes the last line; an empty or all-blank text yields no lines at all.
    if (!line.isEmpty())
        lines << QString(indent, u' ') + line;
    return lines;
}

void AppendItems(QStringList &out, const std::vector<THelpItem> &items)
{
    // termWidth is the longest term that still fits within kMaxTermColumn. Longer terms do not
    // widen the section's column.
    int termWidth = 0;
    for (const THelpItem &item : items)
        if (item.Term.size() + kIndent + 2 <= kMaxTermColumn)
            termWidth = std::max(termWidth, static_cast<int>(item.Term.size()));
    // In the MongoDB section the widest fitting term is "Password=PASSWORD" (17), so the text
    // starts at 2 + 17 + 2 = 21.
    const int column = kIndent + termWidth + 2;
    for (const THelpItem &item : items) {
        // Each text line comes back already indented to the column, wrapped to the width left of
        // 79.
        const QStringList text = Wrap(item.Text, kWidth - column, column);
        const QString term = QString(kIndent, u' ') + item.Term;
        // Only terms left out of termWidth take this branch. Example: "
        // tlsallowinvalidcertificates=1" is 31 characters, 33 with the gap, which is more than
        // column 21, so its text follows on lines of its own.
        if (term.size() + 2 > column) {  // a long term takes a line of its own
            out << term;
            out << text;
        } else {
            // The first wrapped line's leading blanks are cut off and the padded term is put in
            // their place. With empty text, value(0) is empty and only the term is printed.
            out << term.leftJustified(column) + text.value(0).mid(column);
            out << text.mid(1);
        }
    }
}

} // namespace

const TCmdLineHelp &CmdLineHelp()
{
    // Built on the first call and kept for the rest of the process; C++ guarantees the static is
    // initialized once.
    static const TCmdLineHelp help = MakeHelp();
    return help;
}

QString FormatHelp(const TCmdLineHelp &help)
{
    QStringList out;
    // Only the first synopsis line carries "Usage: "; later ones are indented seven blanks to line
    // up beneath it.
    for (int i = 0; i < help.Usage.size(); ++i)
        out << (i == 0 ? QStringLiteral("Usage: ") : QStringLiteral("       ")) + help.Usage[i];
    out << QString();
    // Program, summary and description run together as one paragraph, wrapped from column 0.
    out << Wrap(help.Program + QStringLiteral(": ") + help.Summary + QStringLiteral(". ") + help.Description, kWidth, 0);
    for (const THelpSection &section : help.Sections) {
        // Each section starts with a blank line and its title followed by a colon.
        out << QString() << section.Title + u':';
        if (!section.Text.isEmpty())
            out << Wrap(section.Text, kWidth - kIndent, kIndent);
        AppendItems(out, section.Items);
    }
    out << QString() << (help.Examples.size() > 1 ? QStringLiteral("Examples:") : QStringLiteral("Example:"));
    // A long example goes on over shell continuation lines.
    for (const QString &example : help.Examples) {
        // The width leaves room for the four-blank indent of continuation lines and the
        // two-character " \" suffix: 79 - 4 - 2 = 73.
        const QStringList lines = Wrap(example, kWidth - 2 * kIndent - 2, 0);
        for (int i = 0; i < lines.size(); ++i)
            out << QString(i == 0 ? kIndent : 2 * kIndent, u' ') + lines[i] +
                       (i + 1 < lines.size() ? QStringLiteral(" \\") : QString());
    }
    return out.join(u'\n') + u'\n';
}

QStringList KnownArgumentNames(const TCmdLineHelp &help)
{
    QStringList names;
    for (const THelpSection &section : help.Sections) {
        // Sections not flagged as arguments add no names.
        if (!section.Arguments)
            continue;
        for (const THelpItem &item : section.Items) {
            // The term contributes the part before '=', or the whole term when it has no '='. The
            // other names follow it. A name already present in another case is skipped, so the
            // first spelling is kept.
            for (const QString &name : QStringList{item.Term.section(u'=', 0, 0)} + item.OtherNames)
                if (!names.contains(name, Qt::CaseInsensitive))
                    names << name;
        }
    }
    return names;
}

namespace {

// Levenshtein distance kept in one row: after pass i, row[j] is the distance between the first i
// characters of a and the first j of b.
int EditDistance(const QString &a, const QString &b)
{
    std::vector<int> row(static_cast<size_t>(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<int>(j);
    for (int i = 1; i <= a.size(); ++i) {
        // diagonal holds the previous pass's value one column to the left, which is needed before
        // row[j - 1] is overwritten.
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[static_cast<size_t>(j)];
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // The minimum of deletion (above + 1), insertion (left + 1) and substitution or match
            // (diagonal + cost). Example: "sesion" against "session" gives 1.
            row[static_cast<size_t>(j)] = std::min({above + 1, row[static_cast<size_t>(j - 1)] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    // The last cell is the distance between the whole strings; with an empty b it equals a.size().
    return row.back();
}

} // namespace

QString ClosestName(const QString &name, const QStringList &known)
{
    constexpr int kMaxEdits = 2;
    QString best;
    // Starting above the limit means only candidates within two edits can win. The strict < keeps
    // the earliest of equally close names in list order.
    int bestDistance = kMaxEdits + 1;
    for (const QString &candidate : known) {
        // Both sides are lowered, so case differences cost nothing.
        const int distance = EditDistance(name.toLower(), candidate.toLower());
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}
