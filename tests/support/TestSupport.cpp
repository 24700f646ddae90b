/*
 * Resolves fixture paths and pins process-wide settings for the length of a scope. The scoped
 * constructors save the current value before setting the new one, and their destructors put it
 * back, so nested objects must end in reverse order of creation.
 */
#include "support/TestSupport.h"

#include <QDir>
#include <QTimeZone>
#include <cstdlib>
#include <ctime>

namespace testsupport {

QString fixturePath(const QString& relative) {
    return QDir(QStringLiteral(KESTREVANE_FIXTURE_DIR)).filePath(relative);
}

ScopedLocale::ScopedLocale(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
ScopedLocale::~ScopedLocale() { QLocale::setDefault(previous_); }

ScopedTimeZone::ScopedTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
        previous_ = old;
        // Keeps an unset variable apart from one set to an empty string; the destructor unsets
        // only the former.
        hadPrevious_ = true;
    }
    ::setenv("TZ", zone, 1);
    ::tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
    if (hadPrevious_) {
        ::setenv("TZ", previous_.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

ScopedEnv::ScopedEnv(const char* name, const QString& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        previous_ = old;
        hadPrevious_ = true;
    }
    ::setenv(name, value.toUtf8().constData(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (hadPrevious_) {
        ::setenv(name_.c_str(), previous_.c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

} // namespace testsupport
