#pragma once
// The setter rule of the observable stores: the value is always stored, and the caller is told
// whether it differed, so it emits its change signal only on a real change.
namespace kestrevane {

template <typename T>
bool storeField(T& field, const T& value) {
    const bool changed = !(field == value);
    field = value;
    return changed;
}

} // namespace kestrevane
