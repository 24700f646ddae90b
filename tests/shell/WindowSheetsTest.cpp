// Renders About, the privacy statement, every onboarding step and a utility window frame, dark and
// light, into PNG sheets in the build tree (for a person to look at), and probes a few pixels.
#include "core/AddressOpener.h"
#include "core/AppState.h"
#include "core/Luminance.h"
#include "shell/AboutView.h"
#include "shell/NoOpener.h"
#include "shell/OnboardingPages.h"
#include "shell/OnboardingView.h"
#include "shell/PrivacyView.h"
#include "shell/StateEnvironment.h"
#include "shell/WindowButtons.h"
#include "shell/WindowHostView.h"
#include "shell/WindowLabels.h"
#include "theme/FontRegistration.h"
#include "theme/RenderSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrevane;
using themetest::near;
using themetest::pixel;

namespace {

// Sheets land in a folder beside the test executable. Calling this for every saved file is fine,
// because mkpath also succeeds when the folder already exists.
QString sheetFolder() {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("window-sheets"));
    return dir.filePath(QStringLiteral("window-sheets"));
}

// Polishing comes first so that adjustSize works from the final style and fonts. The onboarding
// view passes through here once per step, so its size is worked out again for the step on show.
QImage grab(QWidget& widget) {
    widget.ensurePolished();
    widget.adjustSize();
    return themetest::render(widget, widget.size(), Qt::transparent);
}

// Paints the real backdrop onto one transparent pixel and reads it back, so the expected colour
// follows paintWindowBackdrop and needs no copy here.
QColor backdropColor(const Theme& theme) {
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(Qt::transparent);
    QPainter painter(&one);
    paintWindowBackdrop(painter, QRectF(0, 0, 1, 1), theme);
    painter.end();
    return one.pixelColor(0, 0);
}

// Where `child` sits inside `root`, in root coordinates.
QPointF centreIn(QWidget* child, QWidget* root) { return QPointF(child->mapTo(root, child->rect().center())); }

QRect rectIn(QWidget* child, QWidget* root) { return QRect(child->mapTo(root, QPoint(0, 0)), child->size()); }

// The middle of the rows in `area` that hold ink other than `background`; -1 when there is none.
double inkMiddle(const QImage& image, const QRect& area, const QColor& background) {
    // One ink pixel is enough to count a row, hence the break. Only the first and last such rows
    // matter: ink from row 10 to row 19 gives 14.5, and gaps between them change nothing.
    int first = -1;
    int last = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!near(pixel(image, x, y), background, 40)) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? -1 : (first + last) / 2.0;
}

// The name goes into the failure trace and the file names, so two looks with the same name would
// overwrite each other's sheets.
struct Look {
    const char* name;
    Appearance appearance;
    Skin skin;
};

}  // namespace

