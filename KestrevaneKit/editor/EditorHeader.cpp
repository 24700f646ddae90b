/*
 * Paints a title over one row of symbol-and-text hints, and gives a screen reader the same words
 * as the widget's name and description. One table of hints feeds the description, the size hint
 * and the painting, so they list the same hints in the same order. Fonts and colours are read from
 * the editor's environment at each call; nothing is cached here.
 */
#include "editor/EditorHeader.h"

#include "editor/EditorSymbols.h"
#include "editor/EditorTexts.h"
#include "editor/MenuBarEditor.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace kestrevane {

namespace {

struct Hint {
    EditorSymbol symbol;
    const char* text;
};

// Table order is both drawing order and reading order; when room is short the later entries are
// dropped first.
constexpr std::array<Hint, 4> hints{{{EditorSymbol::handDraw, editortexts::hintDragIn},
                                     {EditorSymbol::arrowLeftRight, editortexts::hintReorder},
                                     {EditorSymbol::arrowDownToLine, editortexts::hintDragOff},
                                     {EditorSymbol::cursorClick, editortexts::hintClick}}};

} // namespace

EditorHeader::EditorHeader(MenuBarEditor& editor, QWidget* parent) : QWidget(parent), editor_(editor) {
    setAccessibleName(QString::fromUtf8(editortexts::editorTitle));
    QStringList texts;
    for (const Hint& hint : hints) {
        texts << QString::fromUtf8(hint.text);
    }
    setAccessibleDescription(texts.join(QStringLiteral(". ")));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The widths 10.5 (symbol), 5 (space) and 16 (gap) must match those in paintEvent, or hints would
// be left out at the preferred width. A text 100 wide takes 131.5.
QSize EditorHeader::sizeHint() const {
    const ViewEnvironment& env = editor_.environment();
    const double title = QFontMetricsF(env.fonts.label(15, QFont::DemiBold)).height();
    const double hint = QFontMetricsF(env.fonts.label(11)).height();
    double width = 0;
    for (const Hint& h : hints) {
        width += 10.5 + 5 + QFontMetricsF(env.fonts.label(11)).horizontalAdvance(QString::fromUtf8(h.text)) + 16;
    }
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(title + 8 + hint)));
}

// The zero width lets a layout squeeze the header, and painting then leaves out what does not fit.
QSize EditorHeader::minimumSizeHint() const { return QSize(0, sizeHint().height()); }

void EditorHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewEnvironment& env = editor_.environment();
    const QFont titleFont = env.fonts.label(15, QFont::DemiBold);
    const double titleHeight = QFontMetricsF(titleFont).height();
    painter.setFont(titleFont);
    painter.setPen(env.theme.text);
    painter.drawText(QRectF(0, 0, width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::fromUtf8(editortexts::editorTitle));

    const QFont hintFont = env.fonts.label(11);
    const QFontMetricsF metrics(hintFont);
    const QRectF row(0, titleHeight + 8, width(), metrics.height());
    double x = 0;
    painter.setFont(hintFont);
    for (const Hint& hint : hints) {
        const QString text = QString::fromUtf8(hint.text);
        const double textWidth = metrics.horizontalAdvance(text);
        // The gap after a hint is not counted, so the last may end flush with the edge. With texts
        // 100 wide and a row of 250, the second starts at 131.5 and ends at 247, and the third is
        // left out.
        if (x + 10.5 + 5 + textWidth > row.width()) {
            break; // a hint keeps its full size or is left out
        }
        paintEditorSymbol(painter, QRectF(x, row.top(), 10.5, row.height()), hint.symbol, 10.5, env.theme.accent);
        painter.setPen(env.theme.sub);
        painter.drawText(QRectF(x + 10.5 + 5, row.top(), textWidth + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text);
        x += 10.5 + 5 + textWidth + 16;
    }
}

} // namespace kestrevane
