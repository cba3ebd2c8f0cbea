#pragma once
// Upper bounds of the numbers that size a picture, a loop or a list: typed
// into a form, given on a command line or read from a data file. A slip of
// the finger ("Parts: 10000000") then gives a message naming the range
// instead of a frozen window or a crash out of memory. Every bound lives
// here, so that forms and command-line programs agree on them.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/common/result.hpp"

namespace velt {

// Width and height of a picture drawn at a typed size, pixels: a picture of
// 16000 x 16000 four-byte pixels is 1 GB.
inline constexpr int64_t max_picture_side = 16000;

// Parts a track is cut into for a graph or a table. Their lengths are also
// listed on one line of an output window, which takes tens of seconds to lay
// out a line of a million numbers; a hundred thousand take a tenth of that.
inline constexpr int64_t max_parts = 100'000;

// Side of the box filter that blurs frames, pixels: far beyond any frame's
// size, the blurred picture is flat and a wider filter only costs time.
inline constexpr int64_t max_blur = 10000;

// Prepared frames the differential tracker keeps: 1000 full-HD grey frames
// are 2 GB.
inline constexpr int64_t max_buffer = 1000;

// Smoothing radius and step, pixels: beyond the diagonal of any picture.
inline constexpr int64_t max_smoothing_distance = 100000;

// Videos the command-line tracker works on at once (each keeps about two
// cores busy).
inline constexpr int64_t max_jobs = 64;

// Threads one tracking run may start, one capture and two frames each: far
// beyond any workstation's cores.
inline constexpr int64_t max_threads = 256;

// Each animal is a block in the data file and an entry of the Animal ID
// select; far beyond any arena's population, a count is a typing slip.
inline constexpr int64_t max_animals = 1000;

// Records a track is filled up to: a frame number beyond it comes from a
// damaged file, and filling up to it would exhaust memory.
inline constexpr int64_t max_restored_frames = 10'000'000;

// "<label> must be a whole number from <minimum> to <maximum>"
std::string whole_bound_message(std::string_view label, int64_t minimum, int64_t maximum);

// "<label> must be a number from <minimum> to <maximum>"
std::string real_bound_message(std::string_view label, int64_t minimum, int64_t maximum);

// `value` when minimum <= value <= maximum; otherwise whole_bound_message.
Result<int64_t> bounded_whole(std::string_view label, int64_t value, int64_t minimum,
                              int64_t maximum);

// The whole number spelled by `text` (blanks around it ignored) when it lies
// from `minimum` to `maximum`; otherwise, text that is no whole number
// included, whole_bound_message.
Result<int64_t> read_bounded_whole(std::string_view label, std::string_view text, int64_t minimum,
                                   int64_t maximum);

// `value` when minimum <= value <= maximum (so never NaN); otherwise
// real_bound_message.
Result<double> bounded_real(std::string_view label, double value, int64_t minimum, int64_t maximum);

}  // namespace velt
