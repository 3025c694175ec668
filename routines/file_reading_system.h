#pragma once

// What reading a routine file shares between the systems (file_reading.cpp),
// and what each system gives it: file_reading_posix.cpp, file_reading_win32.cpp,
// one of which CMake builds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "routines/file_reading.h"

namespace quarvel {

// Each system's own.
int CloseDescriptor(int fd);
long long ReadDescriptor(int fd, char* into, std::size_t bytes);

// Shared.
std::string Reason(int error);  // the system's words for an errno value

// An open descriptor, closed at the end of its scope.
struct Descriptor {
    int fd;
    ~Descriptor();
};

// The open failed: a look at the name says why, as far as it can.
FileContents NotOpened(std::string_view name, int error);

// Reads an open regular file of the given size, when it is not too large.
FileContents ReadOpen(int fd, std::uintmax_t size, std::uintmax_t maxBytes);

}  // namespace quarvel
