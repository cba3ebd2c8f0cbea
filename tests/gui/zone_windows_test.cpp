// The zone analyses as a person uses them: select a video with its data
// file, choose Analysis > Polygon, Stats or Order, click the zones' corners,
// press the buttons and read the output window.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <string>
#include <vector>

#include "fixtures/arena_video.hpp"
#include "fixtures/gui_helpers.hpp"
#include "fixtures/temp_dir.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/widgets/custom_calib.hpp"
#include "gui/widgets/custom_calib_serial.hpp"
#include "main_window_session.hpp"

using namespace velt::gui;
using velt::testing::choose;
using velt::testing::outputs;
using velt::testing::window;

namespace {

using Points = std::vector<cv::Point>;

// The arena picture is 96 x 72; one sample is 0.04 s.
std::string data_file(const Points& track, const std::string& calibration = "") {
    // The header says 12 frames in 0.480 s whatever the length of the track, which fixes a sample
    // at 0.480 / 12 = 0.04 s. Calibration text goes in as whole lines, so it must end with a
    // newline.
    return "Frames: 12\nDuration: 0.480\n" + calibration +
           "Version: v2\nFormat: {frame_n}: {x} {y} {delta, f3}\n[\n" +
           velt::testing::coordinate_lines(track) + "\n]";
}

// Qt expects NoButton as the button of a move event, with the pressed ones in `held`. On a release
// `held` is already empty. sendEvent() delivers before it returns, so an event on the stack is
// enough.
void send_mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A press and a release over the middle of image pixel `pixel`.
void click_pixel(PickingWidget* widget, cv::Point pixel) {
    const QSize image = widget->base().size();
    // The widget may be larger than its picture, so the pixel is scaled up. With a 96 pixel
    // picture shown 192 wide, x = 10 gives 10.5 * 192 / 96 = 21, the middle of the two widget
    // columns it covers.
    const QPointF at((pixel.x + 0.5) * widget->width() / image.width(),
                     (pixel.y + 0.5) * widget->height() / image.height());
    send_mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    send_mouse(widget, QEvent::MouseButtonRelease, at, {});
}

void click_corners(PickingWidget* widget, const Points& corners) {
    for (cv::Point corner : corners) click_pixel(widget, corner);
}

// The named window must be open, as its result is used without a null check.
QPushButton* button(const char* window_name, const char* name) {
    return window(window_name)->findChild<QPushButton*>(name);
}

void press(const char* window_name, const char* name) {
    QTest::mouseClick(button(window_name, name), Qt::LeftButton);
}

// Alt+Z typed into the window, which must be active for its shortcut.
void alt_z(QWidget* w) {
    w->activateWindow();
    // On failure this leaves the helper only: the key is not sent, and the test goes on with the
    // failure recorded.
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_Z, Qt::AltModifier);
}

// The three zones do not overlap, so a track point lies in one of them at most and the expected
// order is unambiguous.
const Points left_zone = {{5, 5}, {30, 5}, {30, 30}, {5, 30}};
const Points right_zone = {{60, 5}, {90, 5}, {90, 30}, {60, 30}};
const Points lower_zone = {{5, 45}, {30, 45}, {30, 65}, {5, 65}};

}  // namespace

// Lets Qt Test carry Points through addColumn and QFETCH. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Points)

class ZoneWindowsTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;

    // The data must be written before on_select() runs, since the selection reads the track along
    // with the video.
    void open_video(const std::string& data) {
        const auto arena = velt::testing::write_arena(work.path(), data);
        session.next_choice = QString::fromStdString(arena.video.string());
        on_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
    }

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }
    void cleanup() { session.stop(); }

    // Three samples inside make 3 * 0.04 = 0.120 s, and index 1 gives the entrance at 0.040 s. The
    // second 10 pixels run from (30, 20) to (30, 30), the inside points around the excursion,
    // which is not counted itself. The 20 pixels times 0.5 make 10.000 cm.
    void zone_figures_of_a_drawn_polygon() {
        // Inside at 1, 2 and 4: out at 3 and back in; 10 + 10 pixels inside.
        open_video(data_file({{60, 60}, {20, 20}, {30, 20}, {70, 20}, {30, 30}, {60, 60}},
                             "Coefficient: 0.500000\nUnits: cm\n"));
        choose("Analysis", "Polygon");
        QWidget* zone = window("polygon");
        QVERIFY(zone && zone->isVisible());
        QCOMPARE(zone->windowTitle(), QString("Polygon"));
        // The picture's size and room for the button, unless the button needs more.
        QCOMPARE(zone->size(), QSize(96, 72 + 64).expandedTo(zone->minimumSizeHint()));
        QCOMPARE(button("polygon", "save_polygon")->text(), QString("Save Polygon"));
        auto* picked = zone->findChild<CustomCalib*>();
        QVERIFY(picked);

        // The fifth corner is a deliberate slip. Alt+Z takes back just that last click, leaving
        // the square.
        click_corners(picked, {{10, 10}, {40, 10}, {40, 40}, {10, 40}, {80, 60}});
        alt_z(zone);
        QCOMPARE(picked->points(), (velt::Polygon{{10, 10}, {40, 10}, {40, 40}, {10, 40}}));
        press("polygon", "save_polygon");

        // The window goes away through the event loop, so this waits for it. `zone` and `picked`
        // must not be used from here on.
        QTRY_VERIFY(!window("polygon"));
        // 961 zone pixels, 51 of them on the drawn track.
        QCOMPARE(outputs("Stats"),
                 QStringList{"Seconds: 0.120\nUnits (cm): 10.000\nEntrance (s): 0.040\n"
                             "Path coverage: 5.307%"});
    }

    void saving_a_polygon_without_corners_computes_nothing() {
        open_video(data_file({{20, 20}, {30, 20}}));
        choose("Analysis", "Polygon");
        // Undo with nothing drawn must do no harm; the window is then used as usual.
        alt_z(window("polygon"));
        press("polygon", "save_polygon");
        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].text, QString("Click the corners of the zone first."));
        QCOMPARE(errors[0].parent, window("polygon"));
        QVERIFY(window("polygon")->isVisible());
        QVERIFY(outputs("Stats").isEmpty());
    }

    void whole_track_figures_data() {
        QTest::addColumn<Points>("track");
        QTest::addColumn<QString>("stats");
        // The steps are 5, 0 and 5 pixels, so standing still adds time but no distance. The first
        // point, (1, 0), has one zero coordinate and still counts as found.
        QTest::newRow("found from the first frame")
            << Points{{1, 0}, {4, 4}, {4, 4}, {7, 8}}
            << "Seconds: 0.160\nUnits (pix): 10.000\nEntrance (s): 0.000";
        // Measured from the first found frame: no jump of 5 pixels from (0, 0).
        QTest::newRow("leading frames")
            << Points{{0, 0}, {0, 0}, {3, 4}, {3, 4}, {6, 8}}
            << "Seconds: 0.120\nUnits (pix): 5.000\nEntrance (s): 0.080\n"
               "Leading frames without the animal: 2 (left out)";
        // With no found sample there is no entrance, which reads "none" rather than 0.000, the
        // value for an animal present from the start.
        QTest::newRow("never found") << Points{{0, 0}, {0, 0}}
                                     << "Seconds: 0.000\nUnits (pix): 0.000\nEntrance (s): none\n"
                                        "Leading frames without the animal: 2 (left out)";
    }

    void whole_track_figures() {
        QFETCH(Points, track);
        QFETCH(QString, stats);
        open_video(data_file(track));
        choose("Analysis", "Stats");
        QCOMPARE(outputs("Stats"), QStringList{stats});
    }

    // The zone contains (0, 0) itself. If the leading frames counted, the time would be 0.240 s
    // and the entrance 0.000, instead of 3 * 0.04 = 0.120 for both.
    void zone_figures_leave_the_leading_frames_out() {
        // Three frames at (0, 0) before the animal is found at (10, 10): the
        // corner zone holds only the found samples, entered at frame 4.
        open_video(data_file({{0, 0}, {0, 0}, {0, 0}, {10, 10}, {10, 15}, {10, 15}}));
        choose("Analysis", "Polygon");
        auto* picked = window("polygon")->findChild<CustomCalib*>();
        QVERIFY(picked);
        click_corners(picked, {{0, 0}, {20, 0}, {20, 20}, {0, 20}});
        press("polygon", "save_polygon");
        QTRY_VERIFY(!window("polygon"));
        // 441 zone pixels; the path covers 6 of them, from (10, 10) to (10, 15).
        QCOMPARE(outputs("Stats"),
                 QStringList{"Seconds: 0.120\nUnits (pix): 5.000\nEntrance (s): 0.120\n"
                             "Path coverage: 1.361%\nLeading frames without the animal: 3 "
                             "(left out)"});
    }

    void order_leaves_the_leading_frames_out() {
        open_video(data_file({{0, 0}, {0, 0}, {15, 15}, {75, 20}}));
        choose("Analysis", "Order");
        auto* picked = window("order")->findChild<CustomCalibSerial*>();
        QVERIFY(picked);
        // This first zone surrounds (0, 0), so counting the leading frames would put a 1 in front
        // of the result. Zones are numbered from 1 in the order they are added.
        click_corners(picked, {{0, 0}, {3, 0}, {3, 3}, {0, 3}});
        press("order", "add_polygon");
        click_corners(picked, left_zone);
        press("order", "add_polygon");
        click_corners(picked, right_zone);
        press("order", "add_polygon");
        press("order", "analyze");
        QTRY_VERIFY(!window("order"));
        QCOMPARE(outputs("Order"),
                 QStringList{"[2, 3]\nLeading frames without the animal: 2 (left out)"});
    }

    void order_of_the_added_zones() {
        // Left and right end up as zones 1 and 2. The two samples in a row on the right give one
        // entry, and visits outside any added zone give none, hence [1, 2, 1].
        const cv::Point in_left{15, 15}, in_right{75, 20}, in_lower{15, 55}, outside{50, 40};
        open_video(data_file(
            {outside, in_left, outside, in_lower, in_right, in_right, outside, in_lower, in_left}));
        choose("Analysis", "Order");
        QWidget* order = window("order");
        QVERIFY(order && order->isVisible());
        QCOMPARE(order->windowTitle(), QString("Order"));
        QCOMPARE(order->size(), QSize(96, 72 + 128).expandedTo(order->minimumSizeHint()));
        QCOMPARE(button("order", "add_polygon")->text(), QString("Add Polygon"));
        QCOMPARE(button("order", "analyze")->text(), QString("Analyze"));
        auto* picked = order->findChild<CustomCalibSerial*>();
        QVERIFY(picked);

        click_corners(picked, left_zone);
        press("order", "add_polygon");
        press("order", "add_polygon");  // nothing drawn: no zone
        click_corners(picked, lower_zone);
        press("order", "add_polygon");
        QCOMPARE(picked->points().size(), size_t(2));
        // With no corners pending, Alt+Z removes a whole added zone here, where the polygon window
        // took back a single corner.
        alt_z(order);  // takes the lower zone away again
        QCOMPARE(picked->points(), (std::vector<velt::Polygon>{left_zone}));
        click_corners(picked, right_zone);
        press("order", "add_polygon");
        // Had these corners counted as zone 3, the result would be [1, 3, 2, 3, 1].
        click_corners(picked, lower_zone);  // drawn but never added
        press("order", "analyze");

        QTRY_VERIFY(!window("order"));
        QCOMPARE(outputs("Order"), QStringList{"[1, 2, 1]"});
    }

    // Unlike saving a polygon without corners, analyzing without zones is not refused: it gives an
    // empty order as its output.
    void order_without_zones() {
        open_video(data_file({{15, 15}, {75, 20}}));
        choose("Analysis", "Order");
        press("order", "analyze");
        QCOMPARE(outputs("Order"), QStringList{"[]"});
    }
};

QTEST_MAIN(ZoneWindowsTest)
#include "zone_windows_test.moc"
