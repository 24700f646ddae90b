#pragma once
// The display model of a hardware module's detail panel: the texts, rows and tiles a module's
// builder fills (all already formatted) and the metric panel lays out.
#include <QColor>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kestrevane {

// One detail row: label, value and an optional thin meter (0-100) in an optional colour.
struct RowSpec {
    QString label;
    QString value;
    std::optional<double> pct;
    std::optional<QColor> color; // none: the theme's accent

    friend bool operator==(const RowSpec&, const RowSpec&) = default;
};

// One stat tile of the tiles layout.
struct TileSpec {
    QString label;
    QString value;
    QString sub;

    friend bool operator==(const TileSpec&, const TileSpec&) = default;
};

// A section header placed before the row at index `before`.
struct SectionBreak {
    int before = 0;
    QString title;

    friend bool operator==(const SectionBreak&, const SectionBreak&) = default;
};

struct MetricSpec {
    QString big;    // the main figure
    QString unit;   // written after the figure
    QString sub;    // one line beside (classic) or under (hero) the figure
    QString status; // right end of the title row
    std::vector<RowSpec> rows;
    std::vector<TileSpec> tiles; // the tiles layout shows the first four
    QString footnote;            // empty: none
    std::pair<QString, QString> legend; // labels of the primary and secondary chart series
    std::function<QString(double)> fmt;  // a primary chart sample in the hover readout
    std::function<QString(double)> fmt2; // a secondary chart sample
    std::optional<SectionBreak> sectionBreak;
    std::map<int, QString> sectionTitles; // further headers by the index of the row they precede
    bool compactRows = false;

    // The section header above row `index`: the section break's title wins over sectionTitles.
    std::optional<QString> sectionTitle(int index) const {
        if (sectionBreak && sectionBreak->before == index) {
            return sectionBreak->title;
        }
        const auto it = sectionTitles.find(index);
        if (it != sectionTitles.end()) {
            return it->second;
        }
        return std::nullopt;
    }
};

} // namespace kestrevane
