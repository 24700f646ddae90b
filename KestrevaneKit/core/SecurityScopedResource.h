#pragma once
// Access to a folder the user chose for the usage readers. A grant is the absolute path of that
// folder (UTF-8 bytes, stored where the saved access lives); opening checks that it still exists,
// is a folder and can be read. The object stands for the open access for as long as it lives.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace kestrevane {

// The grant for a chosen folder: its absolute, cleaned path as UTF-8 bytes.
QByteArray makeFolderGrant(const QString& chosenFolder);

class SecurityScopedResource {
public:
    struct OpenResult {
        std::unique_ptr<SecurityScopedResource> resource; // present on success
        QString error;                                    // a sentence for the user on failure
    };

    // Opens the grant; fails (no object) when it is empty, not an absolute path, or names
    // something that is missing, not a folder or not readable.
    static OpenResult open(const QByteArray& grant);

    SecurityScopedResource(const SecurityScopedResource&) = delete;
    SecurityScopedResource& operator=(const SecurityScopedResource&) = delete;
    ~SecurityScopedResource() = default;

    // The folder's absolute path.
    const QString& url() const { return url_; }
    // A fresh grant to save in place of the old one. Paths never go stale, so always absent.
    const std::optional<QByteArray>& refreshedBookmark() const { return refreshedBookmark_; }
    // Whether access was started (always, for an opened folder).
    bool didStartAccess() const { return didStartAccess_; }

private:
    explicit SecurityScopedResource(QString url) : url_(std::move(url)), didStartAccess_(true) {}

    QString url_;
    std::optional<QByteArray> refreshedBookmark_;
    bool didStartAccess_ = false;
};

} // namespace kestrevane
