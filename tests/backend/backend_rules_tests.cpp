// The rules both backends share, tested once here through small stand-ins for
// a backend's controls: what a text box gives back, which handlers a window
// accepts, what closing a window means, how a list's font is chosen, when a
// printer document is sent, and how a print job runs and reports.

#include <doctest/doctest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "errors/runtime_error.h"
#include "fake_text_box.h"
#include "platform/buffered_printer.h"
#include "platform/controls.h"
#include "platform/form_window.h"
#include "platform/list_font.h"
#include "platform/print_job.h"

using namespace std::string_literals;
using quarvel::platform::LineBreak;

// Each case runs the same steps twice, once per form in which a backend shows its breaks: load,
// read back untouched, type, read again. The results must not depend on the shown form, so the box
// has to turn its own break back into the style it took from the given text.
TEST_CASE("a text box gives back what it was given until edited, then its text in the given text's breaks") {
    struct Case {
        const char* name;
        std::string given;
        // It matters only where the given text has no break to copy. In the cases that do have
        // one, it differs from the text's first break, so a box that wrongly used its own style
        // would fail them.
        LineBreak native;   // the backend's own break
        std::string typed;  // as the box shows it, with "|" for its line break
        std::string edited;
    };
    // The first break alone sets the style: "a\nb\r\nc\rd" starts with LF, so "a|b" typed over it
    // comes back as "a\nb". The strings with a NUL carry the s suffix, because a plain literal
    // turned into a std::string would end at the NUL.
    const Case cases[] = {
        {"CR LF", "a\r\nb\r\n", LineBreak::Lf, "a|b|c", "a\r\nb\r\nc"},
        {"LF", "a\nb\n", LineBreak::CrLf, "a|b|c", "a\nb\nc"},
        {"lone CR", "a\rb", LineBreak::CrLf, "a|b|c", "a\rb\rc"},
        {"mixed: the first break rules", "a\nb\r\nc\rd", LineBreak::CrLf, "a|b", "a\nb"},
        {"mixed, CR LF first", "a\r\nb\nc", LineBreak::Lf, "a|b", "a\r\nb"},
        {"no break: the backend's own (LF)", "ret", LineBreak::Lf, "ret|x", "ret\nx"},
        {"no break: the backend's own (CR LF)", "ret", LineBreak::CrLf, "ret|x", "ret\r\nx"},
        {"a break at the very end", "a\r\n", LineBreak::Lf, "a|", "a\r\n"},
        {"NUL and markup kept", "<b>\0</b>\n"s, LineBreak::CrLf, "<b>\0</b>||"s, "<b>\0</b>\n\n"s},
        {"empty", "", LineBreak::CrLf, "", ""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        for (const std::string shownBreak : {"\r\n", "\xE2\x80\xA9"}) {  // as the edit control and as Qt show it
            FakeTextBox box(c.native, shownBreak);
            box.SetText(c.given);
            // Nothing has been typed yet, so even mixed breaks must come back byte for byte; text
            // rebuilt from what the box shows would have them all in one style.
            CHECK(box.Text() == c.given);
            box.Type(quarvel::platform::ReplaceAll(c.typed, "|", shownBreak));
            CHECK(box.Text() == c.edited);
        }
    }
}

TEST_CASE("a text with no break, given after one with breaks, is edited in the backend's own breaks") {
    for (const LineBreak native : {LineBreak::CrLf, LineBreak::Lf}) {
        CAPTURE(static_cast<int>(native));
        FakeTextBox box(native, "|");
        // The first text uses the style that is not the box's own. If the box still remembered it
        // after the second SetText, the native CR LF run would give "ret\nx" instead of
        // "ret\r\nx".
        box.SetText(native == LineBreak::CrLf ? "a\nb\n" : "a\r\nb\r\n");
        box.SetText("ret");
        box.Type("ret|x");
        CHECK(box.Text() == (native == LineBreak::CrLf ? "ret\r\nx" : "ret\nx"));
    }
}

TEST_CASE("a text box's selection is clamped, and a whole selection gives the exact text") {
    FakeTextBox box(LineBreak::CrLf, "|");
    box.SetText("ab\ncd\r\nef");  // shown as "ab|cd|ef", LF style
    // The length counts characters as shown, with each break as the one "|": two letters, a break,
    // two letters, a break, two letters.
    REQUIRE(box.TextLength() == 8);

    box.SetSelection(0, box.TextLength());
    CHECK(box.SelectedText() == "ab\ncd\r\nef");  // exactly as given, mixed breaks and all

    // The second argument is a length, not an end: three characters from position 1 are "b|c".
    // Only part of the text is selected, so its break is written in the style of the first one
    // given, LF.
    box.SetSelection(1, 3);
    CHECK(box.SelectedText() == "b\nc");  // a part, in the loaded style

    // Six is inside the eight characters, but 6 + 100 is not, so only the end is pulled back, to
    // 8. In the next call the start lies past the end too, and both become 8: an empty selection,
    // not an error.
    box.SetSelection(6, 100);
    CHECK(box.selStart == 6);
    CHECK(box.selEnd == 8);
    box.SetSelection(100, 5);
    CHECK(box.selStart == 8);
    CHECK(box.selEnd == 8);
    CHECK(box.SelectedText().empty());

    // After an edit the text as given no longer stands for the box's content, so selecting
    // everything must now give the typed text, still with the LF learnt from the first load.
    box.Type("x|y");
    box.SetSelection(0, box.TextLength());
    CHECK(box.SelectedText() == "x\ny");
}

TEST_CASE("a text box that cannot hold a text keeps what it had, and its memory of it") {
    FakeTextBox box(LineBreak::Lf, "\n");
    box.SetText("a\r\nb");
    // From here on the box refuses a new text. The refused one has a lone CR, so if its style were
    // remembered before the refusal, the later edit would come back with CR instead of CR LF.
    box.full = true;
    CHECK_THROWS_AS(box.SetText("other\rtext"), quarvel::RuntimeError);
    CHECK(box.Text() == "a\r\nb");
    box.Type("a\nb\nc");
    CHECK(box.Text() == "a\r\nb\r\nc");
}

namespace {

class FakeButton final : public quarvel::platform::PushButton {
public:
    // A known text, by which the test of Take can tell that it was handed this very button.
    std::string Caption() const override { return "caption"; }
    void SetCaption(std::string_view) override {}
};

class FakeLabel final : public quarvel::platform::Label {
public:
    std::string Caption() const override { return {}; }
    void SetCaption(std::string_view) override {}
};

// Keeps what the shared Desktop code passes down to a backend: the prompts shown, without their
// titles, and how often the program was ended. The other hooks do nothing, since the windows in
// these tests are built directly and not through NewWindow.
class RecordingDesktop : public quarvel::platform::Desktop {
public:
    std::vector<std::string> messages;
    int ended = 0;
    std::unique_ptr<quarvel::platform::Window> NewWindowImpl(const quarvel::platform::WindowSpec&,
                                                             quarvel::platform::Handlers) override {
        return nullptr;
    }
    void ShowMessageImpl(std::string_view prompt, std::string_view) override { messages.emplace_back(prompt); }
    void SetClipboardTextImpl(std::string_view) override {}
    std::unique_ptr<quarvel::platform::Printer> DefaultPrinterImpl() override { return nullptr; }
    void EndProgramImpl() override { ++ended; }
    int RunImpl(quarvel::platform::Window&) override { return 0; }
};

// A window with a button "Command1" and a label "Label1".
class FakeWindow : public quarvel::platform::FormWindow {
public:
    FakeWindow(quarvel::platform::Desktop& desktop, quarvel::platform::Handlers handlers)
        : FormWindow(desktop, std::move(handlers)) {
        // The controls have to be added before CheckHandlers, which compares the handlers' names
        // with them. As the check is made in the constructor, a wrong handler means that no window
        // comes into being at all.
        AddControl("Command1", &button_);
        AddControl("Label1", &label_);
        CheckHandlers();
    }
    void Show() override {}
    void Hide() override {}
    using FormWindow::OnClick;
    using FormWindow::OnClosedBySystem;

private:
    FakeButton button_;
    FakeLabel label_;
};

}  // namespace

TEST_CASE("a window takes handlers only for controls that click, and says which one is wrong") {
    RecordingDesktop desktop;
    CHECK_NOTHROW(FakeWindow(desktop, {{"Command1", [] {}}}));
    CHECK_NOTHROW(FakeWindow(desktop, {}));
    struct Case {
        const char* name;
        const char* says;
    };
    const Case cases[] = {
        {"Command2", "a handler is given for Command2, which no control is named"},
        {"command1", "a handler is given for command1, which no control is named"},
        {"Label1", "a handler is given for Label1, which never clicks"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // A correct handler is passed along with the wrong one, so the message must pick out the
        // right name. Names are compared exactly, letter case included: "command1" does not find
        // Command1.
        CHECK_THROWS_WITH_AS(FakeWindow(desktop, {{"Command1", [] {}}, {c.name, [] {}}}), c.says, std::logic_error);
    }
}

// Each kind offers only what it does: asking a kind for what it cannot do
// does not compile.
template <class Kind>
constexpr bool kHasText = requires(Kind& control) {
    // The call depends on the template's parameter, so for a kind without it the constraint is
    // simply false; written for a fixed type outside a template, the missing member would be a
    // compile error.
    control.Text();  // reads its whole text
};
template <class Kind>
constexpr bool kTakesText = requires(Kind& control) {
    control.SetText("");  // has its whole text set
};
template <class Kind>
constexpr bool kHasSelection = requires(Kind& control) {
    control.SetSelection(0, 1);  // has a selection set
};
template <class Kind>
constexpr bool kHasCaption = requires(Kind& control) {
    control.SetCaption("");  // has its caption set
};
// These are checked by the compiler: giving a kind an operation it should lack, or taking away one
// it needs, stops the build here before a test runs.
static_assert(kHasText<quarvel::platform::TextBox> && kTakesText<quarvel::platform::TextBox> &&
              kHasSelection<quarvel::platform::TextBox>);
// A list box's text can be read as a whole but not set as a whole, which is why reading and
// setting are two separate questions.
static_assert(kHasText<quarvel::platform::ListBox> && !kTakesText<quarvel::platform::ListBox> &&
              !kHasSelection<quarvel::platform::ListBox>);
static_assert(!kHasText<quarvel::platform::PushButton> && !kHasSelection<quarvel::platform::PushButton> &&
              kHasCaption<quarvel::platform::PushButton>);
static_assert(!kHasText<quarvel::platform::Label> && !kHasSelection<quarvel::platform::Label> &&
              kHasCaption<quarvel::platform::Label>);
static_assert(!kHasText<quarvel::platform::PictureBox> && !kTakesText<quarvel::platform::PictureBox> &&
              !kHasCaption<quarvel::platform::PictureBox>);

TEST_CASE("a window gives each control by its name and kind once, and says what is wrong otherwise") {
    RecordingDesktop desktop;
    FakeWindow window(desktop, {});
    CHECK(window.Take<quarvel::platform::PushButton>("Command1").Caption() == "caption");
    struct Case {
        const char* name;
        // The kind asked for is a template argument and cannot be a value in the table, so each
        // case brings its whole call, run only inside the check.
        std::function<void()> take;
        const char* says;
    };
    const Case cases[] = {
        {"no such control", [&] { window.Take<quarvel::platform::PushButton>("Command9"); },
         "no control named Command9"},
        {"a name in another case", [&] { window.Take<quarvel::platform::PushButton>("command1"); },
         "no control named command1"},
        {"a label as a button", [&] { window.Take<quarvel::platform::PushButton>("Label1"); },
         "Label1 is a label, not a push button"},
        {"a button as a text box", [&] { window.Take<quarvel::platform::TextBox>("Command1"); },
         "Command1 is a push button, not a text box"},
    };
    // Command1 was already taken above when the last case asks for it as a text box, and the error
    // must still name the mismatch of kinds.
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK_THROWS_WITH_AS(c.take(), c.says, std::logic_error);
    }
}

TEST_CASE("a click runs its control's handler, and an error in it is reported") {
    RecordingDesktop desktop;
    int clicks = 0;
    FakeWindow window(desktop, {{"Command1", [&] {
                                     ++clicks;
                                     throw quarvel::RuntimeError(53, "File not found");
                                 }}});
    // The handler's error must not leave OnClick: it becomes a message on the desktop, with the
    // number, a blank line and the description. The count goes up before the throw, so it shows
    // that the handler did run.
    window.OnClick("Command1");
    window.OnClick("Label1");  // no handler: nothing happens
    CHECK(clicks == 1);
    REQUIRE(desktop.messages.size() == 1);
    CHECK(desktop.messages[0] == "Run-time error '53':\n\nFile not found");
}

TEST_CASE("once the program is ending, no click runs its handler") {
    RecordingDesktop desktop;
    int clicks = 0;
    FakeWindow window(desktop, {{"Command1", [&] {
                                     ++clicks;
                                     desktop.ShowMessage("acted", "after the end");
                                 }}});
    window.OnClick("Command1");
    CHECK(clicks == 1);
    // The desktop's own hook only counts the call, so it is the shared code that must remember the
    // ending and hold back the second click. The handler would leave two traces, a count and a
    // message, and both are checked.
    desktop.EndProgram();
    window.OnClick("Command1");
    CHECK(clicks == 1);
    CHECK(desktop.messages.size() == 1);
}

TEST_CASE("closing the main window ends the program; closing another one ends only that window") {
    RecordingDesktop desktop;
    FakeWindow other(desktop, {});
    // The result and WasClosedBySystem agree: true for a window that is closed by itself, false
    // for the main one, whose closing is passed on as the end of the program instead.
    CHECK(other.OnClosedBySystem());
    CHECK(other.WasClosedBySystem());
    CHECK(desktop.ended == 0);

    FakeWindow main(desktop, {});
    // What closing means depends on this call, so it has to come before the close; without it this
    // window would be treated like the other one.
    main.MakeMain();
    CHECK_FALSE(main.OnClosedBySystem());
    CHECK(desktop.ended == 1);
    CHECK_FALSE(main.WasClosedBySystem());
}

TEST_CASE("a list's font is the largest, in quarter points down to 6, at which every entry fits") {
    // Entries 10 pixels wide per point, 2 pixels high per point; ten of them.
    const auto measure = [](double points) {
        // Both sizes are rounded down, as whole pixels: at 9.75 points the widest entry is 97
        // wide, not 97.5, and an entry 19 high, not 19.5.
        return quarvel::platform::ListMeasure{.widest = std::floor(points * 10),
                                              .entryHeight = static_cast<int>(points * 2)};
    };
    struct Case {
        const char* name;
        double start;
        quarvel::platform::ListRoom room;
        double points;
    };
    // In the third case, 10 points needs 10 x 20 = 200 of 190 pixels in height, so the scroll bar
    // leaves 110 - 4 - 20 = 86 for a width of 100. At 9.75 the height is exactly 190, the bar
    // goes, and 97 fits in 106. With the bar at every size, 8.75 gives 87 and fails, and 8.5 gives
    // 85 and fits in 86.
    const Case cases[] = {
        {"fits at once", 9, {.width = 100, .height = 500, .margins = 4, .scrollBarWidth = 17, .entries = 10}, 9},
        {"shrinks until it fits",
         9,
         {.width = 84, .height = 500, .margins = 4, .scrollBarWidth = 17, .entries = 10},
         8},
        {"a scroll bar's share counts while the entries overflow",
         10,
         {.width = 110, .height = 190, .margins = 4, .scrollBarWidth = 20, .entries = 10},
         9.75},
        {"with a scroll bar at every size",
         10,
         {.width = 110, .height = 50, .margins = 4, .scrollBarWidth = 20, .entries = 10},
         8.5},
        {"never below 6", 9, {.width = 20, .height = 500, .margins = 4, .scrollBarWidth = 17, .entries = 10}, 6},
        {"started below 6, kept",
         5,
         {.width = 20, .height = 500, .margins = 4, .scrollBarWidth = 17, .entries = 10},
         5},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        CHECK(quarvel::platform::FitListFont(c.start, c.room, measure) == doctest::Approx(c.points));
    }
}

namespace {

class RecordingPrinter : public quarvel::platform::BufferedPrinter {
public:
    // One entry for each call of Send, so the number of entries shows whether a document went out
    // whole or in pieces.
    std::vector<std::string> sent;

protected:
    void Send(const std::string& text) override { sent.push_back(text); }
};

}  // namespace

TEST_CASE("a printer document is sent whole at its end, its line breaks as LF") {
    RecordingPrinter printer;
    // The two pieces hold CR LF, a lone CR and LF between them, and all become LF. Nothing is
    // added where one piece meets the next.
    printer.Print("ld a,1\r\n");
    printer.Print("ret\rnop\n");
    CHECK(printer.sent.empty());
    printer.EndDoc();
    REQUIRE(printer.sent.size() == 1);
    CHECK(printer.sent[0] == "ld a,1\nret\nnop\n");
}

TEST_CASE("a print job's progress: laying out is the first half, sending the second, and it never goes back") {
    struct Step {
        const char* name;
        std::function<void(quarvel::platform::PrintProgress&)> report;
        const char* says;
        int permille;
    };
    // The steps are reported in turn to one progress object, so their order counts. Three pages of
    // 12 are a quarter of the first 500: 125. Sending 160 of 400 adds 200 to 500: 700, shown as
    // 70%. A total of 0 pages gives 0 rather than a division by zero, and waiting or cancelling
    // changes the words but not the number.
    const Step steps[] = {
        {"before anything", [](quarvel::platform::PrintProgress&) {}, "Preparing the document", 0},
        {"pages not yet counted", [](quarvel::platform::PrintProgress& p) { p.LayingOut(0, 0); },
         "Laying out the pages", 0},
        {"no page yet", [](quarvel::platform::PrintProgress& p) { p.LayingOut(0, 12); }, "Laying out page 0 of 12", 0},
        {"a quarter laid out", [](quarvel::platform::PrintProgress& p) { p.LayingOut(3, 12); },
         "Laying out page 3 of 12", 125},
        {"all laid out", [](quarvel::platform::PrintProgress& p) { p.LayingOut(12, 12); }, "Laying out page 12 of 12",
         500},
        {"sending begins", [](quarvel::platform::PrintProgress& p) { p.Sending(0, 400); },
         "Sending to the printer: 50%", 500},
        {"sent in part", [](quarvel::platform::PrintProgress& p) { p.Sending(160, 400); },
         "Sending to the printer: 70%", 700},
        {"a moment's wait is not told", [](quarvel::platform::PrintProgress& p) { p.WaitingForServer(0); },
         "Sending to the printer: 70%", 700},
        {"the server keeps it waiting", [](quarvel::platform::PrintProgress& p) { p.WaitingForServer(5); },
         "Sending to the printer: 70%, waiting for the print server (5 s)", 700},
        {"the server answers again", [](quarvel::platform::PrintProgress& p) { p.WaitingForServer(0); },
         "Sending to the printer: 70%", 700},
        {"all sent", [](quarvel::platform::PrintProgress& p) { p.Sending(400, 400); }, "Sending to the printer: 100%",
         1000},
        {"cancelled", [](quarvel::platform::PrintProgress& p) { p.Cancel(); }, "Cancelling", 1000},
    };
    quarvel::platform::PrintProgress progress;
    int before = 0;
    for (const Step& step : steps) {
        CAPTURE(step.name);
        step.report(progress);
        CHECK(progress.Describe() == step.says);
        CHECK(progress.Permille() == step.permille);
        CHECK(progress.Permille() >= before);
        before = progress.Permille();
    }
    // Every page of a long document, then every piece sent: up all the way,
    // never past the end.
    quarvel::platform::PrintProgress job;
    before = 0;
    // The 37 pages do not divide 500 evenly, so rounding is tried at each page; it may neither
    // step back nor pass the half.
    for (int page = 0; page <= 37; ++page) {
        job.LayingOut(page, 37);
        CHECK(job.Permille() >= before);
        CHECK(job.Permille() <= 500);
        before = job.Permille();
    }
    // The last value of the layout is carried over in `before`, so the first report, with nothing
    // sent, must not fall below where the pages ended.
    for (std::size_t sent = 0; sent <= 1000; sent += 7) {
        job.Sending(sent, 1000);
        CHECK(job.Permille() >= before);
        CHECK(job.Permille() <= 1000);
        before = job.Permille();
    }
}

namespace {

// A progress window that waits for the job, or, as when the program is
// ending, returns at once.
class WaitingWindow : public quarvel::platform::ProgressWindow {
public:
    bool programEnding = false;
    int waits = 0;
    int endedWithoutJob = 0;
    // What the backend does as the program ends without the job: here, as
    // the system's call holding the job would at last, lets it go.
    std::function<void()> onEndWithoutJob = [] {};

    // Counts the wait in either mode, then returns at once if the program is ending, with the job
    // possibly still running. Otherwise it polls until the job has ended; the ten seconds keep a
    // job that never does from hanging the tests.
    void WaitFor(quarvel::platform::PrintProgress&, const std::function<bool()>& ended) override {
        ++waits;
        if (programEnding) return;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ended() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void EndWithoutJob() override {
        ++endedWithoutJob;
        onEndWithoutJob();
    }
};

}  // namespace

TEST_CASE("a print job runs off the caller's thread while its window waits, and its error reaches the caller") {
    WaitingWindow window;
    quarvel::platform::PrintJob job(window);
    // A default id belongs to no thread, so a changed one proves that the work ran. It needs no
    // lock, as it is read only after Run has come back from a finished job.
    std::thread::id ranOn;
    job.Run([&](quarvel::platform::PrintProgress& progress) {
        ranOn = std::this_thread::get_id();
        progress.LayingOut(1, 1);
    });
    CHECK(window.waits == 1);
    CHECK(ranOn != std::thread::id());
    CHECK(ranOn != std::this_thread::get_id());

    // An exception that left a std::thread's function would terminate the program, so Run has to
    // carry it over and throw it again here, with its type and text kept. The same job object
    // serves for this second run.
    CHECK_THROWS_WITH_AS(job.Run([](quarvel::platform::PrintProgress&) {
        throw quarvel::RuntimeError(quarvel::kPrinterError, "Printer error: refused");
    }),
                         "Printer error: refused", quarvel::RuntimeError);
}

TEST_CASE("a print job is cancelled when the program ends while it runs, and the caller waits for its thread") {
    WaitingWindow window;
    // WaitFor now returns while the work is still going on, which is how Run learns that it must
    // cancel.
    window.programEnding = true;
    quarvel::platform::PrintJob job(window);
    std::atomic<bool> sawCancel{false}, finished{false};
    job.Run([&](quarvel::platform::PrintProgress& progress) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The work ends only on the cancel; should none come, it gives up after ten seconds and
        // sawCancel stays false, so the test fails instead of hanging.
        while (!progress.Cancelled() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sawCancel = progress.Cancelled();
        finished = true;
    });
    CHECK(sawCancel);
    CHECK(finished);                     // Run returned only once the work had
    CHECK(window.endedWithoutJob == 0);  // it stopped when told
}

TEST_CASE("a job held in a call that does not return, as the program ends, is left: the program ends without it") {
    WaitingWindow window;
    window.programEnding = true;
    std::mutex mutex;
    std::condition_variable changed;
    bool letGo = false;
    // Called once the cancel has not helped. A real backend could end the process here; this one
    // releases the work, so that its thread can finish before the locals it refers to are gone.
    window.onEndWithoutJob = [&] {
        // The flag is set under the mutex, so the change cannot slip in between the waiting
        // thread's look at it and its going to sleep, where the notification would be lost.
        const std::lock_guard<std::mutex> lock(mutex);
        letGo = true;
        changed.notify_all();
    };
    quarvel::platform::PrintJob job(window);
    bool cancelledWhenLetGo = false;
    job.Run([&](quarvel::platform::PrintProgress& progress) {
        // The system's call: it heeds no cancel, and returns only when let go.
        std::unique_lock<std::mutex> lock(mutex);
        // The condition also covers a release that comes before the work gets here: letGo is then
        // already true and it does not wait at all.
        changed.wait(lock, [&] { return letGo; });
        cancelledWhenLetGo = progress.Cancelled();
    });
    CHECK(window.endedWithoutJob == 1);
    // Shows the order: the job was told to cancel first, and left behind only after that.
    CHECK(cancelledWhenLetGo);
}
