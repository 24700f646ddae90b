#pragma once
// Opening an outside address (a web page, a new e-mail) with the desktop. Only https and mailto
// addresses are ever handed on; no command line is built from an address. Views take the
// interface, so tests record what would have opened.
#include <QUrl>

namespace kestrevane {

// Whether `url` may leave the application: an https address with a host, or a mailto address.
bool isOpenableAddress(const QUrl& url);

class AddressOpener {
public:
    virtual ~AddressOpener() = default;
    // False when the address is refused or the desktop could not open it.
    virtual bool open(const QUrl& url) = 0;
};

// The desktop's handler (QDesktopServices).
class DesktopAddressOpener : public AddressOpener {
public:
    bool open(const QUrl& url) override;
};

}  // namespace kestrevane
