/*
 * Answers four-character sensor keys from hwmon channels. open() lists the chips and fromLayout()
 * turns them into a fixed table of entries, reached by code through byCode_ or by position.
 * Descriptions and constants come from that table, while a channel's value is read from hwmon at
 * each request and encoded as a float. The free functions at the end add the null check and the
 * decoding.
 */
#include "samplers/SMCConnection.h"

#include "platform/HwmonReader.h"

namespace kestrevane::smc {

using platform::HwmonReader;

std::shared_ptr<const Connection> Connection::open(const QString& sysRoot)
{
    const auto chips = HwmonReader(sysRoot).chips();
    if (chips.empty()) {
        return nullptr;
    }
    return fromLayout(SensorCatalog::linuxLayout(chips, SensorCatalog::readCoreKinds(sysRoot)));
}

// byCode_ stores positions in entries_, so entries may only be appended: removing or reordering
// them would make codes point at the wrong entry.
void Connection::add(Entry entry)
{
    if (byCode_.count(entry.code) != 0) {
        return; // first one wins; the catalogue never names two channels alike
    }
    byCode_[entry.code] = entries_.size();
    entries_.push_back(std::move(entry));
}

std::shared_ptr<const Connection> Connection::fromLayout(const SensorCatalog::LinuxLayout& layout)
{
    auto connection = std::shared_ptr<Connection>(new Connection());
    const KeyInfo floatInfo{4, typeFlt};
    // At most ten fans, numbered 0 to 9, keep the number to one digit: "F9Ac" has four characters,
    // "F10Ac" would have five.
    const size_t fanCount = std::min<size_t>(layout.fans.size(), 10);

    Entry fanNumber;
    fanNumber.code = fourCharCode(QStringLiteral("FNum"));
    fanNumber.info = {1, typeUi8};
    fanNumber.constant = encodeUi8(static_cast<uint8_t>(fanCount));
    connection->add(fanNumber);

    for (const auto& named : layout.catalogue) {
        connection->add({fourCharCode(named.key.key), floatInfo, Source::channelValue, named.channel, {}});
        connection->catalogue_.push_back(named.key);
    }
    for (const auto& ssd : layout.ssd) {
        connection->add({fourCharCode(ssd.key.key), floatInfo, Source::channelValue, ssd.channel, {}});
    }
    for (size_t i = 0; i < fanCount; ++i) {
        const auto& channel = layout.fans[i];
        connection->add({fourCharCode(QStringLiteral("F%1Ac").arg(i)), floatInfo, Source::channelValue, channel, {}});
        // A fan without a maximum gets no such key, so asking for it reports an unknown key
        // instead of a zero.
        if (!channel.maxPath.isEmpty()) {
            connection->add({fourCharCode(QStringLiteral("F%1Mx").arg(i)), floatInfo, Source::channelMaximum, channel, {}});
        }
    }
    Entry count;
    count.code = fourCharCode(QStringLiteral("#KEY"));
    count.info = {4, typeUi32};
    connection->add(count);
    // "#KEY" counts every key, itself included.
    connection->entries_.back().constant = encodeUi32(static_cast<uint32_t>(connection->entries_.size()));
    return connection;
}

std::optional<KeyInfo> Connection::keyInfo(uint32_t code) const
{
    const auto it = byCode_.find(code);
    if (it == byCode_.end()) {
        return std::nullopt;
    }
    return entries_[it->second].info;
}

// The description passed in is checked only for a size of 0; the entry's source decides how the
// bytes are made.
std::optional<ValueBytes> Connection::readBytes(uint32_t code, const KeyInfo& info) const
{
    const auto it = byCode_.find(code);
    if (it == byCode_.end() || info.dataSize == 0) {
        return std::nullopt;
    }
    const Entry& entry = entries_[it->second];
    switch (entry.source) {
    case Source::constant:
        return entry.constant;
    case Source::channelValue:
        if (const auto value = HwmonReader::readValue(entry.channel)) {
            return encodeFloat(static_cast<float>(*value));
        }
        return std::nullopt;
    case Source::channelMaximum:
        if (const auto value = HwmonReader::readMaximum(entry.channel)) {
            return encodeFloat(static_cast<float>(*value));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Positions follow the order of adding: FNum is at 0 and #KEY at keyCount() - 1.
std::optional<uint32_t> Connection::keyAtIndex(uint32_t index) const
{
    if (index >= entries_.size()) {
        return std::nullopt;
    }
    return entries_[index].code;
}

std::optional<KeyInfo> smcKeyInfo(const Connection* connection, uint32_t code)
{
    return connection ? connection->keyInfo(code) : std::nullopt;
}

// The bytes are decoded by the caller's description, so pass the one smcKeyInfo gave for the same
// code; another type would misread them.
std::optional<double> smcReadBytes(const Connection* connection, uint32_t code, const KeyInfo& info)
{
    if (!connection || info.dataSize == 0) {
        return std::nullopt;
    }
    const auto bytes = connection->readBytes(code, info);
    if (!bytes) {
        return std::nullopt;
    }
    return decodeValue(*bytes, info);
}

std::optional<uint32_t> smcKeyAtIndex(const Connection* connection, uint32_t index)
{
    return connection ? connection->keyAtIndex(index) : std::nullopt;
}

} // namespace kestrevane::smc
