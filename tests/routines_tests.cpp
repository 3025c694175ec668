/*
 * Checks the routine catalog, the loader and its text decoding, the loader against real files.
 * FindRoutine is compared with a table of names and AppendUtf8 with a table of code points. The
 * other cases enter a TempFolder, put something at or near rand.txt and call LoadRoutineText,
 * which looks in the working directory; the TempFolder therefore has to exist before the load.
 * Expected failures go through LoadError, which turns the thrown RuntimeError into a value whose
 * number and description can be checked.
 */
#include <doctest/doctest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <string>

#include "routines/catalog.h"
#include "routines/loader.h"
#include "routines/runtime_error.h"
#include "routines/text_decoding.h"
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
        return e;
    }
    // FAIL throws out of the test case, so the return below only gives the function a value on
    // every path.
    FAIL("no error was raised for " << entry.FileName);
    return RuntimeError(0, "");
}

const RoutineEntry kRandom{"Random Number", "rand.txt"};

}  // namespace

TEST_CASE("a picked name finds its row by exact, whole, case-sensitive comparison") {
    struct Case {
        std::string text;
        const char* fileName;  // nullptr: no match
    };
    // The rejected names include ones that are off by letter case, an outer space, the apostrophe
    // or a missing word. The s suffix makes the name with the NUL 14 characters long; a comparison
    // that stopped at the NUL would see the 13 of the real name and match.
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
            // REQUIRE ends the case when nothing was found, since the next lines dereference the
            // optional.
            REQUIRE(found.has_value());
            CHECK(found->FileName == c.fileName);
            CHECK(found->DisplayName == c.text);
        }
    }
}

