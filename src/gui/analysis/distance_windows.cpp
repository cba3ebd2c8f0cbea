#include "gui/analysis/distance_windows.hpp"

#include <QLineEdit>
#include <iostream>
#include <optional>
#include <string>

#include "core/analysis/distances.hpp"
#include "core/common/file_io.hpp"
#include "core/common/number_text.hpp"
#include "core/common/text_lines.hpp"
#include "core/track/calibration.hpp"
#include "core/track/data_file.hpp"
#include "core/track/leading_frames.hpp"
#include "gui/analysis/left_out_note.hpp"
#include "gui/base/document.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/track/data_access.hpp"
#include "gui/widgets/compare_form.hpp"
#include "gui/widgets/path_picker.hpp"

namespace velt::gui {

namespace {

QLineEdit* parts_field() {
    auto* field = new QLineEdit;
    field->setObjectName("parts");
    return field;
}

// The samples "Parts:" asks for. A text that is no number is reported and
// counts as 0; a count too large to compute is reported and gives nothing.
std::optional<int64_t> samples_of(const QLineEdit* field) {
    const QString text = field->text();
    const std::optional<double> parts = parse_real(number_as_typed(text));
    if (!parts) {
        handle_error(QString("Parts \"%1\" is not a number.").arg(text));
        return 0;
    }
    auto samples = distance_samples(*parts);
    if (!samples) {
        handle_error(samples.error());
        return std::nullopt;
    }
    return *samples;
}

// The "Average distance" window: the distance in the calibration's unit and
// what was left out.
void show_average(double pixels, const Calibration& calibration, const QString& note) {
    // The distance opens the text, where the output window's own number
    // localising would leave its decimal point.
    general_out(shown_decimals(QString::fromStdString(
                    distance_text(pixels, calibration.factor, calibration.unit))) +
                    note,
                "Average distance");
}

// The "Average distance" window, or the reason there is no distance. The
// samples before either track's first found record are left out and counted.
void show_distance(const Track& first, const Track& second, int64_t samples,
                   std::string_view first_name, std::string_view second_name,
                   const Calibration& calibration) {
    auto mean = mean_distance(first, second, samples, first_name, second_name,
                              leading_unfound(first), leading_unfound(second));
    if (!mean) {
        handle_error(mean.error());
        return;
    }
    show_average(
        mean->pixels, calibration,
        left_out_note("Samples before an animal was first found: %1 (left out)", mean->left_out));
}

// Animals 1 and 2 of one file compared frame by frame: their blocks hold no
// line for a frame in which the tracker did not find the animal, so the same
// position in both lists can be frames apart.
void show_multi_distance(const Track& first, const Track& second, int64_t samples,
                         const Calibration& calibration) {
    if (first.empty() || second.empty() || samples < 1) {
        show_distance(first, second, samples, "Animal 1", "Animal 2", calibration);
        return;
    }
    const FramePairs pairs =
        pair_by_frame(without_leading_unfound(first), without_leading_unfound(second));
    if (pairs.first.empty()) {
        handle_error(std::string("Animals 1 and 2 were never found in the same frame."));
        return;
    }
    auto mean = mean_distance(pairs.first, pairs.second, samples, "Animal 1", "Animal 2");
    if (!mean) {
        handle_error(mean.error());
        return;
    }
    show_average(
        mean->pixels, calibration,
        left_out_note("Frames with only one of the animals found: %1 (left out)", pairs.one_sided));
}

}  // namespace

void on_pairwise_time() {
    auto* first = new PathPicker;
    auto* second = new PathPicker;
    first->setObjectName("video1");
    second->setObjectName("video2");
    QLineEdit* parts = parts_field();
    auto* form = new CompareForm([parts, first, second] {
        const std::optional<int64_t> samples = samples_of(parts);
        if (!samples) return false;
        const std::string f1 = vid_data(first->text().toStdString());
        const std::string f2 = vid_data(second->text().toStdString());
        std::cerr << f1 << ' ' << f2 << std::endl;
        const Track t1 = get_coordinates_file(f1);
        const Track t2 = get_coordinates_file(f2);
        // An unreadable first file was reported with its track: no unit then.
        const auto text = read_regular_file(f1);
        show_distance(t1, t2, *samples, "The track of video 1 (" + f1 + ")",
                      "The track of video 2 (" + f2 + ")",
                      text ? calibration(*text) : Calibration{});
        return true;
    });
    form->add_row("Parts:", parts);
    form->add_row("Video 1:", first);
    form->add_row("Video 2:", second);
    form->open_form();
}

void on_multiple_time() {
    if (!document().require_video("Multi-Distance")) return;
    QLineEdit* parts = parts_field();
    auto* form = new CompareForm([parts] {
        const std::optional<int64_t> samples = samples_of(parts);
        if (!samples) return false;
        const Track t1 = get_coordinates_mul(false, 1);
        const Track t2 = get_coordinates_mul(false, 2);
        const std::string text =
            document().data_text().empty() ? document().read_data_text() : document().data_text();
        show_multi_distance(t1, t2, *samples, calibration(text));
        return true;
    });
    form->add_row("Parts:", parts);
    form->open_form();
}

}  // namespace velt::gui
