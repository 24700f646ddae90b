#pragma once
// An address opener that opens nothing.
#include "core/AddressOpener.h"

class NoOpener : public kestrevane::AddressOpener {
public:
    bool open(const QUrl&) override { return false; }
};
