#pragma once
// The texts typed into a processing form and what they become.

#include <QString>
#include <QStringList>

#include "core/track/coordinate.hpp"
#include "core/tracking/tracking_params.hpp"

namespace velt::gui {

struct FormTexts {
    QString threshold;
    QString blur;
    QString format = default_template;
    QString buffer;  // the differential tracker's form only
};

struct FormValues {
    TrackerParams params;
    // One message per field that did not convert or cannot be used.
    QStringList errors;
    // A value that a run cannot work with: the form must be asked again.
    bool refused = false;
};

// Converts the texts: the threshold as a real number, the blur and the
// buffer as whole numbers of at least 1, the coordinate format as typed,
// refused when its lines could not be read back. Any text that does not
// convert is reported and refused.
FormValues convert_form(const FormTexts& texts, bool differential);

// The texts of Pairwise > Process's form.
struct PairwiseTexts {
    QString video;
    QString threshold;
    QString animals = "2";
    QString blur = "6";
};

// Converts them for the multi-animal tracker: an empty threshold is 0, any
// other a real number; the animal count and blur whole numbers of at least
// 1. Any text that does not convert is reported and refused, and so is an
// empty video path.
FormValues convert_pairwise_form(const PairwiseTexts& texts);

}  // namespace velt::gui
