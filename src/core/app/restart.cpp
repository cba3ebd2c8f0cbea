#include "core/app/restart.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace velt {

Status restart_as(const std::string& executable) {
    // Whatever is still buffered belongs to this run's output.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    char* argv[] = {const_cast<char*>(executable.c_str()), nullptr};
    ::execv(executable.c_str(), argv);
    return Error{"restart failed: " + executable + ": " + std::strerror(errno)};
}

}  // namespace velt
