// Runs a program as a child process, without a shell, its standard output going to a file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantor::lh5::testing {

// The exit status, or -1 when the program could not be started or did not exit normally.
int runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile);

bool programExists(const std::string& name);

}  // namespace vantor::lh5::testing
