// Session files people send each other: the INI reading, the kind
// detection, the logon sections and the whole session load that follows
// (item maps, field maps, separators, column lists). The first byte picks
// the file's extension, the rest is the file.

#include "FuzzSupport.h"
#include "platform/UIniFile.h"
#include "mongo/UMongoLogonOption.h"
#include "targetdb/UOracleDBLogonOption.h"
#include "targetdb/UPostgresDBLogonOption.h"
#include "app/UQuillmere.h"
#include "session/USessionFileSetting.h"
#include "app/USessionObjectFactory.h"
#include "session/UTaskSession.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Every session builds its date parsers, whose expressions would each be
    // compiled to machine code for a handful of matches: interpreted, a load
    // takes a third of the time.
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
    Fuzz::InitProcess(argc, argv);
    // The application object owns the factories a session load reaches.
    TQuillmere::Instance(QStringLiteral("quillmere"), {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static QTemporaryDir dir;
    static const char *const extensions[] = {".uld", ".ulq", ".uls", ".ula"};
    const QString file = dir.filePath(QStringLiteral("fuzz") + QLatin1String(extensions[data[0] % 4]));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }

    Fuzz::Expect([&] {
        const TIniFile ini(file);
        for (const QString &section : ini.ReadSections()) {
            ini.ReadSectionValues(section);
            for (const QString &key : ini.ReadSection(section)) {
                Fuzz::Expect([&] { ini.ReadInteger(section, key, 0); });
                Fuzz::Expect([&] { ini.ReadBool(section, key, false); });
            }
        }
    });
    Fuzz::Expect([&] { DetectSessionSection(file); });
    Fuzz::Expect([&] { TMongoLogonOption().LoadFromIni(file, QStringLiteral("SourceDB")); });
    Fuzz::Expect([&] { TOracleDBLogonOption().LoadFromIni(file, QStringLiteral("TargetDB")); });
    Fuzz::Expect([&] { TPostgresDBLogonOption().LoadFromIni(file, QStringLiteral("TargetDB")); });
    Fuzz::Expect([&] {
        std::unique_ptr<TTaskSession> session = SessionObjectFactory()->LoadSession(file);
        session->GetDescription();
    });
    return 0;
}
