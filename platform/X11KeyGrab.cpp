/*
 * Grabs one key with Control, Alt and Super on the root window and recognises its presses. A grab
 * first looks up the key's code and the modifier masks in the server's keyboard tables, then sends
 * one request for each Lock and Num Lock variant and waits for all the answers. The combination is
 * kept in grabbed_, which release uses to undo the same variants and matches uses to test events.
 * Anything short of all variants succeeding is rolled back, so grabbed_ holds a value after a grab
 * call only if that call returned grabbed.
 */
#include "platform/X11KeyGrab.h"

#include <cstdlib>
#include <memory>

namespace kestrevane::x11 {

namespace {

constexpr uint8_t badAccess = 10;
constexpr uint32_t altL = 0xffe9;
constexpr uint32_t superL = 0xffeb;
constexpr uint32_t numLockSym = 0xff7f;

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of a reply or error that xcb allocated with malloc; null is fine and stays an
// empty pointer.
template <typename T>
Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

}  // namespace

bool isPressOf(const xcb_generic_event_t* event, const KeyCombination& combination) {
    if (event == nullptr || (event->response_type & 0x80) != 0 || event->response_type != XCB_KEY_PRESS) {
        return false;
    }
    const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event);
    // Control, Mod1 and Mod4 make 0x4c. A press with Caps Lock (0x02) and Num Lock on Mod2 (0x10)
    // arrives as 0x5e, and clearing those two bits gives 0x4c again. An added Shift (0x01) would
    // remain and fail the comparison.
    const uint16_t ignored = XCB_MOD_MASK_LOCK | combination.numLock;
    // The low byte holds the eight keyboard modifiers; the pointer button bits lie above it.
    const uint16_t keyboardModifiers = press->state & 0xff;
    return press->detail == combination.keycode &&
           (keyboardModifiers & static_cast<uint16_t>(~ignored)) == combination.modifiers;
}

KeyGrab::KeyGrab(xcb_connection_t* connection, std::optional<xcb_window_t> root)
    : connection_(connection), root_(root) {}

// The connection is not owned here and must still exist at this point if a grab is held.
KeyGrab::~KeyGrab() { release(); }

// Searches the whole keyboard table, so the lowest key code carrying the symbol in some column
// wins. The connection must not be null; grabControlAltSuper checks that before it calls this or
// modifierMasks.
std::optional<xcb_keycode_t> KeyGrab::keycodeFor(uint32_t keysym) const {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_keycode_t first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto reply = own(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, first, static_cast<uint8_t>(count)), nullptr));
    if (!reply) {
        return std::nullopt;
    }
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int perCode = reply->keysyms_per_keycode;
    // A letter's upper-case symbol may stand in the second column only.
    const uint32_t upper = keysym >= 'a' && keysym <= 'z' ? keysym - 0x20 : keysym;
    for (int code = 0; code < count; ++code) {
        for (int column = 0; column < perCode; ++column) {
            // The table is flat, perCode symbols for each key code: with first 8 and perCode 7,
            // key code 38 starts at index 30 * 7 = 210.
            const xcb_keysym_t sym = syms[code * perCode + column];
            if (sym == keysym || sym == upper) {
                return static_cast<xcb_keycode_t>(first + code);
            }
        }
    }
    return std::nullopt;
}

// A mask keeps its default from ModifierMasks when its key is not found in rows 3 to 7 or the
// mapping request fails.
ModifierMasks KeyGrab::modifierMasks() const {
    ModifierMasks masks;
    const std::optional<xcb_keycode_t> alt = keycodeFor(altL);
    const std::optional<xcb_keycode_t> super = keycodeFor(superL);
    const std::optional<xcb_keycode_t> numLock = keycodeFor(numLockSym);
    auto reply = own(xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (!reply) {
        return masks;
    }
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    // Rows 3 to 7 are Mod1 to Mod5; Shift, Lock and Control are fixed.
    for (int row = 3; row < 8; ++row) {
        // Row 3 gives 0x08 (Mod1) and row 6 gives 0x40 (Mod4).
        const auto mask = static_cast<uint16_t>(1u << row);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[row * perModifier + i];
            // Zero marks an unused slot in the row.
            if (code == 0) {
                continue;
            }
            if (alt && code == *alt) {
                masks.alt = mask;
            }
            if (super && code == *super) {
                masks.super = mask;
            }
            if (numLock && code == *numLock) {
                masks.numLock = mask;
            }
        }
    }
    return masks;
}

// The server matches a grab's modifiers exactly, so each lock state needs its own grab: 0x4c with
// Num Lock on 0x10 yields 0x4c, 0x4e, 0x5c and 0x5e. Grabbing and releasing must both use this
// list.
std::vector<uint16_t> KeyGrab::variants(uint16_t modifiers, uint16_t numLock) const {
    return {modifiers, static_cast<uint16_t>(modifiers | XCB_MOD_MASK_LOCK),
            static_cast<uint16_t>(modifiers | numLock),
            static_cast<uint16_t>(modifiers | XCB_MOD_MASK_LOCK | numLock)};
}

KeyGrab::Result KeyGrab::grabControlAltSuper(uint32_t keysym) {
    release();
    if (connection_ == nullptr || !root_ || xcb_connection_has_error(connection_) != 0) {
        return Result::unavailable;
    }
    const std::optional<xcb_keycode_t> keycode = keycodeFor(keysym);
    if (!keycode) {
        return Result::noSuchKey;
    }
    const ModifierMasks masks = modifierMasks();
    const KeyCombination combination{*keycode,
                                     static_cast<uint16_t>(XCB_MOD_MASK_CONTROL | masks.alt | masks.super),
                                     masks.numLock};
    std::vector<xcb_void_cookie_t> cookies;
    for (uint16_t modifiers : variants(combination.modifiers, combination.numLock)) {
        cookies.push_back(xcb_grab_key_checked(connection_, 1, *root_, modifiers, *keycode, XCB_GRAB_MODE_ASYNC,
                                               XCB_GRAB_MODE_ASYNC));
    }
    Result result = Result::grabbed;
    for (const xcb_void_cookie_t& cookie : cookies) {
        // A null error means that this variant was granted. The first error decides the result,
        // but the remaining cookies are still checked.
        auto error = own(xcb_request_check(connection_, cookie));
        if (error && result == Result::grabbed) {
            result = error->error_code == badAccess ? Result::heldByAnotherClient : Result::failed;
        }
    }
    // Must be set before the rollback, because release does nothing without it. Ungrabbing a
    // variant this client does not hold has no effect.
    grabbed_ = combination;
    if (result != Result::grabbed) {
        // Give back the variants that did succeed: a partial grab is no grab.
        release();
    }
    return result;
}

void KeyGrab::release() {
    if (!grabbed_) {
        return;
    }
    // On a broken connection no requests are sent, but the combination is still forgotten below.
    if (connection_ != nullptr && root_ && xcb_connection_has_error(connection_) == 0) {
        for (uint16_t modifiers : variants(grabbed_->modifiers, grabbed_->numLock)) {
            xcb_ungrab_key(connection_, grabbed_->keycode, *root_, modifiers);
        }
        xcb_flush(connection_);
    }
    grabbed_.reset();
}

bool KeyGrab::matches(const xcb_generic_event_t* event) const {
    return grabbed_ && isPressOf(event, *grabbed_);
}

}  // namespace kestrevane::x11
