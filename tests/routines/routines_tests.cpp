/*
 * Checks the catalogue lookup and the loader that reads a routine's file, decodes it to UTF-8 and
 * refuses what is too large or unreadable. A loading test creates a TempFolder, puts something at
 * rand.txt, loads kRandom and compares either the text or the number and description of the
 * RuntimeError. The relative file names work because the TempFolder's folder is the working
 * directory, so it has to be constructed before any file is made. Failing loads go through
 * LoadError, which turns the throw into a value, and tables of them through CheckUnreadable.
 */
#include <doctest/doctest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "errors/runtime_error.h"
#include "routines/catalog.h"
#include "routines/loader.h"
#include "routines/text_decoding.h"
#include "routines/unicode_text.h"
#include "temp_folder.h"

using namespace std::string_literals;
using quarvel::FindRoutine;
using quarvel::LoadRoutineText;
using quarvel::RoutineEntry;
using quarvel::RuntimeError;

namespace {

// The error LoadRoutineText raises for the entry, or a failed check.
RuntimeError LoadError(const RoutineEntry& entry) {
    try {
        LoadRoutineText(entry);
    } catch (const RuntimeError& e) {
        // Returned by value, so a caller can check number and description after the handler has
        // ended. An exception of another type is not caught here and fails the calling test case
        // by itself.
        return e;
    }
    FAIL("no error was raised for " << entry.FileName);
    // Not reached, because FAIL ends the test case by throwing; it only gives the function a value
    // to return on this path.
    return RuntimeError(0, "");
}

// Written out by hand rather than fetched with FindRoutine, so a broken lookup does not fail the
// loading tests as well. The tests put their files under this FileName.
const RoutineEntry kRandom{"Random Number", "rand.txt"};

}  // namespace

