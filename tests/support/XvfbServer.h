#pragma once
// A private Xvfb server for the tests that need a real X server; stopped when the object goes.
#include <QString>

#include <sys/types.h>

namespace testsupport {

class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Whether the server started; `display()` is then its name, e.g. ":42".
    bool running() const { return pid_ > 0 && !display_.isEmpty(); }
    const QString& display() const { return display_; }
    const QString& problem() const { return problem_; }

private:
    pid_t pid_ = -1;
    QString display_;
    QString problem_;
};

}  // namespace testsupport
