// The track image as a person uses it: open a video with its data file, then
// Analysis > Image, the frame slider, Analysis > Save Image and Pairwise >
// Image, and look at the frame display and the saved file.
#include <sys/stat.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/arena_video.hpp"
#include "fixtures/temp_dir.hpp"
#include "gui/analysis/track_image_commands.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "main_window_session.hpp"
#include "picture_checks.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;

using velt::testing::same_picture;
using velt::testing::to_bgr;

namespace {

using Points = std::vector<cv::Point>;

// Both file builders put this line in their header. Its f3 on delta goes with the three decimals
// of "0.000" that the slider test reads back from the text view.
const char* const format_line = "Format: {frame_n}: {x} {y} {delta, f3}";

std::string block(const Points& points) {
    return "[\n" + velt::testing::coordinate_lines(points) + "\n]";
}

std::string single_file(const Points& points) {
    return "Duration: 1.000\nVersion: v2\n" + std::string(format_line) + "\n" + block(points);
}

// Blocks follow the header in the order of `tracks`, and animals are numbered from 1 in that
// order, so animal 2 is tracks[1].
std::string multi_file(const std::vector<Points>& tracks) {
    std::string text = "Duration: 1.000\nVersion: v2-m\n" + std::string(format_line) +
                       "\nAnimals: " + std::to_string(tracks.size());
    // The header has no line end of its own, so the newline goes before each block.
    for (const Points& points : tracks) text += "\n" + block(points);
    return text;
}

// A walk that covers the picture, `count` points long, no two in a row equal.
Points walk(int count, int x_step = 7, int y_step = 5) {
    Points points;
    // The remainders keep x within 8 to 87 and y within 6 to 65, inside the 96 x 72 picture and
    // never at (0, 0), which stands for a frame without a position. Point 50 of the default walk
    // is 8 + 350 % 80 = 38 and 6 + 250 % 60 = 16.
    for (int i = 0; i < count; ++i)
        points.push_back({8 + (i * x_step) % 80, 6 + (i * y_step) % 60});
    return points;
}

// Segment i of a track of n points: blue fading to red, x = i / n * 255.
cv::Scalar ramp(size_t i, size_t n) {
    // n counts points, not segments, so the last segment has i = n - 2 and never reaches pure red.
    // Blue and red are truncated separately: for i = 1, n = 4, x is 63.75 and the colour is 191,
    // 0, 63.
    const double x = static_cast<double>(i) / static_cast<double>(n) * 255.0;
    return {std::trunc(255.0 - x), 0.0, std::trunc(x)};
}

// Draws one line per pair of neighbouring points, later ones over earlier ones. Writing the bound
// as i + 1 < size keeps the unsigned arithmetic from wrapping on an empty track; with no point or
// one point the picture stays as it was.
void draw_expected(cv::Mat& picture, const Points& points, int scale, int thickness) {
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        cv::line(picture, points[i] * scale, points[i + 1] * scale, ramp(i, points.size()),
                 thickness);
    }
}

// The ramp needs three channels to draw in. The result is a new picture, so the stored grey
// background is not drawn on.
cv::Mat grey_to_bgr(const cv::Mat& grey) {
    cv::Mat bgr;
    cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
    return bgr;
}

// Takes x before y, while grey.at<uchar>(row, column) takes y first: pixel {50, 25} is compared
// with grey.at<uchar>(25, 50). The picture must have three 8-bit channels.
cv::Vec3b pixel(const cv::Mat& picture, cv::Point at) { return picture.at<cv::Vec3b>(at); }

QImage display_image() { return state().canvas_images["display"]->image(); }
cv::Mat display() { return to_bgr(display_image()); }

}  // namespace

// Qt Test runs init before and cleanup after each test function, and again for each data row. The
// session is started afresh every time, but the folder is shared by all tests. Most tests open a
// video, run a menu command's handler and compare the display with a picture drawn here
// independently with OpenCV.
class TrackImageTest : public QObject {
    Q_OBJECT

private:
    // Declared before the session, so it is destroyed after the session that was started in it.
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;
    cv::Mat grey;  // the background of the opened video, as its estimate gives it

    // Opens a 96 x 72 video of an empty arena (so the background estimate is
    // that arena exactly) through File > Select with `data` beside it.
    void open_video(const std::string& data, const std::string& name = "clip") {
        const auto arena = velt::testing::write_arena(work.path(), data, name);
        grey = arena.grey;
        // The session hands this path over in place of a file dialog, so it has to be set before
        // on_select runs.
        session.next_choice = QString::fromStdString(arena.video.string());
        on_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    // Needs open_video first, which fills `grey`. Each track gets a ramp over its own length, and
    // a later track covers an earlier one where they cross.
    cv::Mat expected(const std::vector<Points>& tracks) const {
        cv::Mat picture = grey_to_bgr(grey);
        for (const Points& points : tracks) draw_expected(picture, points, 1, 1);
        return picture;
    }

    // The saved drawing: four times enlarged, thickness 2, reduced again.
    cv::Mat expected_big(const Points& points) const {
        cv::Mat big;
        // The background is enlarged to 384 x 288 before anything is drawn, and the points are
        // scaled to match: (8, 6) becomes (32, 24). Drawing first and enlarging afterwards would
        // give different line edges.
        cv::resize(grey, big, {}, 4, 4, cv::INTER_LINEAR);
        big = grey_to_bgr(big);
        draw_expected(big, points, 4, 2);
        cv::Mat picture;
        // Reducing to 96 x 72 blends the lines with the background around them, which is why this
        // picture differs from the one `expected` gives.
        cv::resize(big, picture, {}, 0.25, 0.25, cv::INTER_LINEAR);
        return picture;
    }

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }

