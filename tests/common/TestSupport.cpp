/*
 * File, environment and heap helpers for tests. HeapInUse picks its source at compile time: under
 * AddressSanitizer the sanitizer's allocator replaces malloc and is queried directly, otherwise
 * glibc's mallinfo2 counts are used.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// Covers GCC's __SANITIZE_ADDRESS__ and Clang's __has_feature test alike.
#define QM_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_OWN_ALLOCATOR 1
#endif
#endif
#if defined(QM_OWN_ALLOCATOR)
// From the sanitizers' allocator interface; g++ ships the runtime but not
// its header.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace TestSupport {

TempDir::TempDir() { EXPECT_TRUE(FDir.isValid()); }

// An empty name gives the folder itself.
QString TempDir::Path(const QString &name) const { return name.isEmpty() ? FDir.path() : FDir.filePath(name); }

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // An unreadable file gives the same empty result as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // ASSERT_TRUE returns only from WriteFile, not from the calling test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

QString PeerSetting(const char *name) { return qEnvironmentVariable(name); }

QString FakeOciLibrary()
{
    const QString fromEnvironment = qEnvironmentVariable("QM_FAKEOCI_LIBRARY");
    // A set but missing path falls through to the file beside the executable.
    if (!fromEnvironment.isEmpty() && QFileInfo::exists(fromEnvironment))
        return fromEnvironment;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/libfakeoci.so");
    return QFileInfo::exists(beside) ? beside : QString();
}

size_t HeapInUse()
{
#if defined(QM_OWN_ALLOCATOR)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // Counts both small blocks in use and large blocks mapped on their own.
    return info.uordblks + info.hblkhd; // small blocks in use and large mapped ones
#endif
}

} // namespace TestSupport
