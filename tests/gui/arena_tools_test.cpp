// Drawing on the arena as a person does it: the picking widgets under the
// mouse, File > Calibrate, Settings > Set Mask and the background editor,
// each opened on a selected video and confirmed with its button.
#include <QApplication>
#include <QFormLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QtTest>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <string>
#include <vector>

#include "core/common/file_io.hpp"
#include "core/track/data_file.hpp"
#include "fixtures/temp_dir.hpp"
#include "fixtures/video_fixture.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_canvas.hpp"
#include "gui/base/state.hpp"
#include "gui/shell/video_selection.hpp"
#include "gui/tracking/params_form.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/vid/background.hpp"
#include "gui/vid/background_editor.hpp"
#include "gui/vid/mask_window.hpp"
#include "gui/widgets/calibrate_window.hpp"
#include "gui/widgets/custom_calib.hpp"
#include "gui/widgets/custom_calib_serial.hpp"
#include "gui/widgets/custom_image.hpp"
#include "main_window_session.hpp"
#include "picture_checks.hpp"

using namespace velt::gui;
namespace fs = std::filesystem;

namespace {

// Drives the drawing widgets with hand-built mouse events and calls the menu commands directly,
// then reads back points, pixels, windows and stored values. The widget tests build a widget on a
// flat grey picture, where anything drawn stands out. The window tests select a video first, fetch
// the opened window from state() by name, fill its fields and press its button. Results are then
// read from document(), the session's errors and infos, or the written data file. Each test runs
// between a session start and stop, while the work folder and the video counter last for the whole
// run.
void send_mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    // A move changes no button, so Qt expects NoButton here; the buttons still down travel
    // separately in `held`.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    // sendEvent delivers before it returns, so a test can check the widget on its next line.
    // Building the event by hand also keeps fractional positions such as 10.5.
    QApplication::sendEvent(widget, &event);
}

void press(QWidget* w, QPointF at) { send_mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }
void drag(QWidget* w, QPointF at) { send_mouse(w, QEvent::MouseMove, at, Qt::LeftButton); }
// Qt leaves the button being released out of the held set, hence the empty set.
void release(QWidget* w, QPointF at) { send_mouse(w, QEvent::MouseButtonRelease, at, {}); }
void click(QWidget* w, QPointF at) {
    press(w, at);
    release(w, at);
}

// The widget position over the middle of image pixel `pixel`.
QPointF over(const PickingWidget* widget, cv::Point pixel) {
    const QSize image = widget->base().size();
    // Half a pixel is added so that rounding down on the way back gives the same pixel. With a 100
    // wide image in a 200 wide widget, pixel 10 becomes 10.5 * 200 / 100 = 21, and 21 maps back to
    // 10.5, which is pixel 10.
    return {(pixel.x + 0.5) * widget->width() / image.width(),
            (pixel.y + 0.5) * widget->height() / image.height()};
}

void undo_key(QWidget* widget) { QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier); }

// The result is read as at(row, column), so y comes first: at(10, 50) is the pixel x = 50, y = 10.
cv::Mat shown(const PickingWidget* widget) {
    return velt::testing::to_bgr(widget->Image()->image());
}

// Gives null for a name that has no window, which the tests of refused commands rely on.
QWidget* window_named(const char* name) { return state().windows.value(name); }

// False both for a window that was never made and for one that is hidden or closed but still
// listed.
bool open(const char* name) { return window_named(name) && window_named(name)->isVisible(); }

QImage grey_picture(int width, int height, int value) {
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(value);
    return image;
}

}  // namespace

class ArenaToolsTest : public QObject {
    Q_OBJECT

private:
    velt::testing::TempDir work;
    velt::testing::MainWindowSession session;
    // Numbers the files, so that a second selection within a test is a different video and not the
    // first one rewritten.
    int videos = 0;

    // A 320 x 240 arena video with one resting animal, selected as File > Select does.
    velt::testing::TestVideo select_video(int frame_count = 6) {
        velt::testing::VideoRecipe recipe;
        recipe.size = {320, 240};
        recipe.frame_count = frame_count;
        recipe.blobs.push_back({.start = {60, 60}, .legs = {{{200, 150}, frame_count - 1}}});
        const fs::path path = work / ("arena" + std::to_string(++videos) + ".mkv");
        auto video = velt::testing::write_test_video(path, recipe);
        // Must be set before on_select(), which takes it as the answer to its file dialog.
        session.next_choice = QString::fromStdString(path.string());
        on_select();
        return video;
    }

private slots:
    void init() { session.start(QString::fromStdString(work.path().string())); }
    void cleanup() { session.stop(); }

