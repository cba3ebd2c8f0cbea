// "Draw Paths" as a person uses it: open a video with its track, open the
// window, mark the two regions with the mouse, press "Show Paths" and read
// the picture and the "Path data" window.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "fixtures/arena_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "gui/analysis/draw_paths_window.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/widgets/clickable_image.hpp"
#include "main_window_session.hpp"
#include "picture_checks.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;

using velt::testing::same_picture;
using velt::testing::to_bgr;

namespace {

// Windows are looked up by this exact title, so it has to match what the program sets, letter for
// letter. With another text no window would be found, and the tests that expect none would pass
// without checking anything.
const char* const window_title = "Connect Two Areas via Animal Paths";

// Region A around (20, 36), region B around (76, 36). The track walks from
// A to B in steps of 4 and comes back with a bend through (60, 44) and
// (44, 44). With radius 10 the way out gives the path 28..64 (36 pixels),
// the way back the path (68, 36) (60, 44) (44, 44) (36, 36) (38.627 pixels).
const cv::Point centre_a{20, 36};
const cv::Point centre_b{76, 36};

// The walk has 22 samples, fifteen from x = 20 to x = 76 and seven on the way back. With radius
// 10, the samples at 20, 24 and 28 lie at most 8 pixels from A and those at 68, 72 and 76 at most
// 8 pixels from B, while 32 and 64 are 12 pixels away and so outside. Another step or point
// changes the lengths and colours expected below.
std::vector<cv::Point> there_and_back() {
    std::vector<cv::Point> points;
    for (int x = 20; x <= 76; x += 4) points.push_back({x, 36});
    // The bend makes the two directions differ in length: 16 level pixels between two diagonals of
    // sqrt(8 x 8 + 8 x 8) = 11.314 give 38.627, against 36 for the straight way out.
    for (cv::Point p : {cv::Point(72, 36), cv::Point(68, 36), cv::Point(60, 44), cv::Point(44, 44),
                        cv::Point(36, 36), cv::Point(28, 36), cv::Point(24, 36)}) {
        points.push_back(p);
    }
    return points;
}

// The track, after `leading` records at (0, 0) written before the animal was found.
std::string data_file(const std::string& calibration, int leading = 0) {
    // `calibration` is put between two header lines, so it must be empty or end with a newline of
    // its own.
    std::string text = "Duration: 1.000\n" + calibration +
                       "Version: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n";
    std::vector<cv::Point> points(static_cast<size_t>(leading), {0, 0});
    const std::vector<cv::Point> found = there_and_back();
    points.insert(points.end(), found.begin(), found.end());
    return text + velt::testing::coordinate_lines(points) + "\n]";
}

// The picture must have three 8-bit channels, since its pixels are read as Vec3b. The area is
// clipped to the picture first: a rectangle that reaches over the edge is counted as far as it
// goes, and one wholly outside gives 0.
int count_colour(const cv::Mat& picture, cv::Vec3b colour, cv::Rect area) {
    int count = 0;
    const cv::Mat part = picture(area & cv::Rect({0, 0}, picture.size()));
    for (int y = 0; y < part.rows; ++y) {
        for (int x = 0; x < part.cols; ++x) count += part.at<cv::Vec3b>(y, x) == colour ? 1 : 0;
    }
    return count;
}

// OpenCV keeps the channels in the order blue, green, red, so the 255 of red stands last.
const cv::Vec3b red(0, 0, 255);
const cv::Vec3b blue(255, 0, 0);

// Qt lists hidden top-level windows too, so visibility is tested as well as the title. A window
// that was closed but not yet deleted is therefore not counted.
QList<QWidget*> visible_windows(const QString& title) {
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title) found << w;
    }
    return found;
}

// With no window, or with several, the count itself is returned as the text. The comparison in the
// test then fails with a readable message, and front() is never called on an empty list.
QString path_data() {
    const auto windows = visible_windows("Path data");
    if (windows.size() != 1) return QString("%1 Path data windows").arg(windows.size());
    return windows.front()->findChild<QPlainTextEdit*>("output_text")->toPlainText();
}

}  // namespace

