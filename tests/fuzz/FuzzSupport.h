#pragma once
// Shared by the fuzz targets: log lines are dropped (a hostile input may log on every run), and a
// private scratch file lets the file decoders read each input through their real read path.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace fuzzsupport {

inline void dropLogLines(QtMsgType, const QMessageLogContext&, const QString&) {}

inline void silenceLog() { qInstallMessageHandler(&dropLogLines); }

// A file of this process under $TMPDIR (else /dev/shm, a memory file system where there is one, else
// /tmp), rewritten with each input.
class ScratchFile {
public:
    ScratchFile() {
        const char* tmp = std::getenv("TMPDIR");
        const char* folder = tmp && *tmp ? tmp : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(folder) + "/kestrevane-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            std::abort();
        }
        ::close(fd);
        path_ = pattern;
    }
    ~ScratchFile() { ::unlink(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    QString path() const { return QString::fromStdString(path_); }

    void write(const std::uint8_t* data, std::size_t size) const {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) {
            std::abort();
        }
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::write(fd, data + done, size - done);
            if (n <= 0) {
                std::abort();
            }
            done += std::size_t(n);
        }
        ::close(fd);
    }

private:
    std::string path_;
};

} // namespace fuzzsupport
