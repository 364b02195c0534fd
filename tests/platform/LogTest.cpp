/*
 * Checks the logging layer: loggers looked up by name, level texts, and the file and memory
 * appenders. A logger passes each message to its attached appenders, and each appender filters by
 * its own minimum level and formats the line itself. The file appender writes a bracketed
 * timestamp, the level text and a tab before the message. The memory appender trims its text only
 * now and then, not on every append. The last test covers the error report shown after a run,
 * which needs StartLogging before it and StopLogging after it.
 */
#include "TestSupport.h"
#include "platform/UExceptions.h"
#include "platform/UFileLogAppender.h"
#include "platform/ULog.h"
#include "platform/UMemoryLogAppender.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(Log, LoggersAreFoundWithoutRegardToCaseAndGlobalIsTheDefault)
{
    EXPECT_EQ(&GetLogger("CMDLINE"), &GetLogger("cmdline"));
    EXPECT_EQ(&GetLogger(), &GetLogger("global"));
    EXPECT_NE(&GetLogger("cmdline"), &GetLogger());
}

TEST(Log, LevelTexts)
{
    EXPECT_EQ(LogLevelText(LogLevel::Debug), "[debug]");
    EXPECT_EQ(LogLevelText(LogLevel::Info), "[info]");
    EXPECT_EQ(LogLevelText(LogLevel::Warn), "[warn]");
    EXPECT_EQ(LogLevelText(LogLevel::Error), "[error]");
    EXPECT_EQ(LogLevelText(LogLevel::Fatal), "[fatal]");
    // A level value outside the enum falls back to the debug text.
    EXPECT_EQ(LogLevelText(static_cast<LogLevel>(9)), "[debug]");
}

TEST(Log, FileLinesHaveTheTimestampLevelAndMessageAndRespectMinLevel)
{
    TestSupport::TempDir dir;
    const QString path = dir.Path("run.log");
    TLogger logger("test-file");
    TFileLogAppender appender(path);
    appender.SetInfoLevel();
    logger.AddAppender(&appender);

    logger.Debug("hidden");
    logger.Info(QString::fromUtf8("written ü"));
    logger.Error("bad");
    logger.RemoveAppender(&appender);
    logger.Error("after detach");

    const QString text = QString::fromUtf8(TestSupport::ReadFile(path));
    // Every line ends in CRLF, so two written lines split into three parts with an empty last one.
    // The debug line is under the info level, and the error after RemoveAppender never reaches the
    // file.
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    EXPECT_TRUE(lines[2].isEmpty());
    // Capture 1 is the level word and capture 2 the message; the timestamp ends in milliseconds
    // after a colon.
    const QRegularExpression format(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\] \[(info|error)\]\t(.*)$)");
    EXPECT_EQ(format.match(lines[0]).captured(2), QString::fromUtf8("written ü"));
    EXPECT_EQ(format.match(lines[1]).captured(1), "error");
}

TEST(Log, LoggerWithoutAppendersSwallowsMessages)
{
    TLogger logger("nobody");
    EXPECT_NO_THROW(logger.Error("nothing happens"));
}

TEST(Log, UnwritableFileRaisesInOutError)
{
    TestSupport::TempDir dir;
    EXPECT_THROW(AppendLogLine(dir.Path("missing/dir/x.log"), "x"), EInOutError);
    // An empty file name is a no-op rather than an error.
    EXPECT_NO_THROW(AppendLogLine(QString(), "empty name writes nothing"));
}

TEST(Log, MemoryLinesAndCoarseTrimming)
{
    TMemoryLogAppender memory(1024);
    TLogger logger("test-memory");
    logger.AddAppender(&memory);
    logger.Info("first");
    // Memory lines differ from file lines: the timestamp has no brackets and a tab separates it
    // from the level.
    const QRegularExpression format(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\t\[info\]\tfirst\r\n$)");
    EXPECT_TRUE(format.match(memory.GetText()).hasMatch()) << memory.GetText().toStdString();

    for (int i = 1; i < 1000; ++i)
        logger.Error(QString("message %1").arg(i));
    // 1,000 appends: the check has not run yet, so the text has grown.
    const QString before = memory.GetText();
    EXPECT_GT(before.size(), 1024);
    logger.Error("message 1000");
    // The 1,001st append ran the check: "......" and the last 1,018 characters.
    const QString after = memory.GetText();
    const QString lastLine = after.mid(after.lastIndexOf("\r\n", -3) + 2);
    // The kept text is 6 dots plus 1018 characters, which is 1024, the capacity given to the
    // appender.
    EXPECT_EQ(after, "......" + (before + lastLine).right(1018));
    EXPECT_TRUE(after.endsWith("message 1000\r\n"));
    logger.Error("grows again until the next check");
    // Right after a trim, new appends push the size past the capacity again, since the next check
    // comes only later.
    EXPECT_GT(memory.GetText().size(), 1024);
    memory.Clear();
    EXPECT_TRUE(memory.GetText().isEmpty());
}

TEST(Log, ReportLoggedErrorsOnlyWhenTheErrorMemoryLogHasText)
{
    QStringList reports;
    SetErrorReportHandler([&](const QString &m) { reports << m; });
    ReportLoggedErrors("Convert Has Exception.");  // no window run: no error log
    StartLogging("QuillmereTest");
    ReportLoggedErrors("Convert Has Exception.");
    GetLogger().Debug("debug only");
    ReportLoggedErrors("Convert Has Exception.");
    GetLogger().Error("boom");
    ReportLoggedErrors("Convert Has Exception.");
    ReportLoggedErrors("Convert Has Exception.");
    StopLogging();
    SetErrorReportHandler(nullptr);
    // Only the call after the Error line reports. The calls before logging starts, before any
    // message and after only a debug line report nothing, and a second call on the same error adds
    // no second report.
    EXPECT_EQ(reports, QStringList({"Convert Has Exception."}));
}
