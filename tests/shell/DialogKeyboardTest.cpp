// About and onboarding by keyboard, as dialogs are: Return and keypad Enter press the focused
// button (or the window's default one), each button shows the theme's ring once the keyboard is on
// it, Escape closes About, About opens on OK, and onboarding gives the keyboard back to Grant once
// the calendar's folder request is over.
#include "core/AddressOpener.h"
#include "core/AppState.h"
#include "shell/AboutView.h"
#include "shell/AboutWindowController.h"
#include "shell/DecoratedWindow.h"
#include "shell/DialogKeys.h"
#include "shell/HeldKeyRepeats.h"
#include "shell/OnboardingPages.h"
#include "shell/OnboardingView.h"
#include "shell/PrivacyView.h"
#include "shell/WindowButtons.h"
#include "NoOpener.h"
#include "support/ActiveWindow.h"
#include "theme/FocusRing.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QScrollArea>
#include <QWindow>
#include <gtest/gtest.h>

#include <vector>

using namespace kestrevane;

namespace {

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &up);
    QCoreApplication::processEvents();
}

// A key held down: its press, then `repeats` auto-repeats (each a release and a press marked as
// repeated, as the X server sends them), then its release.
void hold(int key, int repeats, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
    QCoreApplication::processEvents();
    for (int i = 0; i < repeats; ++i) {
        target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, QString(), true);
        QApplication::sendEvent(target, &up);
        QKeyEvent again(QEvent::KeyPress, key, modifiers, QString(), true);
        QApplication::sendEvent(target, &again);
        QCoreApplication::processEvents();
    }
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(QApplication::focusWidget(), &up);
    QCoreApplication::processEvents();
}

FocusRing* ringOf(QWidget* view) { return view->findChild<FocusRing*>(); }

} // namespace

TEST(DialogKeys, Table) {
    struct Row {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool buttonFocused;
        bool escapeCloses;
        DialogKey result;
    };
    const std::vector<Row> rows{
        {"Return presses the focused button", Qt::Key_Return, Qt::NoModifier, false, true, true, DialogKey::pressFocused},
        {"keypad Enter presses the focused button", Qt::Key_Enter, Qt::KeypadModifier, false, true, false, DialogKey::pressFocused},
        {"Return with no button focused presses the default", Qt::Key_Return, Qt::NoModifier, false, false, true, DialogKey::pressDefault},
        {"keypad Enter with none focused presses the default", Qt::Key_Enter, Qt::KeypadModifier, false, false, false, DialogKey::pressDefault},
        {"Escape closes where it may", Qt::Key_Escape, Qt::NoModifier, false, true, true, DialogKey::dismiss},
        {"Escape is nothing where it may not", Qt::Key_Escape, Qt::NoModifier, false, true, false, DialogKey::none},
        {"Ctrl+Return is someone else's", Qt::Key_Return, Qt::ControlModifier, false, true, true, DialogKey::none},
        {"Shift+Escape is someone else's", Qt::Key_Escape, Qt::ShiftModifier, false, false, true, DialogKey::none},
        {"Space is the button's own", Qt::Key_Space, Qt::NoModifier, false, true, true, DialogKey::none},
        {"a held Return's repeat is taken and does nothing", Qt::Key_Return, Qt::NoModifier, true, true, true, DialogKey::held},
        {"a held Return's repeat presses no default", Qt::Key_Return, Qt::NoModifier, true, false, false, DialogKey::held},
        {"a held keypad Enter's repeat is taken", Qt::Key_Enter, Qt::KeypadModifier, true, true, false, DialogKey::held},
        {"a held Escape's repeat closes nothing more", Qt::Key_Escape, Qt::NoModifier, true, true, true, DialogKey::held},
        {"a held Space is still the button's own", Qt::Key_Space, Qt::NoModifier, true, true, true, DialogKey::none},
        {"a held Ctrl+Return is still someone else's", Qt::Key_Return, Qt::ControlModifier, true, true, true, DialogKey::none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(dialogKey(row.key, row.modifiers, row.autoRepeat, row.buttonFocused, row.escapeCloses), row.result);
    }
}

TEST(AboutKeyboard, OpensOnOkRingsEveryButtonAndEscapeOrReturnCloses) {
    AppState state(false);
    NoOpener opener;
    AboutWindowController about(state, opener);
    about.show();
    ASSERT_TRUE(testsupport::showActive(*about.window()));
    AboutView* view = about.view();
    EXPECT_EQ(QApplication::focusWidget(), view->okButton());
    ASSERT_NE(ringOf(view), nullptr);

    // Tab round the row: each button the keyboard lands on has the ring.
    std::vector<QAbstractButton*> ringed;
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Tab);
        auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(ringOf(view)->target(), focused) << focused->text().toStdString();
        ASSERT_NE(ringOf(view)->ringView(), nullptr);
        EXPECT_TRUE(ringOf(view)->ringView()->isVisible());
        ringed.push_back(focused);
    }
    std::vector<QAbstractButton*> expected{view->okButton(), view->privacyButton()};
    if (view->supportButton() != nullptr) {
        expected.push_back(view->supportButton());
    }
    for (QAbstractButton* button : expected) {
        EXPECT_NE(std::find(ringed.begin(), ringed.end(), button), ringed.end()) << button->text().toStdString();
    }

    // Return on Privacy opens the sheet, on the named statement; Return there closes it.
    view->privacyButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(view->showingPrivacy());
    auto* scroll = view->privacySheet()->findChild<PrivacyView*>()->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(view->privacySheet()->focusWidget(), scroll);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(scroll)->text(QAccessible::Name).isEmpty());
    view->privacySheet()->findChild<PrivacyView*>()->doneButton()->click();
    EXPECT_TRUE(about.window()->isVisible());

    // Escape closes the window; shown again, it opens on OK.
    ASSERT_TRUE(testsupport::showActive(*about.window()));
    view->privacyButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Escape);
    EXPECT_FALSE(about.window()->isVisible());
    about.show();
    ASSERT_TRUE(testsupport::showActive(*about.window()));
    EXPECT_EQ(QApplication::focusWidget(), view->okButton());
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(about.window()->isVisible());
}

