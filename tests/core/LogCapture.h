/*
 * Replaces the Qt message handler while an object lives and keeps each message's text in arrival
 * order, so a test can count lines containing a fragment. Qt takes a plain function pointer, so
 * the static handler reaches the object through current().
 */
#pragma once
// Collects the application's log lines while alive.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

class LogCapture {
public:
    LogCapture() {
        current() = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& lines() const { return lines_; }
    int count(const QString& fragment) const {
        int n = 0;
        for (const QString& line : lines_) {
            n += line.contains(fragment) ? 1 : 0;
        }
        return n;
    }

private:
    static LogCapture*& current() {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (current() != nullptr) {
            // Only the text is kept; nothing is passed on to previous_.
            current()->lines_.append(message);
        }
    }

    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};

} // namespace testsupport
