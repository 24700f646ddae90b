#include "core/JsonValues.h"

#include <limits>

namespace kestrevane::json {

const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) {
        return nullptr;
    }
    auto found = object.find(key);
    if (found == object.end()) {
        return nullptr;
    }
    return &*found;
}

std::optional<bool> boolValue(const Json& value) {
    if (!value.is_boolean()) {
        return std::nullopt;
    }
    return value.get<bool>();
}

std::optional<qint64> intValue(const Json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            auto unsignedValue = value.get<std::uint64_t>();
            if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) {
                return std::nullopt;
            }
            return static_cast<qint64>(unsignedValue);
        }
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        double real = value.get<double>();
        // 2^63 is the first double that no longer fits.
        if (!std::isfinite(real) || std::trunc(real) != real || real < -9223372036854775808.0 ||
            real >= 9223372036854775808.0) {
            return std::nullopt;
        }
        return static_cast<qint64>(real);
    }
    return std::nullopt;
}

std::optional<double> doubleValue(const Json& value) {
    if (!value.is_number()) {
        return std::nullopt;
    }
    return value.get<double>();
}

std::optional<QString> stringValue(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    return fromStdString(value.get_ref<const std::string&>());
}

std::optional<QByteArray> base64Value(const Json& value) {
    if (!value.is_string()) {
        return std::nullopt;
    }
    const auto& encoded = value.get_ref<const std::string&>();
    auto result = QByteArray::fromBase64Encoding(QByteArray::fromStdString(encoded),
                                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return result.decoded;
}

namespace {
template <typename T, typename Fn>
std::optional<T> readWith(const Json& object, std::string_view key, Fn fn) {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return fn(*value);
}
} // namespace

std::optional<bool> readBool(const Json& object, std::string_view key) {
    return readWith<bool>(object, key, boolValue);
}
std::optional<qint64> readInt(const Json& object, std::string_view key) {
    return readWith<qint64>(object, key, intValue);
}
std::optional<double> readDouble(const Json& object, std::string_view key) {
    return readWith<double>(object, key, doubleValue);
}
std::optional<QString> readString(const Json& object, std::string_view key) {
    return readWith<QString>(object, key, stringValue);
}
std::optional<QByteArray> readBase64(const Json& object, std::string_view key) {
    return readWith<QByteArray>(object, key, base64Value);
}

Json text(const QString& value) { return Json(toStdString(value)); }
Json text(QStringView value) { return Json(value.toUtf8().toStdString()); }
Json base64(const QByteArray& bytes) { return Json(bytes.toBase64().toStdString()); }

std::string toStdString(const QString& value) { return value.toUtf8().toStdString(); }
QString fromStdString(const std::string& value) {
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QByteArray dumpCompact(const Json& value) {
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<Json> parse(const QByteArray& bytes) {
    Json result = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (result.is_discarded()) {
        return std::nullopt;
    }
    return result;
}

} // namespace kestrevane::json
