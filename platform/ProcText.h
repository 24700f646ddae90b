#pragma once
// Small helpers shared by the /proc and /sys readers: rooted paths, whole-file reads without Qt's
// file machinery (these run every tick), and tolerant number parsing.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <optional>

namespace kestrevane::platform {

// `relative` (no leading slash) below `root`; an empty root means "/".
QString rootedPath(const QString& root, const QString& relative);

enum class ReadError { none, missing, denied, other };

// What a failed open or read means: ENOENT, ESRCH (a process gone) and ENOTDIR read as missing,
// EACCES and EPERM as denied, anything else as other.
ReadError readErrorOf(int error);

struct FileText {
    QByteArray bytes;
    ReadError error = ReadError::none;
    bool ok() const { return error == ReadError::none; }
};

// Reads a whole (small, virtual) file. `limit` caps the bytes read.
FileText readFileText(const QString& path, qsizetype limit = 1 << 20);
// Same, for a path already encoded as bytes (avoids conversions in hot loops).
FileText readFileText(const char* path, qsizetype limit = 1 << 20);

// Convenience: the bytes, or nothing when the file could not be read.
std::optional<QByteArray> readFileBytes(const QString& path, qsizetype limit = 1 << 20);

// Parses a whole token as an unsigned decimal; nothing when it is empty, has other characters,
// or overflows 64 bits.
std::optional<std::uint64_t> parseUnsigned(QByteArrayView token);
// Parses a whole token as a signed decimal.
std::optional<std::int64_t> parseSigned(QByteArrayView token);
// Parses a whole token as a finite floating-point number (C locale).
std::optional<double> parseDouble(QByteArrayView token);

// Splits on runs of spaces and tabs, dropping empty pieces.
QList<QByteArrayView> splitFields(QByteArrayView line);

// Calls f(line) for each line (without its newline).
template <class F>
void forEachLine(QByteArrayView text, F&& f) {
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0) end = n;
        f(text.sliced(start, end - start));
        start = end + 1;
    }
}

// Whether the text holds a whole line (its newline read) beginning with each of `starts`; a start
// that is not the text's first line begins with "\n". For a reader to stop once its lines are in.
bool holdsWholeLines(QByteArrayView text, std::initializer_list<QByteArrayView> starts);

// For kernel files listing a short record a line (diskstats, net/dev), as a KeptFile `enough`
// rule: the kernel fills a read with whole lines until the next would overflow its buffer of at
// least a page, so a first read under 3 KiB that ends with a line is the whole file, and the read
// that would find the end is not needed. A longer text is read on to the end.
bool wholeAfterAShortFirstRead(QByteArrayView textSoFar);

// Names of the entries of a folder (no "." or ".."), unsorted; empty when unreadable.
QStringList folderEntries(const QString& path);

} // namespace kestrevane::platform
