#pragma once
// The sensor key layer over hwmon: every hwmon channel of the machine is offered as a
// four-character key with a description and a typed value, the way the sensors sampler's
// discovery and read passes expect a system management controller to answer. Besides the
// channel keys (named by the Linux catalogue) it answers "#KEY" (the number of keys, "ui32"),
// "FNum" (the number of fans, "ui8 "), "F<n>Ac" (fan n's speed) and "F<n>Mx" (fan n's maximum,
// where the driver reports one), and names the key at an index.
//
// A connection is immutable once opened, so background tasks may share it freely.
#include "samplers/SMCKey.h"
#include "samplers/SensorCatalogue.h"
#include "samplers/SensorCatalogueLinux.h"

#include <QString>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kestrevane::smc {

class Connection {
public:
    // Lists the hwmon chips under `sysRoot` (names and labels only, no sensor value); none when
    // the machine has no hwmon chip at all.
    static std::shared_ptr<const Connection> open(const QString& sysRoot = QStringLiteral("/sys"));
    static std::shared_ptr<const Connection> fromLayout(const SensorCatalog::LinuxLayout& layout);

    std::optional<KeyInfo> keyInfo(uint32_t code) const;
    // The value bytes of a key; absent when the key is unknown or its source cannot be read.
    std::optional<ValueBytes> readBytes(uint32_t code, const KeyInfo& info) const;
    std::optional<uint32_t> keyAtIndex(uint32_t index) const;
    uint32_t keyCount() const { return static_cast<uint32_t>(entries_.size()); }

    // The catalogue keys this machine's chips are named as (the Linux generation).
    const std::vector<SensorCatalog::Key>& catalogueKeys() const { return catalogue_; }

private:
    enum class Source { constant, channelValue, channelMaximum };
    struct Entry {
        uint32_t code = 0;
        KeyInfo info;
        Source source = Source::constant;
        platform::HwmonChannel channel;
        ValueBytes constant{};
    };

    void add(Entry entry);

    std::vector<Entry> entries_;
    std::unordered_map<uint32_t, size_t> byCode_;
    std::vector<SensorCatalog::Key> catalogue_;
};

// The controller operations, over a connection (null = no connection: every call fails).
std::optional<KeyInfo> smcKeyInfo(const Connection* connection, uint32_t code);
// Reads and decodes a key's value with its description; absent when the read fails or the
// description's size is 0.
std::optional<double> smcReadBytes(const Connection* connection, uint32_t code, const KeyInfo& info);
std::optional<uint32_t> smcKeyAtIndex(const Connection* connection, uint32_t index);

} // namespace kestrevane::smc
