// The smoothing windows as a person uses them: open a video with its data
// file, open a window, fill the form, look at the preview, press Ok, and read
// the data file, the track view and the frame display.
#include "gui/editing/smoothing_windows.hpp"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/arena_video.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/temp_dir.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "main_window_session.hpp"
#include "picture_checks.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;
using velt::testing::child;
using velt::testing::read_text;
using velt::testing::same_picture;
using velt::testing::texts_of;
using velt::testing::to_bgr;
using velt::testing::window;

namespace {

using Points = std::vector<cv::Point>;

// Stands in the header of the data files below, which differ in their other lines.
const char* const format_line = "Format: {frame_n}: {x} {y} {delta, f3}";

// The bare coordinate lines, which is also what the track view is expected to show. block() adds
// the brackets that surround them in the data file.
std::string lines(const Points& points) { return velt::testing::coordinate_lines(points); }

std::string block(const Points& points) { return "[\n" + lines(points) + "\n]"; }

// Round brackets matter here: they choose the constructor that makes `times` copies of p. A
// negative count would turn into a huge size.
Points repeat(cv::Point p, int times) { return Points(static_cast<size_t>(times), p); }

// `a` is taken by value, so it can be extended and returned without changing the caller's points.
Points join(Points a, const Points& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Eight records jittering around (30, 30), then twelve around (50, 30); no
// two records in a row are equal, every record lies within 3 pixels of its
// group's first one.
const Points jitter = {{30, 30}, {32, 31}, {29, 30}, {31, 29}, {30, 32}, {28, 30}, {31, 31},
                       {30, 29}, {50, 30}, {51, 30}, {50, 31}, {49, 30}, {52, 29}, {50, 28},
                       {51, 32}, {48, 30}, {50, 30}, {49, 31}, {51, 29}, {50, 32}};

// A straight walk of 4 pixels per frame: x 0, 4, ... 44.
Points walk_x(int y) {
    // Both ends are included, which gives 12 points. The expected tracks for this walk have to
    // hold 12 points too.
    Points points;
    for (int x = 0; x <= 44; x += 4) points.push_back({x, y});
    return points;
}

// The step smoothing of that walk with a step of 10 pixels.
Points walk_smoothed_by_10(int y) {
    // The position changes at the first record strictly past 10, 20, 30 and 40 pixels. The walk
    // gives 12, then 24 because 20 is not past 20, then 32, then 44 because 40 is not past 40.
    // Records in between keep the last position.
    Points points;
    for (int x : {0, 0, 0, 12, 12, 12, 24, 24, 32, 32, 32, 44}) points.push_back({x, y});
    return points;
}

cv::Scalar ramp(size_t i, size_t n) {
    const double x = static_cast<double>(i) / static_cast<double>(n) * 255.0;
    return {std::trunc(255.0 - x), 0.0, std::trunc(x)};
}

QList<QWidget*> visible_windows(const QString& title) {
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // A closed window can stay in Qt's list of top-level widgets until it is deleted, so
        // visibility is checked as well as the exact title.
        if (w->isVisible() && w->windowTitle() == title) found << w;
    }
    return found;
}

void set_entry(const QString& window_name, const QString& name, const QString& text) {
    child<QLineEdit>(window_name, name)->setText(text);
}

// Sends a real mouse click, so the button's handler has run by the time this returns, and the
// callers can check the outcome at once.
void press(const QString& window_name, const QString& button) {
    QTest::mouseClick(child<QPushButton>(window_name, button), Qt::LeftButton);
}

}  // namespace

// Makes the point list usable as a test data column. It has to stand outside the unnamed namespace
// in which the alias is declared.
Q_DECLARE_METATYPE(Points)

class SmoothingWindowsTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;
    cv::Mat background;  // the arena as BGR, grey as its estimate gives it
    // Built from `work`, so it has to be declared after it: members are initialised in the order
    // of their declaration.
    fs::path data_path = work / "arena.data";

    // Prepares the files and the answer for the file choice but opens nothing, so a test can pick
    // the way of opening: on_select() through open_video(), or on_pairwise_select().
    void write_video_and_data(const std::string& data) {
        const auto arena = velt::testing::write_arena(work.path(), data);
        // Three equal channels let the grey arena take coloured lines and be compared with the BGR
        // pictures from the canvases.
        cv::cvtColor(arena.grey, background, cv::COLOR_GRAY2BGR);
        session.next_choice = QString::fromStdString(arena.video.string());
    }

    void open_video(const std::string& data) {
        write_video_and_data(data);
        on_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    // Draws the picture the windows are expected to show for a track. Repeated points count: they
    // take up steps of the colour ramp, and a line of no length still sets its pixel. Twelve
    // points at (0, 20) leave one pixel there in the colour of the last line, (42, 0, 212).
    cv::Mat drawing(const Points& points) const {
        // Copying a cv::Mat shares its pixels. Without the clone the lines would be drawn into
        // `background` and spoil later comparisons.
        cv::Mat picture = background.clone();
        // Written as i + 1 < size because size() - 1 would wrap round for an empty track. With no
        // points or one point the bare background is returned.
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            cv::line(picture, points[i], points[i + 1], ramp(i, points.size()), 1);
        }
        return picture;
    }

    static cv::Mat preview(const QString& name) {
        return to_bgr(state().canvas_images[name]->image());
    }
    static cv::Mat display() { return to_bgr(state().canvas_images["display"]->image()); }

    static QString track_view() {
        return qobject_cast<QPlainTextEdit*>(state().entries["text"].data())->toPlainText();
    }

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }

    void cleanup() {
        session.stop();
        // One test puts a folder in the place of the data file, hence remove_all. The error code
        // keeps a failed removal from throwing out of the cleanup.
        std::error_code ignored;
        fs::remove_all(data_path, ignored);
    }

    void previews_open_large_enough_to_be_seen() {
        open_video("Duration: 2.000\nVersion: v2\n" + std::string(format_line) + "\n" +
                   block(jitter));
        on_smoothen();
        on_smoothen2();
        // Both windows are open at the same time here, so one must not squeeze or replace the
        // preview of the other.
        for (const QString name : {"smoothen", "smoothen2"}) {
            ImageCanvas* canvas = state().canvas_images[name];
            QVERIFY(window(name)->isVisible());
            // Lets pending layout and resize events run first, otherwise the sizes read below
            // could be those from before the layout.
            QApplication::processEvents();
            // The arena picture is 96 x 72.
            QVERIFY2(
                canvas->height() >= 72 && canvas->width() >= 96,
                qPrintable(name + QString(": %1 x %2").arg(canvas->width()).arg(canvas->height())));
        }
    }

    void distance_window_has_its_form() {
        open_video("Duration: 2.000\nVersion: v2\n" + std::string(format_line) + "\n" +
                   block(jitter));
        on_smoothen();
        QWidget* w = window("smoothen");
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Smoothen Track"));
        QCOMPARE(state().canvas_images["smoothen"]->fill(), ImageCanvas::Fill::Contain);
        // Opening the window draws no track: the preview is the bare arena until Update Preview is
        // pressed.
        QVERIFY(same_picture(preview("smoothen"), background));
        QCOMPARE(child<QLineEdit>("smoothen", "time")->text(), QString());
        QCOMPARE(child<QLineEdit>("smoothen", "radius")->text(), QString());
        QCOMPARE(child<QPushButton>("smoothen", "ok")->text(), QString("Ok"));
        QCOMPARE(child<QPushButton>("smoothen", "update_preview")->text(),
                 QString("Update Preview"));
        // The labels are looked up by their text among all labels of the window, so their order
        // and any further labels do not matter.
        QStringList labels;
        for (const QLabel* label : w->findChildren<QLabel*>()) labels << label->text();
        QVERIFY2(labels.contains("Time:") && labels.contains("Radius:"),
                 qPrintable(labels.join(", ")));
    }

    // The jump between the groups is 20 pixels wide, far beyond a radius of 5, so the first row
    // splits into 8 and 12 records. With a radius of 100000 the second group is still within reach
    // of the first point, and the whole track rests at (30, 30).
    void distance_smoothing_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<Points>("smoothed");
        // 0.5 s of a 2 s video of 20 records is 5 records: after 5 records
        // within the radius the position rests at the first point, until
        // the jump to the second group, where it rests again.
        QTest::newRow("rest, move, rest") << "0.5"
                                          << "5" << join(repeat({30, 30}, 8), repeat({50, 30}, 12));
        // 2 s span every record: it never rests, so the frames before the
        // first move take that move's position.
        QTest::newRow("never rests") << "2.0"
                                     << "5" << repeat({50, 30}, 20);
        // 2.5 is no whole number and counts as 0: every record moves but the
        // first, whose frame takes the second record's position.
        QTest::newRow("radius at bound") << "0.5"
                                         << "100000" << repeat({30, 30}, 20);
        // The result still has 20 points: the second record twice, then the third to the last as
        // they were.
        QTest::newRow("radius not whole")
            << "0.5"
            << "2.5" << join(Points{jitter[1]}, Points(jitter.begin() + 1, jitter.end()));
    }

    void distance_smoothing() {
        QFETCH(QString, time);
        QFETCH(QString, radius);
        QFETCH(Points, smoothed);
        // The same header starts the original and the expected text, so a smoothing that changed
        // any header line would fail the comparison.
        const std::string header = "Duration: 2.000\nVersion: v2\n" + std::string(format_line);
        const std::string original = header + "\n" + block(jitter);
        open_video(original);
        on_smoothen();
        set_entry("smoothen", "time", time);
        set_entry("smoothen", "radius", radius);

        // The preview is tested before Ok, while the file still holds the original track.
        press("smoothen", "update_preview");
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QVERIFY(same_picture(preview("smoothen"), drawing(smoothed)));
        QCOMPARE(read_text(data_path), original);  // a preview writes nothing

        // The pointer turns null if the window is deleted, so the check after Ok holds whether the
        // window was hidden or destroyed.
        QPointer<QWidget> form = window("smoothen");
        press("smoothen", "ok");
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        const std::string expected = header + "\n" + block(smoothed);
        QCOMPARE(read_text(data_path), expected);
        // The result has to agree in four places: the file, the document in memory, the track view
        // and the frame display.
        QCOMPARE(document().data_text(), expected);
        QVERIFY(!form || !form->isVisible());
        QCOMPARE(track_view(), QString::fromStdString(lines(smoothed)));
        QVERIFY(same_picture(display(), drawing(smoothed)));
    }

    // Without a Duration line the time in seconds cannot be turned into a number of records, so
    // both buttons have to report an error.
    void distance_smoothing_needs_duration() {
        const std::string original =
            "Version: v2\n" + std::string(format_line) + "\n" + block(jitter);
        open_video(original);
        on_smoothen();
        set_entry("smoothen", "time", "0.5");
        set_entry("smoothen", "radius", "5");
        press("smoothen", "update_preview");
        press("smoothen", "ok");
        const auto errors = session.take_errors();
        // One error for each press. The first press must neither close the window nor keep the
        // second from reporting.
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors.front().text.contains("duration"), qPrintable(errors.front().text));
        QCOMPARE(errors.front().parent, window("smoothen"));
        QCOMPARE(read_text(data_path), original);
        QVERIFY(window("smoothen")->isVisible());
        QVERIFY(same_picture(preview("smoothen"), background));
    }

    void closing_without_ok_keeps_track() {
        const std::string original =
            "Duration: 2.000\nVersion: v2\n" + std::string(format_line) + "\n" + block(jitter);
        open_video(original);
        on_smoothen2();
        set_entry("smoothen2", "radius", "3");
        press("smoothen2", "update_preview");
        // Makes sure that the smoothing did draw something. Otherwise the unchanged file below
        // would say nothing about closing without Ok.
        QVERIFY(!same_picture(preview("smoothen2"), background));
        window("smoothen2")->close();
        QCOMPARE(read_text(data_path), original);
        QCOMPARE(document().data_text(), original);
    }

    void step_window_has_its_form() {
        open_video("Coefficient: 0.5\nUnits: cm\nVersion: v2\n" + std::string(format_line) + "\n" +
                   block(walk_x(20)));
        on_smoothen2();
        QWidget* w = window("smoothen2");
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Smoothen Track by Distance"));
        auto* units = child<QComboBox>("smoothen2", "units");
        // The file's unit, cm, is offered beside pix, but pix is the one selected at first.
        QCOMPARE(units->count(), 2);
        QCOMPARE(units->itemText(0), QString("pix"));
        QCOMPARE(units->itemText(1), QString("cm"));
        QCOMPARE(units->currentText(), QString("pix"));
        QCOMPARE(units->placeholderText(), QString("(Select one)"));
        QCOMPARE(child<QLineEdit>("smoothen2", "radius")->text(), QString("10.0"));
        QVERIFY(same_picture(preview("smoothen2"), background));
    }

    void step_smoothing_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("step");
        QTest::addColumn<Points>("smoothed");
        QTest::newRow("10 pixels") << "pix"
                                   << "10.0" << walk_smoothed_by_10(20);
        // 5 cm at 0.5 cm per pixel are 10 pixels.
        QTest::newRow("5 cm") << "cm"
                              << "5" << walk_smoothed_by_10(20);
        // The walk is 44 pixels long, so a step of 100 is never completed and the 12 records stay
        // at the start.
        QTest::newRow("step beyond the path") << "pix"
                                              << "100" << repeat({0, 20}, 12);
        // The bound itself is accepted. The result is the same as for 100, since both are longer
        // than the walk.
        QTest::newRow("step at bound") << "pix"
                                       << "100000" << repeat({0, 20}, 12);
        // An empty field is no error here: the track comes out as it went in.
        QTest::newRow("no step") << "pix"
                                 << "" << walk_x(20);
    }

    void step_smoothing() {
        QFETCH(QString, unit);
        QFETCH(QString, step);
        QFETCH(Points, smoothed);
        const std::string header =
            "Coefficient: 0.5\nUnits: cm\nVersion: v2\n" + std::string(format_line);
        const std::string original = header + "\n" + block(walk_x(20));
        open_video(original);
        on_smoothen2();
        // Picks the entry with this text. The step is then read in that unit, which is how 5 cm
        // and 10 pixels can give the same track.
        child<QComboBox>("smoothen2", "units")->setCurrentText(unit);
        set_entry("smoothen2", "radius", step);

        press("smoothen2", "update_preview");
        QVERIFY(same_picture(preview("smoothen2"), drawing(smoothed)));
        QCOMPARE(read_text(data_path), original);

        QPointer<QWidget> form = window("smoothen2");
        press("smoothen2", "ok");
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QCOMPARE(read_text(data_path), header + "\n" + block(smoothed));
        QVERIFY(!form || !form->isVisible());
        QCOMPARE(track_view(), QString::fromStdString(lines(smoothed)));
        QVERIFY(same_picture(display(), drawing(smoothed)));
    }

    // The windows differ in what they accept: "smoothen" asks for a whole number, the other two
    // for any number in the same range. Both ends of the range are tried, and so is a value that
    // is not finite.
    void numbers_past_their_bound_are_refused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("radius") << "smoothen"
                                << "radius"
                                << "100001"
                                << "Radius must be a whole number from 0 to 100000";
        QTest::newRow("radius negative") << "smoothen"
                                         << "radius"
                                         << "-1"
                                         << "Radius must be a whole number from 0 to 100000";
        // Only half a pixel past the bound, so rounding or cutting the number before the check
        // would let it through.
        QTest::newRow("step") << "smoothen2"
                              << "radius"
                              << "100000.5"
                              << "Radius must be a number from 0 to 100000";
        QTest::newRow("step not finite") << "smoothen2"
                                         << "radius"
                                         << "inf"
                                         << "Radius must be a number from 0 to 100000";
        QTest::newRow("test step") << "smoothen3"
                                   << "step"
                                   << "1e9"
                                   << "Step must be a number from 0 to 100000";
    }

    // Past its bound a number is refused on its window: nothing smoothed,
    // drawn or written, and the window goes on working.
    void numbers_past_their_bound_are_refused() {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const std::string original =
            "Duration: 2.000\nVersion: v2\n" + std::string(format_line) + "\n" + block(walk_x(20));
        open_video(original);
        if (name == "smoothen") on_smoothen();
        if (name == "smoothen2") on_smoothen2();
        if (name == "smoothen3") on_smoothen3();
        // The time gets a good value, so the radius is the only thing left to refuse.
        if (name == "smoothen") set_entry(name, "time", "0.5");
        set_entry(name, entry, text);
        // The test window has a single button to try, the other two have both a preview and an Ok.
        const QStringList buttons = name == "smoothen3" ? QStringList{"smoothen_test"}
                                                        : QStringList{"update_preview", "ok"};
        for (const QString& button : buttons) press(name, button);

        const auto errors = session.take_errors();
        // One message for each button pressed, so two for the windows with a preview and one for
        // "smoothen3".
        QCOMPARE(texts_of(errors), QStringList(buttons.size(), message));
        for (const auto& error : errors) QCOMPARE(error.parent, window(name));
        QCOMPARE(read_text(data_path), original);
        QCOMPARE(document().data_text(), original);
        QVERIFY(window(name)->isVisible());
        // A refused number must not be taken as 0 and still open an output window. The title ends
        // after "units=" because this data file names no unit.
        QVERIFY(visible_windows("Smoothening start=0.000; step=0.000; units=").isEmpty());
        if (name == "smoothen3") {
            set_entry(name, entry, "10");
            press(name, "smoothen_test");
            QCOMPARE(visible_windows("Smoothening start=10.000; step=10.000; units=").size(), 1);
            // The checks below use a preview and its button, which belong to the other two
            // windows.
            return;
        }
        QVERIFY(same_picture(preview(name), background));
        // A number inside the bound then works as always.
        set_entry(name, entry, "100000");
        // Both windows arrive at the same track by different ways. In "smoothen", 0.5 s of 2 s
        // over 12 records is 3 records, and no point leaves the radius, so it rests at (0, 20). In
        // "smoothen2" the step is longer than the walk.
        press(name, "update_preview");
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QVERIFY(same_picture(preview(name), drawing(repeat({0, 20}, 12))));
    }

    void ok_rewrites_only_chosen_animal() {
        const std::string header =
            "Duration: 1.000\nVersion: v2-m\n" + std::string(format_line) + "\nAnimals: 3";
        const std::string first = block(walk_x(10));
        const std::string third = block(walk_x(50));
        // The three blocks hold walks at different heights, y 10, 30 and 50, so a change to the
        // wrong animal shows in the text.
        write_video_and_data(header + "\n" + first + "\n" + block(walk_x(30)) + "\n" + third);
        on_pairwise_select();
        state().animal_select->setCurrentText("2");
        // Checks that the selection has reached the document before the smoothing relies on it.
        QCOMPARE(document().animal_id(), 2);

        on_smoothen2();
        // Nothing is filled in: the window's own values, 10.0 and pix, give the expected step of
        // 10 pixels.
        press("smoothen2", "ok");
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QCOMPARE(read_text(data_path),
                 header + "\n" + first + "\n" + block(walk_smoothed_by_10(30)) + "\n" + third);
    }

    void failed_write_is_reported_and_kept() {
        const std::string header = "Duration: 2.000\nVersion: v2\n" + std::string(format_line);
        open_video(header + "\n" + block(jitter));
        // The data file's place is taken by a folder, so it cannot be replaced.
        fs::remove(data_path);
        // The folder is made after the video was opened, so the track is already loaded and only
        // the write can fail.
        fs::create_directory(data_path);
        on_smoothen();
        set_entry("smoothen", "time", "0.5");
        set_entry("smoothen", "radius", "5");
        press("smoothen", "ok");
        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        // The error belongs to the main window here, unlike a refused entry, which is reported on
        // the smoothing window.
        QCOMPARE(errors.front().parent, session.main_window());
        QVERIFY(fs::is_directory(data_path));
        // The smoothed track stays in the document although the file did not take it, so the work
        // is not lost. It is the "rest, move, rest" result.
        QCOMPARE(document().data_text(),
                 header + "\n" + block(join(repeat({30, 30}, 8), repeat({50, 30}, 12))));
    }

    // No points at all is a valid track: both buttons have to work without an error, with nothing
    // drawn and the text unchanged to the byte.
    void empty_track_changes_nothing() {
        const std::string original =
            "Duration: 2.000\nVersion: v2\n" + std::string(format_line) + "\n[\n\n]";
        open_video(original);
        on_smoothen();
        set_entry("smoothen", "time", "0.5");
        set_entry("smoothen", "radius", "5");
        press("smoothen", "update_preview");
        QVERIFY(same_picture(preview("smoothen"), background));
        press("smoothen", "ok");
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        QCOMPARE(read_text(data_path), original);
    }

    void smoothing_test_shows_lengths() {
        open_video("Coefficient: 0.5\nUnits: cm\nVersion: v2\n" + std::string(format_line) + "\n" +
                   block(walk_x(20)));
        on_smoothen3();
        QWidget* w = window("smoothen3");
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->windowTitle(), QString("Smoothen Track by Distance"));
        QCOMPARE(child<QLineEdit>("smoothen3", "step")->placeholderText(), QString("Set Step..."));
        QCOMPARE(child<QPushButton>("smoothen3", "smoothen_test")->text(),
                 QString("Smoothen Test"));

        set_entry("smoothen3", "step", "2.5");
        // Pressed twice on purpose: the second output must open beside the first, not replace it,
        // which is why two windows with the same title are expected.
        press("smoothen3", "smoothen_test");
        press("smoothen3", "smoothen_test");
        // Walk of 44 pixels; steps 2.5, 5 and 10 end at x 44, steps 7.5 and
        // 12.5 at x 40; times 0.5 cm per pixel.
        const auto outputs = visible_windows("Smoothening start=2.500; step=2.500; units=cm");
        QCOMPARE(outputs.size(), 2);
        // Six numbers for the five steps named above. The leading 22.000 equals the full walk, 44
        // pixels at 0.5 cm, and the others follow in the order of the steps: 44 gives 22.000 and
        // 40 gives 20.000.
        QCOMPARE(outputs.front()->findChild<QPlainTextEdit*>("output_text")->toPlainText(),
                 QString("22.000; 22.000; 22.000; 20.000; 22.000; 20.000"));
    }

    // No video is opened here, since init() only starts the session. The request comes as an
    // information message, one for each of the three calls, and no window may be left behind.
    void windows_without_video_ask_for_one() {
        on_smoothen();
        on_smoothen2();
        on_smoothen3();
        QCOMPARE(session.infos.size(), 3);
        for (const auto& info : session.infos)
            QVERIFY2(info.text.contains("Select a video first"), qPrintable(info.text));
        QVERIFY(!window("smoothen") && !window("smoothen2") && !window("smoothen3"));
    }
};

// Makes the main function with a QApplication, which the widgets need. The moc file is included
// after the class because a class with Q_OBJECT in a source file needs its generated code here.
QTEST_MAIN(SmoothingWindowsTest)
#include "smoothing_windows_test.moc"
