// Where the strip window goes, and the strut it reserves.
#include "platform/X11DockWindow.h"
#include "shell/StripWindow.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include <vector>

using kestrevane::stripWindowFrame;

namespace {

using kestrevane::x11::ClientStrut;
using kestrevane::x11::StrutPartial;

// Checks where the strip window lands, which strut it asks for and what it draws. Placement is
// geometry in two steps: stripArea reduces a screen by the struts of other clients, then
// stripWindowFrame puts a window of the wanted size at the top right of what remains. This id
// marks the struts that belong to the strip itself, which must not count. The later tests use a
// real StripWindow, set up before it is presented.
constexpr std::uint32_t ownWindow = 7;

// A reservation of the top `rows` over columns [from, to].
ClientStrut topRows(std::uint32_t window, std::uint32_t rows, std::uint32_t from, std::uint32_t to) {
    ClientStrut client{window, {}};
    // The twelve values follow _NET_WM_STRUT_PARTIAL: left, right, top and bottom widths, then a
    // start and an end for each edge in that order. The top therefore uses 2, 8 and 9.
    client.strut.values[2] = rows;
    client.strut.values[8] = from;
    client.strut.values[9] = to;
    return client;
}

// A reservation of the right `columns` over rows [from, to].
ClientStrut rightColumns(std::uint32_t window, std::uint32_t columns, std::uint32_t from, std::uint32_t to) {
    ClientStrut client{window, {}};
    // Right edge: width at 1, rows at 6 and 7. Both ends are inclusive, so a 1080-row screen is 0
    // to 1079.
    client.strut.values[1] = columns;
    client.strut.values[6] = from;
    client.strut.values[7] = to;
    return client;
}

// Three bands of colour over the first 110 of its pixels; the window's own colour shows after them.
class Bands : public QWidget {
public:
    QSize sizeHint() const override { return {110, 22}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(0, 0, 40, 22, Qt::red);
        painter.fillRect(40, 0, 40, 22, Qt::green);
        painter.fillRect(80, 0, 30, 22, Qt::blue);
    }
};

}  // namespace

TEST(StripWindowPlacement, TopRightOfTheScreenLessTheOtherClientsReservations) {
    struct Case {
        const char* what;
        QRectF screen;
        qreal scale;
        // The whole X root in physical pixels, whereas the screen is logical: at scale 2 a 960x540
        // screen has a 1920x1080 root.
        QSize root;
        std::vector<ClientStrut> struts;
        QRectF expected;
    };
    const QSizeF size(200, 24);
    const QRectF one(0, 0, 1920, 1080);
    const QSize oneRoot(1920, 1080);
    // The right dock gives 1920 - 48 - 200 = 1672. At scale 2, 64 reserved rows become 32 and x is
    // 960 - 200 = 760. A panel over columns 0 to 959 still lowers the strip at 1720, because a
    // strut trims the whole area.
    const std::vector<Case> cases = {
        {"nothing reserved", one, 1, oneRoot, {}, {1720, 0, 200, 24}},
        {"below a desktop panel", one, 1, oneRoot, {topRows(3, 32, 0, 1919)}, {1720, 32, 200, 24}},
        {"our own reservation never moves us down", one, 1, oneRoot, {topRows(ownWindow, 24, 1720, 1919)},
         {1720, 0, 200, 24}},
        {"a panel above went away: only our own reservation is left", one, 1, oneRoot,
         {topRows(ownWindow, 56, 1720, 1919)}, {1720, 0, 200, 24}},
        {"below a panel, beside our own reservation", one, 1, oneRoot,
         {topRows(3, 32, 0, 1919), topRows(ownWindow, 56, 1720, 1919)}, {1720, 32, 200, 24}},
        {"a panel over part of the top edge", one, 1, oneRoot, {topRows(3, 40, 0, 959)}, {1720, 40, 200, 24}},
        {"the highest of two panels", one, 1, oneRoot, {topRows(3, 28, 0, 1919), topRows(4, 40, 1000, 1919)},
         {1720, 40, 200, 24}},
        {"a dock on the right edge", one, 1, oneRoot, {rightColumns(5, 48, 0, 1079)}, {1672, 0, 200, 24}},
        {"a dock on the right edge of another screen below", one, 1, QSize(1920, 2160),
         {rightColumns(5, 48, 1080, 2159)}, {1720, 0, 200, 24}},
        {"scale 2: physical rows become logical", {0, 0, 960, 540}, 2, oneRoot, {topRows(3, 64, 0, 1919)},
         {760, 32, 200, 24}},
        {"a second screen to the right, its own panel", {1920, 0, 1280, 1024}, 1, QSize(3200, 1080),
         {topRows(3, 30, 1920, 3199), topRows(4, 50, 0, 1919)}, {3000, 30, 200, 24}},
        {"reservations that leave nothing are ignored", one, 1, oneRoot, {topRows(3, 2000, 0, 1919)},
         {1720, 0, 200, 24}},
        {"wider than the screen: cut at the right end, the app item on screen", {0, 0, 150, 800}, 1,
         QSize(150, 800), {}, {0, 0, 200, 24}},
        {"wider than the room beside a left dock", {0, 0, 150, 800}, 1, QSize(150, 800),
         {[] {
             // Left edge: width at 0, rows at 4 and 5, the start staying 0. That leaves 130
             // columns for a strip 200 wide, so it begins at 20 and runs off the right.
             ClientStrut left{3, {}};
             left.strut.values[0] = 20;
             left.strut.values[5] = 799;
             return left;
         }()},
         {20, 0, 200, 24}},
    };
    for (const Case& c : cases) {
        const QRectF area = kestrevane::stripArea(c.screen, c.scale, c.root, c.struts, ownWindow);
        EXPECT_EQ(stripWindowFrame(area, size), c.expected) << c.what;
    }
}

