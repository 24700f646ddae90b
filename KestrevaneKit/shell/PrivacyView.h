#pragma once
// The privacy statement: a title, four short sections in a scrolling body, the support e-mail
// link, the full policy link when the build names an https policy page, and Done. It uses the
// desktop's own text styles and colours (light or dark), not the application's skin and accent.
#include "core/Appearance.h"
#include "core/BundleInfo.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kestrevane {

class AddressOpener;

class PrivacyView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize fixedSize{364, 440};

    PrivacyView(Appearance appearance, AddressOpener& opener, std::function<void()> dismiss,
                const BundleInfo& info = BundleInfo::main(), QWidget* parent = nullptr);

    // The desktop palette of the given scheme.
    void setAppearance(Appearance appearance);

    // The link captions in order (e-mail, then policy when present), for tests.
    QList<QLabel*> links() const { return links_; }
    QPushButton* doneButton() const { return done_; }

private:
    void addLink(const QString& caption, const QUrl& destination, QWidget* parent, QVBoxLayout* layout);

    AddressOpener& opener_;
    QList<QLabel*> links_;
    QList<QLabel*> bodies_;
    QPushButton* done_;
};

}  // namespace kestrevane