TEST(WindowSheets, AboutPrivacyAndOnboardingDarkAndLight) {
    registerBundledFonts();
    QTemporaryDir home;
    // A failure here returns from the test at once, so this check stands before HOME is changed.
    ASSERT_TRUE(QDir(home.path()).mkdir(".claude"));  // Claude Code found, Codex not
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());

    for (const Look& look : {Look{"dark", Appearance::dark, Skin::native}, Look{"light", Appearance::light, Skin::native},
                             Look{"dark-expressive", Appearance::dark, Skin::expressive}}) {
        SCOPED_TRACE(look.name);
        AppState state(false);
        state.setAppearance(look.appearance);
        state.setSkin(look.skin);
        state.setHidden({ModuleID::gpu, ModuleID::fan});
        state.setCalendarAccessMessage(QStringLiteral("Calendar access granted."));
        const ViewEnvironment environment = environmentOf(state);
        // A reference into environment, which therefore has to stay alive as long as theme is
        // used.
        const Theme& theme = environment.theme;
        NoOpener opener;
        // The order of the shots gives the numbers in the file names: 0 is About, 1 privacy, 2 to
        // 5 the onboarding steps and 6 the window frame.
        std::vector<QImage> shots;

        AboutView about(environment, opener, {});
        const QImage aboutShot = grab(about);
        shots.push_back(aboutShot);
        EXPECT_TRUE(near(pixel(aboutShot, 6, 6), backdropColor(theme)));
        // The probe stands 14 left of the button's centre, to meet the fill and not what is drawn
        // in the middle.
        EXPECT_TRUE(near(pixel(aboutShot, centreIn(about.okButton(), &about).x() - 14,
                               centreIn(about.okButton(), &about).y()),
                         theme.accent));

        PrivacyView privacy(look.appearance, opener, {});
        const QImage privacyShot = grab(privacy);
        shots.push_back(privacyShot);
        // This view gets only the appearance, not the theme, so the check asks whether its corner
        // is dark or light instead of comparing it with the backdrop colour.
        const bool privacyDark = relativeLuminance(pixel(privacyShot, 4, 4)) < 0.2;
        EXPECT_EQ(privacyDark, look.appearance == Appearance::dark);

        OnboardingView onboarding(state, {}, 4);
        for (int step = 0; step < 4; ++step) {
            onboarding.setStep(step);
            const QImage shot = grab(onboarding);
            shots.push_back(shot);
            EXPECT_TRUE(near(pixel(shot, 4, 4), backdropColor(theme)));
            // The forward button is filled with the accent.
            const QPointF forward = centreIn(onboarding.forwardButton(), &onboarding);
            EXPECT_TRUE(near(pixel(shot, forward.x(), forward.y() - 9), theme.accent)) << step;
            if (step >= 1) {
                // Back and the forward button stand apart.
                const QRect back = rectIn(onboarding.backButton(), &onboarding);
                // Inside this block the name forward means this rectangle and hides the point
                // declared above.
                const QRect forward = rectIn(onboarding.forwardButton(), &onboarding);
                // QRect::right() is the last column inside the rectangle, hence the extra 1: Back
                // ending at column 49 and a forward button starting at 58 leave 58 - 49 - 1 = 8
                // free columns.
                EXPECT_GE(forward.left() - back.right() - 1, 8) << step;
            }
            if (step == 1) {
                // "No prompt needed" sits on the middle of its card, as the title and symbol do.
                QLabel* note = onboarding.permissionsPage()->nowPlayingNote();
                const QRect card = rectIn(note->parentWidget(), &onboarding);
                // As wide as the note and as high as the card less 3 rows at either end, so that
                // the card's edges don't count as ink.
                const QRect column(rectIn(note, &onboarding).left(), card.top() + 3, note->width(), card.height() - 6);
                // The card's own colour, read 2 columns left of the note in the last row of that
                // strip.
                const QColor fill = pixel(shot, column.left() - 2, card.bottom() - 3);
                // A card at row 100 with height 50 has its middle at 125, so the ink may centre
                // anywhere from 123 to 127. A note without ink gives -1 and fails.
                EXPECT_NEAR(inkMiddle(shot, column, fill), card.top() + card.height() / 2.0, 2.0);
            }
            if (step == 2) {
                EXPECT_TRUE(onboarding.aiUsagePage()->claudeDetected());
                EXPECT_FALSE(onboarding.aiUsagePage()->codexDetected());
            }
        }

        // A utility window frame with a stand-in body.
        auto* body = new QLabel(QStringLiteral("Settings content"));
        body->setAlignment(Qt::AlignCenter);
        WindowHostView host(environment, QStringLiteral("Settings"), QSize(420, 260), {}, body);
        host.resize(420, 260);
        // Rendered directly, since grab would call adjustSize and could undo the size set above.
        const QImage hostShot = themetest::render(host, host.size(), Qt::transparent);
        shots.push_back(hostShot);
        EXPECT_TRUE(near(pixel(hostShot, 12 + 6, 19), QColor(0xFF, 0x5F, 0x57), 10));
        EXPECT_EQ(pixel(hostShot, 0, 0).alpha(), 0);  // the rounded corner is clear

        int width = 0;
        int height = 0;
        for (const QImage& shot : shots) {
            width += shot.width() + 16;
            height = std::max(height, shot.height());
        }
        // Every shot brings a gap of 16 on its right, and the extra 16 is the left margin: shots
        // 100 and 200 wide need 116 + 216 + 16 = 348. The height leaves 16 above and below the
        // tallest.
        QImage sheet(width + 16, height + 32, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(look.appearance == Appearance::dark ? QColor(40, 40, 46) : QColor(200, 200, 206));
        QPainter painter(&sheet);
        int x = 16;
        for (std::size_t i = 0; i < shots.size(); ++i) {
            painter.drawImage(x, 16, shots[i]);
            x += shots[i].width() + 16;
            shots[i].save(QDir(sheetFolder()).filePath(QStringLiteral("windows-%1-%2.png").arg(look.name).arg(i)));
        }
        painter.end();
        const QString file = QDir(sheetFolder()).filePath(QStringLiteral("windows-%1.png").arg(look.name));
        EXPECT_TRUE(sheet.save(file)) << file.toStdString();
    }
    // Reached even when a probe fails, because the loop uses only EXPECT checks. An ASSERT in
    // there would return early and leave HOME on the temporary folder.
    qputenv("HOME", previousHome);
}