TEST_CASE("routine files are decoded as UTF-8 when they are, else as Windows-1252, byte for byte") {
    struct Case {
        std::string name;
        std::string bytes;
        std::string text;
    };
    // Bytes that fail as UTF-8 are expected back one by one as Windows-1252. The cut-off E2 82
    // becomes U+00E2 and U+201A, written C3 A2 E2 80 9A; F4 90 80 80 becomes U+00F4, U+0090 and
    // two euro signs. Literals holding a NUL need the s suffix to keep what follows it, and the
    // one before "c" is split because c would be read as another hex digit.
    const Case cases[] = {
        {"CR LF, no final break", "ld a,5\r\nret", "ld a,5\r\nret"},
        {"LF", "ld a,5\nret\n", "ld a,5\nret\n"},
        {"lone CR", "ld a,5\rret\r", "ld a,5\rret\r"},
        {"mixed breaks", "a\r\nb\nc\rd", "a\r\nb\nc\rd"},
        {"empty", "", ""},
        {"NUL and control bytes", "a\0b\x01\x1b\x7f" "c"s, "a\0b\x01\x1b\x7f" "c"s},
        {"UTF-8", "; \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "; \xC3\xA9t\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"Windows-1252 quotes, euro, copyright", "\x93hi\x94 \x80 \xA9",
         "\xE2\x80\x9Chi\xE2\x80\x9D \xE2\x82\xAC \xC2\xA9"},
        {"Windows-1252 letters", "caf\xE9 \xFF", "caf\xC3\xA9 \xC3\xBF"},
        {"unassigned Windows-1252 byte keeps its C1 code point", "\x81", "\xC2\x81"},
        {"overlong UTF-8 is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"UTF-8 surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"cut-off UTF-8 sequence at the end", "ok \xE2\x82", "ok \xC3\xA2\xE2\x80\x9A"},
        {"above U+10FFFF is not UTF-8", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        CAPTURE(c.name);
        folder.Write("rand.txt", c.bytes);
        const std::string text = LoadRoutineText(kRandom);
        CHECK(text == c.text);
        // Whichever way the bytes were read, the result has to be valid UTF-8.
        CHECK(quarvel::IsValidUtf8(text));
    }
}

TEST_CASE("code points are written as UTF-8 of their length; what is no character becomes U+FFFD") {
    struct Case {
        char32_t codePoint;
        std::string utf8;
    };
    // The values sit on both sides of each length limit: 7F and 80, 7FF and 800, FFFF and 10000.
    // For 20AC the bits split into 0010, 000010 and 101100, giving E2 82 AC. Surrogates and values
    // above 10FFFF give EF BF BD, which is U+FFFD.
    const Case cases[] = {
        {0x00, "\0"s},         {0x7F, "\x7F"},        {0x80, "\xC2\x80"},         {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"}, {0x20AC, "\xE2\x82\xAC"}, {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, "\xEF\xBF\xBD"}, {0xDFFF, "\xEF\xBF\xBD"}, {0x110000, "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        CAPTURE(static_cast<unsigned>(c.codePoint));
        // Starting from a non-empty string shows that the bytes are appended and what was there
        // stays.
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
    // The longer second text would come back cut if a size from the first read were reused.
    folder.Write("rand.txt", "second, longer than the first\r\n");
    CHECK(LoadRoutineText(kRandom) == "second, longer than the first\r\n");
}

TEST_CASE("files are looked up by their exact name in the working directory only") {
    TempFolder folder;
    // This needs a case-sensitive file system; elsewhere this file would be found as rand.txt.
    folder.Write("RAND.TXT", "wrong case");
    std::filesystem::create_directory("sub");
    folder.Write("sub/rand.txt", "wrong folder");
    const RuntimeError e = LoadError(kRandom);
    CHECK(e.Number() == 53);
}

TEST_CASE("a routine file that cannot be read raises a numbered error naming the file and the folder") {
    namespace fs = std::filesystem;
    TempFolder folder;
    const std::string folderName = folder.Path().string();

    struct Case {
        std::string name;
        std::function<void()> make;
        int number;
        const char* says;
    };
    const Case cases[] = {
        {"missing", [] {}, 53, "File not found"},
        {"dangling link", [] { fs::create_symlink("nowhere.txt", "rand.txt"); }, 53, "File not found"},
        {"a folder", [] { fs::create_directory("rand.txt"); }, 75, "is a folder"},
        {"a pipe with no writer", [] { REQUIRE(mkfifo("rand.txt", 0600) == 0); }, 75, "not a regular file"},
        {"a link to a device", [] { fs::create_symlink("/dev/zero", "rand.txt"); }, 75, "not a regular file"},
        {"larger than 16 MiB",
         [&] {
             // The file must exist before resize_file can stretch it to 16777216 + 1 bytes, the
             // number the message has to show.
             folder.Write("rand.txt", "x");
             fs::resize_file("rand.txt", quarvel::kMaxRoutineFileBytes + 1);
         },
         7, "16777217 bytes"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        c.make();
        const auto started = std::chrono::steady_clock::now();
        const RuntimeError e = LoadError(kRandom);
        // Opening a pipe for reading normally waits for a writer, and /dev/zero has no end, so the
        // loader must turn both down without waiting or reading on.
        CHECK(std::chrono::steady_clock::now() - started < std::chrono::seconds(2));
        CHECK(e.Number() == c.number);
        const std::string description = e.Description();
        CHECK(description.find(c.says) != std::string::npos);
        CHECK(description.find("\"rand.txt\"") != std::string::npos);
        CHECK(description.find(folderName) != std::string::npos);
        // Clears the name for the next case, whatever was made there. For a link this removes the
        // link and not its target, and a missing file is no error.
        fs::remove_all("rand.txt");
    }
}

TEST_CASE("a file of exactly 16 MiB is still read whole") {
    TempFolder folder;
    folder.Write("rand.txt", "; big\r\n");
    // The added bytes are zeros, each a one-byte character in UTF-8, so the decoded text keeps the
    // size of the file.
    std::filesystem::resize_file("rand.txt", quarvel::kMaxRoutineFileBytes);
    const std::string text = LoadRoutineText(kRandom);
    CHECK(text.size() == quarvel::kMaxRoutineFileBytes);
    CHECK(text.substr(0, 7) == "; big\r\n");
}

TEST_CASE("a folder name that is not UTF-8 still gives a readable message") {
    TempFolder folder;
    std::filesystem::create_directory("caf\xE9");
    std::filesystem::current_path("caf\xE9");
    const RuntimeError e = LoadError(kRandom);
    CHECK(e.Number() == 53);
    CHECK(quarvel::IsValidUtf8(e.Description()));
    // The byte E9 alone is not UTF-8, so it has to appear as U+00E9, written C3 A9, right before
    // the closing quote.
    CHECK(e.Description().find("caf\xC3\xA9\"") != std::string::npos);
}

TEST_CASE("a routine file or folder the user may not read raises error 75" * doctest::description("unprivileged")) {
    // Root passes the permission checks, so the loads below would succeed and LoadError would fail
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
    CHECK(e.Description().find("cannot be opened") != std::string::npos);
    fs::permissions("rand.txt", fs::perms::owner_read | fs::perms::owner_write);

    const fs::path locked = folder.Path() / "locked";
    fs::create_directory(locked);
    folder.Write("locked/rand.txt", "ld a,1\n");
    // Entered while it is still open, because changing into a folder needs the search permission
    // taken away next.
    fs::current_path(locked);
    fs::permissions(locked, fs::perms::owner_write);  // no search permission
    e = LoadError(kRandom);
    // Given back before the checks, since TempFolder has to list and search this folder to remove
    // it.
    fs::permissions(locked, fs::perms::owner_all);
    CHECK(e.Number() == 75);
    CHECK(e.Description().find("\"rand.txt\"") != std::string::npos);
}
