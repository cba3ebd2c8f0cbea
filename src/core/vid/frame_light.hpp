#pragma once
// The light of a frame against the floor it shows. A lamp warming up, an
// uneven lamp and a camera whose exposure jumps move a frame's grey levels
// by an amount that changes slowly over the picture. A frame's light is
// taken as a level a * floor + b for the whole picture, corrected by an
// offset in each cell of a coarse grid; every term is a median over a sparse
// sample of pixels, so that an animal, a hand or a glint covering part of a
// cell does not move it.

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace velt {

struct FrameLight {
    double a = 1.0;
    double b = 0.0;
    std::vector<float> offsets;  // per cell, row by row; empty: all 0
};

// The grid of cells over a picture and the sparse sample of its pixels.
class LightCells {
public:
    // About `sparse_width` sparse pixels across, in a grid of up to 8 x 6
    // cells.
    explicit LightCells(cv::Size picture, int sparse_width = 160);

    cv::Size picture() const { return picture_; }
    cv::Size sparse_size() const { return sparse_; }
    int cells() const { return columns_ * rows_; }

    // Every few pixels of `picture` (grey, of picture() size) in each
    // direction, from its top left pixel on.
    void sparse(const cv::Mat& picture, cv::Mat& small) const;

    // The light of the sparse frame `small` over the sparse floor
    // `floor_small`, counting only the pixels where `usable_small` (0/255)
    // is set; an empty `usable_small` counts every pixel.
    FrameLight measure(const cv::Mat& small, const cv::Mat& floor_small,
                       const cv::Mat& usable_small) const;

    // out = level of `plane` under `light` + `offset`, cell by cell,
    // saturated to 8 bits; `plane` is of picture() size, or of
    // sparse_size() with `sparse`.
    void apply(const cv::Mat& plane, const FrameLight& light, double offset, cv::Mat& out,
               bool sparse = false) const;
    // How far `frame` lies below `plane` under `light` less `margin`
    // (excess_below), or above it plus `margin` (excess_above), saturated
    // to 8 bits, in one pass; to within a 32nd of a grey level before
    // rounding.
    void excess_below(const cv::Mat& plane, const cv::Mat& frame, const FrameLight& light,
                      double margin, cv::Mat& out) const;
    void excess_above(const cv::Mat& plane, const cv::Mat& frame, const FrameLight& light,
                      double margin, cv::Mat& out) const;
    // The inverse: the floor level that `plane` shows under `light`.
    void remove(const cv::Mat& plane, const FrameLight& light, cv::Mat& out,
                bool sparse = false) const;

private:
    cv::Rect cell(int column, int row, cv::Size size) const;
    // a * plane + shift + offset - frame, or its negative when not `below`.
    void lit_excess(const cv::Mat& plane, const cv::Mat& frame, const FrameLight& light,
                    double offset, bool below, cv::Mat& out) const;
    double cell_offset(const FrameLight& light, int index) const;
    // Calls `each(box, shift, row)` for every cell of the sparse or the
    // whole picture, with the level's offset `b` plus the cell's own and the
    // cell's row in the grid.
    template <typename Each>
    void for_each_cell(bool sparse, const FrameLight& light, Each each) const {
        const cv::Size size = sparse ? sparse_ : picture_;
        for (int row = 0; row < rows_; ++row) {
            for (int column = 0; column < columns_; ++column)
                each(cell(column, row, size), light.b + cell_offset(light, row * columns_ + column),
                     row);
        }
    }

    // Scratch memory of measure(), kept from frame to frame.
    struct Pixel {
        std::uint8_t floor;
        std::uint8_t level;
    };
    mutable std::vector<Pixel> pixels_;
    mutable std::vector<int> starts_;
    mutable std::vector<float> values_;
    // Scratch memory of the excess: each row of cells' lift per pixel.
    mutable cv::Mat lifts_;

    cv::Size picture_;
    cv::Size sparse_;
    int step_ = 1;  // pixels between sparse pixels
    int columns_ = 1;
    int rows_ = 1;
};

}  // namespace velt
