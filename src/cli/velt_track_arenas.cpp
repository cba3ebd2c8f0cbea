#include "cli/velt_track_arenas.hpp"

#include <filesystem>

#include "cli/background_option.hpp"
#include "core/analysis/study_zones.hpp"
#include "core/common/file_io.hpp"
#include "core/geometry/shape_texts.hpp"
#include "core/tracking/arena_targets.hpp"
#include "core/tracking/parallel_frames.hpp"

namespace velt::cli {

namespace {

constexpr ShapeKind arena_kind{"arena", true};

}  // namespace

Result<std::vector<ArenaShape>> load_arenas(const std::string& path) {
    const auto named = [&path](const std::string& why) { return Error{path + ": " + why}; };
    auto text = read_regular_file(path);
    if (!text) return named(text.error());
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    auto lines = parse_shape_lines(*text, folder.string(), arena_kind);
    if (!lines) return named(lines.error());
    if (lines->empty()) return named("no arena is given in it");
    std::vector<ArenaShape> arenas;
    std::vector<std::string> names;
    for (const ShapeText& line : *lines) {
        ArenaShape arena{line.name, line.points, {}};
        if (!line.mask_path.empty()) {
            auto mask = read_zone_mask(line.mask_path);
            if (!mask) return named(mask.error());
            arena.mask = std::move(*mask);
        }
        names.push_back(line.name);
        arenas.push_back(std::move(arena));
    }
    if (auto distinct = check_arena_names(names); !distinct) return named(distinct.error());
    return arenas;
}

ArenasResult track_video_arenas(const CliOptions& options, const std::string& video,
                                const std::vector<ArenaShape>& arenas,
                                const RunCallbacks& callbacks,
                                const std::function<void(const std::string&)>& warn) {
    RunInput input;
    input.video_path = video;
    input.params = options.params;
    input.header.units = options.units;
    input.header.coefficient = options.coefficient;
    input.threads = options.threads > 0 ? options.threads : available_cores();
    if (options.method == Method::differential)
        return track_arenas(input, arenas, true, {}, callbacks);
    ArenasResult result;
    track_with_background(video, options.params.background, warn,
                          [&](const BackgroundSource& background) {
                              result = track_arenas(input, arenas, false, background, callbacks);
                              return result.video;
                          });
    return result;
}

RunResult arenas_summary(const ArenasResult& result) {
    RunResult summary = result.video;
    if (!result.ok() && summary.outcome == RunOutcome::finished)
        summary.write_status = Error{result.failure()};
    return summary;
}

}  // namespace velt::cli
