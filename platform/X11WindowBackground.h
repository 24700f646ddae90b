#pragma once
// A window's background on X11: what the X server itself fills the window with wherever its client
// has not drawn, from the moment the window is mapped. Qt makes its windows with no background, so a
// window shows what lay beneath it until its first paint reaches the server; a picture of that
// first paint set as the background before the map shows with the map itself.
#include <xcb/xcb.h>

#include <QImage>

#include <cstdint>

namespace kestrevane::x11 {

// Sets `window`'s background to `picture` (physical pixels, placed at the window's top-left corner;
// the server repeats it over a larger window). False, with nothing changed, without a connection,
// for a null picture, or where the window's pixels are not 32 bits of 8-bit red, green and blue in
// an order this picture can be sent in.
bool setBackgroundPicture(xcb_connection_t* connection, std::uintptr_t window, const QImage& picture);
// The same on the application's own connection.
bool setBackgroundPicture(std::uintptr_t window, const QImage& picture);

// No background again, as Qt makes its windows: what the window shows stays where it is exposed.
bool clearBackground(xcb_connection_t* connection, std::uintptr_t window);
bool clearBackground(std::uintptr_t window);

}  // namespace kestrevane::x11
