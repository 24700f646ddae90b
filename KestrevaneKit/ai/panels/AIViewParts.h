#pragma once
// The small pieces the AI panels are drawn with: a column that always answers height-for-width,
// wrapping text blocks, rows of baseline-aligned texts and the rounded cards that hold them.
#include "ai/panels/AIPanelModel.h"
#include "theme/ViewEnvironment.h"

#include <QFont>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace kestrevane {

// The size of the figures on the AI tabs' stat tiles.
inline constexpr double aiTileValueSize = 16;

// A face, size, weight and letter spacing of the AI panels' type.
struct AIFont {
    enum class Face { label, figure };
    Face face = Face::label;
    double size = 11;
    QFont::Weight weight = QFont::Normal;
    double tracking = 0;

    static AIFont label(double size, QFont::Weight weight = QFont::Normal, double tracking = 0) {
        return {Face::label, size, weight, tracking};
    }
    static AIFont figure(double size, QFont::Weight weight = QFont::Normal) { return {Face::figure, size, weight, 0}; }
    QFont resolve(const ViewEnvironment& environment) const;
};

// A vertical stack that always answers height-for-width (a plain box layout answers "none"
// without a wrapping item, which collapses its widget).
class AIColumn : public QVBoxLayout {
public:
    explicit AIColumn(QWidget* parent, int spacing);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
};

// A view that keeps its environment and repaints when it changes.
class AIView : public QWidget, public EnvironmentAware {
    Q_OBJECT
public:
    AIView(const ViewEnvironment& environment, QWidget* parent);
    void setEnvironment(const ViewEnvironment& environment) override;
    const ViewEnvironment& environment() const { return environment_; }

protected:
    ViewEnvironment environment_;
};

// Text wrapped over as many lines as it needs.
class AITextBlock : public AIView {
    Q_OBJECT
public:
    AITextBlock(AIFont font, AIColor color, const ViewEnvironment& environment, QWidget* parent,
                double opacity = 1, double lineSpacing = 0, double topPadding = 0);
    void setText(const QString& text);
    void setColor(AIColor color, double opacity = 1);
    const QString& text() const { return text_; }
    void setEnvironment(const ViewEnvironment& environment) override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text shaped once (per text and environment) and broken into lines at `linesWidth_`.
    QTextLayout& shapedText() const;
    double breakLines(int width) const;
    void forgetLayout();

    mutable std::unique_ptr<QTextLayout> layout_;
    mutable int linesWidth_ = -1;
    mutable double linesHeight_ = 0;
    // The layouts ask for the same few widths again and again: the last two heights are kept.
    mutable int measuredWidths_[2] = {-1, -1};
    mutable int measuredHeights_[2] = {0, 0};
    mutable std::optional<double> advance_;
    AIFont font_;
    AIColor color_;
    double opacity_;
    double lineSpacing_;
    double topPadding_;
    QString text_;
};

// One line of texts on a shared baseline: leading pieces flow from the left, trailing ones from
// the right; the piece marked `fills` takes what is left and is elided to it.
struct AITextPiece {
    QString text;
    AIFont font;
    AIColor color = AIColor::text;
    double opacity = 1;
    bool trailing = false;
    bool fills = false;
    double minWidth = 0;
    Qt::TextElideMode elide = Qt::ElideRight;
    // A trailing piece that gives way: it gets no more than what the leading pieces leave, so
    // they stay whole and it is the one cut.
    bool yields = false;
};

class AITextRow : public AIView {
    Q_OBJECT
public:
    AITextRow(double spacing, const ViewEnvironment& environment, QWidget* parent, double vPadding = 0);
    void setPieces(std::vector<AITextPiece> pieces);
    const std::vector<AITextPiece>& pieces() const { return pieces_; }
    // Where each piece was drawn at the current width.
    std::vector<QRectF> pieceRects() const;
    // A row whose trailing pieces move to a second line, still at the right end, when the width
    // cannot hold every piece whole on one (a card's caption beside a reset that names its date).
    void setTrailingWraps(bool wraps);
    // Whether the trailing pieces take a second line at `width`.
    bool wrapsAt(double width) const;

    void setEnvironment(const ViewEnvironment& environment) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
    bool hasHeightForWidth() const override { return trailingWraps_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double ascent() const;
    double lineHeight() const;
    // Each piece's text advance, measured once per pieces and environment.
    const std::vector<double>& advances() const;

    mutable std::optional<QSize> sizeHint_;  // measured once per pieces and environment
    mutable std::optional<std::vector<double>> advances_;
    double spacing_;
    double vPadding_;
    bool trailingWraps_ = false;
    std::vector<AITextPiece> pieces_;
};

// A rounded card that holds a column: the `tile` card (radius 10, padded 12 × 10) or the tinted
// information note (radius 9, `good` at 0.13, padded 11 × 8).
class AICard : public AIView {
    Q_OBJECT
public:
    enum class Style { tile, info };
    AICard(Style style, int spacing, const ViewEnvironment& environment, QWidget* parent);
    AIColumn* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
    AIColumn* column_;
};

// A notice: the text in label 11 medium `sub` on a tile card.
class AINoticeCard : public AICard {
    Q_OBJECT
public:
    AINoticeCard(const ViewEnvironment& environment, QWidget* parent);
    void setText(const QString& text);
    const QString& text() const;

private:
    AITextBlock* text_;
};

// The tinted information note: label 11 medium `text`, line spacing 3.
class AIInfoNote : public AICard {
    Q_OBJECT
public:
    AIInfoNote(const ViewEnvironment& environment, QWidget* parent);
    void setText(const QString& text);
    const QString& text() const;

private:
    AITextBlock* text_;
};

// Keeps `views` as many as `data`, making new ones with `make` and dropping extra ones, then hands
// each its entry.
template <class View, class Data, class Make, class Apply>
void syncRows(QBoxLayout* layout, std::vector<View*>& views, const std::vector<Data>& data, Make make, Apply apply) {
    while (views.size() > data.size()) {
        delete views.back();
        views.pop_back();
    }
    while (views.size() < data.size()) {
        View* view = make();
        layout->addWidget(view);
        views.push_back(view);
    }
    for (std::size_t i = 0; i < data.size(); ++i) {
        apply(views[i], data[i]);
    }
}

} // namespace kestrevane
