/*
 * Uploads a picture into a server-side pixmap and makes that pixmap the window's background. The
 * window's depth and visual are queried first, and only a layout that matches QImage's 32-bit RGB
 * words is accepted, so the rows go out without any conversion by hand. All checks come before the
 * first resource is created, so a refusal leaves nothing on the server to free. The final requests
 * are not waited for: true means that they were sent. The overloads without a connection argument
 * pass the application's own.
 */
#include "platform/X11WindowBackground.h"

#include "platform/X11Connection.h"

#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace kestrevane::x11 {
namespace {

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The visual `id` of any screen, or null.
const xcb_visualtype_t* findVisual(const xcb_setup_t* setup, xcb_visualid_t id) {
    // Visuals are nested in depths and depths in screens, hence the three iterators.
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem > 0; xcb_screen_next(&screen)) {
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem > 0; xcb_depth_next(&depth)) {
            for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0; xcb_visualtype_next(&visual)) {
                if (visual.data->visual_id == id) {
                    return visual.data;
                }
            }
        }
    }
    return nullptr;
}

// Whether pixels of `depth` are sent as 32-bit words, one a pixel, in this machine's byte order.
bool wordPixels(const xcb_setup_t* setup, std::uint8_t depth) {
    // The pixels are sent straight from memory, so the server's image byte order has to equal this
    // machine's.
    const bool serverLittle = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    if (serverLittle != (QSysInfo::ByteOrder == QSysInfo::LittleEndian)) {
        return false;
    }
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0; xcb_format_next(&format)) {
        if (format.data->depth == depth) {
            // Depth 24 can be stored in 24 or 32 bits a pixel, so the depth alone does not settle
            // the layout.
            return format.data->bits_per_pixel == 32 && format.data->scanline_pad == 32;
        }
    }
    return false;
}

}  // namespace

bool setBackgroundPicture(xcb_connection_t* c, std::uintptr_t id, const QImage& picture) {
    if (c == nullptr || id == 0 || picture.isNull()) {
        return false;
    }
    const auto window = static_cast<xcb_window_t>(id);
    // The window's depth and visual, in one round trip.
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const ReplyPointer<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr),
                                                          &std::free);
    const ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr), &std::free);
    if (!geometry || !attributes) {
        return false;
    }
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_visualtype_t* visual = findVisual(setup, attributes->visual);
    // The masks must put red, green and blue where a 0xffRRGGBB word has them; a visual with red
    // and blue swapped is refused.
    if (visual == nullptr || !wordPixels(setup, geometry->depth) ||
        (visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR && visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR) ||
        visual->red_mask != 0xFF0000 || visual->green_mask != 0x00FF00 || visual->blue_mask != 0x0000FF) {
        return false;
    }
    // 0xffRRGGBB words: the alpha byte of a 32-bit visual reads opaque.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // At four bytes a pixel each row already ends on a 32-bit boundary, which is the scanline pad
    // wordPixels requires.
    const auto stride = static_cast<std::uint32_t>(image.bytesPerLine());
    // A request may not be longer than the server takes: the picture goes in bands of rows.
    constexpr std::uint64_t putImageHeader = 24;
    // The limit is counted in four-byte units. With 65535 units it is 262140 bytes; at a width of
    // 1920 a row takes 7680 bytes, so (262140 - 24) / 7680 gives bands of 34 rows.
    const std::uint64_t longest = std::uint64_t{xcb_get_maximum_request_length(c)} * 4;
    // At least one whole row must fit, otherwise bandRows would be zero and the loop below would
    // not advance.
    if (longest <= putImageHeader + stride) {
        return false;
    }
    const auto bandRows = static_cast<std::uint32_t>(
        std::min<std::uint64_t>((longest - putImageHeader) / stride, static_cast<std::uint64_t>(image.height())));

    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // The pixmap needs the window's own depth, or the server rejects it as a background.
    xcb_create_pixmap(c, geometry->depth, pixmap, window, static_cast<std::uint16_t>(image.width()),
                      static_cast<std::uint16_t>(image.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    for (std::uint32_t row = 0; row < static_cast<std::uint32_t>(image.height()); row += bandRows) {
        // The last band takes what is left: 100 rows in bands of 34 go as 34, 34 and 32.
        const std::uint32_t rows = std::min(bandRows, static_cast<std::uint32_t>(image.height()) - row);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(image.width()),
                      static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(row), 0, geometry->depth,
                      rows * stride, image.constScanLine(static_cast<int>(row)));
    }
    xcb_free_gc(c, gc);
    // This does not repaint what is already on the screen; the picture appears when the server
    // next fills an exposed area.
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &pixmap);
    // The window keeps the picture for as long as it is its background.
    xcb_free_pixmap(c, pixmap);
    xcb_flush(c);
    return true;
}

bool setBackgroundPicture(std::uintptr_t window, const QImage& picture) {
    return setBackgroundPicture(connection(), window, picture);
}

bool clearBackground(xcb_connection_t* c, std::uintptr_t id) {
    if (c == nullptr || id == 0) {
        return false;
    }
    // No pixmap has to be freed here: setBackgroundPicture gave up its own reference, so the
    // server drops the picture once the window stops using it.
    const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(c, static_cast<xcb_window_t>(id), XCB_CW_BACK_PIXMAP, &none);
    xcb_flush(c);
    return true;
}

bool clearBackground(std::uintptr_t window) { return clearBackground(connection(), window); }

}  // namespace kestrevane::x11
