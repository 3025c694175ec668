/*
 * Makes a randomly named folder and works inside it until destruction. The working directory
 * belongs to the whole process, so several objects must be nested.
 */
#include "temp_folder.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder() : previous_(fs::current_path()) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("quarvel-test-" + std::to_string(random()));
        // False means the folder already exists, so another name is tried.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            fs::current_path(path_);
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code ec;
    // Leaves the folder before removing it; the error codes keep the destructor from throwing.
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
}

void TempFolder::Write(const fs::path& name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name.string());
}
