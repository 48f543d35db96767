/*
 * Draws line and bar charts as inline SVG text. Each chart function builds a Frame from the layout
 * and a value-axis top, which is either fixed by the layout or rounded up from the data. open()
 * then writes the svg element, the title, a five-line value grid and the thinned labels, and the
 * chart function appends its paths or bars and closes the element. The Frame maps a label index to
 * x and a value to y, clamping values into the axis range. Every text from the caller passes
 * through htmlEscape before it enters the markup.
 */
#include "fleet-server/svg_chart.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"

namespace kelmar::fleet_server {

// All five characters are escaped, so the result can stand both in element text and in quoted
// attribute values.
std::string htmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

namespace {

// Series k takes colour k mod 10, so the eleventh series repeats the first colour.
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                "#8c564b", "#e377c2", "#17becf", "#bcbd22", "#7f7f7f"};

// Coordinates and tick values are written with one decimal.
std::string num(double v) { return formatNumber(v, "0.0"); }

// A round top for the value axis: 1, 2 or 5 times a power of ten, at least `top`.
double niceTop(double top) {
    // Zero, negative and NaN tops give 1; the negated comparison also catches NaN. Example: 37
    // gives p = 10 and steps 10, 20, 50, returning 50; 100 gives p = 100 and returns 100 itself.
    if (!(top > 0)) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(top)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * p >= top) return m * p;
    }
    return 10 * p;
}

struct Frame {
    // Margins in pixels; the left one leaves room for the axis numbers.
    double left = 56, right = 12, top = 28, bottom = 28;
    double w, h, maxV;
    std::size_t n;
    double x(std::size_t i) const {
        const double span = w - left - right;
        // Points spread from the left edge to the right edge of the plot, and a single point sits
        // in the middle. Example: width 760 gives a span of 692; with n = 5, i = 2 lands at 56 +
        // 346 = 402.
        return left + (n <= 1 ? span / 2 : span * static_cast<double>(i) / static_cast<double>(n - 1));
    }
    // Bars divide the span into n equal slots; n = 0 counts as 1 so the division stays defined.
    double slot() const { return (w - left - right) / static_cast<double>(std::max<std::size_t>(n, 1)); }
    // Values are clamped to 0..maxV, so a value above the axis draws at the top and a negative one
    // at the baseline. Example: height 260 leaves 204 px; half of maxV gives y = 28 + 102 = 130.
    double y(double v) const { return top + (h - top - bottom) * (1 - std::clamp(v / maxV, 0.0, 1.0)); }
};

std::string open(const ChartLayout& layout, const Frame& f, bool bars) {
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" role=\"img\" id=\"" +
                    htmlEscape(layout.id) + "\" viewBox=\"0 0 " + std::to_string(layout.width) + " " +
                    std::to_string(layout.height) + "\" width=\"" + std::to_string(layout.width) + "\" height=\"" +
                    std::to_string(layout.height) + "\">";
    s += "<title>" + htmlEscape(layout.title) + "</title>";
    s += "<text x=\"" + num(f.left) + "\" y=\"16\" class=\"ct\">" + htmlEscape(layout.title) + "</text>";
    // value axis: five steps
    for (int i = 0; i <= 4; ++i) {
        const double v = f.maxV * i / 4;
        const double y = f.y(v);
        s += "<line x1=\"" + num(f.left) + "\" x2=\"" + num(f.w - f.right) + "\" y1=\"" + num(y) + "\" y2=\"" +
             num(y) + "\" class=\"grid\"/>";
        s += "<text x=\"" + num(f.left - 4) + "\" y=\"" + num(y + 4) + "\" class=\"ax\" text-anchor=\"end\">" +
             htmlEscape(formatGeneral(roundDecimals(v, 2))) + "</text>";
    }
    s += "<text x=\"4\" y=\"" + num(f.top - 8) + "\" class=\"ax\">" + htmlEscape(layout.unit) + "</text>";
    // labels: at most about 16 shown
    const std::size_t every = std::max<std::size_t>(1, (layout.labels.size() + 15) / 16);
    for (std::size_t i = 0; i < layout.labels.size(); i += every) {
        // Under a bar the label is centred in its slot; under a line it sits on the point.
        const double x = bars ? f.left + f.slot() * (static_cast<double>(i) + 0.5) : f.x(i);
        s += "<text x=\"" + num(x) + "\" y=\"" + num(f.h - 10) + "\" class=\"ax\" text-anchor=\"middle\">" +
             htmlEscape(layout.labels[i]) + "</text>";
    }
    return s;
}

