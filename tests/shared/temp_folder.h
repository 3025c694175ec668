#pragma once

#include <filesystem>
#include <string_view>

// A fresh folder that is the working directory while the object lives; the
// previous working directory comes back and the folder is removed after.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    // Writes a file in the folder, byte for byte.
    void Write(const std::filesystem::path& name, std::string_view bytes) const;

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};
