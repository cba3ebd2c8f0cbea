/*
 * Draws the small images of a study report with OpenCV: tracks, heat maps, their colour scale and
 * bin charts. A canvas comes first, since it fixes the scale, the grey background and the zone
 * outlines that the track and heat drawings share without changing them. A track's occupancy
 * becomes seconds per cell, and those seconds are then coloured against `most`, a maximum the
 * caller passes in. The same `most` has to go to the heat maps and to the scale, or the scale's
 * marks do not fit the maps' colours. The bin chart needs no canvas and works from plain numbers.
 */
#include "core/analysis/report_pictures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

#include "core/analysis/time_bins.hpp"
#include "core/analysis/track_image.hpp"
#include "core/track/leading_frames.hpp"

namespace velt {

namespace {

// OpenCV orders the channels blue, green, red, so (0, 230, 255) is full red with much green: a
// yellow.
const cv::Scalar zone_yellow(0, 230, 255);
const cv::Scalar zone_white(255, 255, 255);
const cv::Scalar ink(40, 40, 40);
constexpr int font = cv::FONT_HERSHEY_SIMPLEX;
// Fraction bits of fixed-point coordinates: scaled() multiplies by 1 << 4 = 16 and cv::line gets
// the same number as its shift, so the two must agree.
constexpr int subpixel_bits = 4;

// With a scale of 0.375, X = 100 lands at 37.5 picture pixels and is returned as 600 sixteenths.
cv::Point scaled(const Coordinate& c, double scale) {
    const double unit = 1 << subpixel_bits;
    return {cv::saturate_cast<int>(static_cast<double>(c.X) * scale * unit),
            cv::saturate_cast<int>(static_cast<double>(c.Y) * scale * unit)};
}

cv::Mat as_colour(const cv::Mat& grey) {
    cv::Mat colour;
    cv::cvtColor(grey, colour, cv::COLOR_GRAY2BGR);
    return colour;
}

// Below 1000 three significant digits are kept (0.01234 gives 0.0123); from 1000 on whole numbers
// are written, because %.3g would turn 1234 into 1.23e+03.
std::string number_text(double value) {
    char text[32];
    std::snprintf(text, sizeof text, std::fabs(value) >= 1000 ? "%.0f" : "%.3g", value);
    return text;
}

// The smallest of 1, 2 and 5 times a power of ten at or above `value`.
double rounded_up(double value) {
    // The negated test also catches NaN, so log10 gets a positive number and bin_chart can divide
    // by the result even when all values are 0.
    if (!(value > 0)) return 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    // For 37 the power is 10; 10 and 20 fall short, so the result is 50. For 60 the last step
    // gives 100.
    for (double step : {1.0, 2.0, 5.0, 10.0}) {
        if (step * power >= value) return step * power;
    }
    return 10.0 * power;
}

}  // namespace

ReportCanvas report_canvas(const cv::Mat& background, cv::Size picture,
                           const std::vector<FilledZone>& zones) {
    ReportCanvas canvas;
    const int side = std::max(picture.width, picture.height);
    // A 640x480 video gets 240 / 640 = 0.375 and a picture of 240x180. An empty size keeps 1.0
    // instead of dividing by zero.
    canvas.scale = side > 0 ? static_cast<double>(report_picture_side) / side : 1.0;
    // A very flat video, such as 1000x1, would round to a height of 0, so each side is held to at
    // least one pixel.
    const cv::Size size(std::max(1, static_cast<int>(std::lround(picture.width * canvas.scale))),
                        std::max(1, static_cast<int>(std::lround(picture.height * canvas.scale))));
    if (background.empty() || background.type() != CV_8UC1) {
        canvas.grey = cv::Mat(size, CV_8UC1, cv::Scalar(200));
    } else {
        cv::resize(background, canvas.grey, size, 0, 0, cv::INTER_AREA);
    }
    for (const FilledZone& zone : zones) {
        if (zone.image.empty()) continue;
        cv::Mat small;
        // Nearest-neighbour sampling keeps the mask's own values, with no blended edge. Resizing
        // before the contours are traced gives outlines already in picture pixels.
        cv::resize(zone.image, small, size, 0, 0, cv::INTER_NEAREST);
        std::vector<std::vector<cv::Point>> found;
        // RETR_EXTERNAL traces outer borders only, so a hole inside a zone gets no outline.
        cv::findContours(small != 0, found, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        canvas.outlines.insert(canvas.outlines.end(), found.begin(), found.end());
    }
    return canvas;
}

cv::Mat track_picture(const ReportCanvas& canvas, const Track& track) {
    cv::Mat picture = as_colour(canvas.grey);
    const Track drawn = without_leading_unfound(track);
    const size_t n = drawn.size();
    // Steps shorter than a pixel of the small picture are joined into one
    // line: a six-minute track has thousands of them, and drawing each on
    // its own would cost more than all the rest of the report.
    size_t from = 0;
    // `from` is the end of the last line drawn and moves only when a line is drawn. Slow movement
    // therefore adds up until it reaches a pixel, and the lines stay joined. With fewer than two
    // samples nothing is drawn.
    for (size_t i = 1; i < n; ++i) {
        const cv::Point a = scaled(drawn[from], canvas.scale);
        const cv::Point b = scaled(drawn[i], canvas.scale);
        const cv::Point step = b - a;
        // The last sample is exempt from the joining, so the line reaches the track's end even
        // when the final step is short.
        if (i + 1 < n && std::abs(step.x) < (1 << subpixel_bits) &&
            std::abs(step.y) < (1 << subpixel_bits)) {
            continue;
        }
        cv::line(picture, a, b, ramp_colour(from, n), 1, cv::LINE_AA, subpixel_bits);
        from = i;
    }
    cv::drawContours(picture, canvas.outlines, -1, zone_yellow, 1, cv::LINE_AA);
    return picture;
}

// Counts samples per cell first and turns counts into seconds once at the end. Cell counts are
// rounded up, so a picture 100 pixels wide gets 17 columns, the last one overhanging its edge.
cv::Mat occupancy(const ReportCanvas& canvas, const Track& track, const TrackTiming& timing) {
    const int columns = (canvas.grey.cols + report_cell_side - 1) / report_cell_side;
    const int rows = (canvas.grey.rows + report_cell_side - 1) / report_cell_side;
    cv::Mat samples(rows, columns, CV_64FC1, cv::Scalar(0));
    // A cell's side in video pixels, 6 / 0.375 = 16 for a 640x480 video, so coordinates need no
    // scaling of their own.
    const double cell = report_cell_side / canvas.scale;
    for (size_t i = leading_unfound(track); i < track.size(); ++i) {
        // floor sends -0.5 to cell -1, which is rejected below; a plain cast to int would count it
        // in cell 0. The bounds are checked on the doubles, before the casts.
        const double column = std::floor(static_cast<double>(track[i].X) / cell);
        const double row = std::floor(static_cast<double>(track[i].Y) / cell);
        if (column < 0 || row < 0 || column >= columns || row >= rows) continue;
        samples.at<double>(static_cast<int>(row), static_cast<int>(column)) += 1.0;
    }
    return samples * samples_seconds(timing, 1.0);
}

// One second of at most four has the share 0.25, whose root 0.5 gives level 128 of 255. A `most`
// of 0 gives level 0, and seconds above `most` stay at 255.
cv::Vec3b heat_colour(double seconds, double most) {
    const double share = most > 0 ? std::clamp(std::sqrt(seconds / most), 0.0, 1.0) : 0.0;
    cv::Mat level(1, 1, CV_8UC1, cv::Scalar(static_cast<int>(std::lround(share * 255.0))));
    cv::Mat colour;
    cv::applyColorMap(level, colour, cv::COLORMAP_INFERNO);
    return colour.at<cv::Vec3b>(0, 0);
}

cv::Mat heat_picture(const ReportCanvas& canvas, const cv::Mat& seconds, double most) {
    cv::Mat picture = as_colour(canvas.grey);
    cv::Mat levels(seconds.size(), CV_8UC1);
    for (int r = 0; r < seconds.rows; ++r) {
        for (int c = 0; c < seconds.cols; ++c) {
            // The same formula as in heat_colour, which colours the scale; change both together.
            // Here the levels fill one matrix, so the colour map is applied once per picture, not
            // once per cell.
            const double share =
                most > 0 ? std::clamp(std::sqrt(seconds.at<double>(r, c) / most), 0.0, 1.0) : 0.0;
            levels.at<uchar>(r, c) = static_cast<uchar>(std::lround(share * 255.0));
        }
    }
    cv::Mat colours;
    cv::applyColorMap(levels, colours, cv::COLORMAP_INFERNO);
    for (int r = 0; r < seconds.rows; ++r) {
        for (int c = 0; c < seconds.cols; ++c) {
            if (!(seconds.at<double>(r, c) > 0)) continue;
            // Cells at the right and bottom may overhang the picture; they are cut to it, since
            // OpenCV refuses a region that reaches outside the image.
            const cv::Rect cell = cv::Rect(c * report_cell_side, r * report_cell_side,
                                           report_cell_side, report_cell_side) &
                                  cv::Rect(cv::Point(), picture.size());
            picture(cell).setTo(colours.at<cv::Vec3b>(r, c));
        }
    }
    cv::drawContours(picture, canvas.outlines, -1, zone_white, 1, cv::LINE_AA);
    return picture;
}

cv::Mat heat_scale(double most) {
    constexpr int width = 360;
    constexpr int bar_left = 20;
    constexpr int bar_width = 320;
    cv::Mat scale(64, width, CV_8UC3, cv::Scalar(255, 255, 255));
    for (int x = 0; x < bar_width; ++x) {
        const double share = static_cast<double>(x) / (bar_width - 1);
        // Squaring the share undoes the square root in heat_colour, so the colours run evenly
        // along the bar.
        const cv::Vec3b colour = heat_colour(share * share * most, most);
        cv::line(scale, {bar_left + x, 8}, {bar_left + x, 30}, cv::Scalar(colour), 1);
    }
    cv::rectangle(scale, {bar_left - 1, 7}, {bar_left + bar_width, 31}, ink, 1);
    // The roots of these shares are 0, 0.25, 0.5, 0.75 and 1, so the marks stand evenly spaced.
    // For a `most` of 80 they read 0, 5, 20, 45 and 80 s.
    for (double share : {0.0, 0.0625, 0.25, 0.5625, 1.0}) {
        const int x = bar_left + static_cast<int>(std::lround(std::sqrt(share) * (bar_width - 1)));
        cv::line(scale, {x, 31}, {x, 36}, ink, 1);
        const std::string text = number_text(share * most) + (share == 1.0 ? " s" : "");
        int baseline = 0;
        const cv::Size size = cv::getTextSize(text, font, 0.4, 1, &baseline);
        const int left = std::clamp(x - size.width / 2, 0, width - size.width);
        cv::putText(scale, text, {left, 52}, font, 0.4, ink, 1, cv::LINE_AA);
    }
    return scale;
}

cv::Mat bin_chart(const std::string& title, const std::vector<std::string>& bins,
                  const std::vector<std::vector<double>>& values) {
    constexpr int left = 56;
    constexpr int top = 30;
    constexpr int plot_height = 180;
    // Four bins get columns of 100 pixels and one bin 120; thirty bins would get 13, are held at
    // 24, and the chart widens to fit. The inner max avoids a division by zero without bins.
    const int column = std::clamp(400 / std::max<int>(1, static_cast<int>(bins.size())), 24, 120);
    const int plot_width = column * std::max<int>(1, static_cast<int>(bins.size()));
    cv::Mat chart(top + plot_height + 40, left + plot_width + 16, CV_8UC3,
                  cv::Scalar(255, 255, 255));
    double largest = 0.0;
    for (const auto& file : values) {
        for (double v : file) {
            if (std::isfinite(v)) largest = std::max(largest, v);
        }
    }
    const double top_value = rounded_up(largest);
    const auto y_of = [&](double v) {
        // Image rows count downwards, so 0 lies at row 210 and top_value at row 30.
        return top + plot_height - static_cast<int>(std::lround(v / top_value * plot_height));
    };
    cv::putText(chart, title, {8, 18}, font, 0.5, ink, 1, cv::LINE_AA);
    for (int k = 0; k <= 4; ++k) {
        const double v = top_value * k / 4;
        const int y = y_of(v);
        cv::line(chart, {left, y}, {left + plot_width, y}, cv::Scalar(225, 225, 225), 1);
        cv::putText(chart, number_text(v), {4, y + 4}, font, 0.35, ink, 1, cv::LINE_AA);
    }
    cv::line(chart, {left, top}, {left, top + plot_height}, ink, 1);
    cv::line(chart, {left, top + plot_height}, {left + plot_width, top + plot_height}, ink, 1);
    const cv::Scalar dot(180, 110, 30);
    const cv::Scalar mean_bar(40, 40, 200);
    for (size_t b = 0; b < bins.size(); ++b) {
        const int middle = left + static_cast<int>(b) * column + column / 2;
        double sum = 0.0;
        int counted = 0;
        for (size_t f = 0; f < values.size(); ++f) {
            // A file with fewer bins or a NaN here gets no dot and does not count in the mean.
            if (b >= values[f].size() || !std::isfinite(values[f][b])) continue;
            // Spread the dots across the column, so equal values stay apart.
            const int spread = column / 3;
            // Three files in a column of 100 sit at -33, 0 and 33 from its middle. The offset
            // depends on the file's index alone, so a file keeps its place in every bin.
            const int dx = values.size() > 1
                               ? static_cast<int>(f * 2 * spread / (values.size() - 1)) - spread
                               : 0;
            cv::circle(chart, {middle + dx, y_of(values[f][b])}, 2, dot, cv::FILLED, cv::LINE_AA);
            sum += values[f][b];
            ++counted;
        }
        if (counted > 0) {
            const int y = y_of(sum / counted);
            cv::line(chart, {middle - column / 2 + 3, y}, {middle + column / 2 - 3, y}, mean_bar,
                     2);
        }
        int baseline = 0;
        const cv::Size size = cv::getTextSize(bins[b], font, 0.35, 1, &baseline);
        // A label as wide as its column or wider is left out, as it would run into its neighbours.
        if (size.width < column) {
            cv::putText(chart, bins[b], {middle - size.width / 2, top + plot_height + 16}, font,
                        0.35, ink, 1, cv::LINE_AA);
        }
    }
    return chart;
}

}  // namespace velt