    void cleanup() {
        // The folder outlives each test, and some tests check that no PNG was written, so pictures
        // left by an earlier test would make them fail.
        for (const auto& entry : fs::directory_iterator(work.path())) {
            if (entry.path().extension() == ".png") fs::remove(entry.path());
        }
        session.stop();
    }

    void image_draws_whole_track_over_background() {
        const Points points{{10, 10}, {80, 10}, {80, 60}, {10, 60}};
        open_video(single_file(points));
        on_draw(false);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QVERIFY(!state().canvas_images["display"]->isHidden());

        const cv::Mat shown = display();
        QVERIFY(same_picture(shown, expected({points})));
        // Segments 0, 1 and 2 of 4 points: x = 0, 63.75 and 127.5; the
        // first is pure blue, the last stops short of pure red.
        QCOMPARE(pixel(shown, {45, 10}), cv::Vec3b(255, 0, 0));
        QCOMPARE(pixel(shown, {80, 35}), cv::Vec3b(191, 0, 63));
        // x is 127.5 here, and truncation gives 127 in both channels.
        QCOMPARE(pixel(shown, {45, 60}), cv::Vec3b(127, 0, 127));
        // Off the path the background shows through.
        QCOMPARE(pixel(shown, {50, 25}),
                 cv::Vec3b(grey.at<uchar>(25, 50), grey.at<uchar>(25, 50), grey.at<uchar>(25, 50)));
    }

    void leading_frames_draw_no_line_from_the_corner() {
        const Points found{{10, 10}, {80, 10}, {80, 60}};
        // Four frames at (0, 0) come before the three found ones.
        Points points(4, {0, 0});
        points.insert(points.end(), found.begin(), found.end());
        open_video(single_file(points));
        on_draw(false);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        // The ramp must also start at the first found point: it runs over 3 points, not 7, so the
        // first drawn segment is pure blue.
        QVERIFY(same_picture(display(), expected({found})));
        // A line from the corner to the first found point (10, 10) would pass through (5, 5).
        QCOMPARE(pixel(display(), {5, 5}),
                 cv::Vec3b(grey.at<uchar>(5, 5), grey.at<uchar>(5, 5), grey.at<uchar>(5, 5)));

        session.save_answer = QString::fromStdString((work / "leading").string());
        on_save_track_image();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QVERIFY(same_picture(display(), expected_big(found)));
    }

