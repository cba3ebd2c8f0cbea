#pragma once

#include <string>

namespace velt {

// A chosen image path with ".png" appended unless it already ends in ".png"
// (case-sensitive: "shot.PNG" becomes "shot.PNG.png").
inline std::string with_png_extension(std::string path) {
    if (!path.ends_with(".png")) path += ".png";
    return path;
}

}  // namespace velt