    void positions_map_by_the_widgets_current_size() {
        CustomCalib widget(grey_picture(400, 300, 90), "polygon");
        widget.resize(200, 100);
        click(&widget, {50, 50});
        // The picture is stretched separately in each direction: x = 50 * 400 / 200 = 100 and y =
        // 50 * 300 / 100 = 150.
        QCOMPARE(widget.points(), (velt::Polygon{{100, 150}}));
        widget.resize(400, 300);
        click(&widget, {50, 50});
        widget.resize(800, 600);
        click(&widget, {50, 50});
        // Points are kept in image pixels, so resizing leaves the earlier ones alone. At 800 x 600
        // the same position 50 means 50 * 400 / 800 = 25.
        QCOMPARE(widget.points(), (velt::Polygon{{100, 150}, {50, 50}, {25, 25}}));
    }

    void a_vertex_is_added_where_a_press_inside_is_released() {
        CustomCalib widget(grey_picture(100, 100, 90), "polygon");
        // With the widget as large as the picture, positions are pixels, and 10.5 lands in pixel
        // 10.
        widget.resize(100, 100);
        const cv::Mat plain = shown(&widget);

        // Press, drag and release outside: no vertex.
        press(&widget, {10, 10});
        QVERIFY(widget.clicked());
        drag(&widget, {150, 10});
        release(&widget, {150, 10});
        // The release ends the press even outside the widget; otherwise later moves would still
        // count as a drag.
        QVERIFY(!widget.clicked());
        QVERIFY(widget.points().empty());

        click(&widget, {10.5, 10.5});
        QCOMPARE(widget.points(), (velt::Polygon{{10, 10}}));
        // One vertex draws nothing: the plain picture stays.
        QVERIFY(velt::testing::same_picture(shown(&widget), plain));

        // While the button is held, a rubber-band vertex follows the pointer
        // and is not kept.
        press(&widget, {90.5, 10.5});
        drag(&widget, {90.5, 10.5});
        QCOMPARE(widget.points().size(), size_t(1));
        QCOMPARE(widget.x(), 90);
        // Halfway along the white preview line from (10, 10) to (90, 10).
        QCOMPARE(shown(&widget).at<cv::Vec3b>(10, 50), cv::Vec3b(255, 255, 255));
        // Released away from the last drag position, to show that the release and not the drag
        // sets the vertex.
        release(&widget, {90.5, 90.5});
        QCOMPARE(widget.points(), (velt::Polygon{{10, 10}, {90, 90}}));
        QCOMPARE(shown(&widget).at<cv::Vec3b>(50, 50), cv::Vec3b(255, 255, 255));
        // The preview line is gone: each drawing starts again from the plain picture, so the old
        // line's pixel is back to 90.
        QCOMPARE(shown(&widget).at<cv::Vec3b>(10, 50), cv::Vec3b(90, 90, 90));
    }

    void undo_removes_the_last_vertex_and_needs_two_to_redraw() {
        CustomCalib widget(grey_picture(100, 100, 90), "polygon");
        widget.resize(100, 100);
        // Undo with nothing drawn must be harmless.
        undo_key(&widget);
        QVERIFY(widget.points().empty());
        for (QPointF at : {QPointF(10.5, 10.5), QPointF(90.5, 10.5), QPointF(90.5, 90.5)}) {
            click(&widget, at);
        }
        const cv::Mat triangle = shown(&widget);
        // The pixel x = 70, y = 20 lies inside the triangle and on none of its edges, so white
        // here means that three vertices are filled.
        QCOMPARE(triangle.at<cv::Vec3b>(20, 70), cv::Vec3b(255, 255, 255));
        undo_key(&widget);
        QCOMPARE(widget.points(), (velt::Polygon{{10, 10}, {90, 10}}));
        // With two vertices left only the line along y = 10 is drawn, so the former inside is grey
        // again.
        QCOMPARE(shown(&widget).at<cv::Vec3b>(20, 70), cv::Vec3b(90, 90, 90));
        undo_key(&widget);
        // Below two vertices the two-vertex line stays on screen.
        QCOMPARE(widget.points().size(), size_t(1));
        QCOMPARE(shown(&widget).at<cv::Vec3b>(10, 50), cv::Vec3b(255, 255, 255));
        // Z undoes only with Ctrl; with Alt the remaining vertex must stay.
        QTest::keyClick(&widget, Qt::Key_Z, Qt::AltModifier);
        QCOMPARE(widget.points().size(), size_t(1));
    }

