// One pointer movement of a drag in the coordinate editor, on an hour-long
// track (108,000 frames at 30 frames/s) over a 1920 x 1080 background: the
// track read again, the rectangle and its marks redrawn and the widget
// painted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <random>

#include "fixtures/video_fixture.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/editing/coordinate_editor.hpp"
#include "gui/shell/main_window.hpp"
#include "gui/shell/video_selection.hpp"

using namespace velt::gui;

namespace {

constexpr int track_frames = 108000;
constexpr int width = 1920;
constexpr int height = 1080;

// A random walk over the whole picture, a few pixels per frame.
void write_track(const QString& path) {
    QByteArray text =
        "Frames: 108000\nDuration: 3600.000\nVersion: v2\nFormat: {frame_n}: {x} {y} {delta, "
        "f3}\n[";
    std::mt19937 random(5);
    int x = width / 2;
    int y = height / 2;
    for (int i = 1; i <= track_frames; ++i) {
        x = std::clamp(x + static_cast<int>(random() % 41) - 20, 0, width - 1);
        y = std::clamp(y + static_cast<int>(random() % 41) - 20, 0, height - 1);
        text += '\n' + QByteArray::number(i) + ": " + QByteArray::number(x) + ' ' +
                QByteArray::number(y) + " 3.162";
    }
    text += "\n]";
    QFile data(path);
    data.open(QIODevice::WriteOnly);
    data.write(text);
}

void open_long_track(const QTemporaryDir& folder) {
    velt::testing::VideoRecipe recipe;
    recipe.size = {width, height};
    recipe.frame_count = 4;
    velt::testing::write_test_video(folder.filePath("hour.mkv").toStdString(), recipe);
    write_track(folder.filePath("hour.data"));

    document().clear_video();
    dialog_hooks().error = [](QWidget*, const QString&, const QString& text) {
        qFatal("unexpected error dialog: %s", qPrintable(text));
    };
    dialog_hooks().open_file = [&](QWidget*, const QString&, const QString&, const QString&) {
        return folder.filePath("hour.mkv");
    };
    on_select();
}

void send(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Each iteration moves the pointer one step along a drag that grows the
// rectangle from `from` to `to` and shrinks it again; the widget is painted
// before the next step, as the screen would show it.
void drag(benchmark::State& run, QPointF from, QPointF to) {
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    populate_lang_data();
    QWidget* window = build_main_window();
    open_long_track(folder);
    on_edit_coords();
    QApplication::processEvents();
    auto* edit = state().windows["editor"]->findChild<RectEdit*>();
    if (!edit || edit->size() != QSize(width, height)) {
        run.SkipWithError("the editor did not open on the background");
        return;
    }
    // Painting only part of the picture would flatter the figures.
    if (edit->visibleRegion().boundingRect().size() != QSize(width, height)) {
        run.SkipWithError("the editor is not wholly on screen");
        return;
    }
    send(edit, QEvent::MouseButtonPress, from, Qt::LeftButton);
    constexpr int steps = 60;
    int step = 0;
    for (auto _ : run) {
        const int k = step < steps ? step : 2 * steps - step;
        step = (step + 1) % (2 * steps);
        const double share = static_cast<double>(k + 1) / steps;
        send(edit, QEvent::MouseMove, from + (to - from) * share, Qt::LeftButton);
        edit->repaint();
    }
    send(edit, QEvent::MouseButtonRelease, to, {});
    state().windows["editor"]->close();
    delete window;
}

// A rectangle over a fifth of the picture, as when cutting out a corner.
void drag_step(benchmark::State& run) { drag(run, {500, 300}, {1300, 800}); }
BENCHMARK(drag_step)->Unit(benchmark::kMillisecond);

// The whole picture: every point of the track marked at the last steps.
void drag_step_whole_picture(benchmark::State& run) { drag(run, {0, 0}, {1919.5, 1079.5}); }
BENCHMARK(drag_step_whole_picture)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