class DrawPathsTest : public QObject {
    Q_OBJECT

private:
    // QtTest uses one object for all the test functions, so this directory lasts through the whole
    // run, while the session is started and stopped around each test.
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;
    cv::Mat background;  // the arena as BGR, grey as its estimate gives it

    void open_video(const std::string& data) {
        const auto arena = velt::testing::write_arena(work.path(), data);
        cv::cvtColor(arena.grey, background, cv::COLOR_GRAY2BGR);
        // on_select is given no path, so the choice has to be waiting in the session before the
        // call.
        session.next_choice = QString::fromStdString(arena.video.string());
        on_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    // Null stands for no window, several windows or one that never appeared. The caller checks it
    // with QVERIFY, because a failed QVERIFY in a helper leaves only the helper and the test would
    // go on.
    QWidget* open_window() {
        on_draw_paths();
        const auto windows = visible_windows(window_title);
        if (windows.size() != 1) return nullptr;
        QWidget* window = windows.front();
        // press() computes its positions from the widget's size, so the window has to be on the
        // screen before the first press.
        if (!QTest::qWaitForWindowExposed(window)) return nullptr;
        return window;
    }

    static ClickableImage* picture(QWidget* window) {
        return window->findChild<ClickableImage*>("clickable_image");
    }

    // This is the picture as displayed, with crosses or paths drawn on it; mat() of the same
    // widget keeps the plain background.
    static cv::Mat shown(QWidget* window) { return to_bgr(picture(window)->img()->image()); }

    // Presses `button` over the middle of image pixel `at`.
    static void press(QWidget* window, Qt::MouseButton button, cv::Point at) {
        ClickableImage* target = picture(window);
        // The picture is stretched to the widget, so each axis has its own factor. At a width of
        // 480 for 96 columns sx is 5, and pixel 20 is pressed at 20.5 x 5 = 102.5, rounded to 103,
        // well inside its span from 100 to 105. Without the added half, rounding could land on the
        // neighbouring pixel.
        const double sx = static_cast<double>(target->width()) / target->mat().cols;
        const double sy = static_cast<double>(target->height()) / target->mat().rows;
        QTest::mouseClick(target, button, {},
                          QPoint(qRound((at.x + 0.5) * sx), qRound((at.y + 0.5) * sy)));
    }

    // Both fields are filled before the click, since they open with the defaults 50 and 5.0 and
    // the values are taken when the button is pressed.
    static void show_paths(QWidget* window, const QString& radius, const QString& coefficient) {
        window->findChild<QLineEdit*>("radius")->setText(radius);
        window->findChild<QLineEdit*>("coefficient")->setText(coefficient);
        QTest::mouseClick(window->findChild<QPushButton*>("show_paths"), Qt::LeftButton);
    }

private slots:
    // QtTest calls init before and cleanup after each test function, and also for each data row,
    // so no row sees the video or the windows of the one before.
    void init() { session.start(QString::fromStdString(work.path().string())); }

    void cleanup() { session.stop(); }

    void without_video_asks_for_one() {
        on_draw_paths();
        QVERIFY(session.errors().isEmpty());
        QCOMPARE(session.infos.size(), 1);
        QVERIFY2(session.infos.front().text.contains("Select a video first"),
                 qPrintable(session.infos.front().text));
        QVERIFY(visible_windows(window_title).isEmpty());
    }

    void window_shows_background_and_defaults() {
        open_video(data_file(""));
        QWidget* window = open_window();
        QVERIFY(window);
        QCOMPARE(window->size(), QSize(800, 600));
        const auto* radius = window->findChild<QLineEdit*>("radius");
        const auto* coefficient = window->findChild<QLineEdit*>("coefficient");
        QCOMPARE(radius->text(), QString("50"));
        QCOMPARE(radius->placeholderText(), QString("Selected regions' radius"));
        QCOMPARE(coefficient->text(), QString("5.0"));
        QCOMPARE(coefficient->placeholderText(), QString("Maximal curve coefficient"));
        QCOMPARE(window->findChild<QPushButton*>("show_paths")->text(), QString("Show Paths"));

        ClickableImage* image = picture(window);
        QCOMPARE(image->img()->fill(), ImageCanvas::Fill::Stretch);
        QVERIFY(image->width() >= 200 && image->height() >= 200);
        // The source picture and the displayed one are both compared: nothing may be drawn before
        // the first press, although both centres already have the value (0, 0).
        QVERIFY(same_picture(image->mat(), background));
        QVERIFY(same_picture(shown(window), background));
        QCOMPARE(cv::Point(image->x0(), image->y0()), cv::Point(0, 0));
        QCOMPARE(cv::Point(image->x1(), image->y1()), cv::Point(0, 0));
    }

    void presses_set_and_mark_centres() {
        open_video(data_file(""));
        QWidget* window = open_window();
        QVERIFY(window);
        ClickableImage* image = picture(window);

        press(window, Qt::LeftButton, centre_a);
        press(window, Qt::RightButton, centre_b);
        QCOMPARE(cv::Point(image->x0(), image->y0()), centre_a);
        QCOMPARE(cv::Point(image->x1(), image->y1()), centre_b);
        cv::Mat marked = shown(window);
        QCOMPARE(marked.at<cv::Vec3b>(centre_a.y - 8, centre_a.x), red);
        QCOMPARE(marked.at<cv::Vec3b>(centre_b.y - 8, centre_b.x), blue);
        // The crosses go on the displayed picture alone. If they reached mat(), they would turn up
        // again in the result of "Show Paths".
        QVERIFY(same_picture(image->mat(), background));

        // A second primary press moves the first centre; both crosses stay.
        const cv::Point moved{40, 20};
        press(window, Qt::LeftButton, moved);
        QCOMPARE(cv::Point(image->x0(), image->y0()), moved);
        marked = shown(window);
        QCOMPARE(marked.at<cv::Vec3b>(moved.y + 8, moved.x), red);
        // The pixel that was red now has the background's colour again, so moving a centre takes
        // its old cross away and leaves one cross for each region.
        QCOMPARE(marked.at<cv::Vec3b>(centre_a.y - 8, centre_a.x),
                 background.at<cv::Vec3b>(centre_a.y - 8, centre_a.x));
        QCOMPARE(marked.at<cv::Vec3b>(centre_b.y - 8, centre_b.x), blue);

        // Any other button changes nothing.
        press(window, Qt::MiddleButton, {70, 60});
        QCOMPARE(cv::Point(image->x0(), image->y0()), moved);
        QCOMPARE(cv::Point(image->x1(), image->y1()), centre_b);
        QVERIFY(same_picture(shown(window), marked));
    }

    void show_paths_finds_both_directions_data() {
        QTest::addColumn<QString>("calibration");
        QTest::addColumn<QString>("coefficient");
        QTest::addColumn<QString>("report");
        // The mean is (36 + 38.627) / 2 = 37.314. With two paths the median is the larger length,
        // 38.627, and not the average of both.
        QTest::newRow("there and back")
            << ""
            << "5.0"
            << "Mean (pix): 37.314\nPath #1: 36.000pix\nPath #2: 38.627pix\nMedian (pix): 38.627";
        // The factor 0.5 applies to each length and the unit replaces "pix": 36 becomes 18.000,
        // 38.627 becomes 19.314, and the mean is 18.657.
        QTest::newRow("calibrated")
            << "Coefficient: 0.5\nUnits: cm\n"
            << "5.0"
            << "Mean (cm): 18.657\nPath #1: 18.000cm\nPath #2: 19.314cm\nMedian (cm): 19.314";
        // 0.8 x 56 = 44.8: the way out (44 pixels since leaving A) counts, the
        // bent way back (62.6 pixels since entering B) is too long a detour.
        QTest::newRow("detour too long")
            << ""
            << "0.8"
            << "Mean (pix): 36.000\nPath #1: 36.000pix\nMedian (pix): 36.000";
    }

    void show_paths_finds_both_directions() {
        QFETCH(QString, calibration);
        QFETCH(QString, coefficient);
        QFETCH(QString, report);
        open_video(data_file(calibration.toStdString()));
        QWidget* window = open_window();
        QVERIFY(window);
        press(window, Qt::LeftButton, centre_a);
        press(window, Qt::RightButton, centre_b);
        show_paths(window, "10", coefficient);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QCOMPARE(path_data(), report);

        const cv::Mat result = shown(window);
        // The result is shown in two places, and the main window's display must hold the same
        // picture as the Draw Paths window.
        ImageCanvas* display = state().canvas_images["display"];
        QVERIFY(!display->isHidden());
        QVERIFY(same_picture(to_bgr(display->image()), result));
        // The marking crosses are not part of the result (the number of path 2
        // covers the upper arm of B's cross, so its lower arm is looked at).
        QCOMPARE(result.at<cv::Vec3b>(centre_a.y - 8, centre_a.x),
                 background.at<cv::Vec3b>(centre_a.y - 8, centre_a.x));
        QCOMPARE(result.at<cv::Vec3b>(centre_b.y + 8, centre_b.x),
                 background.at<cv::Vec3b>(centre_b.y + 8, centre_b.x));
        // Both circles, and the white number of path 1 above its first sample (28, 36).
        QVERIFY(count_colour(result, {128, 0, 255}, {0, 0, 96, 72}) > 0);
        QVERIFY(count_colour(result, {255, 0, 128}, {0, 0, 96, 72}) > 0);
        // The area covers x from 28 to 43 and y from 20 to 36, so the number has to stand at or
        // just above the path's first sample, not merely somewhere in the picture.
        QVERIFY(count_colour(result, {255, 255, 255}, {28, 20, 16, 17}) > 0);
        // The way back, second of its four samples to the third: j = 1 of M = 4.
        const bool way_back = report.contains("Path #2");
        // Pixel (50, 44) lies on the level part of the way back. Blue is 255 x 1/4 = 63.75, cut to
        // 63, and red is 255 x 3/4 = 191.25, cut to 191; 255 - 63 = 192 would not match. In the
        // row without path 2 the pixel must not have this colour.
        QCOMPARE(result.at<cv::Vec3b>(44, 50) == cv::Vec3b(63, 0, 191), way_back);
    }

    void show_paths_says_how_many_leading_frames_it_left_out() {
        open_video(data_file("", 3));
        QWidget* window = open_window();
        QVERIFY(window);
        press(window, Qt::LeftButton, centre_a);
        press(window, Qt::RightButton, centre_b);
        show_paths(window, "10", "5.0");
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // The lengths equal those of the plain track, so the three records at (0, 0) add nothing
        // to a path and show up only in the last line.
        QCOMPARE(path_data(),
                 QString("Mean (pix): 37.314\nPath #1: 36.000pix\nPath #2: 38.627pix\n"
                         "Median (pix): 38.627\nLeading frames without the animal: 3 (left out)"));
        // Nothing drawn from the corner.
        QCOMPARE(shown(window).at<cv::Vec3b>(5, 5), background.at<cv::Vec3b>(5, 5));
    }

    // Each row spoils one field and leaves the other at a value that works elsewhere, so an empty
    // result can be put down to that field.
    void show_paths_without_paths_data() {
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("coefficient");
        QTest::newRow("radius 0") << "0"
                                  << "5.0";
        QTest::newRow("radius not a whole number") << "10.5"
                                                   << "5.0";
        QTest::newRow("radius not a number") << "ten"
                                             << "5.0";
        QTest::newRow("coefficient 0") << "10"
                                       << "0";
        QTest::newRow("coefficient not a number") << "10"
                                                  << "five";
    }

    void show_paths_without_paths() {
        QFETCH(QString, radius);
        QFETCH(QString, coefficient);
        open_video(data_file(""));
        QWidget* window = open_window();
        QVERIFY(window);
        press(window, Qt::LeftButton, centre_a);
        press(window, Qt::RightButton, centre_b);
        show_paths(window, radius, coefficient);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // Unusable input is met quietly: no error dialog and no "Path data" window, but still a
        // picture that the main window shares.
        QVERIFY(visible_windows("Path data").isEmpty());
        // No path, no number: nothing white on the picture.
        const cv::Mat result = shown(window);
        QCOMPARE(count_colour(result, {255, 255, 255}, {0, 0, 96, 72}), 0);
        QVERIFY(same_picture(to_bgr(state().canvas_images["display"]->image()), result));
    }
};

// The macro supplies main() with the QApplication that widgets need. The moc file is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(DrawPathsTest)
#include "draw_paths_test.moc"