    void serial_polygons_are_numbered_once_closed() {
        CustomCalibSerial widget(grey_picture(100, 100, 90), "order");
        widget.resize(100, 100);
        for (QPointF at : {QPointF(5.5, 5.5), QPointF(45.5, 5.5), QPointF(45.5, 45.5)}) {
            click(&widget, at);
        }
        // Corners of the polygon being drawn wait in buffer(); points() holds only polygons closed
        // by Append().
        QVERIFY(widget.points().empty());
        QCOMPARE(widget.buffer().size(), size_t(3));
        // The picture is grey 90 and an open polygon adds no black, so black pixels can only come
        // from the number drawn on a closed one.
        auto black_pixels = [&] {
            cv::Mat grey;
            cv::cvtColor(shown(&widget), grey, cv::COLOR_BGR2GRAY);
            return cv::countNonZero(grey == 0);
        };
        QCOMPARE(black_pixels(), 0);
        widget.Append();
        widget.Append();  // an empty polygon is no zone
        QCOMPARE(widget.points().size(), size_t(1));
        widget.Draw();
        QVERIFY(black_pixels() > 0);
        // The buffer is empty after Append(), so undo takes away the whole closed polygon together
        // with its number.
        undo_key(&widget);
        QVERIFY(widget.points().empty());
        QCOMPARE(black_pixels(), 0);
    }

    void a_segment_starts_at_each_press() {
        CustomImage widget(grey_picture(100, 100, 90), "calibrate");
        widget.resize(200, 200);
        press(&widget, over(&widget, {10, 20}));
        drag(&widget, over(&widget, {50, 20}));
        // The end point follows the pointer during the drag, before the release settles it at 60.
        QCOMPARE(widget.segment().x2, 50);
        release(&widget, over(&widget, {60, 20}));
        QCOMPARE(widget.segment().x1, 10);
        QCOMPARE(widget.segment().x2, 60);
        // Red, as the channels are in the order blue, green, red.
        QCOMPARE(shown(&widget).at<cv::Vec3b>(20, 30), cv::Vec3b(0, 0, 255));
        press(&widget, over(&widget, {70, 70}));
        release(&widget, over(&widget, {70, 70}));
        // A new press replaces the old segment, so a click in place leaves one of zero length and
        // wipes the red line. Calibration has to refuse such a segment.
        QCOMPARE(widget.segment().length(), 0.0);
        QCOMPARE(shown(&widget).at<cv::Vec3b>(20, 30), cv::Vec3b(90, 90, 90));
    }

