#pragma once
// Helpers shared by the tests: fixture paths, locale and time-zone pinning, temporary folders.
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace testsupport {

// Absolute path of a file or folder under tests/fixtures.
QString fixturePath(const QString& relative);

// Sets the default QLocale for the lifetime of the object.
class ScopedLocale {
public:
    explicit ScopedLocale(const QLocale& locale);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale previous_;
};

// Sets TZ for the lifetime of the object (e.g. "Europe/Berlin").
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::string previous_;
    bool hadPrevious_ = false;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QString& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::string previous_;
    bool hadPrevious_ = false;
};

} // namespace testsupport
