/*
 * Holds the one shared state, constructed at the first call.
 */
#include "gui/base/state.hpp"

namespace velt::gui {

AppState& state() {
    static AppState instance;
    return instance;
}

}  // namespace velt::gui
