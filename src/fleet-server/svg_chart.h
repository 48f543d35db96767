#pragma once
// Charts drawn by the server as SVG, so that the pages need nothing from outside and
// work offline: lines over a row of labelled points (one line per series), or bars.
#include <optional>
#include <string>
#include <vector>

namespace kelmar::fleet_server {

/// Escapes a text for HTML and SVG (& < > " ').
std::string htmlEscape(const std::string& text);

struct ChartSeries {
    std::string name;
    std::vector<std::optional<double>> values;  // one per label; none = no point
};

struct ChartLayout {
    std::string title;               // shown above the plot
    std::string unit;                // shown at the value axis ("㎥", "%")
    std::vector<std::string> labels;  // along the bottom
    int width = 760, height = 260;
    std::optional<double> fixedMax;  // the top of the value axis; else from the data
    std::string id;                  // the svg element's id
};

/// A line per series, coloured in turn, with a legend when there is more than one.
std::string lineChart(const ChartLayout& layout, const std::vector<ChartSeries>& series);
/// One bar per label from the first series.
std::string barChart(const ChartLayout& layout, const ChartSeries& series);

}  // namespace kelmar::fleet_server
