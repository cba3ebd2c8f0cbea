/*
 * Draws tracks over the video's background and sends the result to the frame display, to a caller
 * or to a PNG file. The commands fetch the background first, then the track data, and pass both to
 * the drawing functions. A missing background or a failed drawing ends a command with a message,
 * except in on_draw_coords, which returns the error to its caller. on_draw_mul differs in reading
 * the animals' blocks from the data text itself.
 */
#include "gui/analysis/track_image_commands.hpp"

#include <iostream>
#include <string>
#include <vector>

#include "core/analysis/png_path.hpp"
#include "core/analysis/track_image.hpp"
#include "core/common/file_io.hpp"
#include "core/track/coordinate_reader.hpp"
#include "core/track/data_file.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/image_convert.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/track/data_access.hpp"
#include "gui/vid/background.hpp"

namespace velt::gui {

namespace {

// Shows a finished drawing; a failure on the way is reported instead.
void show_drawing(const Result<cv::Mat>& drawing) {
    if (!drawing) {
        handle_error(drawing.error());
        return;
    }
    handle_error(show_in_display(*drawing).error());
}

// The data of the current video: the data text, or its file while the text
// is empty.
Result<std::string> current_data() {
    if (!document().data_text().empty()) return document().data_text();
    return read_regular_file(document().data_path());
}

}  // namespace

void on_draw(bool shown_part_only) {
    if (!document().require_video("Image")) return;
    auto background = get_bg();
    if (!background) {
        handle_error(background.error());
        return;
    }
    show_drawing(draw_track(*background, get_coordinates(shown_part_only)));
}

Result<QImage> on_draw_coords(const velt::Track& coords) {
    auto background = get_bg();
    if (!background) return error_of(background);
    auto drawing = draw_track(*background, coords);
    if (!drawing) return error_of(drawing);
    return mat_to_image(*drawing);
}

void on_draw_big(const QString& path) {
    if (!document().require_video("Save Image")) return;
    // A name such as "track" becomes "track.png" here, before any drawing is done.
    const std::string target = png_path(path.toStdString());
    auto background = get_bg();
    if (!background) {
        handle_error(background.error());
        return;
    }
    auto drawing = draw_track_big(*background, get_coordinates(false));
    if (!drawing) {
        handle_error(drawing.error());
        return;
    }
    // Showing and saving are reported separately: a picture that cannot be shown is still written
    // to the file.
    handle_error(show_in_display(*drawing).error());
    handle_error(velt::write_png(target, *drawing).error());
}

void on_draw_mul() {
    if (!document().require_video("Image")) return;
    auto background = get_bg_mul(document().video_path());
    if (!background) {
        handle_error(background.error());
        return;
    }
    auto data = current_data();
    if (!data) {
        handle_error(data.error());
        return;
    }
    // The lines are checked before any block is read, so a bad one stops the command before
    // drawing, with the data path in the message to tell the user where to look.
    if (const Status lines = check_data_lines(*data); !lines) {
        handle_error(document().data_path() + ": " + lines.error());
        return;
    }
    const std::vector<Track> tracks = read_all_blocks(*data);
    for (const Track& track : tracks) std::cout << "len(coords)= " << track.size() << '\n';
    show_drawing(draw_tracks(*background, tracks));
}

void on_save_track_image() {
    // on_draw_big makes this check too, but it is needed here so that no file dialog opens when
    // there is no video.
    if (!document().require_video("Save Image")) return;
    const QString path = ask_save_file(main_window(), "Save Image");
    if (path.isEmpty()) return;
    on_draw_big(path);
}

}  // namespace velt::gui
