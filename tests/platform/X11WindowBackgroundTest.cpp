// A picture set as a window's background before the map is what the window shows once mapped,
// before its client draws anything: every row in place, in the server's colours, also where the
// picture is longer than one request may carry.
#include "platform/X11WindowBackground.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace kestrevane;

namespace {

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// A colour of its own for every row up to 65,535 (the blue byte set, so no row reads black).
QRgb rowColour(int row) { return qRgb(row % 256, (row / 256) % 256, 0x5A); }

}  // namespace

TEST(X11WindowBackground, TheMappedWindowShowsThePictureRowForRow) {
    testsupport::XvfbServer server;
    if (!server.running()) {
        GTEST_SKIP() << server.problem().toStdString();
    }
    xcb_connection_t* c = xcb_connect(server.display().toLocal8Bit().constData(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    // Wide enough that one request carries fewer rows than the screen has: the rows either side
    // of the first band's end are on the screen, where they can be read back.
    constexpr int width = 8192;
    const auto longest = std::uint64_t{xcb_get_maximum_request_length(c)} * 4;
    const int bandRows = static_cast<int>((longest - 24) / (width * 4));
    const int height = bandRows + 4;
    if (height > screen->height_in_pixels) {
        GTEST_SKIP() << "this server takes " << bandRows << " rows of " << width << " pixels in one request";
    }
    QImage picture(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        auto* pixels = reinterpret_cast<QRgb*>(picture.scanLine(row));
        std::fill(pixels, pixels + width, rowColour(row));
    }
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, width, static_cast<std::uint16_t>(height),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    ASSERT_TRUE(x11::setBackgroundPicture(c, window, picture));
    xcb_map_window(c, window);

    // Read a few columns of each checked row; the reply comes after the map has been carried out.
    for (const int row : {0, bandRows - 1, bandRows, height - 1}) {
        SCOPED_TRACE(row);
        const ReplyPointer<xcb_get_image_reply_t> image(
            xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 5, static_cast<std::int16_t>(row),
                                                 4, 1, ~0U),
                                nullptr),
            &std::free);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(xcb_get_image_data_length(image.get()), 16);
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(pixels[column] & 0xFFFFFF, rowColour(row) & 0xFFFFFF) << "column " << 5 + column;
        }
    }
    EXPECT_FALSE(x11::setBackgroundPicture(c, window, QImage()));
    EXPECT_FALSE(x11::setBackgroundPicture(nullptr, window, picture));
    xcb_disconnect(c);
}