TEST_CASE("a picked name finds its row by exact, whole, case-sensitive comparison") {
    struct Case {
        std::string text;
        const char* fileName;  // nullptr: no match
    };
    // The names must match to the letter: the row is spelled with a small "copy", so "Fast Buffer
    // Copy Routine" has to miss. The entry ending in a NUL needs the s suffix: without it the
    // string would stop at the NUL, equal "Random Number" and be found.
    const Case cases[] = {
        {"Random Number", "rand.txt"},
        {"Detect Program", "detect.txt"},
        {"Kestrin Find Pixel Routine", "fpix.txt"},
        {"Ditmo Sprite Routine", "Ditmo.txt"},
        {"Fast Buffer copy Routine", "Fast.txt"},
        {"Brumm's Large Sprite Routine", "Large.txt"},
        {"String Input", "Input.txt"},
        {"OP1 to De", "OP1.txt"},
        {"De to OP1", "De.txt"},
        {"Numeric Input", "Num.txt"},
        {"random number", nullptr},
        {"Fast Buffer Copy Routine", nullptr},
        {"Random Number ", nullptr},
        {" Random Number", nullptr},
        {"Brumm\xE2\x80\x99s Large Sprite Routine", nullptr},  // typographic apostrophe
        {"Random", nullptr},
        {"Random Number\0"s, nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        const auto found = FindRoutine(c.text);
        if (c.fileName == nullptr) {
            CHECK_FALSE(found.has_value());
        } else {
            // REQUIRE ends the case here when nothing was found, since the next two lines
            // dereference the optional.
            REQUIRE(found.has_value());
            CHECK(found->FileName == c.fileName);
            CHECK(found->DisplayName == c.text);
        }
    }
}

TEST_CASE("the README's table of routines is the catalogue, row for row") {
    std::ifstream readme(QUARVEL_README);
    REQUIRE(readme);
    std::vector<std::string> rows;
    // Set by the exact header line. Rows of other tables further up in the README are passed over
    // while it is false.
    bool inTable = false;
    for (std::string line; std::getline(readme, line);) {
        if (line == "| In the list | File |") {
            inTable = true;
        } else if (inTable && line.starts_with("|---")) {
            // The separator under the header starts with "|---" and not with "| ". Without this
            // branch it would fall through to the last one and end the table before its first row.
            continue;
        } else if (inTable && line.starts_with("| ")) {
            rows.push_back(line);
        } else if (inTable) {
            // The first line that is no table row ends the reading, so later tables are not
            // collected.
            break;
        }
    }
    // The sizes have to agree before the loop, which uses one index for both lists.
    REQUIRE(rows.size() == quarvel::RoutineCatalog.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const quarvel::RoutineEntry& entry = quarvel::RoutineCatalog[i];
        // Rebuilds the README's line from the entry, spaces and backquotes included, for example
        // "| Random Number | `rand.txt` |". A row in another order fails as well as a wrong name.
        CHECK(rows[i] == "| " + std::string(entry.DisplayName) + " | `" + std::string(entry.FileName) + "` |");
    }
}

TEST_CASE("routine files are decoded as UTF-8 when they are, else as Windows-1252, byte for byte") {
    struct Case {
        std::string name;
        std::string bytes;
        std::string text;
    };
    // One bad sequence sends the whole file to Windows-1252: in the cut-off case E2 becomes U+00E2
    // (C3 A2) and 82 becomes U+201A (E2 80 9A). In UTF-16, D83D DE00 is 0x10000 + (0x3D << 10) +
    // 0x200 = U+1F600. Strings that hold a NUL need the s suffix or they end there, and the
    // literal before "c" is split because \x7f would take the c as another hex digit.
    const Case cases[] = {
        {"CR LF, no final break", "ld a,5\r\nret", "ld a,5\r\nret"},
        {"LF", "ld a,5\nret\n", "ld a,5\nret\n"},
        {"lone CR", "ld a,5\rret\r", "ld a,5\rret\r"},
        {"mixed breaks", "a\r\nb\nc\rd", "a\r\nb\nc\rd"},
        {"empty", "", ""},
        {"NUL and control bytes",
         "a\0b\x01\x1b\x7f"
         "c"s,
         "a\0b\x01\x1b\x7f"
         "c"s},
        {"UTF-8", "; \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "; \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"Windows-1252 quotes, euro, copyright", "\x93hi\x94 \x80 \xA9",
         "\xE2\x80\x9Chi\xE2\x80\x9D \xE2\x82\xAC \xC2\xA9"},
        {"Windows-1252 letters", "caf\xE9 \xFF", "caf\xC3\xA9 \xC3\xBF"},
        {"unassigned Windows-1252 byte keeps its C1 code point", "\x81", "\xC2\x81"},
        {"overlong UTF-8 is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"overlong three-byte UTF-8 is not UTF-8", "\xE0\x80\xAF", "\xC3\xA0\xE2\x82\xAC\xC2\xAF"},
        {"overlong four-byte UTF-8 is not UTF-8", "\xF0\x80\x80\xAF", "\xC3\xB0\xE2\x82\xAC\xE2\x82\xAC\xC2\xAF"},
        {"every Windows-1252 byte from 0x80 to 0x9F",
         "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
         "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F",
         "€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ"},
        {"Windows-1252 from 0xA0 to 0xFF is Latin-1", "\xA0\xA9\xAE\xBF\xC0\xD7\xDF\xE0\xF7\xFF", "\u00A0©®¿À×ßà÷ÿ"},
        {"UTF-8 surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"cut-off UTF-8 sequence at the end", "ok \xE2\x82", "ok \xC3\xA2\xE2\x80\x9A"},
        {"above U+10FFFF is not UTF-8", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
        {"a UTF-8 byte-order mark is no part of the text", "\xEF\xBB\xBF; caf\xC3\xA9\r\n", "; caf\xC3\xA9\r\n"},
        {"only the first byte-order mark says so", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
        {"a byte-order mark's bytes in Windows-1252 text stay letters", "\xEF\xBB\xBF\xE9",
         "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9"},
        {"UTF-16 little-endian behind its mark", "\xFF\xFE;\0 \0\xE9\0\xAC\x20\r\0\n\0r\0e\0t\0"s,
         "; \xC3\xA9\xE2\x82\xAC\r\nret"},
        {"UTF-16 big-endian behind its mark", "\xFE\xFF\0;\0 \xD8\x3D\xDE\x00\0\n"s, "; \xF0\x9F\x98\x80\n"},
        {"UTF-16: a NUL stays, a lone surrogate and half a unit are U+FFFD", "\xFF\xFE\0\0\x00\xD8x\0y"s,
         "\0\xEF\xBF\xBDx\xEF\xBF\xBD"s},
        {"UTF-16: the last low half makes a pair, U+E000 after a high half is no low half",
         "\xFF\xFE\x00\xD8\xFF\xDF\x00\xD8\x00\xE0"s, "\xF0\x90\x8F\xBF\xEF\xBF\xBD\xEE\x80\x80"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // Each case overwrites the file of the one before, so the folder can be shared by all of
        // them.
        folder.Write("rand.txt", c.bytes);
        const std::string text = LoadRoutineText(kRandom);
        CHECK(text == c.text);
        // Holds for every input, broken ones too: whatever bytes the file has, the loaded text is
        // valid UTF-8.
        CHECK(quarvel::IsValidUtf8(text));
    }
}

TEST_CASE("code points are written as UTF-8 of their length; what is no character becomes U+FFFD") {
    struct Case {
        char32_t codePoint;
        std::string utf8;
    };
    // Pairs on both sides of each change of length: 0x7F takes one byte and 0x80 two, 0x7FF two
    // and 0x800 three, 0xFFFF three and 0x10000 four. 0x20AC splits into the bits 0010, 000010 and
    // 101100, which gives E2 82 AC. The last three are the two ends of the surrogates and the
    // first value past U+10FFFF.
    const Case cases[] = {
        {0x00, "\0"s},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        // Cast so that a failure reports a number; C++20 has no output of a char32_t to a narrow
        // stream.
        CAPTURE(static_cast<unsigned>(c.codePoint));
        // Starts with a character in it, to show that AppendUtf8 adds to the string and does not
        // replace it.
        std::string out = "x";
        quarvel::AppendUtf8(out, c.codePoint);
        CHECK(out == "x" + c.utf8);
        CHECK(quarvel::IsValidUtf8(out));
    }
}

TEST_CASE("every pick reads the file afresh") {
    TempFolder folder;
    folder.Write("rand.txt", "first\r\n");
    CHECK(LoadRoutineText(kRandom) == "first\r\n");
    // Differs in length as well as in words, so neither a remembered text nor a remembered size
    // would pass.
    folder.Write("rand.txt", "second, longer than the first\r\n");
    CHECK(LoadRoutineText(kRandom) == "second, longer than the first\r\n");
}

TEST_CASE("files are looked up by their exact name in the working directory only") {
    TempFolder folder;
    folder.Write("RAND.TXT", "wrong case");
    std::filesystem::create_directory("sub");
    folder.Write("sub/rand.txt", "wrong folder");
    // Both decoys exist by now, and neither may be taken for rand.txt. This needs a file system
    // that tells upper from lower case; on another one RAND.TXT would be opened and no error
    // raised.
    const RuntimeError e = LoadError(kRandom);
    CHECK(e.Number() == 53);
}

TEST_CASE("a missing routine file's message says where the routines are read from") {
    TempFolder folder;
    const std::string description = LoadError(kRandom).Description();
    const std::string said = "File not found: \"rand.txt\" in the folder \"" + folder.Path().string() +
                             "\" (Quarvel reads the routines from the folder it was started in)";
    CHECK(description == said);
}

// A routine file that cannot be read, made by each case in turn: the error's
// number and words, naming the file and the folder, and said at once.
struct UnreadableCase {
    std::string name;
    // Puts the case's object at rand.txt in the working directory, or leaves the name free for a
    // missing file.
    std::function<void()> make;
    int number;
    // A part of the description, not the whole of it; the file and folder names are checked
    // separately for every case.
    const char* says;
};

void CheckUnreadable(const TempFolder& folder, const std::vector<UnreadableCase>& cases) {
    const std::string folderName = folder.Path().string();
    for (const UnreadableCase& c : cases) {
        CAPTURE(c.name);
        c.make();
        // Taken after make, so the time spent building a large file or a long line does not count
        // against the load.
        const auto started = std::chrono::steady_clock::now();
        const RuntimeError e = LoadError(kRandom);
        CHECK(std::chrono::steady_clock::now() - started < std::chrono::seconds(2));
        CHECK(e.Number() == c.number);
        const std::string description = e.Description();
        CHECK(description.find(c.says) != std::string::npos);
        CHECK(description.find("\"rand.txt\"") != std::string::npos);
        CHECK(description.find(folderName) != std::string::npos);
        // Frees the name for the next case, as create_symlink and mkfifo fail when it is taken.
        // remove_all copes with files, folders and a name that does not exist, and removes a link
        // without touching its target.
        std::filesystem::remove_all("rand.txt");
    }
}

TEST_CASE("a routine file that is missing or no regular file raises error 53 or 75 naming the file and the folder") {
    namespace fs = std::filesystem;
    TempFolder folder;
    // Links are judged by what they lead to: one that leads nowhere counts as missing, 53, and one
    // to a device is refused with 75. The pipe and /dev/zero must be turned away before reading,
    // since opening the one for reading would normally wait for a writer and the other has no end.
    CheckUnreadable(
        folder,
        {
            {"missing", [] {}, 53, "File not found"},
            {"dangling link", [] { fs::create_symlink("nowhere.txt", "rand.txt"); }, 53, "File not found"},
            {"a folder", [] { fs::create_directory("rand.txt"); }, 75, "is a folder"},
            {"a pipe with no writer", [] { REQUIRE(mkfifo("rand.txt", 0600) == 0); }, 75, "not a regular file"},
            {"a link to a device", [] { fs::create_symlink("/dev/zero", "rand.txt"); }, 75, "not a regular file"},
        });
}

TEST_CASE("a routine file over a limit raises error 7 naming the file and the folder") {
    namespace fs = std::filesystem;
    TempFolder folder;
    CheckUnreadable(
        folder,
        {
            {"larger than 1 MiB",
             [&] {
                 folder.Write("rand.txt", "x");
                 // Stretches the one-byte file to 1048576 + 1 bytes, the smallest size that is
                 // refused. resize_file does not create a file, hence the write before it.
                 fs::resize_file("rand.txt", quarvel::kMaxRoutineFileBytes + 1);
             },
             7, "is 1048577 bytes long; a routine can be at most 1048576 bytes (1 MiB)"},
            {"a line longer than 10,000 characters",
             [&] { folder.Write("rand.txt", "ld a,1\r\n" + std::string(10001, 'x') + "\r\nret\r\n"); }, 7,
             "has a line 10001 characters long (line 2); the text box shows lines of at most 10000 characters"},
            {"a line of 10,001 NULs, at the end",
             [&] { folder.Write("rand.txt", "ld a,1\n\n" + std::string(10001, '\0')); }, 7,
             "has a line 10001 characters long (line 3)"},
            {"31 grave accents, U+0300, the first of the marks",
             [&] {
                 std::string line = "a";
                 for (int i = 0; i < 31; ++i) line += "\xCC\x80";  // U+0300
                 folder.Write("rand.txt", line + "\n");
             },
             7, "has 31 combining marks on one character (line 1)"},
            {"31 combining marks on one character",
             [&] {
                 std::string line = "ld a,1 ; a";
                 for (int i = 0; i < 31; ++i) line += "\xCC\x81";  // U+0301
                 folder.Write("rand.txt", "ret\n" + line + "\n");
             },
             7, "has 31 combining marks on one character (line 2); the text box shows at most 30 on a character"},
            {"Hebrew points and Arabic marks by the thousand",
             [&] {
                 std::string line = "\xD7\x90";                                           // alef
                 // Alternates two different marks, and all 2000 are expected in one count: a
                 // change of mark or of script does not start a new one.
                 for (int i = 0; i < 2000; ++i) line += i % 2 ? "\xD6\xB7" : "\xD9\x8B";  // patah, fathatan
                 folder.Write("rand.txt", line);
             },
             7, "has 2000 combining marks on one character (line 1)"},
            {"31 of a mark new in Unicode 15.0 (U+0CF3, Kannada), as the hidden characters' table is",
             [&] {
                 std::string line = "\xE0\xB2\x95";                    // ka
                 for (int i = 0; i < 31; ++i) line += "\xE0\xB3\xB3";  // U+0CF3
                 folder.Write("rand.txt", line + "\n");
             },
             7, "has 31 combining marks on one character (line 1)"},
            {"a line of 10,001 letters of two bytes each",
             [&] {
                 std::string line;
                 // 20002 bytes, yet the message must say 10001: a line's length is counted in
                 // characters, not in bytes.
                 for (int i = 0; i < 10001; ++i) line += "\xC3\xA9";
                 folder.Write("rand.txt", line);
             },
             7, "has a line 10001 characters long (line 1)"},
        });
}

TEST_CASE("a file at the size limit, and lines at the length limit, are still read whole") {
    struct Case {
        std::string name;
        std::string bytes;
    };
    std::string limit;
    while (limit.size() + 64 <= quarvel::kMaxRoutineFileBytes) limit += std::string(62, 'x') + "\r\n";
    // Fills up whatever the 64-byte lines leave over, so the file has exactly the permitted size.
    // With 1048576 bytes there are 16384 such lines and nothing is left; the step keeps the size
    // right for a limit that is no multiple of 64.
    limit.append(quarvel::kMaxRoutineFileBytes - limit.size(), 'y');
    // NULs count as characters like any other, so this is a line at the limit.
    const std::string longest(quarvel::kMaxRoutineLineChars, '\0');
    const auto marks = [](int count) {
        std::string acute;
        for (int i = 0; i < count; ++i) acute += "\xCC\x81";  // U+0301
        return acute;
    };
    std::string longestWide;
    for (std::size_t i = 0; i < quarvel::kMaxRoutineLineChars; ++i) longestWide += "\xE2\x82\xAC";  // three bytes each
    // These sit on the limits from the inside. The Windows-1252 line grows from 10,000 bytes to
    // 9,999 * 2 + 3 = 20,001 once decoded and is still 10,000 characters. In the last case 30
    // marks stand on each side of a break; a count that ran on across it would reach 60 and be
    // refused.
    const Case cases[] = {
        {"1 MiB of short lines", limit},
        {"lines of 10,000 characters, every kind of break",
         longest + "\r" + longest + "\r\n" + longest + "\n" + longest},
        {"a line of 10,000 characters of three bytes each", longestWide},
        {"10,000 Windows-1252 characters, each two bytes once decoded", std::string(9999, '\xE9') + "\x80"},
        {"30 combining marks on one character", "ld a,1 ; a" + marks(30) + "\n"},
        {"30 marks at the end of a line and 30 at the start of the next",
         "a" + marks(30) + "\n" + marks(30) + "b\r\n" + "c" + marks(30) + "\r" + marks(30)},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        CAPTURE(c.name);
        folder.Write("rand.txt", c.bytes);
        const std::string text = LoadRoutineText(kRandom);
        // Decoding these files keeps their size or makes them longer, so a shorter text means that
        // something was cut off.
        CHECK(text.size() >= c.bytes.size());
        // Only a file that is UTF-8 already comes back byte for byte; the Windows-1252 case has
        // just the size check above.
        if (quarvel::IsValidUtf8(c.bytes)) CHECK(text == c.bytes);
    }
}

TEST_CASE("a routine file swapped for a pipe while it is loaded never blocks the program") {
    namespace fs = std::filesystem;
    TempFolder folder;
    folder.Write("regular", "ld a,1\n");
    REQUIRE(mkfifo("pipe", 0600) == 0);
    // The name flips between the two, as fast as renaming allows.
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) {
            for (const char* target : {"regular", "pipe"}) {
                fs::remove("next");
                // rename uses up the name "next", so a hard link is made each time and "regular"
                // and "pipe" stay for the following round. The rename replaces rand.txt in one
                // step: after the first one a load meets either the file or the pipe, never a
                // missing name.
                fs::create_hard_link(target, "next");
                fs::rename("next", "rand.txt");
            }
        }
    });
    int blocked = 0;
    std::atomic<int> read{0}, refused{0};
    // Many rounds, because the swap has to fall between two steps of a load to matter. One blocked
    // load settles the result, so the loop stops there.
    for (int i = 0; i < 3000 && blocked == 0; ++i) {
        // Runs on a thread of its own, so that this one can give up waiting and count the load as
        // blocked.
        auto load = std::async(std::launch::async, [&] {
            try {
                if (LoadRoutineText(kRandom) == "ld a,1\n") ++read;
            } catch (const RuntimeError& e) {
                // Other errors are let pass without being counted, such as 53 from a load that
                // runs before the swapper's first rename.
                if (e.Number() == 75) ++refused;
            }
        });
        if (load.wait_for(std::chrono::seconds(2)) == std::future_status::timeout) {
            // The future's destructor waits for the load to end, so a load still stuck in the pipe
            // has to be released before this round is over or the test would hang there.
            ++blocked;
            // Release the load that waits for a writer: be one, and go.
            const int writer = open("pipe", O_WRONLY | O_NONBLOCK);
            // With O_NONBLOCK the open fails instead of waiting when nobody is reading the pipe,
            // so there may be nothing to close. Closing the last writer gives the reader its end
            // of file.
            if (writer >= 0) close(writer);
        }
    }
    // Has to come before the join, which would otherwise wait forever for the swapper's loop.
    stop = true;
    swapper.join();
    CHECK(blocked == 0);
    // This and the next check show that the loads met both the file and the pipe; without them the
    // test would pass even if the swapping had never taken effect.
    CHECK(read > 0);
    CHECK(refused > 0);
}

TEST_CASE("a file that says it is empty but holds text is read to its end") {
    namespace fs = std::filesystem;
    TempFolder folder;
    fs::create_symlink("/proc/version", "rand.txt");
    struct stat status = {};
    // This and the next line make sure of the premise: the test means something only where the
    // file really reports a size of 0.
    REQUIRE(stat("rand.txt", &status) == 0);
    REQUIRE(status.st_size == 0);  // the system's own files say 0
    std::ifstream file("/proc/version", std::ios::binary);
    // Read to the end of the stream without asking for a size, which would be 0 here too.
    const std::string held{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    REQUIRE(!held.empty());
    CHECK(LoadRoutineText(kRandom) == quarvel::DecodeRoutineBytes(held));
}

TEST_CASE("a file that says it is empty but holds more than a page, or more than 1 MiB, is read to its end") {
    namespace fs = std::filesystem;
    TempFolder folder;
    // The system's own files say 0: zoneinfo holds some kilobytes, kallsyms
    // megabytes.
    struct Case {
        const char* file;
        std::size_t atLeast;
    };
    // 4097 is one byte more than a page of 4096, so a loader that stopped after one page would
    // fall short. The other is the smallest size that has to be refused.
    for (const Case& c : {Case{"/proc/zoneinfo", 4097}, Case{"/proc/kallsyms", quarvel::kMaxRoutineFileBytes + 1}}) {
        CAPTURE(c.file);
        std::ifstream file(c.file, std::ios::binary);
        const std::string held{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (held.size() < c.atLeast) {
            MESSAGE("skipped: " << c.file << " holds " << held.size() << " bytes here, not the " << c.atLeast
                                << " this case needs");
            // How much these files hold depends on the kernel and the machine, so too small a file
            // skips the case and does not fail it.
            continue;
        }
        fs::remove("rand.txt");
        fs::create_symlink(c.file, "rand.txt");
        if (c.atLeast <= quarvel::kMaxRoutineFileBytes) {
            // Its counters change between two reads on a busy machine; its
            // first line and its size hardly.
            const std::string text = LoadRoutineText(kRandom);
            CHECK(text.size() >= c.atLeast);
            const std::string decoded = quarvel::DecodeRoutineBytes(held);
            // If there is no line break, find gives npos and the whole texts are compared.
            CHECK(text.substr(0, text.find('\n')) == decoded.substr(0, decoded.find('\n')));
        } else {
            const RuntimeError e = LoadError(kRandom);
            // The reported size of 0 gives no warning, so the limit has to hold for the bytes
            // actually read.
            CHECK(e.Number() == 7);
        }
    }
}

TEST_CASE("names in a message can neither reorder nor hide it, and a long one is shortened in its middle") {
    struct Case {
        const char* name;
        std::string given, shown;
    };
    const std::string longName = std::string(40, 'a') + std::string(40, 'z');
    // A character that is replaced shows as its code point with at least four hex digits, and with
    // six above U+FFFF, as in U+0E0041. Neighbours just outside the ranges must stay: U+2027
    // before the line separator, U+E1000 after the tag block. The long name of 80 characters keeps
    // 31 at each end around one ellipsis, 63 in all, while 64 still pass whole.
    const Case cases[] = {
        {"plain", "routines", "routines"},
        {"right-to-left override", "abc\u202Etxt.exe", "abc<U+202E>txt.exe"},
        {"every direction mark and isolate", "\u200E\u200F\u061C\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069",
         "<U+200E><U+200F><U+061C><U+202A><U+202B><U+202C><U+202D><U+2066><U+2067><U+2068><U+2069>"},
        {"invisible ones", "a\u200Bb\uFEFFc\u2060d", "a<U+200B>b<U+FEFF>c<U+2060>d"},
        {"line breaks, tabs and controls", "a\nb\r\tc\x7f", "a<U+000A>b<U+000D><U+0009>c<U+007F>"},
        {"the C1 controls, the next line among them", "a\u0080b\u0085c\u009Fd", "a<U+0080>b<U+0085>c<U+009F>d"},
        {"line and paragraph separators keep it on one line", "a\u2028b\u2029c", "a<U+2028>b<U+2029>c"},
        {"format characters", "soft\u00ADhyphen\u180Emongolian\u0600arabic",
         "soft<U+00AD>hyphen<U+180E>mongolian<U+0600>arabic"},
        {"default-ignorable letters and selectors", "a\u3164b\uFFA0c\u115Fd\uFE0Fe\u034Ff",
         "a<U+3164>b<U+FFA0>c<U+115F>d<U+FE0F>e<U+034F>f"},
        {"tag characters, and the unassigned ones around them", "a\U000E0000\U000E0001\U000E0041\U000E007F\U000E0FFFb",
         "a<U+0E0000><U+0E0001><U+0E0041><U+0E007F><U+0E0FFF>b"},
        {"what only looks alike stays", "a\u00A0b\u3000c\u2027d\U000E1000e", "a\u00A0b\u3000c\u2027d\U000E1000e"},
        {"letters of every script stay", "caf\xC3\xA9 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",
         "caf\xC3\xA9 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
        {"64 characters stay whole", std::string(64, 'x'), std::string(64, 'x')},
        {"a long one, shortened in its middle", longName, std::string(31, 'a') + "\u2026" + std::string(31, 'z')},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(quarvel::ShownInMessage(c.given) == c.shown);
    }
}

TEST_CASE("a folder whose name would reorder the message is named in it as it is, with the marks shown") {
    TempFolder folder;
    std::filesystem::create_directory("evil\u202Etxt.exe");
    // The loader looks in the working directory, so moving into the new folder makes its name part
    // of the message; there is no rand.txt in it, hence error 53.
    std::filesystem::current_path("evil\u202Etxt.exe");
    const RuntimeError e = LoadError(kRandom);
    CHECK(e.Number() == 53);
    // The closing quote ties the match to the end of the folder's path, so nothing may follow the
    // name inside the quotes.
    CHECK(e.Description().find("evil<U+202E>txt.exe\"") != std::string::npos);
    CHECK(e.Description().find("\u202E") == std::string::npos);
}

TEST_CASE("a folder named with separators and invisible characters is named on one line, each shown") {
    TempFolder folder;
    // One of each kind: line and paragraph separators, a soft hyphen, a tag character beyond
    // U+FFFF, and U+3164, which counts as a letter but shows as blank.
    const std::string name = "two\u2028lines\u2029soft\u00ADtag\U000E0041filler\u3164end";
    std::filesystem::create_directory(name);
    std::filesystem::current_path(name);
    const RuntimeError e = LoadError(kRandom);
    CHECK(e.Number() == 53);
    CHECK(e.Description().find("two<U+2028>lines<U+2029>soft<U+00AD>tag<U+0E0041>filler<U+3164>end\"") !=
          std::string::npos);
    // The escapes being there does not prove that the characters themselves are gone, so each is
    // looked for as well.
    for (const char* hidden : {"\u2028", "\u2029", "\u00AD", "\U000E0041", "\u3164"}) {
        CAPTURE(hidden);
        CHECK(e.Description().find(hidden) == std::string::npos);
    }
}

TEST_CASE("a folder name that is not UTF-8 still gives a readable message") {
    TempFolder folder;
    // E9 alone is not UTF-8. The message is expected to show it as C3 A9, the same reading as a
    // Windows-1252 byte in a routine file. The file system has to accept names of arbitrary bytes,
    // as Linux ones commonly do.
    std::filesystem::create_directory("caf\xE9");
    std::filesystem::current_path("caf\xE9");
    const RuntimeError e = LoadError(kRandom);
    CHECK(e.Number() == 53);
    CHECK(quarvel::IsValidUtf8(e.Description()));
    CHECK(e.Description().find("caf\xC3\xA9\"") != std::string::npos);
}

TEST_CASE("a routine file or folder the user may not read raises error 75" * doctest::description("unprivileged")) {
    // Permission bits do not stop root, so the loads below would succeed and LoadError would fail
    // the case.
    if (geteuid() == 0) {
        MESSAGE("skipped as root, who may read anything; CTest runs this case again as an unprivileged user");
        return;
    }
    namespace fs = std::filesystem;
    TempFolder folder;
    folder.Write("rand.txt", "ld a,1\n");
    fs::permissions("rand.txt", fs::perms::none);
    RuntimeError e = LoadError(kRandom);
    CHECK(e.Number() == 75);
    CHECK(e.Description().find("\"rand.txt\" in the folder") != std::string::npos);
    CHECK(e.Description().find("cannot be opened: Permission denied") != std::string::npos);
    fs::permissions("rand.txt", fs::perms::owner_read | fs::perms::owner_write);

    const fs::path locked = folder.Path() / "locked";
    fs::create_directory(locked);
    folder.Write("locked/rand.txt", "ld a,1\n");
    // Entered before the permissions are taken away, because changing into a folder needs the
    // search permission as well.
    fs::current_path(locked);
    // The file inside stays readable, but without search permission its name cannot be looked up.
    // That must be reported as 75 and not as a missing file, 53.
    fs::permissions(locked, fs::perms::owner_write);  // no search permission
    e = LoadError(kRandom);
    // Given back right after the load and before the checks, so the folder can be entered and
    // emptied again whatever they find.
    fs::permissions(locked, fs::perms::owner_all);
    CHECK(e.Number() == 75);
    CHECK(e.Description().find("\"rand.txt\"") != std::string::npos);
    CHECK(e.Description().find("Permission denied") != std::string::npos);
}
