/*
 * Covers loading font files from a folder and picking fonts for each skin. The registration tests
 * fill temporary folders with junk files; one swaps the font database for a callback, the other
 * uses the real one and counts the log lines on stderr. Registration remembers its work for the
 * whole process, so each of these tests makes its own folder. The last test needs the real font
 * files and skips its final checks without them.
 */
#include "theme/FontRegistration.h"
#include "theme/Fonts.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace kestrevane;

namespace {

// Captures stderr (where log lines go) for the lifetime of the object.
class StderrCapture {
public:
    // The capture runs from here until take(), which ends it and hands over the text. Googletest
    // allows one stderr capture at a time, so take() must run exactly once before another object
    // of this class is made.
    StderrCapture() { ::testing::internal::CaptureStderr(); }
    std::string take() { return ::testing::internal::GetCapturedStderr(); }
};

// A failed ASSERT_TRUE leaves only this function: the failure is recorded, but the calling test
// goes on.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a font");
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa". The log prefixes searched for here cannot overlap themselves, so the
// result is the number of messages.
int countOf(const std::string& text, const std::string& needle) {
    int n = 0;
    for (auto pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1)) {
        ++n;
    }
    return n;
}

} // namespace

TEST(FontRegistration, RegistersTtfAndOtfInAnyCaseAndSkipsOthers) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"A.TTF", "b.otf", "c.woff", "d.txt"}) {
        touch(dir.filePath(QString::fromLatin1(name)));
    }
    std::vector<QString> seen;
    StderrCapture capture;
    // The callback takes the place of the font database. Returning nullopt reports success, so the
    // log must stay empty.
    registerFonts(dir.path(), [&](const QString& path) -> std::optional<QString> {
        seen.push_back(QFileInfo(path).fileName());
        return std::nullopt;
    });
    EXPECT_EQ(capture.take(), "");
    // The comparison covers order as well as content: A.TTF has to be offered before b.otf.
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("A.TTF"), QStringLiteral("b.otf")}));

    // A second call in the same process is silent and registers nothing again.
    seen.clear();
    registerFonts(dir.path(), [&](const QString& path) -> std::optional<QString> {
        seen.push_back(path);
        return std::nullopt;
    });
    EXPECT_TRUE(seen.empty());
}

TEST(FontRegistration, FailuresAreLoggedAndNeverStopStartUp) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    touch(dir.filePath(QStringLiteral("broken.ttf")));
    touch(dir.filePath(QStringLiteral("other.otf")));
    {
        // The real font database rejects a file that is no font: one line per file.
        StderrCapture capture;
        registerFonts(dir.path());
        const std::string log = capture.take();
        // Two lines for two broken files also prove that the first failure does not end the loop.
        EXPECT_EQ(countOf(log, "Kestrevane: font registration failed: "), 2) << log;
    }
    {
        StderrCapture capture;
        // A folder that does not exist is reported once as a whole, with a different message from
        // the one for a single file.
        registerFonts(dir.filePath(QStringLiteral("missing")));
        const std::string log = capture.take();
        EXPECT_EQ(countOf(log, "Kestrevane: custom fonts unavailable; using system typography: "), 1) << log;
    }
}

TEST(Fonts, NativeSkinUsesTheDesktopFonts) {
    const Fonts fonts{Skin::native};
    const QFont label = fonts.label(11.5, QFont::Medium);
    EXPECT_EQ(label.family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_EQ(label.weight(), QFont::Medium);
    const QFont figure = fonts.figure(10, QFont::Medium);
    EXPECT_EQ(figure.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(figure.weight(), QFont::Medium);
    EXPECT_EQ(Fonts{}, fonts); // the default is the native skin

    // Sizes are device-independent pixels.
    EXPECT_NEAR(QFontInfo(figure).pixelSize(), 10, 1);
}

TEST(Fonts, ExpressiveSkinResolvesTheBundledFamilies) {
    const Fonts fonts{Skin::expressive};
    // QFont::family() returns the name that was asked for, installed or not, so these two checks
    // hold without the font files.
    EXPECT_EQ(fonts.label(12, QFont::DemiBold).family(), QStringLiteral("Space Grotesk"));
    EXPECT_EQ(fonts.figure(12).family(), QStringLiteral("JetBrains Mono"));

    const QString folder = QDir(bundledResourceFolder()).filePath(QStringLiteral("Fonts"));
    // One file stands for the whole set here.
    if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("SpaceGrotesk_500Medium.ttf")))) {
        GTEST_SKIP() << "font files not fetched into " << folder.toStdString();
    }
    registerBundledFonts();
    // QFontInfo reports the family actually matched, so a font that failed to register would show
    // up as a fallback name. This is why registration has to come first.
    EXPECT_EQ(QFontInfo(fonts.label(12, QFont::Medium)).family(), QStringLiteral("Space Grotesk"));
    EXPECT_EQ(QFontInfo(fonts.figure(12, QFont::Medium)).family(), QStringLiteral("JetBrains Mono"));
}