TEST(OnboardingKeyboard, ReturnPressesTheFocusedButtonOrContinueAndEveryButtonIsRinged) {
    AppState state(false);
    std::vector<bool> finished;
    OnboardingCallbacks callbacks;
    callbacks.onFinish = [&finished](bool settings) { finished.push_back(settings); };
    auto* view = new OnboardingView(state, callbacks, 4);
    DecoratedWindow window(view, QStringLiteral("Kestrevane"));
    ASSERT_TRUE(testsupport::showActive(window));
    // Opened on Continue: Return and keypad Enter step forward.
    EXPECT_EQ(QApplication::focusWidget(), view->forwardButton());
    press(Qt::Key_Return);
    EXPECT_EQ(view->step(), 1);
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(view->step(), 2);
    // Back, reached with Shift+Tab, ringed; Return presses it, not Continue.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), view->backButton());
    EXPECT_EQ(ringOf(view)->target(), view->backButton());
    press(Qt::Key_Return);
    EXPECT_EQ(view->step(), 1);
    // The permissions page's Grant, ringed too.
    view->permissionsPage()->grantButton()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ringOf(view)->target(), view->permissionsPage()->grantButton());
    // Focus on no button: Return presses Continue.
    view->setFocus(Qt::OtherFocusReason);
    press(Qt::Key_Return);
    EXPECT_EQ(view->step(), 2);
    view->setStep(3);
    view->forwardButton()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(ringOf(view)->target(), view->forwardButton());
    press(Qt::Key_Return);
    EXPECT_EQ(finished, std::vector<bool>{false});
}

TEST(OnboardingKeyboard, GrantTakesTheKeyboardBackOnceTheFolderRequestIsOver) {
    AppState state(false);
    // The request as the calendar makes it: busy while a chooser of its own is open.
    QDialog* chooser = nullptr;
    state.requestCalendarAccess = [&state, &chooser] {
        state.setCalendarAccessIsBusy(true);
        chooser = new QDialog;
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(chooser, &QDialog::finished, [&state] { state.setCalendarAccessIsBusy(false); });
        chooser->open();
    };
    OnboardingCallbacks callbacks;
    callbacks.onGrantCalendar = [&state] { state.requestCalendarAccess(); };
    auto* view = new OnboardingView(state, callbacks, 4);
    DecoratedWindow window(view, QStringLiteral("Kestrevane"));
    ASSERT_TRUE(testsupport::showActive(window));
    press(Qt::Key_Return);
    PillButton* grant = view->permissionsPage()->grantButton();
    grant->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(testsupport::showActive(*chooser));
    chooser->reject();
    QCoreApplication::processEvents();
    EXPECT_TRUE(grant->isEnabled());
    EXPECT_EQ(window.focusWidget(), grant);
    EXPECT_TRUE(window.isActiveWindow());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(grant)->state().focused);
}

TEST(OnboardingKeyboard, AHeldReturnOrEnterTurnsOnePage) {
    AppState state(false);
    int finished = 0;
    OnboardingCallbacks callbacks;
    callbacks.onFinish = [&finished](bool) { ++finished; };
    auto* view = new OnboardingView(state, callbacks, 4);
    DecoratedWindow window(view, QStringLiteral("Kestrevane"));
    ASSERT_TRUE(testsupport::showActive(window));
    ASSERT_EQ(QApplication::focusWidget(), view->forwardButton());
    // Held on Continue (the ring's key path), then with no button focused (the default's).
    hold(Qt::Key_Return, 25);
    EXPECT_EQ(view->step(), 1);
    view->setFocus(Qt::OtherFocusReason);
    hold(Qt::Key_Enter, 25, Qt::KeypadModifier);
    EXPECT_EQ(view->step(), 2);
    view->forwardButton()->setFocus(Qt::TabFocusReason);
    hold(Qt::Key_Enter, 25, Qt::KeypadModifier);
    EXPECT_EQ(view->step(), 3);
    EXPECT_EQ(finished, 0);
}

