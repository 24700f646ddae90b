// Folder grants: the absolute path the user chose, checked when opened.
#include "core/SecurityScopedResource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane;

TEST(FolderAccess, AnExistingFolderOpens) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The added "/./" makes the raw path differ from its clean form, so the next check passes only
    // if makeFolderGrant normalises what it stores.
    QByteArray grant = makeFolderGrant(dir.path() + QStringLiteral("/./"));
    EXPECT_EQ(grant, QDir::cleanPath(dir.path()).toUtf8());
    auto opened = SecurityScopedResource::open(grant);
    ASSERT_NE(opened.resource, nullptr) << opened.error.toStdString();
    EXPECT_EQ(opened.resource->url(), QDir::cleanPath(dir.path()));
    EXPECT_FALSE(opened.resource->refreshedBookmark().has_value());
    EXPECT_TRUE(opened.resource->didStartAccess());
}

TEST(FolderAccess, BadGrantsFailWithAnExplanation) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file really exists, which separates "not a folder" from the "gone" row, whose path is
    // never created.
    const QString file = dir.filePath(QStringLiteral("plain.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    struct Case {
        QByteArray grant;
        const char* fragment;
    };
    // The explicit length 8 keeps the zero byte and the "b" behind it; without it the array would
    // end at "/tmp/a" and the row would test a plain absolute path. The hex row is a slash
    // followed by byte FF, which UTF-8 does not allow, so a leading slash alone is not enough.
    const Case cases[] = {
        {QByteArray(), "No folder"},
        {QByteArray("relative/path"), "not an absolute path"},
        {QByteArray("/tmp/a\0b", 8), "not an absolute path"},
        {QByteArray::fromHex("2fff"), "not an absolute path"}, // not UTF-8
        {dir.filePath(QStringLiteral("gone")).toUtf8(), "no longer exists"},
        {file.toUtf8(), "not a folder"},
    };
    for (const Case& c : cases) {
        auto opened = SecurityScopedResource::open(c.grant);
        EXPECT_EQ(opened.resource, nullptr) << c.grant.toStdString();
        EXPECT_TRUE(opened.error.contains(QLatin1String(c.fragment))) << opened.error.toStdString();
    }
}
