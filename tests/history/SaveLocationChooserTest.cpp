// The export's save dialog: a name typed without a suffix gets the chosen kind's.
#include "history/SaveLocationChooser.h"

#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kestrevane;

TEST(SaveFileDialog, ANameWithoutASuffixGetsTheKinds) {
    QTemporaryDir folder;
    struct Case {
        const char* filter;
        const char* typed;
        const char* saved;
    };
    // Whatever follows a dot counts as a suffix, so "chart.v2" stays as typed and does not become
    // "chart.v2.png".
    for (const Case& c : {Case{"CSV (*.csv)", "report", "report.csv"}, Case{"PNG (*.png)", "chart", "chart.png"},
                          Case{"CSV (*.csv)", "report.csv", "report.csv"}, Case{"PNG (*.png)", "chart.v2", "chart.v2"}}) {
        QWidget parent;
        const std::unique_ptr<SaveLocationChooser> chooser = makeSaveFileDialog();
        std::optional<QString> chosen;
        chooser->begin(&parent, QStringLiteral("default"), QString::fromLatin1(c.filter),
                       [&](std::optional<QString> path) { chosen = std::move(path); });
        // begin() returns while the dialog is open, and the dialog is found as a child of the
        // parent. A new parent for each case means an earlier dialog cannot be found instead.
        auto* dialog = parent.findChild<QFileDialog*>();
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(folder.path());
        dialog->selectFile(QString::fromLatin1(c.typed));
        // accept() is protected in QFileDialog, so it is called by name. The path must arrive
        // during this call, as no event loop runs before the check.
        QMetaObject::invokeMethod(dialog, "accept"); // what the Save button does
        ASSERT_TRUE(chosen) << c.typed;
        EXPECT_EQ(*chosen, folder.filePath(QString::fromLatin1(c.saved))) << c.typed;
    }
}
