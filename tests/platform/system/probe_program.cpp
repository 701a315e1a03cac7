// The child the runner tests start. By default it records its arguments (each followed by a zero
// byte) in "argv.out" in the current folder and prints each on a line of its own. A first argument
// "--probe-..." asks for something else instead.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/system/folders.h"

namespace {

int recordArguments(int argc, char** argv) {
    std::ofstream record("argv.out", std::ios::binary);
    for (int i = 1; i < argc; ++i) {
        record << argv[i] << '\0';
        std::cout << argv[i] << '\n';
    }
    return record ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const char* value = argc > 2 ? argv[2] : "0";
    if (mode == "--probe-exit") {
        return std::atoi(value);
    }
    if (mode == "--probe-signal") {
        const int number = std::atoi(value);
        std::signal(number, SIG_DFL);
        std::raise(number);
        return 1;
    }
    if (mode == "--probe-stdin") {
        const std::string input{std::istreambuf_iterator<char>(std::cin), {}};
        std::cout << input.size();
        return 0;
    }
    if (mode == "--probe-progdir") {
        std::cout << vantor::getProgramDirectory();
        return 0;
    }
    if (mode == "--probe-late-file") {
        // Written only after a pause, so that a runner that does not wait misses it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::ofstream(value) << "late";
        return 0;
    }
    return recordArguments(argc, argv);
}
