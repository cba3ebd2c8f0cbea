// A program that starts itself afresh once through restart_as: the first
// start (given its own path) prints "before <pid>", the fresh one "after <pid>".
#include <unistd.h>

#include <iostream>

#include "core/app/restart.hpp"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cout << "after " << ::getpid() << std::endl;
        return 0;
    }
    std::cout << "before " << ::getpid() << std::endl;
    const velt::Status restarted = velt::restart_as(argv[1]);
    std::cerr << restarted.error() << std::endl;
    return 3;
}
