#include "gui/app/startup.hpp"

int main(int argc, char** argv) { return velt::gui::run_program(argc, argv); }
