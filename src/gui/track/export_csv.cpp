#include "gui/track/export_csv.hpp"

#include <QFile>
#include <filesystem>

#include "core/common/file_io.hpp"
#include "core/track/csv_table.hpp"
#include "gui/base/dialogs.hpp"
#include "gui/base/document.hpp"
#include "gui/base/main_widgets.hpp"
#include "gui/base/state.hpp"
#include "gui/track/data_access.hpp"

namespace velt::gui {

void on_export_csv() {
    QWidget* main = main_window();
    const Track track = get_coordinates(false);
    if (track.empty()) {
        show_info(main, "Export As CSV",
                  "There is no track to export: the data file holds no "
                  "coordinates of this animal.");
        return;
    }
    const QString chosen = ask_save_file(main, "Export As CSV", {}, "CSV files (*.csv)");
    if (chosen.isEmpty()) return;
    const bool append = !chosen.endsWith(".csv");
    const QString target = append ? chosen + ".csv" : chosen;

    const std::string table = make_csv_table(document().data_text(), track);
    // Nothing is created at the chosen name itself, so no empty file without
    // the extension is left behind; the report comes only once the table is
    // really on disk.
    const Status written = write_output_file(QFile::encodeName(target).toStdString(), table,
                                             std::filesystem::perms(0644), true);
    if (!written) {
        show_error(main, QString::fromStdString(written.error()));
        return;
    }
    if (append) show_info(main, "Info", "File saved as: \"" + target + "\"");
}

}  // namespace velt::gui
