#pragma once
// A passive grab of one key with modifiers on the root window: the global shortcut. The grab is
// repeated for the Caps Lock and Num Lock variants so the key works with either on. Another
// client holding the same combination makes the X server refuse the grab with BadAccess.
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrevane::x11 {

// Well-known key symbols the grab needs.
namespace keysym {
inline constexpr uint32_t s = 0x0073;
inline constexpr uint32_t d = 0x0064;
inline constexpr uint32_t m = 0x006d;
}  // namespace keysym

// The modifier masks the keyboard maps Alt, Super and Num Lock to (Mod1, Mod4 and Mod2 on
// almost every layout).
struct ModifierMasks {
    uint16_t alt = XCB_MOD_MASK_1;
    uint16_t super = XCB_MOD_MASK_4;
    uint16_t numLock = XCB_MOD_MASK_2;
};

// One grabbed combination: the key code and the exact modifiers, besides Lock and Num Lock.
struct KeyCombination {
    xcb_keycode_t keycode = 0;
    uint16_t modifiers = 0;
    uint16_t numLock = XCB_MOD_MASK_2;

    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

// True only for a key press that came from the server (not sent by a client) with this key code
// and exactly these modifiers; Lock, Num Lock and pointer buttons are ignored.
bool isPressOf(const xcb_generic_event_t* event, const KeyCombination& combination);

class KeyGrab {
public:
    enum class Result { grabbed, heldByAnotherClient, noSuchKey, failed, unavailable };

    // `connection` may be null (no X server): every grab is then unavailable.
    KeyGrab(xcb_connection_t* connection, std::optional<xcb_window_t> root);
    ~KeyGrab();
    KeyGrab(const KeyGrab&) = delete;
    KeyGrab& operator=(const KeyGrab&) = delete;

    // Control + Alt + Super + the key of `keysym`. Releases what was grabbed before, first.
    Result grabControlAltSuper(uint32_t keysym);
    void release();

    const std::optional<KeyCombination>& grabbed() const { return grabbed_; }
    // Whether `event` is a press of the grabbed combination.
    bool matches(const xcb_generic_event_t* event) const;

private:
    std::optional<xcb_keycode_t> keycodeFor(uint32_t keysym) const;
    ModifierMasks modifierMasks() const;
    std::vector<uint16_t> variants(uint16_t modifiers, uint16_t numLock) const;

    xcb_connection_t* connection_;
    std::optional<xcb_window_t> root_;
    std::optional<KeyCombination> grabbed_;
};

}  // namespace kestrevane::x11
