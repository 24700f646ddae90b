#pragma once
// A labelled number in a list: a process, application, project or sensor with its value.
#include <QString>

namespace kestrevane {

struct NamedValue {
    QString name;
    double value = 0;   // in the unit of the list that holds it
    QString detail;     // secondary text; empty for processes and applications, "°C" for sensor extras

    friend bool operator==(const NamedValue&, const NamedValue&) = default;
};

} // namespace kestrevane
