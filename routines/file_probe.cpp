#include "routines/file_probe.h"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <direct.h>
#include <sys/stat.h>

#include <cstdlib>
#else
#include <filesystem>
#include <system_error>
#endif

#include "routines/text_decoding.h"

namespace quarvel {

#ifdef _WIN32

namespace {

// The system's UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8(const wchar_t* text) {
    std::string out;
    for (const wchar_t* p = text; *p != 0; ++p) {
        char32_t c = static_cast<std::uint16_t>(*p);
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<std::uint16_t>(p[1]) - 0xDC00);
            ++p;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace

FileProbe ProbeFile(std::string_view name) {
    const std::wstring wide(name.begin(), name.end());  // catalogue names are plain ASCII
    struct _stat64 status {};
    errno = 0;
    if (_wstat64(wide.c_str(), &status) != 0) {
        if (errno == ENOENT) return {FileKind::Missing, 0, {}};
        return {FileKind::Unknown, 0, std::strerror(errno)};
    }
    if ((status.st_mode & _S_IFMT) == _S_IFDIR) return {FileKind::Folder, 0, {}};
    if ((status.st_mode & _S_IFMT) != _S_IFREG) return {FileKind::Other, 0, {}};
    return {FileKind::Regular, static_cast<std::uintmax_t>(status.st_size), {}};
}

std::string CurrentFolderBytes(std::string& problem) {
    wchar_t* folder = _wgetcwd(nullptr, 0);
    if (folder == nullptr) {
        problem = std::strerror(errno);
        return {};
    }
    std::string name = Utf8(folder);
    std::free(folder);
    return name;
}

#else

namespace fs = std::filesystem;

FileProbe ProbeFile(std::string_view name) {
    const fs::path path(name);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    switch (status.type()) {
        case fs::file_type::not_found: return {FileKind::Missing, 0, {}};
        case fs::file_type::directory: return {FileKind::Folder, 0, {}};
        case fs::file_type::none:
        case fs::file_type::unknown: return {FileKind::Unknown, 0, ec.message()};
        case fs::file_type::regular: break;
        default: return {FileKind::Other, 0, {}};
    }
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return {FileKind::Unknown, 0, ec.message()};
    return {FileKind::Regular, size, {}};
}

std::string CurrentFolderBytes(std::string& problem) {
    std::error_code ec;
    const fs::path folder = fs::current_path(ec);
    if (ec) {
        problem = ec.message();
        return {};
    }
    return folder.native();
}

#endif

}  // namespace quarvel
