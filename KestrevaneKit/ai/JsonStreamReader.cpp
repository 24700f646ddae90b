#include "ai/JsonStreamReader.h"

#include <cstring>

namespace kestrevane {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

} // namespace

JsonStreamReader::JsonStreamReader(LogFile file) : file_(std::move(file)), buffer_(new char[kBufferBytes]) {}

bool JsonStreamReader::fill() {
    if (pos_ < end_) {
        return true;
    }
    if (failed_ || !file_.isOpen()) {
        return false;
    }
    QString error;
    const long long n = file_.readAt(offset_, buffer_.get(), kBufferBytes, &error);
    if (n <= 0) {
        failed_ = n < 0;
        return false;
    }
    offset_ += static_cast<std::uint64_t>(n);
    pos_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
}

void JsonStreamReader::take(std::size_t end, std::string* out) {
    if (out != nullptr) {
        out->append(buffer_.get() + pos_, end - pos_);
    }
    pos_ = end;
}

int JsonStreamReader::peek() {
    while (fill()) {
        while (pos_ < end_ && isSpace(buffer_[pos_])) {
            ++pos_;
        }
        if (pos_ < end_) {
            return static_cast<unsigned char>(buffer_[pos_]);
        }
    }
    return -1;
}

bool JsonStreamReader::consume(char expected) {
    if (peek() != static_cast<unsigned char>(expected)) {
        return false;
    }
    ++pos_;
    return true;
}

bool JsonStreamReader::value(std::string* out) {
    const int first = peek();
    if (first < 0) {
        return false;
    }
    if (first == '"') {
        return string(out);
    }
    if (first == '{' || first == '[') {
        return container(out);
    }
    return scalar(out);
}

// From the opening quote through the closing one.
bool JsonStreamReader::string(std::string* out) {
    take(pos_ + 1, out);
    bool escaped = false;
    while (fill()) {
        if (escaped) {
            take(pos_ + 1, out);
            escaped = false;
            continue;
        }
        const char* start = buffer_.get() + pos_;
        const std::size_t left = end_ - pos_;
        const void* quote = std::memchr(start, '"', left);
        const std::size_t untilQuote = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - start) : left;
        const void* backslash = std::memchr(start, '\\', untilQuote);
        if (backslash != nullptr) {
            take(pos_ + static_cast<std::size_t>(static_cast<const char*>(backslash) - start) + 1, out);
            escaped = true;
        } else if (quote != nullptr) {
            take(pos_ + untilQuote + 1, out);
            return true;
        } else {
            take(end_, out);
        }
    }
    return false;
}

// From the opening bracket through the matching closing one.
bool JsonStreamReader::container(std::string* out) {
    int depth = 0;
    while (fill()) {
        std::size_t i = pos_;
        for (; i < end_; ++i) {
            const char c = buffer_[i];
            if (c == '"') {
                break;
            }
            if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                take(i + 1, out);
                return true;
            }
        }
        take(i, out);
        if (i < end_ && !string(out)) {
            return false;
        }
    }
    return false;
}

bool JsonStreamReader::scalar(std::string* out) {
    bool any = false;
    while (fill()) {
        std::size_t i = pos_;
        while (i < end_ && !isSpace(buffer_[i]) && buffer_[i] != ',' && buffer_[i] != '}' && buffer_[i] != ']') {
            ++i;
        }
        any = any || i > pos_;
        take(i, out);
        if (i < end_) {
            break;
        }
    }
    return any;
}

bool JsonStreamReader::members(const std::function<bool(std::string_view key)>& member) {
    if (!consume('{')) {
        return false;
    }
    if (consume('}')) {
        return true;
    }
    for (;;) {
        std::string key;
        if (peek() != '"' || !string(&key) || !consume(':')) {
            return false;
        }
        if (!member(key)) {
            return false;
        }
        if (consume('}')) {
            return true;
        }
        if (!consume(',')) {
            return false;
        }
    }
}

} // namespace kestrevane
