/*
 * Builds the form for tracking several animals and starts the run from it. The fields begin with
 * the current video and the defaults of PairwiseTexts; the callback reads them back and converts
 * them with convert_pairwise_form. Unusable values, a video its own track would overwrite and a
 * run in progress each make it return false before start_run is reached.
 */
#include "gui/tracking/pairwise_form.hpp"

#include <QCheckBox>
#include <QLineEdit>

#include "core/tracking/data_targets.hpp"
#include "gui/base/document.hpp"
#include "gui/base/output.hpp"
#include "gui/base/state.hpp"
#include "gui/base/translate.hpp"
#include "gui/base/undo_history.hpp"
#include "gui/tracking/form_values.hpp"
#include "gui/tracking/process_forms.hpp"
#include "gui/widgets/compare_form.hpp"
#include "gui/widgets/path_picker.hpp"

namespace velt::gui {

namespace {

QLineEdit* text_field(const char* name, const QString& text) {
    auto* field = new QLineEdit(text);
    field->setObjectName(name);
    return field;
}

}  // namespace

void on_pairwise_process() {
    // Named after the menu item, not after the form's Compare.
    const QString command = last_command();
    auto* picker = new PathPicker;
    picker->entry()->setText(QString::fromStdString(document().video_path()));
    const PairwiseTexts start;
    QLineEdit* threshold = text_field("threshold", start.threshold);
    QLineEdit* animals = text_field("animals", start.animals);
    QLineEdit* blur = text_field("blur", start.blur);
    // Unchecked, the nearest rule of velt-track's default; checked, what
    // velt-track --identity motion does, to the byte.
    auto* keep_identities = new QCheckBox(translate("Keep identities through contacts"));
    keep_identities->setObjectName("keep_identities");

    // Captured by value, because the callback can run after this function has returned; the
    // command stays the one read when the form was opened.
    auto* form = new CompareForm([=] {
        PairwiseTexts typed;
        typed.video = picker->text();
        typed.threshold = threshold->text();
        typed.animals = animals->text();
        typed.blur = blur->text();
        FormValues values = convert_pairwise_form(typed);
        values.params.identity =
            keep_identities->isChecked() ? IdentityRule::motion : IdentityRule::nearest;
        // All messages come out in one go: an empty video path and a blur of "x" give two errors,
        // not one per attempt.
        for (const QString& error : values.errors) handle_error(error);
        if (values.refused) return false;
        // The conversion trims the path only to test it for emptiness, so the blanks are cut again
        // here.
        const std::string video = typed.video.trimmed().toStdString();
        // Refused before the run: its track would replace the video itself.
        if (const Status own = check_own_data_file(video); !own) {
            handle_error(own.error());
            return false;
        }
        // Asked at submit time, since a run may have started while the form was open.
        if (refuse_while_running()) return false;
        start_run(TrackingKind::pairwise, video, values.params, command);
        return true;
    });
    form->add_row("Video:", picker);
    form->add_row("Threshold:", threshold);
    form->add_row("Animal Count:", animals);
    form->add_row("Blur Strength:", blur);
    form->add_row(QString(), keep_identities);
    form->open_form();
}

}  // namespace velt::gui