    void calibration_reaches_the_next_tracked_file() {
        const auto video = select_video();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        on_calibrate();
        QWidget* window = window_named("calibrate");
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("Calibrate"));
        QCOMPARE(window->size(), QSize(320, 240 + 64));
        auto* line = window->findChild<CustomImage*>();
        QVERIFY(line);
        press(line, over(line, {20, 100}));
        drag(line, over(line, {120, 100}));
        release(line, over(line, {220, 100}));
        // The length runs from the press at x = 20 to the release at x = 220; the drag through 120
        // is only a stop on the way.
        QCOMPARE(line->segment().length(), 200.0);
        window->findChild<QLineEdit*>("length")->setText("10");
        window->findChild<QLineEdit*>("units")->setText("cm");
        QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);

        QVERIFY(!open("calibrate"));
        // Typed length divided by drawn pixels: 10 cm / 200 = 0.05 cm per pixel. The message shows
        // it with three decimals, the data file with six.
        QCOMPARE(document().header_fields().coefficient, 0.05);
        QCOMPARE(document().header_fields().units, std::string("cm"));
        QCOMPARE(session.infos.size(), 1);
        QCOMPARE(session.infos[0].title, QString("Calibration"));
        QCOMPARE(session.infos[0].text, QString("Units set to cm, with coeff=0.050"));

        on_process();
        ParamsForm* form = nullptr;
        // The form is found by its type among the top-level windows; the visibility check skips
        // one that is hidden.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* f = dynamic_cast<ParamsForm*>(w); f && f->isVisible()) form = f;
        }
        QVERIFY(form);
        form->findChild<QLineEdit*>("threshold")->setText("0.25");
        form->findChild<QLineEdit*>("blur")->setText("5");
        QTest::mouseClick(form->ok_button(), Qt::LeftButton);
        // Tracking goes on after the button press, so the data file is read only once it has
        // finished.
        QTRY_VERIFY_WITH_TIMEOUT(!tracking_running(), 60000);
        auto written = velt::read_file(velt::fname_to_data(video.path().string()));
        QVERIFY(written.ok());
        QCOMPARE(velt::get_variable(*written, "Coefficient"), std::string("0.050000"));
        QCOMPARE(velt::get_variable(*written, "Units"), std::string("cm"));
    }

    void refused_calibrations_store_nothing_data() {
        QTest::addColumn<bool>("drag");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("units");
        QTest::addColumn<QString>("message");
        QTest::newRow("a click without a drag") << false << "10"
                                                << "cm"
                                                << "Drag a line";
        // A comma must be refused with the typed text quoted, not read as 0 or 5.
        QTest::newRow("a decimal comma") << true << "0,5"
                                         << "cm"
                                         << "Length \"0,5\"";
        QTest::newRow("no length") << true << ""
                                   << "cm"
                                   << "Length \"\"";
        QTest::newRow("zero") << true << "0"
                              << "cm"
                              << "above 0";
        QTest::newRow("no units") << true << "10"
                                  << ""
                                  << "Type the name of the units";
        // The second line has the shape of a "Name: value" entry, so units must stay on a single
        // line.
        QTest::newRow("units of two lines") << true << "10"
                                            << "cm\nVersion: v2-m"
                                            << "one line";
    }

    void refused_calibrations_store_nothing() {
        QFETCH(bool, drag);
        QFETCH(QString, length);
        QFETCH(QString, units);
        QFETCH(QString, message);
        select_video();
        on_calibrate();
        QWidget* window = window_named("calibrate");
        auto* line = window->findChild<CustomImage*>();
        press(line, over(line, {20, 100}));
        // Without a drag the release falls on the pressed pixel, which gives a segment of zero
        // length.
        release(line, over(line, {drag ? 220 : 20, 100}));
        window->findChild<QLineEdit*>("length")->setText(length);
        window->findChild<QLineEdit*>("units")->setText(units);
        QTest::mouseClick(window->findChild<QPushButton*>("ok"), Qt::LeftButton);

        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].text.contains(message), qPrintable(errors[0].text));
        QCOMPARE(errors[0].parent, window);
        QVERIFY(open("calibrate"));
        // The window stays open with the typed text, so the person can correct it instead of
        // starting again.
        QCOMPARE(window->findChild<QLineEdit*>("length")->text(), length);
        // A coefficient of 0 and empty units are the state before any calibration; a refusal must
        // leave both as they were, not just one.
        QCOMPARE(document().header_fields().coefficient, 0.0);
        QVERIFY(document().header_fields().units.empty());
        QVERIFY(session.infos.isEmpty());
    }

    void the_drawn_mask_holds_until_another_video_is_selected() {
        select_video();
        on_mask();
        QWidget* window = window_named("polygon");
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QString("Polygon"));
        QCOMPARE(window->size(), QSize(320, 240 + 64));
        auto* corners = window->findChild<CustomCalib*>();
        QVERIFY(corners);
        auto* save = window->findChild<QPushButton*>("save_mask");
        QCOMPARE(save->text(), QString("Save Mask"));

        // Two corners are no arena: asked again, nothing stored.
        click(corners, over(corners, {10, 10}));
        click(corners, over(corners, {100, 10}));
        QTest::mouseClick(save, Qt::LeftButton);
        const auto errors = session.take_errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].text.contains("three corners"));
        QVERIFY(open("polygon"));
        QVERIFY(!document().mask_image());

        // The refused save kept the first two corners, so this third click completes the triangle
        // (10, 10), (100, 10), (10, 100).
        click(corners, over(corners, {10, 100}));
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(!open("polygon"));
        QVERIFY(document().mask_image());
        const cv::Mat& mask = *document().mask_image();
        QCOMPARE(mask.size(), cv::Size(320, 240));
        // The mask holds 1 inside and 0 outside, not 255. (30, 30) is inside because 30 + 30 is
        // below the slanted edge's x + y = 110, and the corner (10, 10) itself counts as inside.
        QCOMPARE(mask.at<uchar>(30, 30), uchar(1));
        QCOMPARE(mask.at<uchar>(10, 10), uchar(1));
        QCOMPARE(mask.at<uchar>(150, 150), uchar(0));

        // A mask belongs to the video it was drawn on, so selecting another one must drop it.
        select_video();
        QVERIFY(!document().mask_image());
    }

    void commands_need_a_video() {
        on_calibrate();
        on_mask();
        on_mask_multiple();
        on_background();
        // One message for each of the four commands, given as information and not as an error.
        QCOMPARE(session.infos.size(), 4);
        for (const auto& info : session.infos) {
            QCOMPARE(info.text, QString("Select a video first (File > Select)."));
        }
        QVERIFY(!window_named("calibrate") && !window_named("polygon") &&
                !window_named("bg_maker"));
    }

    void background_editor_window_sizes() {
        // Both heights are the shown picture plus 128: 480 + 128 = 608, and 1600 x 1200 is halved
        // to 800 x 600, giving 600 + 128 = 728.
        for (auto [size, expected] : {std::pair{cv::Size(640, 480), QSize(640, 608)},
                                      std::pair{cv::Size(1600, 1200), QSize(800, 728)}}) {
            BackgroundEditor editor(cv::Mat(size, CV_8UC1, cv::Scalar(7)), 10);
            QCOMPARE(editor.size(), expected);
            QCOMPARE(editor.windowTitle(), QString("Background Editor"));
            for (int i = 1; i <= 4; ++i) {
                auto* slider = editor.findChild<QSlider*>(QString("frame_%1").arg(i));
                QVERIFY(slider);
                // Frames count from 0, so ten frames end at 9, while the slider names count from
                // 1.
                QCOMPARE(slider->maximum(), 9);
            }
        }
    }

    void saved_background_is_the_sample_closest_to_the_mean() {
        // Five grey frames: 100, 100, 100, 200 and 50.
        const fs::path path = work / "greys.mkv";
        {
            // FFV1 is lossless, so the greys can be compared exactly later. The enclosing block
            // destroys the writer, which finishes the file before it is selected.
            cv::VideoWriter writer(path.string(), cv::CAP_FFMPEG,
                                   cv::VideoWriter::fourcc('F', 'F', 'V', '1'), 25, {64, 48});
            QVERIFY(writer.isOpened());
            for (int value : {100, 100, 100, 200, 50}) {
                writer.write(cv::Mat(48, 64, CV_8UC3, cv::Scalar(value, value, value)));
            }
        }
        session.next_choice = QString::fromStdString(path.string());
        on_select();
        QVERIFY2(session.errors().isEmpty(), qPrintable(session.errors().join("; ")));
        on_background();
        auto* editor = qobject_cast<BackgroundEditor*>(window_named("bg_maker"));
        QVERIFY(editor);
        // The samples are 100, 100, 100 and 200 with mean 125. The closest sample is 100, 25 away
        // against 75 for 200, so the result is a real frame's grey and not the mean.
        const std::vector<int> frames{0, 1, 2, 3};
        for (int i = 0; i < 4; ++i) {
            editor->findChild<QSlider*>(QString("frame_%1").arg(i + 1))->setValue(frames[i]);
        }
        // The preview follows the sliders without holding up the window.
        QTRY_VERIFY_WITH_TIMEOUT(!editor->computing(), 20000);
        // Read only after computing() has turned false, since before that the preview may still
        // show an earlier choice of frames.
        QCOMPARE(editor->preview()->image().pixelColor(5, 5).red(), 100);
        QTest::mouseClick(editor->findChild<QPushButton*>("save"), Qt::LeftButton);
        QVERIFY(!open("bg_maker"));
        const auto background = get_bg();
        QVERIFY(background.ok());
        QCOMPARE(background->at<uchar>(5, 5), uchar(100));
        // Checks the whole picture: no pixel may differ from 100, such as one blended towards 125.
        QCOMPARE(cv::countNonZero(*background != 100), 0);
    }
};

QTEST_MAIN(ArenaToolsTest)
#include "arena_tools_test.moc"
