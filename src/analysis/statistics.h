#pragma once
// The arithmetic of the analysis: summaries of a list of values, a correlation from running sums, Cronbach's
// alpha of right/wrong questions and the bins of a histogram. Variances are those of a sample (divided by n - 1).

#include <cstddef>
#include <optional>
#include <vector>

namespace kv::analysis {

struct Summary {
    std::size_t count = 0;
    double mean = 0, median = 0, sd = 0, min = 0, max = 0;
};

// The summary of values (their order is changed); sd is 0 for fewer than two values.
Summary summarize(std::vector<double>& values);

// Running sums of pairs (x, y) for their Pearson correlation.
struct PairSums {
    double n = 0, x = 0, y = 0, xx = 0, yy = 0, xy = 0;
    void add(double vx, double vy) {
        n += 1;
        x += vx;
        y += vy;
        xx += vx * vx;
        yy += vy * vy;
        xy += vx * vy;
    }
    // Not set when there are fewer than two pairs or either side does not vary.
    std::optional<double> correlation() const;
};

// Cronbach's alpha of k questions scored 1 (right) or 0 taken by the same n candidates, from the number of right
// answers to each question and the sums of the candidates' totals (the number of their right answers) and of
// their squares; for such questions it is KR-20. Not set when n < 2, k < 2 or the totals do not vary.
std::optional<double> cronbachAlpha(const std::vector<double>& rightPerQuestion, double n, double sumTotals,
                                    double sumSquaredTotals);

// The sample standard deviation from the count, the sum and the sum of squares.
double sampleSd(double n, double sum, double sumSquares);

// A histogram of values in bins [low + i * width, low + (i + 1) * width); the last bin also takes its upper edge.
struct Histogram {
    double low = 0, width = 1;
    std::vector<std::size_t> counts;
};
Histogram histogram(const std::vector<double>& values, double low, double width, std::size_t bins);

// A bin width of 1, 2 or 5 times a power of ten that cuts 0 .. max into at most about `bins` bins.
double niceWidth(double max, std::size_t bins);

} // namespace kv::analysis
