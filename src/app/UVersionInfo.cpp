/*
 * Builds the --version text from the product version fixed at build time and from the libraries as
 * linked or loaded at run time. Compilation stops if the build does not define QM_VERSION. A
 * library that fails to load adds an explanatory line instead of failing the whole text.
 */
#include "app/UVersionInfo.h"

#include "platform/UExceptions.h"
#include "platform/uni/UOciLibrary.h"

#include <QStringList>
#include <libpq-fe.h>
#include <libssh/libssh.h>
#include <openssl/crypto.h>

#ifndef QM_VERSION
#error "QM_VERSION is set by the build from the project version"
#endif

namespace {

QString LibpqVersion()
{
    // PostgreSQL 10 and later: major * 10000 + minor.
    const int version = PQlibVersion();
    // For example, 120005 prints as "12.5".
    return QStringLiteral("%1.%2").arg(version / 10000).arg(version % 10000);
}

QString OracleClientLine()
{
    // The path is resolved before the try, so it can be shown in the success line.
    const QString path = OciLibrary::ResolvePath(QString());
    try {
        const QString version = OciLibrary::ClientVersion(OciLibrary::Load(path));
        return QStringLiteral("Oracle client ") + (version.isEmpty() ? QStringLiteral("(version unknown)") : version) +
               QStringLiteral(" (") + path + u')';
    } catch (const std::exception &e) {
        // Only the first line of the error message is kept, so the failure stays on one output
        // line.
        return QStringLiteral("Oracle client: not loadable: ") + ExceptionMessage(e).section(u'\n', 0, 0);
    }
}

} // namespace

QString ProductVersion() { return QStringLiteral(QM_VERSION); }

QString VersionText()
{
    QStringList lines;
    lines << QStringLiteral("Quillmere ") + ProductVersion();
    lines << QStringLiteral("Qt ") + QString::fromLatin1(qVersion());
    lines << QString::fromLatin1(OpenSSL_version(OPENSSL_VERSION));
    lines << QStringLiteral("libpq ") + LibpqVersion();
    lines << QStringLiteral("libssh ") + QString::fromLatin1(ssh_version(0));
    lines << OracleClientLine();
    // Lines are joined with LF, and the text ends with a final newline.
    return lines.join(u'\n') + u'\n';
}
