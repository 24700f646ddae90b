#pragma once
// Shared by the state file tests: the fake clock's stamp and plain file reads and writes in a
// temporary data folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace testsupport {

// 2024-03-05 06:07:08 UTC (the tests run in UTC), and how it appears in names set aside.
inline constexpr double stampSeconds = 731311628.0;
inline const QString stamp = QStringLiteral("20240305-060708");

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Writes `bytes` to `path` (creating its folder) with `permissions`.
inline void writeFile(const QString& path, const QByteArray& bytes, mode_t permissions = 0644) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), permissions), 0);
}

} // namespace testsupport
