// The activity graph, the sector map and the intersection map as a person
// uses them: select a video with its data file, choose Analysis > Activity,
// Sectors or Intersections, fill the form, press Ok, then look at the frame
// display, the output window and the files written.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <string>
#include <vector>

#include "core/analysis/activity.hpp"
#include "core/analysis/grid_map.hpp"
#include "core/common/file_io.hpp"
#include "fixtures/arena_video.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/tracks.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;
using velt::testing::choose;
using velt::testing::outputs;
using velt::testing::window;

namespace {

using Points = std::vector<cv::Point>;

// 12 samples over 0.48 s in four parts of three: 10, 0, 20 and 5 pixels.
const Points four_parts = {{10, 10}, {13, 14}, {16, 18}, {50, 10}, {50, 10}, {50, 10},
                           {20, 30}, {20, 40}, {20, 30}, {60, 60}, {63, 64}, {63, 64}};

// Frame count and duration are fixed at 12 and 0.480, that is 0.04 s per frame, whatever the
// length of the track. Calibration lines are placed before Version and must end in a newline.
std::string data_file(const Points& track, const std::string& calibration = "") {
    return "Frames: 12\nDuration: 0.480\n" + calibration +
           "Version: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n" +
           velt::testing::coordinate_lines(track) + "\n]";
}

// Types `texts` into the entries named in `names` of the window `name`,
// then presses its Ok.
void fill_and_submit(const char* name, const QStringList& names, const QStringList& texts) {
    // A failed QVERIFY leaves this helper but not the test that called it, so the checks after the
    // call still run. `texts` needs at least as many items as `names`; entries not named keep the
    // value the form offered.
    QWidget* form = window(name);
    QVERIFY(form && form->isVisible());
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* entry = form->findChild<QLineEdit*>(names[i]);
        QVERIFY2(entry, qPrintable(names[i]));
        entry->setText(texts[i]);
    }
    QTest::mouseClick(form->findChild<QPushButton*>("ok"), Qt::LeftButton);
}

// The label texts and entry texts of a form, in order.
QStringList form_rows(QWidget* form) {
    QStringList rows;
    auto* layout = qobject_cast<QFormLayout*>(form->layout());
    if (!layout) return rows;
    // A row counts when it has both a QLabel and a QLineEdit; others, such as a row of buttons,
    // are passed over. Label and entry are joined by a space, so an empty entry leaves one at the
    // end: "Parts: ".
    for (int row = 0; row < layout->rowCount(); ++row) {
        auto* label = layout->itemAt(row, QFormLayout::LabelRole);
        auto* field = layout->itemAt(row, QFormLayout::FieldRole);
        auto* text = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
        auto* entry = field ? qobject_cast<QLineEdit*>(field->widget()) : nullptr;
        if (text && entry) rows << text->text() + " " + entry->text();
    }
    return rows;
}

QImage shown() { return frame_display()->image(); }

// A failed result becomes a null image, which differs from any drawn picture, so the comparison in
// the test fails instead of an error being dereferenced.
QImage as_image(const velt::Result<cv::Mat>& picture) {
    if (!picture) return {};
    auto image = mat_to_image(*picture);
    return image ? *image : QImage();
}

// The fallback text makes a missing file show up as a plain mismatch in the QCOMPARE output.
std::string text_of(const fs::path& p) {
    auto read = velt::read_file(p);
    return read ? *read : "(unreadable)";
}

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    // The mask drops the file type bits and keeps the permissions. `st` starts zeroed, so a file
    // that cannot be examined gives mode 0.
    return st.st_mode & 07777;
}

}  // namespace

