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

FocusRing* ringOf(QWidget* view) { return view->findChild<FocusRing*>(); }

} // namespace

TEST(DialogKeys, Table) {
    struct Row {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool buttonFocused;
        bool escapeCloses;
        DialogKey result;
    };
    const std::vector<Row> rows{
        {"Return presses the focused button", Qt::Key_Return, Qt::NoModifier, true, true, DialogKey::pressFocused},
        {"keypad Enter presses the focused button", Qt::Key_Enter, Qt::KeypadModifier, true, false, DialogKey::pressFocused},
        {"Return with no button focused presses the default", Qt::Key_Return, Qt::NoModifier, false, true, DialogKey::pressDefault},
        {"keypad Enter with none focused presses the default", Qt::Key_Enter, Qt::KeypadModifier, false, false, DialogKey::pressDefault},
        {"Escape closes where it may", Qt::Key_Escape, Qt::NoModifier, true, true, DialogKey::dismiss},
        {"Escape is nothing where it may not", Qt::Key_Escape, Qt::NoModifier, true, false, DialogKey::none},
        {"Ctrl+Return is someone else's", Qt::Key_Return, Qt::ControlModifier, true, true, DialogKey::none},
        {"Shift+Escape is someone else's", Qt::Key_Escape, Qt::ShiftModifier, false, true, DialogKey::none},
        {"Space is the button's own", Qt::Key_Space, Qt::NoModifier, true, true, DialogKey::none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(dialogKey(row.key, row.modifiers, row.buttonFocused, row.escapeCloses), row.result);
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
