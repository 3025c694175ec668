#pragma once

#include <cstdio>
#include <optional>

namespace quarvel {

// What the program answers on its command line before it opens a window,
// with or without a display: --help and --version on standard output, exit
// status 0; any other argument refused in one line on standard error, exit
// status 2. With no argument there is nothing to answer (nullopt): the
// program opens its window.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace quarvel
