// The toolkit-free helpers of the platform layer: line breaks, twips, the
// error report, accessible names, and the print job's thread.

#include <doctest/doctest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "errors/runtime_error.h"
#include "platform/desktop.h"
#include "platform/line_breaks.h"
#include "platform/page_layout.h"
#include "platform/print_job_thread.h"

using quarvel::platform::LineBreak;

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's switch for its use-after-return check, read by
// every instrumented function as it is entered.
extern "C" int __asan_option_detect_stack_use_after_return;  // NOLINT(bugprone-reserved-identifier)
#endif

// The style comes from whichever break stands first, so "a\r\nb\nc" is CrLf although a bare LF
// follows. A CR counts as CrLf only when an LF comes directly behind it: in "a\rb\r\n" the first
// CR is followed by "b", so the answer is Cr.
TEST_CASE("a text's line-break style is that of its first break") {
    struct Case {
        const char* text;
        LineBreak style;
    };
    const Case cases[] = {
        {"a\r\nb\nc", LineBreak::CrLf}, {"a\nb\r\nc", LineBreak::Lf}, {"a\rb\r\n", LineBreak::Cr},
        {"a\r", LineBreak::Cr},         {"\n", LineBreak::Lf},        {"no break", LineBreak::CrLf},
        {"", LineBreak::CrLf},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        CHECK(quarvel::platform::LineBreakStyle(c.text, LineBreak::CrLf) == c.style);
    }
    // The second argument is the answer for a text without a break. The table always passes CrLf,
    // so only this call shows that the argument is used and not a fixed CrLf.
    CHECK(quarvel::platform::LineBreakStyle("none", LineBreak::Lf) == LineBreak::Lf);
}