TEST(StripWindowPlacement, TopStrutCoversTheWindowsRowsAndColumns) {
    // A strut counts from the screen edge, so a window 24 high below a 32-row panel reserves 32 +
    // 24 = 56. The last column is inclusive: 1720 + 200 - 1 = 1919.
    const auto strut = kestrevane::x11::topStrut(QRect(1720, 32, 200, 24));
    const std::vector<std::uint32_t> values(std::begin(strut.values), std::end(strut.values));
    EXPECT_EQ(values, (std::vector<std::uint32_t>{0, 0, 56, 0, 0, 0, 0, 0, 1720, 1919, 0, 0}));
    const auto cleared = kestrevane::x11::topStrut(QRect());
    EXPECT_EQ(std::vector<std::uint32_t>(std::begin(cleared.values), std::end(cleared.values)),
              std::vector<std::uint32_t>(12, 0));
}

TEST(StripWindowPlacement, WithoutX11TheWindowStillShowsAsAnOrdinaryWindow) {
    kestrevane::StripWindow window;
    window.setLength(120);
    window.present();
    // Needs a Qt platform other than X11; the dock is then refused while the frame and its length
    // still work.
    EXPECT_FALSE(window.dockAvailable());
    ASSERT_TRUE(window.buttonWindowFrame().has_value());
    EXPECT_EQ(window.buttonWindowFrame()->width(), 120);
    kestrevane::x11::DockWindow dock(window.window()->winId());
    EXPECT_FALSE(dock.available());
    EXPECT_FALSE(dock.makeDock());
}

TEST(StripWindowPicture, ThePictureDrawnBeforeTheWindowIsShownIsWhatItShows) {
    kestrevane::StripWindow window;
    const QColor bar(20, 20, 30);
    window.setBackground(bar);
    window.setContent(new Bands);
    window.setLength(120);
    const QImage before = window.picture();
    window.present();
    // QImage's == also compares the format, so the grab is brought to RGB32 first.
    const QImage shown = window.window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(before.size(), QSize(120, 22));
    EXPECT_EQ(before.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(before.pixel(100, 10), qRgb(0, 0, 255));
    EXPECT_EQ(before.pixel(115, 10), bar.rgb());
    EXPECT_TRUE(before == shown);
}
