/*
 * Shows usage figures in three sections: models, comparisons and one chosen project. New data and
 * a new choice both lead to refresh, which has aiDepthContent derive everything shown from data_
 * and selected_ and then brings the widgets into line with the result. The constructor builds the
 * fixed parts first, because refresh expects the columns, picker and provenance line to exist.
 * Sections without content are hidden whole, with their headers.
 */
#include "ai/panels/AIUsageDepthView.h"

#include "ai/panels/AIPanelTexts.h"
#include "ai/panels/AIProjectPicker.h"
#include "ai/panels/AIRows.h"
#include "theme/AccessibleNaming.h"
#include "theme/SectionHeader.h"

#include <QSignalBlocker>

namespace kestrevane {

namespace tx = aipaneltexts;

namespace {

// Each section is a widget of its own so that one setVisible call covers its header and rows. The
// column is the widget's layout and is owned by it; the caller gets it through the reference.
QWidget* sectionWidget(QWidget* parent, AIColumn*& column) {
    auto* widget = new QWidget(parent);
    column = new AIColumn(widget, 6);
    return widget;
}

} // namespace

AIUsageDepthView::AIUsageDepthView(const ViewEnvironment& environment, QWidget* parent,
                                   std::optional<QString> selectedProjectName)
    : AIView(environment, parent), selected_(std::move(selectedProjectName)) {
    column_ = new AIColumn(this, 8);
    models_ = sectionWidget(this, modelRows_);
    column_->addWidget(models_);
    comparisons_ = sectionWidget(this, comparisonRows_);
    comparisonRows_->addWidget(new SectionHeader(tx::usageComparisons(), 2, environment, comparisons_));
    column_->addWidget(comparisons_);

    AIColumn* projectColumn = nullptr;
    projects_ = sectionWidget(this, projectColumn);
    projectColumn->addWidget(new SectionHeader(tx::projectsMonthToDate(), 2, environment, projects_));
    picker_ = new AIProjectPicker(environment, projects_);
    nameComboBox(picker_, tx::projectPicker());
    projectColumn->addWidget(picker_);
    // QComboBox emits activated for a choice made by the user and not for index changes made in
    // code, so refresh can set the index without coming back here.
    connect(picker_, &QComboBox::activated, this, [this](int index) { pickProject(picker_->itemText(index)); });
    projectCard_ = new AICard(AICard::Style::tile, 7, environment, projects_);
    projectRows_ = projectCard_->column();
    provenance_ = new AITextBlock(AIFont::label(10), AIColor::sub, environment, projectCard_);
    projectRows_->addWidget(provenance_);
    projectColumn->addWidget(projectCard_);
    column_->addWidget(projects_);
    // Runs on default data, so the sections' visibility is settled before the first setData.
    refresh();
}

void AIUsageDepthView::setData(const AIDepthData& data) {
    // The flag lets the first call through even when its data equals the default data_. After
    // that, equal data costs one comparison and no refresh.
    if (hasData_ && data == data_) {
        return;
    }
    data_ = data;
    hasData_ = true;
    refresh();
}

void AIUsageDepthView::pickProject(const QString& name) {
    // The name is stored without a check against the lists. refresh reads it but doesn't change
    // it, so a name missing from the current data is asked for again with the next.
    selected_ = name;
    refresh();
}

void AIUsageDepthView::refresh() {
    content_ = aiDepthContent(data_, selected_);
    const ViewEnvironment& env = environment_;

    models_->setVisible(content_.modelHeader.has_value());
    if (content_.modelHeader && *content_.modelHeader != modelHeaderText_) {
        // A header's text is given at construction, so a changed text means a new widget. Deleting
        // the old one also takes it out of the layout; on the first run the pointer is null and
        // delete does nothing. Index 0 puts the new header above the rows.
        delete modelHeader_;
        modelHeader_ = new SectionHeader(*content_.modelHeader, 2, env, models_);
        modelRows_->insertWidget(0, modelHeader_);
        modelHeaderText_ = *content_.modelHeader;
    }
    syncRows(
        modelRows_, modelViews_, content_.models, [this, &env] { return new AIUsageRowView(env, models_); },
        [](AIUsageRowView* view, const AIUsageRow& row) { view->setRow(row); });

    comparisons_->setVisible(!content_.comparisons.empty());
    syncRows(
        comparisonRows_, comparisonCards_, content_.comparisons,
        [this, &env] {
            auto* card = new AICard(AICard::Style::tile, 7, env, comparisons_);
            card->column()->addWidget(
                new AITextBlock(AIFont::label(9.5, QFont::DemiBold, 0.66), AIColor::sub, env, card));
            card->column()->addWidget(new AIUsageRowView(env, card));
            card->column()->addWidget(new AIUsageRowView(env, card));
            return card;
        },
        [](AICard* card, const AIComparisonCard& comparison) {
            // The casts rely on the order in which the card was filled above: title, current,
            // previous. Change both places together.
            static_cast<AITextBlock*>(card->column()->itemAt(0)->widget())->setText(comparison.title);
            static_cast<AIUsageRowView*>(card->column()->itemAt(1)->widget())->setRow(comparison.current);
            static_cast<AIUsageRowView*>(card->column()->itemAt(2)->widget())->setRow(comparison.previous);
            card->setAccessibleName(comparison.title);
        });

    projects_->setVisible(!content_.projectNames.isEmpty());
    {
        // Clearing, refilling and setting the index would otherwise emit index changes to anything
        // connected to the picker.
        const QSignalBlocker blocker(picker_);
        QStringList shown;
        for (int i = 0; i < picker_->count(); ++i) {
            shown << picker_->itemText(i);
        }
        // The items are replaced just when the names or their order differ; otherwise the existing
        // list stays and only the index is set.
        if (shown != content_.projectNames) {
            picker_->clear();
            picker_->addItems(content_.projectNames);
        }
        // An index of -1 leaves nothing selected, both when no project is shown and when indexOf
        // doesn't find its name.
        picker_->setCurrentIndex(content_.shownProject ? content_.projectNames.indexOf(*content_.shownProject) : -1);
    }
    projectCard_->setVisible(content_.projectCard.has_value());
    // A lasting empty list gives the reference something to bind to when there is no card, and the
    // rows of a real card aren't copied.
    static const std::vector<AIUsageRow> noRows;
    const std::vector<AIUsageRow>& rows = content_.projectCard ? content_.projectCard->rows : noRows;
    // The provenance line stays last: rows go in above it.
    projectRows_->removeWidget(provenance_);
    syncRows(
        projectRows_, projectViews_, rows, [this, &env] { return new AIUsageRowView(env, projectCard_); },
        [](AIUsageRowView* view, const AIUsageRow& row) { view->setRow(row); });
    // removeWidget took the line out of the layout but left it a child of the card, so the same
    // widget can be appended again after the new rows.
    projectRows_->addWidget(provenance_);
    provenance_->setText(content_.projectCard ? content_.projectCard->provenance : QString());
}

} // namespace kestrevane