TEST_CASE("WithLineBreaks writes every kind of break in one style and nothing else") {
    struct Case {
        std::string text;
        std::string crlf, lf;
    };
    // CR LF has to be taken as one break before a lone CR or LF is considered. In "\r\r\n\n\r" the
    // first CR stands alone, the next two characters are one break, then come an LF and a CR: four
    // breaks in all.
    const Case cases[] = {
        {"a\r\nb\nc\rd", "a\r\nb\r\nc\r\nd", "a\nb\nc\nd"},
        {"\r\r\n\n\r", "\r\n\r\n\r\n\r\n", "\n\n\n\n"},  // CR, CR LF, LF, CR
        {"\n\r", "\r\n\r\n", "\n\n"},                    // LF then CR: two breaks
        {"a\r\n", "a\r\n", "a\n"},                       // CR LF at the very end: one break
        {"\r\n", "\r\n", "\n"},
        {"no break\tat all", "no break\tat all", "no break\tat all"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        CHECK(quarvel::platform::WithLineBreaks(c.text, LineBreak::CrLf) == c.crlf);
        CHECK(quarvel::platform::WithLineBreaks(c.text, LineBreak::Lf) == c.lf);
        // The Cr result needs no column of its own: in c.lf each break is exactly one "\n", so
        // swapping those for "\r" gives the expected text.
        CHECK(quarvel::platform::WithLineBreaks(c.text, LineBreak::Cr) ==
              quarvel::platform::ReplaceAll(c.lf, "\n", "\r"));
    }
}

TEST_CASE("ReplaceAll replaces every occurrence, including adjacent ones and at the ends") {
    // The replacement itself contains the text searched for. The search must go on behind what was
    // just put in, or the "\n" inside "\r\n" would be found again without end.
    CHECK(quarvel::platform::ReplaceAll("\n\na\nb\n", "\n", "\r\n") == "\r\n\r\na\r\nb\r\n");
    CHECK(quarvel::platform::ReplaceAll("", "\n", "\r\n").empty());
    CHECK(quarvel::platform::ReplaceAll("abc", "\n", "\r\n") == "abc");
}

TEST_CASE("twips become pixels at 15 to the pixel at 96 DPI, scaled with the DPI") {
    // An inch has 1440 twips, so the result is twips * DPI / 1440: 6120 * 96 / 1440 = 408, and at
    // 144 DPI the same length is 612.
    CHECK(quarvel::platform::TwipsToPixels(6120, 96) == 408);
    CHECK(quarvel::platform::TwipsToPixels(6915, 96) == 461);
    CHECK(quarvel::platform::TwipsToPixels(5895, 96) == 393);
    CHECK(quarvel::platform::TwipsToPixels(6120, 144) == 612);
    CHECK(quarvel::platform::TwipsToPixels(2055, 120) == 171);  // 171.25
    CHECK(quarvel::platform::TwipsToPixels(0, 96) == 0);
    // To the nearest pixel, not down: 0.47, 0.53 and 1.53 pixels.
    CHECK(quarvel::platform::TwipsToPixels(7, 96) == 0);
    CHECK(quarvel::platform::TwipsToPixels(8, 96) == 1);
    CHECK(quarvel::platform::TwipsToPixels(23, 96) == 2);
    CHECK(quarvel::platform::TwipsToPixels(1815, 144) == 182);  // 181.5
}

TEST_CASE("a window grows with the user's font only as far as the screen's work area lets it") {
    using quarvel::platform::PixelSize;
    using quarvel::platform::ScreenRoom;
    // The main window's client area, 408 x 461 pixels at 96 DPI as drawn.
    const PixelSize client{6120, 6915};
    struct Case {
        const char* name;
        double fontScale;
        ScreenRoom screen;
        PixelSize shown;  // the client area at the scale given
    };
    const Case cases[] = {
        {"a screen not known bounds nothing", 2, {96, {}, {}}, {816, 922}},
        {"room to spare: the font's scale", 2, {96, {1600, 1170}, {2, 28}}, {816, 922}},
        {"too tall: as tall as the work area less the frame", 2, {96, {1366, 736}, {2, 37}}, {619, 699}},
        {"no frame: the work area whole", 20.0 / 9, {96, {1366, 768}, {}}, {680, 768}},
        {"too wide: as wide as the room", 2, {96, {500, 2000}, {10, 30}}, {490, 554}},
        {"at 144 DPI", 24.0 / 12, {144, {1300, 1300}, {8, 31}}, {1123, 1269}},
        {"a font no larger than the layout's: as drawn", 1, {96, {1366, 768}, {}}, {408, 461}},
        {"a screen too small even as drawn: as drawn", 2, {96, {320, 240}, {}}, {408, 461}},
        {"a frame larger than the screen: as drawn", 2, {96, {100, 100}, {200, 200}}, {408, 461}},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        const double scale = quarvel::platform::FittedScale(c.fontScale, client, c.screen);
        const double dpi = c.screen.dotsPerInch * scale;
        CHECK(quarvel::platform::TwipsToPixels(client.width, dpi) == c.shown.width);
        CHECK(quarvel::platform::TwipsToPixels(client.height, dpi) == c.shown.height);
        CHECK(scale >= 1.0);
        CHECK(scale <= std::max(1.0, c.fontScale));
    }
}

namespace {

class RecordingDesktop : public quarvel::platform::Desktop {
public:
    struct Message {
        std::string prompt, title;
    };
    std::vector<Message> messages;

protected:
    std::unique_ptr<quarvel::platform::Window> NewWindowImpl(const quarvel::platform::WindowSpec&,
                                                             quarvel::platform::Handlers) override {
        return nullptr;
    }
    void ShowMessageImpl(std::string_view prompt, std::string_view title) override {
        messages.push_back({std::string(prompt), std::string(title)});
    }
    void SetClipboardTextImpl(std::string_view) override {}
    std::unique_ptr<quarvel::platform::Printer> DefaultPrinterImpl() override { return nullptr; }
    void EndProgramImpl() override {}
    int RunImpl(quarvel::platform::Window&) override { return 0; }
};

}  // namespace

TEST_CASE("an error escaping a handler is shown with its number and description, and goes no further") {
    struct Case {
        std::string name;
        quarvel::platform::Handler handler;
        std::string prompt;
    };
    // An error of the program's own keeps its number and description. Running out of memory
    // becomes 7 with a fixed text, and another standard exception becomes 51, with its what()
    // behind "Internal error: ".
    const Case cases[] = {
        {"program error", [] { throw quarvel::RuntimeError(53, "File not found: \"rand.txt\" in the folder \"/x\""); },
         "Run-time error '53':\n\nFile not found: \"rand.txt\" in the folder \"/x\""},
        {"memory", [] { throw std::bad_alloc(); }, "Run-time error '7':\n\nOut of memory"},
        {"anything else", [] { throw std::logic_error("oops"); }, "Run-time error '51':\n\nInternal error: oops"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // A new desktop for each case, so that the count of one below is that case's message
        // alone.
        RecordingDesktop desktop;
        CHECK_NOTHROW(quarvel::platform::RunHandler(desktop, c.handler));
        // REQUIRE rather than CHECK: the lines below index messages[0], which is undefined when
        // nothing was recorded.
        REQUIRE(desktop.messages.size() == 1);
        CHECK(desktop.messages[0].prompt == c.prompt);
        CHECK(desktop.messages[0].title == "Quarvel");
    }

    RecordingDesktop desktop;
    bool ran = false;
    quarvel::platform::RunHandler(desktop, [&] { ran = true; });
    CHECK(ran);
    CHECK(desktop.messages.empty());
}

TEST_CASE("a program that cannot start shows why, and ends with code 1") {
    RecordingDesktop desktop;
    CHECK(quarvel::platform::RunProgram(desktop, [] { return 0; }) == 0);
    CHECK(desktop.messages.empty());
    // The return type is written out because a body that only throws would be deduced as void,
    // with no exit code to return.
    CHECK(quarvel::platform::RunProgram(desktop, []() -> int { throw std::logic_error("a handler is given for X"); }) ==
          1);
    REQUIRE(desktop.messages.size() == 1);
    CHECK(desktop.messages[0].prompt == "Run-time error '51':\n\nInternal error: a handler is given for X");
}

TEST_CASE("a control's accessible name: its own, a label's caption, or a button's without the access-key mark") {
    struct Case {
        quarvel::platform::ControlKind kind;
        std::string text, name, expected;
    };
    // In a button's caption "&&" stands for one "&" and a single "&" is dropped, even at the very
    // end: "Fish && &Chips" becomes "Fish & Chips". A name given explicitly wins over the caption.
    const Case cases[] = {
        {quarvel::platform::PushButtonKind{}, "&Add to Clip Board", "", "Add to Clip Board"},
        {quarvel::platform::PushButtonKind{}, "About", "", "About"},
        {quarvel::platform::PushButtonKind{}, "Fish && &Chips", "", "Fish & Chips"},
        {quarvel::platform::PushButtonKind{}, "Odd&", "", "Odd"},
        {quarvel::platform::LabelKind{}, "Tom & Jerry", "", "Tom & Jerry"},         // a label shows "&" as it is
        {quarvel::platform::TextBoxKind{}, "Dravik: www.drv.example\r\n", "", ""},  // a text box's text is no name
        {quarvel::platform::TextBoxKind{}, "text", "Routine text", "Routine text"},
        {quarvel::platform::PushButtonKind{}, "&Quit", "Leave", "Leave"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        quarvel::platform::ControlSpec spec;
        spec.kind = c.kind;
        spec.text = c.text;
        spec.accessibleName = c.name;
        CHECK(quarvel::platform::AccessibleName(spec) == c.expected);
    }
}

TEST_CASE("a print job's thread that cannot start is error 482, not a system error") {
    // In a child process of its own, whose address space has no room left
    // for a thread's stack. A thread of this process runs as the child is
    // made, as other tests' threads may: the child's C library keeps its
    // stack for the child's next thread.
    std::promise<void> release;
    std::thread running([done = release.get_future()] { done.wait(); });
    const pid_t child = fork();
    if (child != 0) {
        release.set_value();
        running.join();
    }
    REQUIRE(child >= 0);
    if (child == 0) {
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + 512 * 1024;
        // Under the address sanitizer, a thread's first instrumented call
        // maps a second stack, the use-after-return check's own (11 MB),
        // and the sanitizer ends the process when there is no room for it:
        // a thread started on a stack the C library kept would end the
        // child before the print job's thread is tried. The check is off
        // in the child.
#if defined(__SANITIZE_ADDRESS__)
        __asan_option_detect_stack_use_after_return = 0;
#endif
        const rlimit limit{room, room};
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
        // The C library keeps the stacks of threads that have ended for new
        // ones: threads that never end take them first, each running before
        // the next is started.
        bool full = false;
        for (int i = 0; i < 256 && !full; ++i) {
            try {
                std::promise<void> running;
                std::future<void> started = running.get_future();
                std::thread([running = std::move(running)]() mutable {
                    running.set_value();
                    for (;;) pause();
                }).detach();
                started.wait();
            } catch (const std::system_error&) {
                full = true;
            }
        }
        if (!full) _exit(3);
        try {
            quarvel::platform::PrintJobThread worker([] {});
            _exit(1);  // it started after all
        } catch (const quarvel::RuntimeError& e) {
            _exit(e.Number() == quarvel::kPrinterError &&
                          e.Description().find("the print job cannot start") != std::string::npos
                      ? 0
                      : 2);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    REQUIRE(waitpid(child, &status, 0) == child);
    REQUIRE(WIFEXITED(status));
    INFO("1: a thread started after all; 2: another error escaped; 3: no limit could be set, or it left room");
    CHECK(WEXITSTATUS(status) == 0);
}

TEST_CASE("the printed page: tabs to their stops, long lines wrapped at words, as many lines as fit") {
    struct Case {
        const char* name;
        std::string text;
        quarvel::platform::PageRoom room;
        std::vector<std::vector<std::string>> pages;  // each page's lines
    };
    const Case cases[] = {
        {"a tab goes to the next stop of eight", "a\tb\n\tc", {20, 10}, {{"a       b", "        c"}}},
        {"a line that fits stays whole", "ld a,1 ; x", {10, 10}, {{"ld a,1 ; x"}}},
        {"wrapped after the last space that fits", "ld hl,1 ; the row", {12, 10}, {{"ld hl,1 ; ", "the row"}}},
        {"a space just past the columns breaks there, and goes", "abcd efgh", {4, 10}, {{"abcd", "efgh"}}},
        {"with no space, where the columns end", "abcdefghij", {4, 10}, {{"abcd", "efgh", "ij"}}},
        {"a mark stays on its letter and takes no column",
         "e\u0301e\u0301e\u0301e\u0301",
         {2, 10},
         {{"e\u0301e\u0301", "e\u0301e\u0301"}}},
        {"a NUL shows as its picture", std::string("a\0b", 3), {10, 10}, {{"a\u2400b"}}},
        {"a mark that starts a line is a column of its own", "ab\n\u0301cd", {3, 10}, {{"ab", "\u0301cd"}}},
        {"the page number's lines left free, then a page more", "1\n2\n3\n4", {10, 4}, {{"1", "2"}, {"3", "4"}}},
        {"nothing is a blank page", "", {10, 4}, {{""}}},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        const std::vector<quarvel::platform::PrintedPage> pages = quarvel::platform::LayOutPages(c.text, c.room);
        REQUIRE(pages.size() == c.pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            CHECK(pages[i].number == static_cast<int>(i) + 1);
            CHECK(pages[i].lines == c.pages[i]);
        }
    }
    // The room from the paper: A4 at 72 units to the inch, a column of 6.
    const double perMm = 72 / 25.4;
    const quarvel::platform::PageRoom a4 = quarvel::platform::RoomOnPage(210 * perMm, 297 * perMm, perMm, 6.0);
    CHECK(a4.columns == 80);  // (210 - 40) mm, 481.9 points
    CHECK(a4.lines == 60);    // (297 - 40) mm, 728.5 points, 12 a line
}
