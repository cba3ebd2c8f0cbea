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

}  // namespace velt::gui
