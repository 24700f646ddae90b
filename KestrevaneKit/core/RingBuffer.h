#pragma once
// A fixed-capacity ring that keeps the newest `capacity` elements.
#include <cstddef>
#include <vector>

namespace kestrevane {

template <typename T>
struct RingBuffer {
    std::vector<T> storage;
    int oldest = 0;   // index of the oldest element once full; 0 until then
    int capacity = 0;

    RingBuffer() = default;
    explicit RingBuffer(int capacityLimit) : capacity(capacityLimit) {}

    friend bool operator==(const RingBuffer&, const RingBuffer&) = default;

    // Adds an element; once full it replaces the oldest. Nothing happens for capacity 0 or less.
    void append(T element) {
        if (capacity <= 0) {
            return;
        }
        if (static_cast<int>(storage.size()) < capacity) {
            storage.push_back(std::move(element));
            return;
        }
        storage[static_cast<std::size_t>(oldest)] = std::move(element);
        oldest = (oldest + 1) % capacity;
    }

    // The elements oldest first.
    std::vector<T> chronological() const {
        if (oldest == 0) {
            return storage;
        }
        std::vector<T> result;
        result.reserve(storage.size());
        result.insert(result.end(), storage.begin() + oldest, storage.end());
        result.insert(result.end(), storage.begin(), storage.begin() + oldest);
        return result;
    }

    std::size_t size() const { return storage.size(); }
    bool empty() const { return storage.empty(); }
};

} // namespace kestrevane
