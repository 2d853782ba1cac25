/*
 * Numeric helpers the analysis uses: summary statistics of a list, Pearson correlation from
 * running sums, a sample standard deviation from sums, Cronbach's alpha for right-or-wrong
 * questions, and fixed-width histograms with a rounded bin width. Each works only on what it is
 * given and keeps no state, so they can be called in any order.
 */
#include "analysis/statistics.h"

#include <algorithm>
#include <cmath>

namespace kv::analysis {

// The caller's vector is sorted in place to find the median and the extremes.
Summary summarize(std::vector<double>& values) {
    Summary s;
    s.count = values.size();
    if (values.empty()) {
        return s;
    }
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (const double v : values) {
        sum += v;
    }
    s.mean = sum / static_cast<double>(s.count);
    const std::size_t mid = s.count / 2;
    // An even count takes the mean of the two middle values: [1, 2, 4, 9] gives 3.
    s.median = s.count % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
    s.min = values.front();
    s.max = values.back();
    // The spread is the sample standard deviation (divisor count − 1); a single value leaves sd at
    // its default.
    if (s.count > 1) {
        double squares = 0;
        for (const double v : values) {
            squares += (v - s.mean) * (v - s.mean);
        }
        s.sd = std::sqrt(squares / static_cast<double>(s.count - 1));
    }
    return s;
}

std::optional<double> PairSums::correlation() const {
    if (n < 2) {
        return std::nullopt;
    }
    // These are the centred sums of squares and cross products, recovered from raw sums in one
    // pass.
    const double sxx = xx - x * x / n;
    const double syy = yy - y * y / n;
    const double sxy = xy - x * y / n;
    // Sums of values that do not vary leave only rounding noise.
    if (sxx <= 1e-9 * std::max(1.0, xx) || syy <= 1e-9 * std::max(1.0, yy)) {
        return std::nullopt;
    }
    // Clamping keeps rounding from pushing the result just past ±1.
    return std::clamp(sxy / std::sqrt(sxx * syy), -1.0, 1.0);
}

double sampleSd(double n, double sum, double sumSquares) {
    if (n < 2) {
        return 0;
    }
    const double ss = sumSquares - sum * sum / n;
    // A slightly negative sum of squares from rounding gives 0 instead of the square root of a
    // negative number.
    return ss > 0 ? std::sqrt(ss / (n - 1)) : 0;
}

std::optional<double> cronbachAlpha(const std::vector<double>& rightPerQuestion, double n, double sumTotals,
                                    double sumSquaredTotals) {
    const double k = static_cast<double>(rightPerQuestion.size());
    if (n < 2 || k < 2) {
        return std::nullopt;
    }
    const double sd = sampleSd(n, sumTotals, sumSquaredTotals);
    const double totalVariance = sd * sd;
    if (totalVariance <= 1e-12) {
        return std::nullopt;
    }
    double itemVariances = 0;
    for (const double right : rightPerQuestion) {
        const double p = right / n;
        // Each item variance p(1 − p) is scaled by n / (n − 1) to match the sample variance of the
        // totals, as the KR-20 form needs.
        itemVariances += n / (n - 1) * p * (1 - p);
    }
    // With 10 questions, item variances summing to 2 and a total variance of 5, alpha is 10/9 × (1
    // − 0.4) ≈ 0.667.
    return k / (k - 1) * (1 - itemVariances / totalVariance);
}

Histogram histogram(const std::vector<double>& values, double low, double width, std::size_t bins) {
    Histogram h;
    h.low = low;
    h.width = width;
    h.counts.assign(bins, 0);
    if (bins == 0 || width <= 0) {
        return h;
    }
    for (const double v : values) {
        // Values outside the range fall into the end bins: with low 0, width 10 and 10 bins, 100
        // lands in bin 9 and −5 in bin 0.
        const double at = std::floor((v - low) / width);
        const auto bin = static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(bins - 1)));
        ++h.counts[bin];
    }
    return h;
}

double niceWidth(double max, std::size_t bins) {
    if (max <= 0 || bins == 0) {
        return 1;
    }
    // The width is the smallest 1, 2, 5 or 10 times a power of ten not below max / bins: max 37
    // with 10 bins gives 3.7 and so 5, and max 100 with 12 bins gives 8.33 and so 10.
    const double raw = max / static_cast<double>(bins);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double step : {1.0, 2.0, 5.0, 10.0}) {
        if (step * power >= raw) {
            return step * power;
        }
    }
    return 10 * power;
}

} // namespace kv::analysis
