#pragma once
// The current video as one document: its path, the text of its data file,
// the animal shown, the header fields of its next run, its arena mask, the
// lines the track view stands for, its cached background and the undo
// history of its files. Every change goes through here, and the main
// window refreshes on the signals: a new data text always reaches the header
// label and the track view, and a new video never inherits the previous
// one's mask or background. Rewrites of the data file made by the program go
// through commit(), which makes each of them a step that can be undone.

#include <QObject>
#include <QString>
#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/common/result.hpp"
#include "core/track/header_fields.hpp"
#include "core/track/track_view.hpp"
#include "core/vid/background_cache.hpp"
#include "gui/base/undo_history.hpp"

namespace velt::gui {

class Document : public QObject {
    Q_OBJECT

public:
    const std::string& video_path() const { return video_path_; }
    // The data file shown: the current video's, or with an arena chosen that
    // arena's; empty without a video.
    std::string data_path() const;
    // The arenas of the current video (its "<video stem>.arenas" file), in
    // order; none when the video has none.
    const std::vector<std::string>& arenas() const { return arenas_; }
    // The arena whose data file is shown; empty for the whole video.
    const std::string& arena() const { return arena_; }
    const std::string& data_text() const { return data_text_; }
    int animal_id() const { return animal_id_; }
    // Whether the current video's data file is shown in the track view.
    bool data_flag() const { return data_flag_; }
    const HeaderFields& header_fields() const { return header_fields_; }
    const std::optional<cv::Mat>& mask_image() const { return mask_image_; }
    // The lines of the data text that the track view stands for; none right
    // after a video is opened, until the next refresh fills the view.
    const std::optional<CoveredRange>& covered_range() const { return covered_range_; }
    // The background of the current video once estimated or chosen. Safe
    // to use from any thread.
    BackgroundCache& background_cache() { return background_cache_; }
    // Whether the runs of the current video estimate their own automatic
    // background (light compensated, flicker damped) instead of comparing
    // their frames with the cached picture; GUI thread only.
    bool automatic_background() const { return automatic_background_; }

    // Makes `path` the current video: the previous video's arena mask and
    // cached background are dropped, and with another video the undo history
    // too. The data text stays until the caller replaces it.
    void set_video(std::string path);
    // The current video under another name (a chosen data file redirected to
    // its video): the mask drawn on it stays; the cached background is dropped.
    void rename_video(std::string path);
    // Forgets the current video: no path, no data text, no mask.
    void clear_video();
    // Starts afresh, as at start-up: no video, no data shown, the first
    // animal, no header fields.
    void reset();

    // Replaces the data text and shows it: the header label shows its header,
    // and the track view and slider are refreshed.
    void set_data_text(std::string text);
    // Shows the data text as it stands.
    void show_data_text();
    // Empties the header label and the track view, which then stands for no
    // lines until the next refresh fills it; the data text stays.
    void hide_data_text();
    // Replaces the data text without touching what the main window shows: for
    // steps that refresh the view in their own way (the pairwise selection,
    // the Animal ID select) and for the track view's own write-back, which
    // must not refresh the view it comes from.
    void set_data_text_unshown(std::string text);
    // The text of the current video's data file; empty when it cannot be read.
    std::string read_data_text() const;

    // The current video's arenas: the first one becomes the one shown.
    void set_arenas(std::vector<std::string> names);
    // Shows the data file of the arena `name` (empty: the whole video's).
    void set_arena(std::string name) { arena_ = std::move(name); }

    void set_data_flag(bool shown) { data_flag_ = shown; }
    void set_animal_id(int animal) { animal_id_ = animal; }
    void set_covered_range(std::optional<CoveredRange> range) { covered_range_ = range; }
    void set_mask_image(std::optional<cv::Mat> mask) { mask_image_ = std::move(mask); }

    // The calibration every later run writes into its header.
    void set_calibration(double coefficient, std::string units);
    // The coordinate line template of the next run.
    void set_coord_format(std::string format);
    // What a run found out about its video: its frames and their duration,
    // and with `animals` how many animals it tracked.
    void take_run_header(const HeaderFields& run, bool with_animals);

    // The cached background no longer belongs to the current video, and
    // its runs no longer track with the automatic background.
    void invalidate_background();
    // A background chosen by hand becomes the current video's, for every
    // later command until another video is selected.
    void store_background(const cv::Mat& grey);
    // The current video's runs track with the automatic background until
    // another video is selected or another background is stored; `floor`,
    // unless empty, is the picture that stands for it where a background is
    // shown or drawn on.
    void choose_automatic_background(const cv::Mat& floor);

    // Whether a video is open; when none is, tells the user in an information
    // dialog titled `command` to select one first.
    bool require_video(const QString& command) const;

    // Rewrites the current video's data file with `text` through the
    // crash-safe writer, keeps the text it replaced as a step named `command`
    // (or after the command the user gave last) and shows the new text. The
    // data text holds `text` even when the file could not be written, so
    // that nothing is lost; the status tells whether it was.
    Status commit(std::string text, const QString& command = {});
    // Files of the video `video` changed elsewhere (a tracking run), which
    // held `before` then: when it is the current video, they become one step
    // as commit() makes one, with what they hold now.
    void record_rewrite(const std::string& video, std::vector<FileChange> before,
                        const QString& command, uint64_t version);

    // Ctrl+Z: every file of the last step goes back to what it held before
    // it (a file the step created is removed), and the data file shown is
    // read again. Files changed by another program since the last step are
    // left alone: the history is forgotten and the user told.
    void undo();
    // Ctrl+Shift+Z: the step undone last is made again.
    void redo();
    void clear_undo_history() { history_.clear(); }
    size_t undo_levels() const { return history_.undo_levels(); }
    size_t redo_levels() const { return history_.redo_levels(); }
    uint64_t undo_version() const { return history_.version(); }

    // The data text may now hold another number of animals.
    void announce_animals() { emit animals_changed(); }
    // A short note for the main window's status bar.
    void tell(const QString& status) { emit told(status); }
    // After a failure: the main window is to show the current video again
    // as right after its selection.
    void ask_to_reshow() { emit reshow_requested(); }

signals:
    void header_changed(const QString& header);
    void data_shown();
    void data_hidden();
    void animals_changed();
    void arenas_changed();
    // Undo or redo rewrote the video's files; `status` says which step.
    void rewound(const QString& status);
    // A note for the status bar: undo or redo found no step, a run was cancelled.
    void told(const QString& status);
    void failed(const QString& error);
    void reshow_requested();

private:
    void step(FilesHistory::Direction direction);
    // Shows the data file again after undo or redo changed the files.
    void show_rewound_data(bool existed);

    std::string video_path_;
    std::vector<std::string> arenas_;
    std::string arena_;
    std::string data_text_;
    int animal_id_ = 1;
    bool data_flag_ = false;
    HeaderFields header_fields_;
    std::optional<cv::Mat> mask_image_;
    std::optional<CoveredRange> covered_range_;
    BackgroundCache background_cache_;
    bool automatic_background_ = false;
    FilesHistory history_;
};

// The one document of the whole run.
Document& document();

}  // namespace velt::gui