double dataMax(const ChartLayout& layout, const std::vector<ChartSeries>& series) {
    // A fixed top is used as given, without rounding.
    if (layout.fixedMax) return *layout.fixedMax;
    double top = 0;
    for (const auto& s : series) {
        for (const auto& v : s.values) {
            // Missing values are skipped; with none, or with none above 0, the top is 0 and
            // niceTop returns 1.
            if (v) top = std::max(top, *v);
        }
    }
    return niceTop(top);
}

}  // namespace

std::string lineChart(const ChartLayout& layout, const std::vector<ChartSeries>& series) {
    Frame f{.w = static_cast<double>(layout.width), .h = static_cast<double>(layout.height),
            .maxV = dataMax(layout, series), .n = layout.labels.size()};
    std::string s = open(layout, f, false);
    for (std::size_t k = 0; k < series.size(); ++k) {
        const std::string colour = kColours[k % std::size(kColours)];
        std::string path;
        bool penDown = false;
        // Values past the number of labels are not drawn.
        for (std::size_t i = 0; i < series[k].values.size() && i < f.n; ++i) {
            const auto& v = series[k].values[i];
            // A missing value lifts the pen, so the next point starts a new M segment and the gap
            // is not bridged.
            if (!v) {
                penDown = false;
                continue;
            }
            path += (penDown ? " L" : " M") + num(f.x(i)) + " " + num(f.y(*v));
            penDown = true;
        }
        // A series with no points writes no path but still gets its legend entry.
        if (!path.empty()) {
            s += "<path class=\"series\" data-series=\"" + htmlEscape(series[k].name) + "\" d=\"" + path +
                 "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"2\"/>";
        }
        // A legend appears only with two or more series and holds at most 12 entries, stacked 14
        // px apart at the top right.
        if (series.size() > 1 && k < 12) {
            const double lx = f.w - f.right - 110, ly = f.top + 4 + 14.0 * static_cast<double>(k);
            s += "<rect x=\"" + num(lx) + "\" y=\"" + num(ly) + "\" width=\"10\" height=\"10\" fill=\"" + colour +
                 "\"/><text x=\"" + num(lx + 14) + "\" y=\"" + num(ly + 9) + "\" class=\"ax\">" +
                 htmlEscape(series[k].name) + "</text>";
        }
    }
    return s + "</svg>";
}

std::string barChart(const ChartLayout& layout, const ChartSeries& series) {
    Frame f{.w = static_cast<double>(layout.width), .h = static_cast<double>(layout.height),
            .maxV = dataMax(layout, {series}), .n = layout.labels.size()};
    std::string s = open(layout, f, true);
    for (std::size_t i = 0; i < series.values.size() && i < f.n; ++i) {
        // Missing, zero and negative values draw no bar.
        if (!series.values[i] || *series.values[i] <= 0) continue;
        const double y = f.y(*series.values[i]);
        // Each bar is inset 2 px on both sides of its slot, is at least 1 px wide and reaches down
        // to the baseline f.y(0); its title shows the label and the value.
        s += "<rect class=\"bar\" x=\"" + num(f.left + f.slot() * static_cast<double>(i) + 2) + "\" y=\"" + num(y) +
             "\" width=\"" + num(std::max(1.0, f.slot() - 4)) + "\" height=\"" + num(f.y(0) - y) +
             "\" fill=\"#1f77b4\"><title>" + htmlEscape(layout.labels[i]) + ": " +
             htmlEscape(formatNumber(*series.values[i], "0.00")) + "</title></rect>";
    }
    return s + "</svg>";
}

}  // namespace kelmar::fleet_server
