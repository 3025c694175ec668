#include "app/command_line.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "routines/catalog.h"

namespace quarvel {
namespace {

// The catalogue's file names, five to a line.
std::string RoutineFiles() {
    std::string files;
    for (std::size_t i = 0; i < RoutineCatalog.size(); ++i) {
        files += i % 5 == 0 ? "\n  " : " ";
        files += RoutineCatalog[i].FileName;
    }
    return files;
}

// Where the installed routines are, found from the program's own folder as
// its printing module is (so under any prefix); empty where there are none
// (a program run from its build folder).
std::string InstalledRoutines() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = (program.parent_path() / QUARVEL_ROUTINES_DIR_FROM_BIN).lexically_normal();
    return std::filesystem::is_directory(folder, error) ? folder.string() : std::string();
}

void Help(std::FILE* out) {
    std::fprintf(out,
                 "Usage: quarvel [--help | --version]\n"
                 "A fixed catalogue of ten Z80 assembly routines for calculator programs: pick\n"
                 "one in the list to read it, copy it to the clipboard or print it.\n"
                 "\n"
                 "Quarvel reads the routines from the folder it is started in, each afresh as\n"
                 "it is picked, under these names:%s\n",
                 RoutineFiles().c_str());
    if (const std::string installed = InstalledRoutines(); !installed.empty()) {
        std::fprintf(out, "The installed ones are in %s:\nstart Quarvel there, or from its desktop entry.\n",
                     installed.c_str());
    }
    std::fprintf(out,
                 "\n"
                 "Keys: the arrow keys pick a routine in the list; Alt+A adds it to the\n"
                 "clipboard, Alt+P prints it, Alt+Q quits; Tab moves from control to control.\n"
                 "\n"
                 "Printing goes to the default printer, or to the one LPDEST names, else to\n"
                 "the one PRINTER names.\n"
                 "\n"
                 "The manual: man quarvel\n");
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
    if (argc <= 1) return std::nullopt;
    const std::string_view first = argv[1];
    if (argc == 2 && first == "--help") {
        Help(out);
        return 0;
    }
    if (argc == 2 && first == "--version") {
        std::fprintf(out, "quarvel %s\n", QUARVEL_VERSION_TEXT);
        return 0;
    }
    // The first argument it does not know; or, each known, the one too many.
    const char* refused = argv[2 % argc];
    for (int i = 1; i < argc; ++i) {
        const std::string_view each = argv[i];
        if (each != "--help" && each != "--version") {
            refused = argv[i];
            break;
        }
    }
    std::fprintf(err, "quarvel: cannot take \"%s\": it takes --help or --version, alone, or nothing\n", refused);
    return 2;
}

}  // namespace quarvel