TEST(OnboardingKeyboard, GrantTakesTheKeyboardBackWhenTheChooserClosesWithItsCompletionListOpen) {
    AppState state(false);
    QDialog* chooser = nullptr;
    state.requestCalendarAccess = [&state, &chooser] {
        state.setCalendarAccessIsBusy(true);
        chooser = new QDialog;
        chooser->setAttribute(Qt::WA_DeleteOnClose);
        chooser->open();
    };
    OnboardingCallbacks callbacks;
    callbacks.onGrantCalendar = [&state] { state.requestCalendarAccess(); };
    auto* view = new OnboardingView(state, callbacks, 4);
    DecoratedWindow window(view, QStringLiteral("Kestrevane"));
    ASSERT_TRUE(testsupport::showActive(window));
    press(Qt::Key_Return);
    PillButton* grant = view->permissionsPage()->grantButton();
    for (int i = 0; i < 4 && QApplication::focusWidget() != grant; ++i) {
        press(Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), grant);
    press(Qt::Key_Return);
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(testsupport::showActive(*chooser));
    // A typed path: the completion list is open over the chooser as Return accepts it (the list is
    // a window of its own; the chooser goes once it is closed).
    auto* completions = new QWidget(nullptr, Qt::Popup);
    completions->resize(200, 100);
    completions->show();
    ASSERT_EQ(QApplication::activePopupWidget(), completions);
    chooser->accept();
    // The window manager focuses onboarding while the list is still open, which Qt lets pass.
    window.windowHandle()->requestActivate();
    QCoreApplication::processEvents();
    completions->hide();
    QCoreApplication::processEvents();
    // The folder is read; then the request is over.
    state.setCalendarAccessIsBusy(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), grant);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(grant)->state().focused);
    EXPECT_EQ(ringOf(view)->target(), grant);
    delete completions;
}

TEST(HeldKeyRepeats, APressAtItsKeysLastReleaseIsARepeat) {
    struct Row {
        const char* what;
        KeyStamp release;
        KeyStamp press;
        bool repeat;
    };
    const Row rows[] = {
        {"the same key at the same moment", {Qt::Key_Return, 36, 1803213}, {Qt::Key_Return, 36, 1803213}, true},
        {"the same key a moment later: pressed again", {Qt::Key_Return, 36, 1803213}, {Qt::Key_Return, 36, 1803254}, false},
        {"another key at the same moment", {Qt::Key_Return, 36, 1803213}, {Qt::Key_Delete, 119, 1803213}, false},
        {"the keypad's Enter after Return", {Qt::Key_Return, 36, 1803213}, {Qt::Key_Enter, 104, 1803213}, false},
        {"no time known", {Qt::Key_Return, 36, 0}, {Qt::Key_Return, 36, 0}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(pressRepeatsRelease(row.release, row.press), row.repeat);
    }
}

TEST(HeldKeyRepeats, AnUnmarkedRepeatFromTheServerIsDeliveredMarkedAndTurnsNoPage) {
    // A held Return as a busy application reads it: each repeat's release and press share their
    // time, and Qt marked none of them.
    AppState state(false);
    HeldKeyRepeats heldKeys;
    OnboardingCallbacks callbacks;
    auto* view = new OnboardingView(state, callbacks, 4);
    DecoratedWindow window(view, QStringLiteral("Kestrevane"));
    ASSERT_TRUE(testsupport::showActive(window));
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    // Sent to the window, as the server's events come.
    const auto fromServer = [handle](QEvent::Type type, quint64 time) {
        QKeyEvent event(type, Qt::Key_Return, Qt::NoModifier, 36, 0xff0d, 0, QString(), false);
        event.setTimestamp(time);
        QCoreApplication::sendEvent(handle, &event);
        QCoreApplication::processEvents();
    };
    quint64 time = 1000;
    fromServer(QEvent::KeyPress, time);
    EXPECT_EQ(view->step(), 1);
    for (int i = 0; i < 20; ++i) {
        time += 40;
        fromServer(QEvent::KeyRelease, time);
        fromServer(QEvent::KeyPress, time);
    }
    EXPECT_EQ(view->step(), 1);
    fromServer(QEvent::KeyRelease, time + 7);
    // Let go and pressed again: a page.
    fromServer(QEvent::KeyPress, time + 300);
    EXPECT_EQ(view->step(), 2);
}