    void short_tracks_draw_plain_background_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("no coordinates") << 0;
        QTest::newRow("one coordinate") << 1;
    }

    void short_tracks_draw_plain_background() {
        QFETCH(int, count);
        open_video(single_file(walk(count)));
        on_draw(false);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QVERIFY(same_picture(display(), grey_to_bgr(grey)));
    }

    void slider_draws_what_track_view_shows() {
        const Points points = walk(150);
        open_video(single_file(points));
        qobject_cast<QLineEdit*>(state().entries["entry_length"].data())->setText("20");
        // The slider counts from 0 and the text view from 1, so value 50 shows frame 51 first.
        // Length and position are both set before drawing, as on_draw(true) draws the section they
        // select.
        state().sliders["main_slider"]->setValue(50);
        on_draw(true);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));

        const auto* view = qobject_cast<QPlainTextEdit*>(state().entries["text"].data());
        QCOMPARE(view->toPlainText().split('\n').first(), QString("51: 38 16 0.000"));
        // Only the 20 shown points, with a ramp over 20: the colours differ
        // from the same segments drawn as part of the whole track.
        const Points shown_points(points.begin() + 50, points.begin() + 70);
        QVERIFY(same_picture(display(), expected({shown_points})));
        QVERIFY(!same_picture(display(), expected({points})));
    }

    void image_of_multi_animal_file_draws_chosen_animal() {
        const std::vector<Points> tracks{walk(10, 7, 3), walk(12, 3, 7), walk(8, 9, 5)};
        open_video(multi_file(tracks));
        // Pairwise > Select of the same video offers its animals to choose from.
        on_pairwise_select();
        state().animal_select->setCurrentText("2");
        // Confirms that the choice in the box has reached the document before the drawing relies
        // on it.
        QCOMPARE(document().animal_id(), 2);
        on_draw(false);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QVERIFY(same_picture(display(), expected({tracks[1]})));
    }

    void pairwise_image_draws_every_animal() {
        const std::vector<Points> tracks{{{10, 10}, {50, 10}, {50, 30}},
                                         {{10, 60}, {80, 60}},
                                         {{85, 5}, {85, 65}, {60, 65}, {60, 20}}};
        open_video(multi_file(tracks));

        std::ostringstream captured;
        // on_draw_mul prints the length of each track to std::cout. The old buffer is put back
        // before any check, because a failing check returns at once and would leave std::cout
        // pointing at a destroyed stream.
        std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
        on_draw_mul();
        std::cout.rdbuf(previous);
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));

        QCOMPARE(QString::fromStdString(captured.str()),
                 QString("len(coords)= 3\nlen(coords)= 2\nlen(coords)= 4\n"));
        const cv::Mat shown = display();
        // Animal 3 crosses animal 2 at (60, 60), so this also fixes the drawing order: the later
        // animal's 127, 0, 127 lies over the earlier one's blue.
        QVERIFY(same_picture(shown, expected(tracks)));
        // Each animal starts its own ramp in pure blue, the third one too.
        QCOMPARE(pixel(shown, {30, 10}), cv::Vec3b(255, 0, 0));
        QCOMPARE(pixel(shown, {40, 60}), cv::Vec3b(255, 0, 0));
        QCOMPARE(pixel(shown, {85, 30}), cv::Vec3b(255, 0, 0));
    }

    void preview_drawing_leaves_display_alone() {
        open_video(single_file(walk(6)));
        const cv::Mat before = display();
        const Points other{{5, 5}, {90, 66}, {5, 66}};
        std::vector<velt::Coordinate> coords;
        for (size_t i = 0; i < other.size(); ++i) {
            velt::Coordinate c;
            c.X = other[i].x;
            c.Y = other[i].y;
            c.Frame_N = static_cast<int64_t>(i + 1);
            coords.push_back(c);
        }
        // The drawing comes back as a return value instead of going to the display.
        auto image = on_draw_coords(coords);
        QVERIFY2(image.ok(), image.error().c_str());
        QVERIFY(same_picture(to_bgr(*image), expected({other})));
        QVERIFY(same_picture(display(), before));
    }

    void save_image_writes_png_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "track"
                                      << "track.png";
        QTest::newRow("png") << "track.png"
                             << "track.png";
        // Only a lower-case ending counts as present, so another one is added.
        QTest::newRow("upper case") << "track.PNG"
                                    << "track.PNG.png";
        QTest::newRow("too short") << "png"
                                   << "png.png";
    }

    void save_image_writes_png() {
        QFETCH(QString, answer);
        QFETCH(QString, written);
        const Points points = walk(30);
        open_video(single_file(points));
        const fs::path target = work / written.toStdString();
        // With the target gone, its existence afterwards shows that this call wrote it.
        fs::remove(target);

        session.save_answer = QString::fromStdString((work / answer.toStdString()).string());
        on_save_track_image();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QVERIFY(fs::exists(target));

        const cv::Mat expected_picture = expected_big(points);
        QVERIFY(same_picture(display(), expected_picture));
        QVERIFY(same_picture(cv::imread(target.string(), cv::IMREAD_COLOR), expected_picture));
        // The enlarged drawing is not the plain one.
        QVERIFY(!same_picture(expected_picture, expected({points})));

        // umask can only be read by setting it, so the second call puts the old value back at
        // once. A mask of 022 gives 0644 below.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(static_cast<unsigned>(fs::status(target).permissions()),
                 static_cast<unsigned>(0666 & ~mask));
    }

    void cancelled_save_dialog_changes_nothing() {
        open_video(single_file(walk(30)));
        const cv::Mat before = display();
        // A cleared answer plays the part of a cancelled dialog.
        session.save_answer.clear();
        on_save_track_image();
        QVERIFY(session.errors().isEmpty());
        QVERIFY(same_picture(display(), before));
        QCOMPARE(QDir(QString::fromStdString(work.path().string())).entryList({"*.png"}),
                 QStringList());
    }

    void unwritable_image_is_reported_and_still_shown() {
        const Points points = walk(30);
        open_video(single_file(points));
        // Called directly with a path in a folder that does not exist, so the write fails. One
        // error is expected, the folder must not be created, and the drawing is still displayed.
        on_draw_big(QString::fromStdString((work / "no such folder" / "track").string()));
        QCOMPARE(session.take_errors().size(), 1);
        QVERIFY(!fs::exists(work / "no such folder"));
        QVERIFY(same_picture(display(), expected_big(points)));
    }

    void image_without_video_asks_for_one() {
        // A usable answer is ready, so a save that went ahead without a video would leave
        // track.png behind for the last check to find.
        session.save_answer = QString::fromStdString((work / "track").string());
        on_draw(false);
        on_draw_mul();
        on_save_track_image();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QCOMPARE(session.infos.size(), 3);
        for (const auto& info : session.infos)
            QVERIFY2(info.text.contains("Select a video first"), qPrintable(info.text));
        QVERIFY(!fs::exists(work / "track.png"));
    }
};

// Supplies main(). The moc file is included below because a Q_OBJECT class defined in a .cpp file
// needs its generated code in the same translation unit.
QTEST_MAIN(TrackImageTest)
#include "track_image_test.moc"
