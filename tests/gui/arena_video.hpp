#pragma once
// A small arena video with a hand-written data file beside it, for GUI tests
// that draw tracks over the background.

#include <QString>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "fixtures/video_fixture.hpp"

namespace velt::testing {

// One coordinate line per point ("1: x y 0.000", frames from 1), joined by line feeds.
inline std::string coordinate_lines(const std::vector<cv::Point>& points) {
    std::string text;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) text += "\n";
        text += std::to_string(i + 1) + ": " + std::to_string(points[i].x) + " " +
                std::to_string(points[i].y) + " 0.000";
    }
    return text;
}

struct ArenaVideo {
    QString video;  // the path to answer the file dialog with
    cv::Mat grey;   // the background as the program estimates it: the arena in grey
};

// Writes a 96 x 72, 12-frame lossless video `name`.mkv without animals into
// `folder`, and `data` as its data file `name`.data.
inline ArenaVideo write_arena(const std::filesystem::path& folder, const std::string& data,
                              const std::string& name = "arena") {
    VideoRecipe recipe;
    recipe.size = {96, 72};
    recipe.frame_count = 12;
    const std::filesystem::path video = folder / (name + ".mkv");
    const TestVideo written = write_test_video(video, recipe);
    std::ofstream(folder / (name + ".data"), std::ios::binary) << data;
    ArenaVideo arena;
    arena.video = QString::fromStdString(video.string());
    cv::cvtColor(written.background(), arena.grey, cv::COLOR_BGR2GRAY);
    return arena;
}

}  // namespace velt::testing
