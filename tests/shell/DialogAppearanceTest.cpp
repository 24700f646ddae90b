// Every dialog the application opens takes the dialog palette of the current appearance as it is
// shown: the file dialogs, the message boxes ("Check for Updates…") and the sheets.
#include "shell/DialogAppearance.h"

#include "core/AppState.h"
#include "theme/DialogPalette.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QObject>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kestrevane;

// Shows one dialog of each kind under dark and then light, and compares three of its palette
// colours with those dialogPalette gives for the state's theme. Nothing here sets a palette on the
// dialogs, so the colours have to come from the DialogAppearance built beforehand.
TEST(DialogAppearance, EveryDialogTakesTheDialogPaletteOfTheAppearance) {
    struct Case {
        const char* name;
        std::function<QDialog*()> make;
    };
    const Case cases[] = {
        {"file dialog",
         [] {
             auto* dialog = new QFileDialog;
             // A native chooser would be drawn by the platform; Qt's own is a widget whose palette
             // can be read.
             dialog->setOption(QFileDialog::DontUseNativeDialog);
             return dialog;
         }},
        {"message box", [] { return new QMessageBox(QMessageBox::Information, "Kestrevane", "No update check"); }},
        {"sheet", [] { return new QDialog; }},
    };
    for (const Appearance appearance : {Appearance::dark, Appearance::light}) {
        AppState state(false);
        state.setAppearance(appearance);
        // Declared after the state, so it goes first at the end of each round and takes its
        // DialogAppearance along while the state still exists.
        QObject owner;
        new DialogAppearance(state, &owner);
        const QPalette wanted = dialogPalette(state.theme());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (appearance == Appearance::dark ? " in dark" : " in light"));
            const std::unique_ptr<QDialog> dialog(c.make());
            dialog->show();
            EXPECT_EQ(dialog->palette().color(QPalette::Window), wanted.color(QPalette::Window));
            EXPECT_EQ(dialog->palette().color(QPalette::WindowText), wanted.color(QPalette::WindowText));
            EXPECT_EQ(dialog->palette().color(QPalette::Button), wanted.color(QPalette::Button));
            dialog->hide();
        }
    }
}
