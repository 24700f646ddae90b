#pragma once
// Small readers for single-value sysfs attribute files, shared by the power, hwmon, thermal,
// DRM and drive-temperature readers. Every read failure (missing file, EIO, ENODATA from a
// sensor that has nothing to report, garbage content) is an absent value, never an error.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kestrevane::platform::sysfs {

// The file's content with surrounding white space removed; absent when it cannot be read.
std::optional<QByteArray> readText(const QString& path);

// The file's content as a decimal integer (may be negative); absent when unreadable or not a
// whole number.
std::optional<qint64> readInt(const QString& path);

// The file's content as text, or an empty text when unreadable.
QString readString(const QString& path);

// The entries of a folder (files, folders and links, "." and ".." excluded), sorted with numbers
// inside names compared by value (hwmon2 before hwmon10). Empty when the folder is missing.
QStringList listEntries(const QString& dir);

// Parses a decimal integer from text with white space around it; absent for anything else.
std::optional<qint64> parseInt(const QByteArray& text);

} // namespace kestrevane::platform::sysfs
