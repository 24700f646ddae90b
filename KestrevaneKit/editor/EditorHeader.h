#pragma once
// The editor's header: the title "Menu Bar" and a row of four hints, each a symbol and a text.
#include <QWidget>

namespace kestrevane {

class MenuBarEditor;

class EditorHeader : public QWidget {
    Q_OBJECT
public:
    EditorHeader(MenuBarEditor& editor, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MenuBarEditor& editor_;
};

} // namespace kestrevane
