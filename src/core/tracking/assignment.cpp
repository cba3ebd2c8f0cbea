#include "core/tracking/assignment.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velt {

namespace {

// Minimal total cost of a square matrix; returns the column of each row.
// Shortest augmenting paths with potentials: each row is added in turn and
// the potentials keep every reduced cost non-negative.
std::vector<int> square_pairing(const std::vector<double>& a, int n) {
    const double inf = std::numeric_limits<double>::infinity();
    // 1-based, with column 0 as the virtual start of each augmenting path.
    std::vector<double> u(n + 1, 0.0), v(n + 1, 0.0);
    std::vector<int> row_of(n + 1, 0), way(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
        row_of[0] = i;
        int j0 = 0;
        std::vector<double> slack(n + 1, inf);
        std::vector<char> used(n + 1, 0);
        do {
            used[j0] = 1;
            const int i0 = row_of[j0];
            double delta = inf;
            int j1 = 0;
            for (int j = 1; j <= n; ++j) {
                if (used[j]) continue;
                const double reduced = a[(i0 - 1) * n + (j - 1)] - u[i0] - v[j];
                if (reduced < slack[j]) {
                    slack[j] = reduced;
                    way[j] = j0;
                }
                if (slack[j] < delta) {
                    delta = slack[j];
                    j1 = j;
                }
            }
            for (int j = 0; j <= n; ++j) {
                if (used[j]) {
                    u[row_of[j]] += delta;
                    v[j] -= delta;
                } else {
                    slack[j] -= delta;
                }
            }
            j0 = j1;
        } while (row_of[j0] != 0);
        do {
            const int j1 = way[j0];
            row_of[j0] = row_of[j1];
            j0 = j1;
        } while (j0 != 0);
    }
    std::vector<int> column_of(n, -1);
    for (int j = 1; j <= n; ++j) column_of[row_of[j] - 1] = j - 1;
    return column_of;
}

}  // namespace

std::vector<int> cheapest_pairing(const cv::Mat& cost) {
    CV_Assert(cost.empty() || cost.type() == CV_64FC1);
    const int rows = cost.rows;
    const int cols = cost.cols;
    std::vector<int> paired(static_cast<size_t>(rows), -1);
    if (rows == 0 || cols == 0) return paired;
    // Forbidden pairs cost more than any pairing of allowed ones could, so an
    // extra allowed pair always outweighs any saving; padding costs nothing.
    double allowed_sum = 0.0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double value = cost.at<double>(r, c);
            if (std::isfinite(value)) allowed_sum += std::abs(value);
        }
    }
    const double forbidden = 2.0 * allowed_sum + 1.0;
    const int n = std::max(rows, cols);
    std::vector<double> square(static_cast<size_t>(n) * n, 0.0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const double value = cost.at<double>(r, c);
            square[static_cast<size_t>(r) * n + c] = std::isfinite(value) ? value : forbidden;
        }
    }
    const std::vector<int> column_of = square_pairing(square, n);
    for (int r = 0; r < rows; ++r) {
        const int c = column_of[r];
        if (c < cols && std::isfinite(cost.at<double>(r, c))) paired[r] = c;
    }
    return paired;
}

}  // namespace velt
