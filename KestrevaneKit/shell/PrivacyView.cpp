/*
 * Builds the privacy statement: a title, a scrolling body with the sections and links, and a Done
 * button below. The constructor lays everything out once, while setAppearance supplies the colours
 * and can be called again when the scheme changes. It also writes the link texts, since addLink
 * leaves its labels blank, so the constructor calls it after the last link is added. An activated
 * link hands the destination stored in its handler to the opener.
 */
#include "shell/PrivacyView.h"

#include "core/AddressOpener.h"
#include "shell/SupportContact.h"
#include "shell/WindowTexts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kestrevane {

namespace {

// The desktop's text styles, in pixels: title 3, subheadline and callout.
QFont textStyle(double size, QFont::Weight weight) {
    // Starts from the application's font, so the family stays the desktop's; adding 0.5 before the
    // cast rounds to the nearest whole pixel, 12.6 to 13.
    QFont font = QApplication::font();
    font.setPixelSize(static_cast<int>(size + 0.5));
    font.setWeight(weight);
    return font;
}

QPalette schemePalette(Appearance appearance) {
    if (appearance == Appearance::light) {
        // Qt works out the roles not set below from this button colour; the dark palette is given
        // a window colour as well.
        QPalette palette(QColor(0xec, 0xec, 0xec));
        palette.setColor(QPalette::WindowText, QColor(0x1d, 0x1d, 0x1f));
        palette.setColor(QPalette::Text, QColor(0x1d, 0x1d, 0x1f));
        // Alpha 0xa0 is 160 of 255, about 63 percent, which lets the background soften the text;
        // the section bodies are drawn in this role.
        palette.setColor(QPalette::PlaceholderText, QColor(0x3c, 0x3c, 0x43, 0xa0));
        palette.setColor(QPalette::Link, QColor(0x00, 0x66, 0xd6));
        palette.setColor(QPalette::Base, QColor(0xff, 0xff, 0xff));
        palette.setColor(QPalette::ButtonText, QColor(0x1d, 0x1d, 0x1f));
        return palette;
    }
    QPalette palette(QColor(0x35, 0x35, 0x3a), QColor(0x26, 0x26, 0x2a));
    palette.setColor(QPalette::WindowText, QColor(0xf5, 0xf5, 0xf7));
    palette.setColor(QPalette::Text, QColor(0xf5, 0xf5, 0xf7));
    palette.setColor(QPalette::ButtonText, QColor(0xf5, 0xf5, 0xf7));
    palette.setColor(QPalette::PlaceholderText, QColor(0xeb, 0xeb, 0xf5, 0xa0));
    palette.setColor(QPalette::Link, QColor(0x41, 0x9c, 0xff));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x22));
    return palette;
}

}  // namespace

// The opener is held by reference and must outlive this view. An empty dismiss is accepted, and
// Done then does nothing.
PrivacyView::PrivacyView(Appearance appearance, AddressOpener& opener, std::function<void()> dismiss,
                         const BundleInfo& info, QWidget* parent)
    : QWidget(parent), opener_(opener) {
    setFixedSize(fixedSize);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    auto* title = new QLabel(windowtexts::privacyTitle(), this);
    title->setFont(textStyle(15, QFont::DemiBold));
    column->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Kept on even when the text is short, so the width taken off for the bar below is right in
    // both cases.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->viewport()->setAutoFillBackground(false);
    // The sheet opens with the keyboard on the statement (its arrows scroll it), named by its title.
    scroll->setAccessibleName(windowtexts::privacyTitle());
    scroll->setFocusPolicy(Qt::StrongFocus);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    // The text wraps to the width beside the scroll bar and never runs under it.
    body->setFixedWidth(fixedSize.width() - 36 - scroll->verticalScrollBar()->sizeHint().width());
    auto* sections = new QVBoxLayout(body);
    sections->setContentsMargins(0, 0, 4, 0);
    sections->setSpacing(16);
    for (int i = 0; i < windowtexts::privacySectionCount; ++i) {
        const windowtexts::PrivacySection section = windowtexts::privacySection(i);
        auto* block = new QVBoxLayout;
        block->setSpacing(4);
        auto* heading = new QLabel(section.title, body);
        heading->setFont(textStyle(11, QFont::DemiBold));
        block->addWidget(heading);
        auto* text = new QLabel(section.body, body);
        // Shown literally; by default a label guesses the format and could read a text as markup.
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setFont(textStyle(12, QFont::Normal));
        text->setForegroundRole(QPalette::PlaceholderText);
        bodies_.append(text);
        block->addWidget(text);
        sections->addLayout(block);
    }
    // A link is added only when its address could be had, so the list of links may be empty; mail
    // comes before policy.
    if (const auto mail = mailtoURL(supportEmailAddress())) {
        addLink(supportEmailAddress(), *mail, body, sections);
    }
    if (const auto policy = privacyPolicyDestination(info)) {
        addLink(windowtexts::readPrivacyPolicy(), *policy, body, sections);
    }
    // Takes up spare height, so that short content stays at the top instead of spreading out.
    sections->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    scroll->setFocus(Qt::OtherFocusReason);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    done_ = new QPushButton(windowtexts::done(), this);
    // An enclosing QDialog uses these two flags to let Return press Done.
    done_->setDefault(true);
    done_->setAutoDefault(true);
    connect(done_, &QPushButton::clicked, this, [dismiss = std::move(dismiss)] {
        if (dismiss) {
            dismiss();
        }
    });
    buttons->addWidget(done_);
    column->addLayout(buttons);

    setAppearance(appearance);
}

void PrivacyView::addLink(const QString& caption, const QUrl& destination, QWidget* parent, QVBoxLayout* layout) {
    auto* link = new QLabel(parent);
    link->setTextFormat(Qt::RichText);
    // The label only shows the caption; the address it opens is the one held here, never text
    // read back from the label.
    link->setProperty("caption", caption);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // If this were true, the label would open the href itself and not emit linkActivated, and the
    // opener would be bypassed.
    link->setOpenExternalLinks(false);
    link->setFont(textStyle(12, QFont::Normal));
    // The destination is captured by value, since the caller's URL may be gone by the time of a
    // click.
    connect(link, &QLabel::linkActivated, this, [this, destination] { opener_.open(destination); });
    links_.append(link);
    layout->addWidget(link);
}

void PrivacyView::setAppearance(Appearance appearance) {
    const QPalette palette = schemePalette(appearance);
    setPalette(palette);
    for (QLabel* link : links_) {
        // The colour is written into the markup, so a new palette alone would not recolour the
        // link. Escaping makes a caption with & or < show as written, and the href is a mere
        // placeholder that the handler ignores. Both values go into one arg call, so a caption
        // containing %1 is not filled in.
        link->setText(QStringLiteral("<a href=\"#\" style=\"color:%1\">%2</a>")
                          .arg(palette.color(QPalette::Link).name(), link->property("caption").toString().toHtmlEscaped()));
    }
}

}  // namespace kestrevane
