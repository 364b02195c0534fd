/*
 * Turns a TBatchCommand into batch text and checks it. The POSIX form is run under /bin/sh, with a
 * script written in place of the program that records the arguments it receives. The Windows form
 * is compared as text. ShellQuote is checked on its own by letting sh print what it unquotes.
 * Hostile folder names feed the executable, session, log and script paths at once.
 */
#include "TestSupport.h"
#include "batch/UBatchFileWriter.h"
#include "platform/UExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

// The batch file in its two forms: whatever a path holds, the program it
// starts gets exactly the two intended arguments.
namespace {

// Folder names of the hostile kinds a user can give a folder.
const QStringList HostileNames{
    QStringLiteral("with blanks"),   QStringLiteral("it's \"quoted\""), QStringLiteral("$HOME and ${PATH}"),
    QStringLiteral("`id` $(id)"),    QStringLiteral("Müller Ærø 東京"), QStringLiteral("a;b|c&d>e<f*?"),
    QStringLiteral("back\\slash!"),  QStringLiteral("-dash"),           QStringLiteral("line\nbreak")};

// A stand-in for the executable that writes each argument it gets, each
// ended by NUL, into $QM_ARGS_OUT.
QString WriteStandIn(const QString &folder)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/stand in 'q'");
    // Each argument ends in NUL rather than a line break because one hostile name holds a line
    // break, which a newline-separated record could not tell apart.
    TestSupport::WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$QM_ARGS_OUT\"\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Runs the script under /bin/sh with QM_ARGS_OUT pointing at argsOut and returns the arguments
// recorded there; a timeout or nonzero exit fails the test.
QStringList RunScript(const QString &script, const QString &argsOut)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QM_ARGS_OUT"), argsOut);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("/bin/sh"), {script});
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // For two arguments the file reads a, NUL, b, NUL, which splits into a, b and one empty
    // trailing entry.
    QStringList args = QString::fromUtf8(TestSupport::ReadFile(argsOut)).split(QChar(0));
    args.removeLast(); // after the last NUL
    return args;
}

} // namespace

TEST(BatchFileWriter, TheShellScriptGivesTheProgramExactlyItsTwoArgumentsWhateverThePathsHold)
{
    TestSupport::TempDir dir;
    for (const QString &name : HostileNames) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = dir.Path(name);
        TBatchCommand command;
        command.Executable = WriteStandIn(folder);
        command.SessionFile = folder + QStringLiteral("/sales ") + name + QStringLiteral(".uld");
        command.LogFile = folder + QStringLiteral("/sales ") + name + QStringLiteral(".log");
        const QString script = folder + QStringLiteral("/run ") + name + QStringLiteral(".sh");
        WriteBatchFileText(script, TBatchFileForm::PosixShell, command);

        const QByteArray text = TestSupport::ReadFile(script);
        EXPECT_TRUE(text.startsWith("#!/bin/sh\nexec '")) << text.toStdString();
        // The mask keeps the owner, user, group and other bits. Owner and user both show rwx
        // because the file belongs to the current user, and group and other must stay clear.
        EXPECT_EQ(QFileInfo(script).permissions() & 0x7777, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                  QFileDevice::ExeOwner | QFileDevice::ReadUser |
                                                                  QFileDevice::WriteUser | QFileDevice::ExeUser);
        EXPECT_EQ(RunScript(script, dir.Path(QStringLiteral("args"))),
                  (QStringList{"session=" + command.SessionFile, "logfile=" + command.LogFile}));
        // Nothing the script's shell expanded ran: no file appeared beside it.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2);
    }
}

// $HOME, the backticks and the single quote pass through unchanged inside the double quotes. The %
// is doubled to %% so the command interpreter does not read it as a variable, and the line ends in
// CRLF.
TEST(BatchFileWriter, TheCommandFileIsTheOneQuotedLineWithTwoBlanksAfterTheProgram)
{
    TBatchCommand command;
    command.Executable = QStringLiteral(R"(C:\Program Files\Quillmere\quillmere.exe)");
    command.SessionFile = QStringLiteral(R"(D:\my sessions\it's $HOME `x` Müller.uld)");
    command.LogFile = QStringLiteral(R"(D:\my sessions\100% done.log)");
    EXPECT_EQ(QString::fromLocal8Bit(BatchFileText(TBatchFileForm::WindowsCommand, command)),
              QStringLiteral(R"("C:\Program Files\Quillmere\quillmere.exe"  session="D:\my sessions\it's $HOME `x` )"
                             R"(Müller.uld" logfile="D:\my sessions\100%% done.log")") +
                  QStringLiteral("\r\n"));
}

TEST(BatchFileWriter, ACommandFileRefusesAPathItCouldNotQuote)
{
    // A double quote would end the quoted path early and a line break would end the command line,
    // so both must be refused with EInOutError naming the path.
    for (const QString &bad : {QStringLiteral(R"(D:\a"b.uld)"), QStringLiteral("D:\\a\r\nb.uld")}) {
        TBatchCommand command;
        command.Executable = QStringLiteral(R"(C:\q.exe)");
        command.SessionFile = bad;
        command.LogFile = QStringLiteral(R"(D:\a.log)");
        try {
            BatchFileText(TBatchFileForm::WindowsCommand, command);
            ADD_FAILURE() << "accepted " << bad.toStdString();
        } catch (const EInOutError &e) {
            EXPECT_EQ(ExceptionMessage(e), QStringLiteral("The path \"%1\" cannot be written into a batch file.").arg(bad));
        }
    }
}

TEST(BatchFileWriter, ShellQuotingSurvivesTheShellRoundTrip)
{
    // The empty string must still come back as one empty argument, and the lone and repeated
    // single quotes with a backslash test quoting of the quote character itself.
    for (const QString &text : HostileNames + QStringList{QString(), QStringLiteral("'"), QStringLiteral("''\\'")}) {
        QProcess process;
        // printf '%s' prints its argument untouched, unlike echo, which may treat backslashes or a
        // leading dash specially.
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), "printf '%s' " + ShellQuote(text)});
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()), text);
    }
}
