#include "panels/PanelViewport.h"

#include "theme/ViewEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace kestrevane;

namespace {

QLabel* row(int index) {
    auto* label = new QLabel(QStringLiteral("Row %1").arg(index));
    label->setFixedHeight(20);
    return label;
}

} // namespace

// Rows that arrive after the panel opened (a process list read a moment later) make the content
// taller: it must take its new height and scroll, never squash its rows into the old height.
TEST(PanelViewport, ContentThatGrowsAfterOpeningIsRefittedAndScrolls) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        column->addWidget(row(i));
    }
    PanelViewport viewport(content, ViewEnvironment{}, true, ViewportCallbacks{});
    viewport.resize(300, 200);
    viewport.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(content->height(), viewport.scrollArea()->viewport()->height());
    EXPECT_EQ(viewport.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    for (int i = 3; i < 20; ++i) {
        column->addWidget(row(i));
    }
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(content->height(), 400);
    EXPECT_EQ(viewport.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_GT(viewport.scrollArea()->verticalScrollBar()->maximum(), 0);

    // Shrinking back fits again without a scroll bar.
    while (column->count() > 3) {
        QLayoutItem* item = column->takeAt(column->count() - 1);
        delete item->widget();
        delete item;
    }
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(viewport.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(content->height(), viewport.scrollArea()->viewport()->height());
}
