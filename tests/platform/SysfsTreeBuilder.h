#pragma once
// Builds small throw-away sysfs trees for cases the recorded machine fixtures do not cover
// (garbage content, unreadable files, drivers with other attribute sets).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class SysfsTree {
public:
    SysfsTree() = default;
    QString root() const { return dir_.path(); }

    // Writes `content` (plus a newline, as the kernel does) to root/relative.
    void write(const QString& relative, const QByteArray& content) const
    {
        const QString path = dir_.path() + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(content + '\n');
        }
    }

    // Creates root/relative as something that exists but cannot be read as a file (stands in
    // for an attribute whose read fails, e.g. with ENODATA). A folder is used because file modes
    // do not stop a test that runs as root.
    void writeUnreadable(const QString& relative) const
    {
        QDir().mkpath(dir_.path() + u'/' + relative);
    }

    void remove(const QString& relative) const { QFile::remove(dir_.path() + u'/' + relative); }

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
