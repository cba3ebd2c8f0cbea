#pragma once
// OpenCV builds its table of picture decoders and encoders the first time
// one is asked for, inside its own uninstrumented library. Building it once
// before any thread starts gives every later caller a finished table, and
// gives ThreadSanitizer the thread start as the hand-over it can see.

namespace velt {

// Encodes and decodes a one-pixel PNG and JPEG so that the table exists. Call it from
// the main thread before starting threads that read or write pictures.
void prepare_image_codecs();

}  // namespace velt