class ActivityMapsTest : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run of the class; init empties it between tests. It is declared
    // before the session, so it is destroyed after it.
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;
    // The grey arena written by open_video, from which the tests compute the maps they expect.
    cv::Mat background;

    // Writes the arena video with its data file and selects it as the user would. The answer for
    // the file choice has to be set before on_select runs. `background` is replaced too, so
    // expected maps must be computed after this call.
    void open_video(const std::string& data) {
        const auto arena = velt::testing::write_arena(work.path(), data);
        background = arena.grey;
        session.next_choice = QString::fromStdString(arena.video.string());
        on_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

    void run_activity(const QString& width, const QString& height, const QString& parts,
                      const fs::path& answer) {
        // Set before the form is submitted, because the save dialog comes up while Ok is being
        // handled. An empty path stands for a cancelled dialog.
        session.save_answer = QString::fromStdString(answer.string());
        choose("Analysis", "Activity");
        fill_and_submit("activity", {"width", "height", "parts"}, {width, height, parts});
    }

private slots:
    // Qt Test calls this before each test function, and again for each data row. Files of the
    // previous run would otherwise satisfy or break the checks for files that must not exist.
    void init() {
        for (const auto& entry : fs::directory_iterator(work.path())) fs::remove_all(entry);
        session.start(QString::fromStdString(work.path().string()));
    }
    // Called after each test function or row, also when it failed, so that no window or stored
    // answer is left for the next one.
    void cleanup() { session.stop(); }

    void activity_graph_list_and_table() {
        // A unit read from a file with Windows line ends keeps its carriage return.
        open_video(data_file(four_parts, "Coefficient: 0.500000\nUnits: cm\r\n"));
        const fs::path picture = work / "graph.png";
        // The picked name already holds a file. Its content must be the same afterwards, since the
        // table goes to the same name with .csv in place of .png.
        QVERIFY(velt::write_file_atomic(picture, "a picture", fs::perms(0644)));

        choose("Analysis", "Activity");
        QWidget* form = window("activity");
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->windowTitle(), QString("Activity Graph Parameters"));
        QCOMPARE(form_rows(form), (QStringList{"Width: 1000", "Height: 500", "Parts: "}));
        session.save_answer = QString::fromStdString(picture.string());
        fill_and_submit("activity", {"width", "height", "parts"}, {"120", "60", "4"});

        QTRY_VERIFY(!window("activity"));
        QCOMPARE(session.save_dialogs.size(), 1);
        QCOMPARE(session.save_dialogs[0].parent, session.main_window());
        QCOMPARE(text_of(picture), std::string("a picture"));
        // Four parts over 0.48 s start 0.12 s apart. Their lengths of 10, 0, 20 and 5 pixels are
        // halved by the Coefficient. The numbers have decimal commas, hence the semicolon between
        // the columns, and the unit in the heading comes without the carriage return that follows
        // it in the data file.
        QCOMPARE(text_of(work / "graph.csv"),
                 std::string("s;cm\n0,000;5,000\n0,120;0,000\n0,240;10,000\n0,360;2,500"));
        // The umask can be read only by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(mode_of(work / "graph.csv"), static_cast<mode_t>(0644 & ~mask));
        QCOMPARE(outputs("Points as a Python list (cm)"),
                 QStringList{"[5.000, 0.000, 10.000, 2.500]"});

        // The expected graph is computed by the core function from the same track, size, parts and
        // Coefficient, so this compares what the window shows, not how the graph is drawn.
        auto graph = velt::activity_graph(velt::testing::track_of(four_parts), 120, 60, 4, 0.5);
        QVERIFY(graph);
        QCOMPARE(shown(), as_image(graph->picture));
        // The segment that leaves the largest part, at the top, is red.
        QCOMPARE(shown().pixelColor(100, 15), QColor(255, 0, 0));
    }

    // A name without extension gets .csv, another extension is replaced by it, and a name that
    // already ends in .csv stays.
    void table_names_data() {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "activity"
                                      << "activity.csv";
        QTest::newRow("a picture") << "graph.png"
                                   << "graph.csv";
        QTest::newRow("a table") << "data.csv"
                                 << "data.csv";
    }

    void table_names() {
        QFETCH(QString, picked);
        QFETCH(QString, written);
        open_video(data_file(four_parts));
        run_activity("100", "50", "4", work / picked.toStdString());
        // Without a Coefficient the lengths stay in pixels. Steps within a part are added up: (10,
        // 10), (13, 14), (16, 18) give 5 + 5. The step from (16, 18) to (50, 10) joins two parts
        // and is in neither, which is why the second part is 0,000.
        QCOMPARE(text_of(work / written.toStdString()),
                 std::string("s;pix\n0,000;10,000\n0,120;0,000\n0,240;20,000\n0,360;5,000"));
        if (picked != written) QVERIFY(!fs::exists(work / picked.toStdString()));
    }

    void size_below_one_draws_and_writes_nothing() {
        open_video(data_file(four_parts));
        const QImage before = shown();
        run_activity("0", "500", "4", work / "graph.png");
        QCOMPARE(texts_of(session.take_errors()),
                 QStringList{"Width must be a whole number from 1 to 16000"});
        // Text that is no number gives two messages, one for the entry and one for the range. The
        // comparison also relies on take_errors having removed the message of the run before.
        run_activity("abc", "500", "4", work / "graph.png");
        QCOMPARE(texts_of(session.take_errors()),
                 (QStringList{"Width \"abc\" is not a whole number.",
                              "Width must be a whole number from 1 to 16000"}));
        // The sizes are checked before a file name is asked for, so the save dialog must not have
        // appeared in either run.
        QVERIFY(session.save_dialogs.isEmpty());
        QVERIFY(!fs::exists(work / "graph.csv"));
        QCOMPARE(shown(), before);
        QVERIFY(outputs("Points as a Python list (pix)").isEmpty());
    }

    void empty_track_draws_and_writes_nothing() {
        open_video(data_file({}));
        const QImage before = shown();
        run_activity("100", "50", "4", work / "graph.png");
        // An empty track is reported before the save dialog, in the same way as a wrong size.
        QCOMPARE(texts_of(session.take_errors()),
                 QStringList{"The track is empty: there is no activity to show."});
        QVERIFY(session.save_dialogs.isEmpty());
        QVERIFY(!fs::exists(work / "graph.csv"));
        QCOMPARE(shown(), before);
    }

    void no_parts_give_a_white_graph() {
        open_video(data_file(four_parts));
        // Unlike a wrong width, an empty Parts entry does not stop the run: it is reported, and
        // then a graph without parts is made, with a table that has just its heading and an empty
        // list.
        run_activity("40", "30", "", work / "empty");
        QCOMPARE(texts_of(session.take_errors()), QStringList{"Parts \"\" is not a whole number."});
        QCOMPARE(text_of(work / "empty.csv"), std::string("s;pix"));
        QCOMPARE(outputs("Points as a Python list (pix)"), QStringList{"[]"});
        // Comparing QImages takes the pixel format into account, so the white picture is built in
        // the format of the image on display.
        QImage white(40, 30, QImage::Format_RGBA8888);
        white.fill(Qt::white);
        QCOMPARE(shown(), white);
    }

    void cancelled_save_dialog_does_nothing() {
        open_video(data_file(four_parts));
        const QImage before = shown();
        // The empty path cancels the save dialog. It is the last step before the output, so the
        // display, the output window and the folder must all be as they were.
        run_activity("100", "50", "4", {});
        QCOMPARE(session.save_dialogs.size(), 1);
        QCOMPARE(shown(), before);
        QVERIFY(outputs("Points as a Python list (pix)").isEmpty());
        // The folder holds the video and its data file, so the search is for tables under any name
        // rather than for an empty folder.
        for (const auto& entry : fs::directory_iterator(work.path())) {
            QVERIFY2(entry.path().extension() != ".csv", qPrintable(entry.path().c_str()));
        }
    }

    void failed_table_is_reported_and_the_graph_shown() {
        open_video(data_file(four_parts));
        // The parent folder does not exist, so the table cannot be written. The error must name
        // the path, and the failure must not keep the list and the graph from appearing.
        run_activity("100", "50", "4", work / "no-folder" / "graph.png");
        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.contains("no-folder"), qPrintable(errors[0].text));
        QCOMPARE(errors[0].parent, session.main_window());
        QCOMPARE(outputs("Points as a Python list (pix)"),
                 QStringList{"[10.000, 0.000, 20.000, 5.000]"});
        QCOMPARE(shown().size(), QSize(100, 50));
    }

    void activity_leaves_the_jump_from_the_leading_frames_out() {
        // Two frames at (0, 0), then the animal moves 10, 0 and 20 pixels in
        // the later parts; the jump of 14.1 pixels into (10, 10) within the
        // first part is no movement.
        const Points track = {{0, 0},   {0, 0},   {10, 10}, {13, 14}, {16, 18}, {19, 22},
                              {50, 10}, {50, 10}, {50, 10}, {20, 30}, {20, 40}, {20, 30}};
        open_video(data_file(track));
        run_activity("100", "50", "4", work / "leading");
        QCOMPARE(text_of(work / "leading.csv"),
                 std::string("s;pix\n0,000;0,000\n0,120;10,000\n0,240;0,000\n0,360;20,000"));
        // The note about the leading frames is a second line of the same output entry; tracks that
        // start with a found animal give the list alone.
        QCOMPARE(outputs("Points as a Python list (pix)"),
                 QStringList{"[0.000, 10.000, 0.000, 20.000]\n"
                             "Leading frames without the animal: 2 (left out)"});
    }

    void maps_leave_the_leading_frames_out_data() {
        QTest::addColumn<QString>("map");
        QTest::newRow("sectors") << "Sectors";
        QTest::newRow("intersections") << "Intersections";
    }

    void maps_leave_the_leading_frames_out() {
        QFETCH(QString, map);
        // Four frames at (0, 0) would count in the upper left cell and cross
        // out of it; the animal itself stays in the lower right one.
        const Points found = {{60, 50}, {70, 60}, {80, 50}, {30, 60}, {70, 60}};
        // Parentheses matter here: they make four points at (0, 0), where braces would list the
        // elements themselves.
        Points track(4, {0, 0});
        track.insert(track.end(), found.begin(), found.end());
        open_video(data_file(track));
        const bool sectors = map == "Sectors";
        choose("Analysis", map);
        const char* name = sectors ? "sectors" : "intersect";
        // The intersection form also has a Min entry. It keeps its offered 0, which is the limit
        // passed to intersection_map below.
        fill_and_submit(name, {"x", "y"}, {"2", "2"});
        QTRY_VERIFY(!window(name));
        const auto drawn = [&](const Points& points) {
            const velt::Track samples = velt::testing::track_of(points);
            return as_image(sectors ? velt::sector_map(background, samples, {2, 2})
                                    : velt::intersection_map(background, samples, {2, 2}, 0));
        };
        // The core functions draw the samples they are given, leading ones included, so the two
        // expected pictures differ. The second check shows that this track can tell a map with the
        // leading frames from one without them.
        QCOMPARE(shown(), drawn(found));
        QVERIFY(shown() != drawn(track));
    }

    void sector_map_in_the_frame_display() {
        const Points track = {{10, 10}, {20, 10}, {30, 60}, {80, 60}, {85, 65}, {90, 5}};
        open_video(data_file(track));
        choose("Analysis", "Sectors");
        QWidget* form = window("sectors");
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->windowTitle(), QString("Sectors"));
        QCOMPARE(form_rows(form), (QStringList{"X: ", "Y: "}));
        // The spaces around the second number are part of the test: the entry must still be read
        // as 2.
        fill_and_submit("sectors", {"x", "y"}, {"2", " 2 "});

        QTRY_VERIFY(!window("sectors"));
        const QImage map = shown();
        // The map has two pixels for each arena pixel in both directions, so an arena of 96 x 72
        // gives 192 x 144 and a 2 x 2 grid has cells of 96 x 72 map pixels.
        QCOMPARE(map.size(), QSize(192, 144));
        QCOMPARE(map,
                 as_image(velt::sector_map(background, velt::testing::track_of(track), {2, 2})));
        // Lower right holds 2 of 6 samples, the most: red over the arena.
        const uchar grey = background.at<uchar>(71, 95);
        // One third of the drawn colour over two thirds of the arena, in float and then cut to a
        // whole number: 255 over a grey of 0 gives 85. The order and precision of the sum matter,
        // as the result is compared exactly.
        const auto third = [](int drawn, int plain) {
            return static_cast<int>(static_cast<float>(drawn) * 0.33333334f +
                                    static_cast<float>(plain) * 0.6666666f);
        };
        // The last map pixel, (191, 143), shows the arena pixel in column 95, row 71, which was
        // read as `grey`. Red is blended from 255 and blue from 0.
        QCOMPARE(map.pixelColor(191, 143).red(), third(255, grey));
        QCOMPARE(map.pixelColor(191, 143).blue(), third(0, grey));
    }

    void intersection_map_in_the_frame_display() {
        const Points track = {{10, 10}, {60, 10}, {10, 10}, {60, 10}, {60, 50}};
        open_video(data_file(track));
        choose("Analysis", "Intersections");
        QWidget* form = window("intersect");
        QVERIFY(form && form->isVisible());
        QCOMPARE(form->windowTitle(), QString("Intersections"));
        QCOMPARE(form_rows(form), (QStringList{"X: ", "Y: ", "Min: 0"}));
        // Each move between cells counts for the cell left and for the cell entered. The track
        // goes upper left, upper right, back, upper right again and then down: three moves touch
        // the upper left cell, four the upper right one and one the lower right one, so a limit of
        // 3 leaves the last one unpainted.
        fill_and_submit("intersect", {"x", "y", "min"}, {"2", "2", "3"});

        QTRY_VERIFY(!window("intersect"));
        QCOMPARE(shown(), as_image(velt::intersection_map(
                              background, velt::testing::track_of(track), {2, 2}, 3)));
        // Upper left and right are crossed 3 and 4 times; lower right once,
        // so it shows the arena alone (but for its first row, on which the
        // filled rectangle above it ends).
        const QImage plain = as_image(
            velt::intersection_map(background, velt::testing::track_of(track), {2, 2}, 100));
        // The copied area starts at row 73, one below the cell's first row 72, and has 71 rows,
        // down to the last row 143. No cell reaches the limit of 100 in `plain`, so it shows the
        // arena without any painting.
        QCOMPARE(shown().copy(96, 73, 96, 71), plain.copy(96, 73, 96, 71));
        QVERIFY(shown().copy(0, 0, 96, 72) != plain.copy(0, 0, 96, 72));
    }

    // Each bound is tested with the largest number accepted and one beyond it. A grid may have at
    // most one column or row for each arena pixel, hence 96 and 72; the bounds of the activity
    // form do not depend on the video.
    void numbers_at_and_past_their_bound_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("message");  // empty: accepted
        QTest::newRow("width at bound") << "activity" << QStringList{"16000", "1", "4"} << "";
        QTest::newRow("width past bound") << "activity" << QStringList{"16001", "1", "4"}
                                          << "Width must be a whole number from 1 to 16000";
        QTest::newRow("height at bound") << "activity" << QStringList{"1", "16000", "4"} << "";
        QTest::newRow("height past bound") << "activity" << QStringList{"1", "16001", "4"}
                                           << "Height must be a whole number from 1 to 16000";
        QTest::newRow("parts at bound") << "activity" << QStringList{"100", "50", "100000"} << "";
        QTest::newRow("parts past bound") << "activity" << QStringList{"100", "50", "100001"}
                                          << "Parts must be a whole number from 1 to 100000";
        // The largest signed 64-bit number can still be read as a number, so it must be turned
        // down by the range check and not by the parsing.
        QTest::newRow("parts far past bound")
            << "activity" << QStringList{"100", "50", "9223372036854775807"}
            << "Parts must be a whole number from 1 to 100000";
        QTest::newRow("sector columns and rows at bound")
            << "sectors" << QStringList{"96", "72"} << "";
        QTest::newRow("sector columns past bound")
            << "sectors" << QStringList{"97", "72"} << "X must be a whole number from 1 to 96";
        QTest::newRow("sector rows past bound")
            << "sectors" << QStringList{"1", "100000"} << "Y must be a whole number from 1 to 72";
        QTest::newRow("intersection columns and rows at bound")
            << "intersect" << QStringList{"96", "72", "0"} << "";
        QTest::newRow("intersection columns past bound")
            << "intersect" << QStringList{"2000000000", "2", "0"}
            << "X must be a whole number from 1 to 96";
        QTest::newRow("intersection rows past bound") << "intersect" << QStringList{"2", "73", "0"}
                                                      << "Y must be a whole number from 1 to 72";
    }

    // At its bound a number gives what the definitions give; past it the
    // form's message, nothing drawn or written, and the program goes on.
    void numbers_at_and_past_their_bound() {
        QFETCH(QString, form);
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        open_video(data_file(four_parts));
        const QImage before = shown();
        const velt::Track track = velt::testing::track_of(four_parts);
        if (form == "activity") {
            run_activity(texts[0], texts[1], texts[2], work / "graph");
        } else if (form == "sectors") {
            choose("Analysis", "Sectors");
            fill_and_submit("sectors", {"x", "y"}, texts);
        } else {
            choose("Analysis", "Intersections");
            fill_and_submit("intersect", {"x", "y", "min"}, texts);
        }
        // The row's form name is also the window's name. The form closes whether the numbers were
        // accepted or not, so this wait serves both outcomes.
        QTRY_VERIFY(!window(qPrintable(form)));

        // A refused number must leave no trace: one message, the old picture, no save dialog, no
        // table and no list.
        if (!message.isEmpty()) {
            QCOMPARE(texts_of(session.take_errors()), QStringList{message});
            QCOMPARE(shown(), before);
            QVERIFY(session.save_dialogs.isEmpty());
            QVERIFY(!fs::exists(work / "graph.csv"));
            QVERIFY(outputs("Points as a Python list (pix)").isEmpty());
            // The window still answers: the same form with small numbers works.
            run_activity("40", "30", "4", work / "graph");
            QCOMPARE(outputs("Points as a Python list (pix)"),
                     QStringList{"[10.000, 0.000, 20.000, 5.000]"});
            QCOMPARE(shown().size(), QSize(40, 30));
            return;
        }
        // These texts are within their bounds and are plain digits, so the conversion cannot fail.
        // The expected pictures are then computed from the numbers the form was given.
        const int64_t a = texts[0].toLongLong();
        const int64_t b = texts[1].toLongLong();
        if (form == "activity") {
            const int64_t parts = texts[2].toLongLong();
            // The data file has no Coefficient, so the factor is 1.0 and the unit is pix; 0.48
            // below is the duration from its header.
            auto graph = velt::activity_graph(track, a, b, parts, 1.0);
            QVERIFY(graph);
            QCOMPARE(shown(), as_image(graph->picture));
            const std::vector<double> lengths = velt::part_lengths(graph->parts);
            QCOMPARE(text_of(work / "graph.csv"), velt::activity_csv_text(lengths, "pix", 0.48));
            QCOMPARE(outputs("Points as a Python list (pix)"),
                     QStringList{QString::fromStdString(velt::activity_list_text(lengths))});
        } else if (form == "sectors") {
            QCOMPARE(shown(), as_image(velt::sector_map(background, track, {a, b})));
        } else {
            QCOMPARE(shown(), as_image(velt::intersection_map(background, track, {a, b}, 0)));
        }
    }

    // In a grid form, text that is no number gives the range message alone, where the activity
    // form gives two. -1 is a whole number but below 1, so it fails the same range check. The
    // second form opens after the first was refused, and the display stays untouched throughout.
    void grid_without_cells_is_reported() {
        open_video(data_file(four_parts));
        const QImage before = shown();
        choose("Analysis", "Sectors");
        fill_and_submit("sectors", {"x", "y"}, {"abc", "3"});
        QCOMPARE(texts_of(session.take_errors()),
                 QStringList{"X must be a whole number from 1 to 96"});
        choose("Analysis", "Intersections");
        fill_and_submit("intersect", {"x", "y", "min"}, {"4", "-1", "0"});
        QCOMPARE(texts_of(session.take_errors()),
                 QStringList{"Y must be a whole number from 1 to 72"});
        QCOMPARE(shown(), before);
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included after it
// because a class with Q_OBJECT defined in a .cpp file has its generated code compiled in that
// same file.
QTEST_MAIN(ActivityMapsTest)
#include "activity_maps_test.moc"
