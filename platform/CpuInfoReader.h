#pragma once
// The processor's brand name from /proc/cpuinfo.
#include <QString>
#include <optional>

namespace kestrevane::platform {

class CpuInfoReader {
public:
    explicit CpuInfoReader(QString root = QStringLiteral("/"));
    // The first non-empty "model name" (x86), else "Hardware" or "Model" (ARM boards); nothing when
    // none is found or the file is unreadable.
    std::optional<QString> brand() const;
    static std::optional<QString> parseBrand(const QByteArray& text);

private:
    QString path_;
};

} // namespace kestrevane::platform
