// Printing through a real CUPS server: run by CTest with a private server
// whose default queue writes each job's PDF into the server's folder, a queue
// that is stopped and one that refuses jobs (tests/print/cups_server.sh).

#include <cups/cups.h>
#include <dlfcn.h>
#include <doctest/doctest.h>
#include <signal.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "main_window.h"
#include "routines/loader.h"
#include "routines/unicode_text.h"

namespace fs = std::filesystem;

namespace {

// CUPS fails to copy a destination only when it cannot allocate memory,
// which a test cannot make happen: this program stands in for that one
// function, in front of the library, and fails it for the printing module
// (not for the library itself) while failCopyDest is set.
bool failCopyDest = false;

// A step of the print job that a test holds, so that the job stays in that
// phase for as long as the test needs, on any machine: while the gate is
// closed, the job's thread waits each time it comes there, until the test
// opens it. A gate left closed opens by itself after a minute, so that a
// failing test ends; that counts as a failure of its own (TimedOut).
class Gate {
public:
    // Closed once `passes` more steps have gone through.
    void Close(int passes = 0) {
        const std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
        passesLeft_ = passes;
    }
    void Open() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    bool TimedOut() const { return timedOut_; }

    // On the job's thread, at the step.
    void Pass() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (open_) return;
        if (passesLeft_ > 0) {
            --passesLeft_;
            return;
        }
        if (!opened_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; })) {
            timedOut_ = true;
            open_ = true;
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = true;
    int passesLeft_ = 0;
    std::atomic<bool> timedOut_{false};
};

// Held before each piece of the document is sent.
Gate sendingGate;
// Held as each line of a page is drawn.
Gate layoutGate;

bool CalledFromPrintingModule(const void* returnAddress) {
    Dl_info caller{};
    return dladdr(returnAddress, &caller) != 0 && caller.dli_fname != nullptr &&
           std::string(caller.dli_fname).find("libquarvel-cups") != std::string::npos;
}

}  // namespace

extern "C" int cupsCopyDest(cups_dest_t* dest, int num_dests, cups_dest_t** dests) {
    if (failCopyDest && CalledFromPrintingModule(__builtin_return_address(0))) {
        return num_dests;  // what CUPS gives when it could not copy
    }
    using Real = int (*)(cups_dest_t*, int, cups_dest_t**);
    static const auto real =
        reinterpret_cast<Real>(dlsym(dlopen("libcups.so.2", RTLD_NOLOAD | RTLD_LAZY), "cupsCopyDest"));
    if (real == nullptr) std::abort();  // the module that calls this has the library loaded
    return real(dest, num_dests, dests);
}

// A print server that goes away just as the printing module asks it for the
// printer: what a test sets here runs before that question and after it.
std::function<void()> beforeAskingForPrinter, afterAskingForPrinter;

extern "C" cups_dest_t* cupsGetNamedDest(http_t* http, const char* name, const char* instance) {
    const bool module = CalledFromPrintingModule(__builtin_return_address(0));
    if (module && beforeAskingForPrinter) beforeAskingForPrinter();
    using Real = cups_dest_t* (*)(http_t*, const char*, const char*);
    static const auto real =
        reinterpret_cast<Real>(dlsym(dlopen("libcups.so.2", RTLD_NOLOAD | RTLD_LAZY), "cupsGetNamedDest"));
    if (real == nullptr) std::abort();
    cups_dest_t* const dest = real(http, name, instance);
    if (module && afterAskingForPrinter) afterAskingForPrinter();
    return dest;
}

extern "C" http_status_t cupsWriteRequestData(http_t* http, const char* buffer, size_t length) {
    if (CalledFromPrintingModule(__builtin_return_address(0))) sendingGate.Pass();
    using Real = http_status_t (*)(http_t*, const char*, size_t);
    static const auto real =
        reinterpret_cast<Real>(dlsym(dlopen("libcups.so.2", RTLD_NOLOAD | RTLD_LAZY), "cupsWriteRequestData"));
    if (real == nullptr) std::abort();
    return real(http, buffer, length);
}

// Qt makes the PDF on any machine; a document that cannot be started is
// one more failure a test has to make happen: while failPdfBegin is set, a
// painter cannot begin on a PDF writer.
bool failPdfBegin = false;

bool QPainter::begin(QPaintDevice* device) {
    if (failPdfBegin && dynamic_cast<QPdfWriter*>(device) != nullptr) return false;
    using Real = bool (*)(QPainter*, QPaintDevice*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_ZN8QPainter5beginEP12QPaintDevice"));
    if (real == nullptr) std::abort();
    return real(this, device);
}

// A page after the first that cannot be started, while failPdfNewPage is
// set (it is read on the job's thread).
std::atomic<bool> failPdfNewPage{false};

bool QPdfWriter::newPage() {
    if (failPdfNewPage) return false;
    using Real = bool (*)(QPdfWriter*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_ZN10QPdfWriter7newPageEv"));
    if (real == nullptr) std::abort();
    return real(this);
}

// The print job draws each line of its pages, on its own thread: there the
// layout gate holds it.
void QPainter::drawText(const QPointF& at, const QString& text) {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) layoutGate.Pass();
    using Real = void (*)(QPainter*, const QPointF&, const QString&);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "_ZN8QPainter8drawTextERK7QPointFRK7QString"));
    if (real == nullptr) std::abort();
    real(this, at, text);
}

namespace {

std::string Output(const std::string& command) {
    std::string out;
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    REQUIRE(pipe != nullptr);
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) out.append(buffer.data(), n);
    return out;
}

// The test's print server writes each job's PDF into printed/ beside its socket.
fs::path PdfFolder() { return fs::path(std::getenv("CUPS_SERVER")).parent_path() / "printed"; }

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The jobs the server has had, finished or not: each one's id and state. A
// server that does not answer fails the test, rather than seem to have had
// none.
struct Job {
    int id;
    ipp_jstate_t state;
};
std::vector<Job> Jobs() {
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    INFO("the print server's jobs: " << cupsLastErrorString());
    REQUIRE(count >= 0);
    std::vector<Job> all;
    for (int i = 0; i < count; ++i) all.push_back({jobs[i].id, jobs[i].state});
    cupsFreeJobs(count, jobs);
    return all;
}

int JobCount() { return static_cast<int>(Jobs().size()); }

// The id of the newest job the server knows of.
int LastJobId() {
    int last = 0;
    for (const Job& job : Jobs()) last = std::max(last, job.id);
    return last;
}

// The states of the jobs the server has had since the one with this id.
std::vector<ipp_jstate_t> JobsSince(int lastId) {
    std::vector<ipp_jstate_t> states;
    for (const Job& job : Jobs())
        if (job.id > lastId) states.push_back(job.state);
    return states;
}

// Waits, up to half a minute, until each job since the one with this id has
// been cancelled, aborted or printed.
void WaitUntilSettled(int lastId) {
    const auto settled = [](ipp_jstate_t state) {
        return state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_COMPLETED;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::vector<ipp_jstate_t> states = JobsSince(lastId);
        if (!states.empty() && std::all_of(states.begin(), states.end(), settled)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// No job since the one with this id will print: there is none, or each one
// was cancelled, or aborted (a document the server never got whole).
bool NothingPrintsSince(int lastId) {
    for (const ipp_jstate_t state : JobsSince(lastId))
        if (state != IPP_JSTATE_CANCELED && state != IPP_JSTATE_ABORTED) return false;
    return true;
}

// One job was taken since the one with this id and is printing or printed;
// it is cancelled now, sparing the server a long document no test reads.
bool OneJobTakenSince(int lastId) {
    const std::vector<ipp_jstate_t> states = JobsSince(lastId);
    const bool taken = states.size() == 1 && states[0] != IPP_JSTATE_CANCELED && states[0] != IPP_JSTATE_ABORTED;
    cupsCancelJob2(CUPS_HTTP_DEFAULT, nullptr, -1, 0);  // every job not yet done: the tests' own server
    return taken;
}

// The PDF documents, as text after "pages N\n", that pass the test; each is
// removed once read. Waits until `count` have arrived, or `seconds` (0: looks
// once).
template <typename Wanted>
std::vector<std::string> TakeDocuments(Wanted wanted, size_t count, int seconds = 60) {
    std::vector<std::string> documents;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (bool first = true; documents.size() < count && (first || std::chrono::steady_clock::now() < deadline);
         first = false) {
        std::error_code error;
        for (const auto& file : fs::directory_iterator(PdfFolder(), error)) {
            if (file.path().extension() != ".pdf") continue;
            // A document still being written has no page count yet.
            const std::string pages =
                Output("pdfinfo " + Quoted(file.path()) + " 2>/dev/null | sed -n 's/^Pages: *//p'");
            if (pages.empty()) continue;
            const std::string text = Output("pdftotext -layout " + Quoted(file.path()) + " - 2>/dev/null");
            if (!wanted(file.path(), text)) continue;
            documents.push_back("pages " + pages + text);
            fs::remove(file.path());
        }
        if (documents.size() < count && seconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return documents;
}

// Documents whose text holds the mark.
std::vector<std::string> TakeDocuments(const std::string& mark, size_t count, int seconds = 60) {
    return TakeDocuments([&](const fs::path&, const std::string& text) { return text.find(mark) != std::string::npos; },
                         count, seconds);
}

// The document of one job (the test server's backend ends the file's name
// with its job id).
std::vector<std::string> TakeJob(int id) {
    const std::string ending = "-job_" + std::to_string(id) + ".pdf";
    return TakeDocuments(
        [&](const fs::path& file, const std::string&) {
            const std::string name = file.filename().string();
            return name.size() >= ending.size() &&
                   name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
        },
        1);
}

std::string Mark() {
    static int counter = 0;
    return "mark-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Whether no document holding the mark has printed, nor will: a document
// sent behind it to the default queue, which prints its jobs in order, has
// printed, and none before it held the mark. Waiting for nothing to come
// would count on the machine's pace.
bool NeverPrinted(const std::string& mark) {
    const std::string behind = Mark();
    const fs::path file = PdfFolder().parent_path() / (behind + ".pdf");
    {
        QPdfWriter writer(QString::fromStdString(file.string()));
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QString::fromStdString(behind));
    }
    const int job = cupsPrintFile("quarvel_pdf", file.c_str(), behind.c_str(), 0, nullptr);
    fs::remove(file);
    REQUIRE(job > 0);
    REQUIRE(TakeDocuments(behind, 1, 120).size() == 1);
    return TakeDocuments(mark, 1, 0).empty();
}

// Every message shown, one after another; "" when none.
std::string Shown(const MainWindow& main) {
    std::string all;
    for (const auto& message : main.desktop.messages) all += message.title + ": " + message.prompt + "\n";
    return all;
}

// Types a new mark into the text box, with the messages shown so far
// forgotten, and prints it; returns the mark.
std::string PrintNewMark(MainWindow& main) {
    main.desktop.messages.clear();
    const std::string mark = Mark();
    main.Type(QString::fromStdString(mark));
    main.Press("Print");
    return mark;
}

}  // namespace

TEST_CASE("printing: the text box's text is printed as one document on the default printer") {
    MainWindow main;
    struct Case {
        std::string name;
        std::string text;  // written to rand.txt and picked; the mark is its first line
        std::vector<std::string> lines;
        bool severalPages;
    };
    std::string longText;
    for (int i = 1; i <= 150; ++i) longText += "\tld a," + std::to_string(i) + "\r\n";
    const Case cases[] = {
        {"CR LF", "\tld hl,fill\r\n\tcall _flip\r\n\tret\r\n", {"ld hl,fill", "call _flip", "ret"}, false},
        {"lone CR and markup", "<b>x</b> &amp;\r\tret", {"<b>x</b> &amp;", "ret"}, false},
        {"longer than a page", longText, {"ld a,1", "ld a,75", "ld a,150"}, true},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        const std::string mark = Mark();
        main.folder.Write("rand.txt", "; " + mark + "\n" + c.text);
        main.Pick("Random Number");
        main.Press("Print");
        CHECK(Shown(main) == "");

        const std::vector<std::string> documents = TakeDocuments(mark, 1);
        REQUIRE(documents.size() == 1);
        const std::string& printed = documents[0];
        CAPTURE(printed);
        for (const std::string& line : c.lines) CHECK(printed.find(line) != std::string::npos);
        CHECK(printed.find("str(Printer.Page)") == std::string::npos);
        CHECK((printed.rfind("pages 1\n", 0) != 0) == c.severalPages);
    }
}

TEST_CASE("printing: the page is laid out as every backend lays it out") {
    // The Windows program's printout of the same text is measured the same
    // way (tests/win32/print_rules.sh).
    MainWindow main;
    std::ifstream fixture(QUARVEL_PAGE_LAYOUT, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(fixture), std::istreambuf_iterator<char>()};
    REQUIRE(!text.empty());
    main.folder.Write("rand.txt", text);
    main.Pick("Random Number");
    main.Press("Print");
    CHECK(Shown(main) == "");
    int measured = -1;
    const std::vector<std::string> printed = TakeDocuments(
        [&](const fs::path& file, const std::string& said) {
            if (said.find("; layout") == std::string::npos) return false;
            measured = std::system(("/usr/bin/python3 " QUARVEL_CHECK_PAGE_LAYOUT " " + Quoted(file)).c_str());
            return true;
        },
        1);
    REQUIRE(printed.size() == 1);
    CHECK(measured == 0);
}

TEST_CASE("printing: each press is a document of its own, and an edited or empty box prints too") {
    MainWindow main;
    const std::string mark = Mark();
    main.Type(QString::fromStdString("; " + mark + " edited"));
    const int before = JobCount();
    main.Press("Print");
    main.Press("Print");
    CHECK(JobCount() == before + 2);
    const std::vector<std::string> documents = TakeDocuments(mark, 2);
    CHECK(documents.size() == 2);
    for (const std::string& printed : documents) CHECK(printed.find(mark + " edited") != std::string::npos);
    CHECK(NeverPrinted(mark));  // no third

    const int jobs = JobCount();
    main.Type("");
    main.Press("Print");
    CHECK(Shown(main) == "");
    REQUIRE(JobCount() == jobs + 1);
    const std::vector<std::string> empty = TakeJob(LastJobId());
    REQUIRE(empty.size() == 1);
    CHECK(empty[0].rfind("pages 1\n", 0) == 0);
    CHECK(empty[0].find("mark") == std::string::npos);
}

TEST_CASE(
    "printing: a stopped queue, one refusing jobs, or a missing one named is error 482, and nothing else happens") {
    struct Case {
        std::vector<std::pair<const char*, std::string>> environment;  // names the queue to print on
        std::string says;
    };
    const std::string longName = "quarvel_" + std::string(300, 'n');
    const Case cases[] = {
        {{{"PRINTER", "quarvel_stopped"}}, "Printer error: the printer \"quarvel_stopped\" is stopped"},
        {{{"PRINTER", "quarvel_refusing"}},
         "Printer error: the printer \"quarvel_refusing\" did not take the document: "},
        {{{"PRINTER", "quarvel_nowhere"}},
         "Printer error: the printer \"quarvel_nowhere\", named by PRINTER, is not on the print server"},
        {{{"LPDEST", "quarvel_gone"}},
         "Printer error: the printer \"quarvel_gone\", named by LPDEST, is not on the print server"},
        // As CUPS reads them: LPDEST before PRINTER, even empty; an instance
        // the user has not defined is the printer itself.
        {{{"LPDEST", "quarvel_gone"}, {"PRINTER", "quarvel_nowhere"}},
         "Printer error: the printer \"quarvel_gone\", named by LPDEST, is not on the print server"},
        {{{"LPDEST", ""}, {"PRINTER", "quarvel_nowhere"}}, "Printer error: LPDEST is set, but names no printer"},
        {{{"PRINTER", "quarvel_stopped/draft"}}, "Printer error: the printer \"quarvel_stopped\" is stopped"},
        {{{"LPDEST", "quarvel_stopped/"}}, "Printer error: the printer \"quarvel_stopped\" is stopped"},
        // A name shown as file names are: nothing in it reorders or breaks
        // the message, and a long one is shortened.
        {{{"PRINTER", "quarvel\u202Eenoyreve\nX"}},
         "Printer error: the printer \"quarvel<U+202E>enoyreve<U+000A>X\", named by PRINTER, is not on the print "
         "server"},
        {{{"PRINTER", "quarvel\u0085x"}},
         "Printer error: the printer \"quarvel<U+0085>x\", named by PRINTER, is not on the print server"},
        {{{"PRINTER", longName}},
         "Printer error: the printer \"" + quarvel::ShownInMessage(longName) +
             "\", named by PRINTER, is not on the print server"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.says);
        MainWindow main;
        main.Pick("De to OP1");
        const std::string shown = main.Text();
        const int jobs = JobCount();
        for (const auto& [variable, value] : c.environment) setenv(variable, value.c_str(), 1);
        main.Press("Print");
        for (const auto& [variable, value] : c.environment) unsetenv(variable);

        REQUIRE(main.desktop.messages.size() == 1);
        CHECK(main.desktop.messages[0].title == "Quarvel");
        CHECK(main.desktop.messages[0].prompt.rfind(std::string("Run-time error '482':\n\n") + c.says, 0) == 0);
        CHECK(main.Text() == shown);
        CHECK(JobCount() == jobs);

        // The default printer still works afterwards.
        const std::string mark = PrintNewMark(main);
        CHECK(Shown(main) == "");
        CHECK(JobCount() == jobs + 1);
        CHECK(TakeDocuments(mark, 1).size() == 1);
    }
    CHECK(quarvel::ShownInMessage(longName).size() < 80);
}

TEST_CASE("printing: a printer named with an instance the user has not defined prints on that printer") {
    for (const char* variable : {"PRINTER", "LPDEST"}) {
        CAPTURE(variable);
        MainWindow main;
        setenv(variable, "quarvel_pdf/draft", 1);
        const std::string mark = PrintNewMark(main);
        unsetenv(variable);
        CHECK(Shown(main) == "");
        CHECK(TakeDocuments(mark, 1).size() == 1);
    }
}

TEST_CASE("printing without a print server is error 482, and nothing else happens") {
    // Run by CTest with CUPS_SERVER naming a socket nobody listens on.
    MainWindow main;
    main.Pick("De to OP1");
    main.Press("Print");
    REQUIRE(main.desktop.messages.size() == 1);
    CAPTURE(main.desktop.messages[0].prompt);
    const std::string server = std::getenv("CUPS_SERVER");
    CHECK(main.desktop.messages[0].prompt.rfind(
              "Run-time error '482':\n\nPrinter error: the print server (" + server + ") cannot be reached", 0) == 0);
    CHECK(main.Text() == RoutineFileText({"De to OP1", "De.txt"}));
}

TEST_CASE("printing: a destination CUPS cannot copy is error 482, and the next print works") {
    MainWindow main;
    main.Pick("De to OP1");
    failCopyDest = true;
    const int jobs = JobCount();
    main.Press("Print");
    failCopyDest = false;
    REQUIRE(main.desktop.messages.size() == 1);
    CAPTURE(main.desktop.messages[0].prompt);
    CHECK(main.desktop.messages[0].prompt.rfind(
              "Run-time error '482':\n\nPrinter error: the printer \"quarvel_pdf\" cannot be used: ", 0) == 0);
    CHECK(JobCount() == jobs);

    const std::string mark = PrintNewMark(main);
    CHECK(Shown(main) == "");
    CHECK(TakeDocuments(mark, 1).size() == 1);
}

TEST_CASE("printing: a document that cannot be made is error 482, and nothing is sent") {
    MainWindow main;
    main.Pick("De to OP1");
    const int jobs = JobCount();
    failPdfBegin = true;
    main.Press("Print");
    failPdfBegin = false;
    REQUIRE(main.desktop.messages.size() == 1);
    CHECK(main.desktop.messages[0].prompt ==
          "Run-time error '482':\n\nPrinter error: the document to print could not be started");
    CHECK(main.Text() == RoutineFileText({"De to OP1", "De.txt"}));
    CHECK(JobCount() == jobs);

    const std::string mark = PrintNewMark(main);
    CHECK(Shown(main) == "");
    CHECK(TakeDocuments(mark, 1).size() == 1);
}

TEST_CASE("printing: a page that cannot be started is error 482, and nothing is sent") {
    MainWindow main;
    const std::string mark = Mark();
    // Three pages' worth of lines, shown as a pick shows a routine.
    std::string text = "; " + mark + "\n";
    for (int line = 0; line < 150; ++line) text += "    ld a,(hl)\n";
    main.form.Window().Take<quarvel::platform::TextBox>("rouTxt").SetText(text);
    const int jobs = JobCount();
    failPdfNewPage = true;
    main.Press("Print");
    failPdfNewPage = false;
    REQUIRE(main.desktop.messages.size() == 1);
    CHECK(main.desktop.messages[0].prompt == "Run-time error '482':\n\nPrinter error: page 2 could not be started");
    CHECK(JobCount() == jobs);
    CHECK(NeverPrinted(mark));

    // The next print of it works, all its pages.
    main.desktop.messages.clear();
    main.Press("Print");
    CHECK(Shown(main) == "");
    const std::vector<std::string> documents = TakeDocuments(mark, 1);
    REQUIRE(documents.size() == 1);
    CHECK(documents[0].rfind("pages 3\n", 0) == 0);
}

namespace {

// A main window with a long routine picked, about 300 pages, whose first
// line is the mark; its print job can be held while it lays out (from the
// given number of paragraphs on) or before it sends a piece, for as long as
// the test needs. Both gates open when it goes.
struct LongJob {
    MainWindow main;
    const std::string mark = Mark();
    int lastJob = 0;  // the server's newest job before this one

    LongJob() {
        std::string text = "; " + mark + "\r\n";
        while (text.size() + 40 < quarvel::kMaxRoutineFileBytes) text += "\tld hl,(ix+12) ; the next row\r\n";
        main.folder.Write("rand.txt", text);
        main.Pick("Random Number");
        lastJob = LastJobId();
    }
    ~LongJob() {
        layoutGate.Open();
        sendingGate.Open();
        CHECK_FALSE(layoutGate.TimedOut());
        CHECK_FALSE(sendingGate.TimedOut());
    }
    LongJob(const LongJob&) = delete;
    LongJob& operator=(const LongJob&) = delete;

    // Held once the first pages are laid out (a page is about 60 lines).
    static void HoldLayout() { layoutGate.Close(200); }
    static void HoldSending() { sendingGate.Close(); }
};

// Watches a print job from inside its event loop, every 20 ms: `tick` is
// given the time since Print was pressed, and the progress dialog, which
// exists (hidden for the first half second) while the job runs; else null.
class JobWatch {
public:
    explicit JobWatch(std::function<void(qint64 ms, QProgressDialog* dialog)> tick) : tick_(std::move(tick)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QProgressDialog* job = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QProgressDialog*>(window)) job = dialog;
            }
            tick_(clock_.elapsed(), job);
        });
    }

    // Presses Print with the watch on; returns how long the press took.
    qint64 Print(MainWindow& main) {
        clock_.start();
        timer_.start();
        main.Press("Print");
        timer_.stop();
        return clock_.elapsed();
    }

private:
    std::function<void(qint64, QProgressDialog*)> tick_;
    QTimer timer_;
    QElapsedTimer clock_;
};

// Presses the dialog's Cancel as the window system delivers a click: to the
// dialog's window first, then to the button.
void ClickCancel(QProgressDialog* dialog) {
    QPushButton* cancel = dialog->findChild<QPushButton*>();
    REQUIRE(cancel != nullptr);
    REQUIRE(dialog->windowHandle() != nullptr);
    const QPoint at = cancel->mapTo(dialog, cancel->rect().center());
    QTest::mouseClick(dialog->windowHandle(), Qt::LeftButton, {}, at);
}

// The private print server's process (tests/print/cups_server.sh).
pid_t ServerPid() {
    const fs::path folder = fs::path(std::getenv("CUPS_SERVER")).parent_path();
    std::ifstream file(folder / "cupsd.pid");
    pid_t pid = 0;
    file >> pid;
    return pid;
}

// A process's start time (the 22nd field of its status), "" once it is gone.
std::string StartTime(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string status;
    std::getline(file, status);
    const std::size_t after = status.rfind(") ");  // after the name, which may hold spaces
    if (after == std::string::npos) return "";
    std::istringstream fields(status.substr(after + 2));
    std::string field;
    for (int number = 3; number <= 22; ++number) {  // the fields after the name start at the 3rd
        if (!(fields >> field)) return "";
    }
    return field;
}

// Whether the id still names the print server the test started: once the
// server has died its id is soon another program's, on a busy machine
// another test's, which must not be stopped or killed (cups_server.sh
// writes the server's start time beside its id).
bool IsServer(pid_t pid) {
    if (pid <= 0) return false;
    const fs::path folder = fs::path(std::getenv("CUPS_SERVER")).parent_path();
    std::ifstream file(folder / "cupsd.start");
    std::string started;
    file >> started;
    const std::string now = StartTime(pid);
    return !now.empty() && now == started;
}

}  // namespace

TEST_CASE("printing: a long job keeps the window answering, shows its progress, and Cancel sends nothing") {
    LongJob job;
    MainWindow& main = job.main;
    const int jobs = JobCount();
    // Held while it lays out the pages, for as long as the test takes.
    LongJob::HoldLayout();

    int ticks = 0;
    qint64 shownAfter = -1;
    QString label;
    JobWatch watch([&](qint64 ms, QProgressDialog* dialog) {
        ++ticks;
        if (shownAfter >= 0 || dialog == nullptr || !dialog->isVisible()) return;
        shownAfter = ms;
        label = dialog->labelText();
        QPushButton* cancel = dialog->findChild<QPushButton*>();
        REQUIRE(cancel != nullptr);
        CHECK(cancel->text().contains("Cancel"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        layoutGate.Open();
    });
    const qint64 took = watch.Print(main);

    CAPTURE(took);
    CAPTURE(shownAfter);
    CHECK(shownAfter >= 500);
    // Half a second, and not much more: a few seconds at most even in the
    // sanitizers' build on a busy machine, against the job's whole length.
    CHECK(shownAfter <= 3000);
    CHECK(label.startsWith("Laying out"));
    CHECK(ticks >= took / 100);  // the event loop went on turning all along
    CHECK(Shown(main) == "");    // cancelled is no error
    CHECK(JobCount() == jobs);
    CHECK(NothingPrintsSince(job.lastJob));
    CHECK(NeverPrinted(job.mark));
    // The window takes input again.
    main.Pick("De to OP1");
    CHECK(main.Text() == RoutineFileText({"De to OP1", "De.txt"}));
}

TEST_CASE("printing: the progress goes up through layout and sending, and never past the phase it is in") {
    LongJob job;
    // Each phase held until the watch has seen it.
    LongJob::HoldLayout();
    LongJob::HoldSending();
    int layingOut = 0, sending = 0, before = 0;
    bool backwards = false, past = false;
    JobWatch watch([&](qint64, QProgressDialog* dialog) {
        if (dialog == nullptr) return;
        const QString label = dialog->labelText();
        const int value = dialog->value();
        if (value < 0) return;  // no value given yet
        if (value < before) backwards = true;
        before = std::max(before, value);
        if (label.startsWith("Laying out page")) {
            ++layingOut;
            if (value > 500) past = true;
            layoutGate.Open();
        } else if (label.startsWith("Sending")) {
            ++sending;
            if (value < 500) past = true;
            sendingGate.Open();
        }
    });
    watch.Print(job.main);
    CHECK(Shown(job.main) == "");
    CHECK(layingOut > 0);
    CHECK(sending > 0);
    CHECK_FALSE(backwards);
    CHECK_FALSE(past);  // at most half while laying out, at least half while sending
    CHECK(OneJobTakenSince(job.lastJob));
}

TEST_CASE(
    "printing: Cancel clicked, or Escape pressed, as the window system delivers them while sending, sends nothing") {
    struct Case {
        const char* name;
        const char* when;  // the label that shows when Cancel is pressed
        bool escape;
        bool focusBehind = false;  // Qt's focus still on the main window, as a busy compositor leaves it
    };
    const Case cases[] = {
        {"a click while sending", "Sending", false},
        {"Escape while sending", "Sending", true},
        {"Escape while sending, Qt's focus not yet on the dialog", "Sending", true, true},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        LongJob job;
        LongJob::HoldSending();
        bool pressed = false;
        JobWatch watch([&](qint64, QProgressDialog* dialog) {
            if (pressed || dialog == nullptr || !dialog->isVisible() || !dialog->labelText().startsWith(c.when)) return;
            pressed = true;
            if (c.escape && c.focusBehind) {
                job.main.widget->windowHandle()->requestActivate();
                CHECK(
                    QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == job.main.widget->windowHandle(); }));
                QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
            } else if (c.escape) {
                // A user looks at the dialog first: it has the keyboard.
                dialog->activateWindow();
                CHECK(QTest::qWaitForWindowActive(dialog));
                QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
            } else {
                ClickCancel(dialog);
            }
            sendingGate.Open();
        });
        const qint64 took = watch.Print(job.main);
        CAPTURE(took);
        CHECK(pressed);
        CHECK(Shown(job.main) == "");  // cancelled is no error
        CHECK(NothingPrintsSince(job.lastJob));
        CHECK(NeverPrinted(job.mark));
    }
}

TEST_CASE("printing: while a job starts, before its progress shows, the main window takes no input") {
    LongJob job;
    MainWindow& main = job.main;
    LongJob::HoldLayout();
    const std::string shown = main.Text();
    bool clicked = false;
    JobWatch watch([&](qint64, QProgressDialog* dialog) {
        if (clicked) return;
        REQUIRE((dialog == nullptr || !dialog->isVisible()));  // within the first half second
        clicked = true;
        // As the window system delivers them: a pick in the list, About.
        QWindow* window = main.widget->windowHandle();
        const QRect entry = main.routines->visualItemRect(main.routines->item(1));
        QTest::mouseClick(window, Qt::LeftButton, {}, main.routines->viewport()->mapTo(main.widget, entry.center()));
        QWidget* about = main.Control<QWidget>("Command2");
        QTest::mouseClick(window, Qt::LeftButton, {}, about->mapTo(main.widget, about->rect().center()));
        QTest::keyClick(window, Qt::Key_Q, Qt::AltModifier);
        layoutGate.Open();
    });
    const qint64 took = watch.Print(main);
    CAPTURE(took);
    CHECK(clicked);
    CHECK(main.desktop.endings == 0);  // Alt+Q did not get through
    CHECK(Shown(main) == "");
    CHECK(main.Text() == shown);
    for (QWidget* window : QApplication::topLevelWidgets()) CHECK(window->objectName() != "Form2");
    CHECK(OneJobTakenSince(job.lastJob));
}

TEST_CASE("printing: the program ending during a long job ends it at once, and nothing is printed") {
    LongJob job;
    MainWindow& main = job.main;
    LongJob::HoldSending();
    qint64 endedAt = -1, took = -1;
    JobWatch watch([&](qint64 ms, QProgressDialog* dialog) {
        if (endedAt >= 0 || dialog == nullptr || !dialog->isVisible() || !dialog->labelText().startsWith("Sending")) {
            return;
        }
        endedAt = ms;
        main.desktop.EndProgram();  // as Quit or closing the main window does
        sendingGate.Open();
        // The main thread slow to come back to the job's wait, as on a busy
        // machine: the job has gone its way before it does.
        WaitUntilSettled(job.lastJob);
    });
    // Printed from the program's own event loop, as a user prints.
    QTimer::singleShot(0, [&] { took = watch.Print(main); });
    const int code = main.desktop.Run(main.form.Window());
    CHECK(code == 0);
    REQUIRE(endedAt >= 0);
    CAPTURE(took);
    CAPTURE(endedAt);
    CHECK(took - endedAt < 1000);
    CHECK(Shown(main) == "");
    CHECK(NothingPrintsSince(job.lastJob));
    CHECK(NeverPrinted(job.mark));
}

TEST_CASE("printing: a print server that stops answering is shown to wait, and Cancel ends the wait at once") {
    const pid_t server = ServerPid();
    REQUIRE(server > 0);
    LongJob job;
    MainWindow& main = job.main;
    LongJob::HoldSending();
    bool paused = false;
    qint64 cancelledAt = -1;
    QString waiting;
    JobWatch watch([&](qint64 ms, QProgressDialog* dialog) {
        if (dialog == nullptr || !dialog->isVisible() || cancelledAt >= 0) return;
        if (!paused && dialog->labelText().startsWith("Sending")) {
            // Stopped with the document half sent: the rest waits for it.
            paused = IsServer(server) && kill(server, SIGSTOP) == 0;
            sendingGate.Open();
            return;
        }
        if (paused && dialog->labelText().contains("waiting for the print server (2 s)")) {
            waiting = dialog->labelText();
            cancelledAt = ms;
            ClickCancel(dialog);
        }
    });
    const qint64 took = watch.Print(main);
    if (paused) kill(server, SIGCONT);
    CAPTURE(Shown(main));
    REQUIRE(paused);
    CAPTURE(took);
    CHECK(waiting.startsWith("Sending to the printer: "));
    REQUIRE(cancelledAt >= 0);
    CHECK(took - cancelledAt < 1500);
    CHECK(Shown(main) == "");
    // The server answers again: the half-sent job is cancelled then, nothing
    // of it prints, and the next job does.
    for (int i = 0; i < 100 && !NothingPrintsSince(job.lastJob); ++i) QTest::qWait(100);
    CHECK(NothingPrintsSince(job.lastJob));
    CHECK(NeverPrinted(job.mark));
    const std::string next = PrintNewMark(main);
    CHECK(Shown(main) == "");
    CHECK(TakeDocuments(next, 1, 120).size() == 1);
}

TEST_CASE("printing: Cancel while a print server that does not answer keeps the job from starting is no error") {
    const pid_t server = ServerPid();
    REQUIRE(server > 0);
    MainWindow main;
    main.Pick("De to OP1");
    const int lastJob = LastJobId();
    REQUIRE((IsServer(server) && kill(server, SIGSTOP) == 0));
    bool pressed = false;
    QString waiting;
    JobWatch watch([&](qint64, QProgressDialog* dialog) {
        if (pressed || dialog == nullptr || !dialog->isVisible()) return;
        if (!dialog->labelText().contains("waiting for the print server (1 s)")) return;
        waiting = dialog->labelText();
        pressed = true;
        ClickCancel(dialog);
    });
    watch.Print(main);
    kill(server, SIGCONT);
    CHECK(pressed);
    CHECK(waiting.startsWith("Preparing the document"));
    CHECK(Shown(main) == "");
    CHECK(NothingPrintsSince(lastJob));

    // The server answers again, and the next print works.
    const std::string next = PrintNewMark(main);
    CHECK(Shown(main) == "");
    CHECK(TakeDocuments(next, 1, 120).size() == 1);
}

TEST_CASE("printing: a print server that restarts while the printer is asked for is error 482, saying so") {
    const pid_t server = ServerPid();
    REQUIRE(server > 0);
    const std::string folder = fs::path(std::getenv("CUPS_SERVER")).parent_path().string();
    MainWindow main;
    main.Pick("De to OP1");
    bool restarted = false;
    beforeAskingForPrinter = [&] {
        if (IsServer(server)) kill(server, SIGKILL);
        for (int i = 0; i < 100 && IsServer(server); ++i) usleep(20000);
    };
    afterAskingForPrinter = [&] {
        restarted = std::system(("bash " QUARVEL_CUPS_SERVER_SCRIPT " start " + folder + " 2>/dev/null").c_str()) == 0;
    };
    main.Press("Print");
    beforeAskingForPrinter = nullptr;
    afterAskingForPrinter = nullptr;
    REQUIRE(restarted);
    REQUIRE(main.desktop.messages.size() == 1);
    CAPTURE(main.desktop.messages[0].prompt);
    CHECK(main.desktop.messages[0].prompt.rfind(
              "Run-time error '482':\n\nPrinter error: the print server stopped or restarted while the job waited",
              0) == 0);

    const std::string next = PrintNewMark(main);
    CHECK(Shown(main) == "");
    CHECK(TakeDocuments(next, 1, 120).size() == 1);
}

TEST_CASE("printing: Cancel while the only piece is sent sends nothing, and is no error") {
    // A short routine: one piece, held before it is sent until Cancel.
    MainWindow main;
    const std::string mark = Mark();
    main.folder.Write("rand.txt", "; " + mark + "\r\n\tret\r\n");
    main.Pick("Random Number");
    const int lastJob = LastJobId();
    sendingGate.Close();
    bool pressed = false;
    JobWatch watch([&](qint64, QProgressDialog* dialog) {
        if (pressed || dialog == nullptr || !dialog->isVisible() || !dialog->labelText().startsWith("Sending")) return;
        pressed = true;
        ClickCancel(dialog);
        sendingGate.Open();
    });
    watch.Print(main);
    sendingGate.Open();
    CHECK_FALSE(sendingGate.TimedOut());
    CHECK(pressed);
    CHECK(Shown(main) == "");
    CHECK(NothingPrintsSince(lastJob));
    CHECK(NeverPrinted(mark));
}

TEST_CASE("printing: a print server that does not answer at all is given up after 30 seconds, saying so") {
    const pid_t server = ServerPid();
    REQUIRE(server > 0);
    MainWindow main;
    main.Pick("De to OP1");
    REQUIRE((IsServer(server) && kill(server, SIGSTOP) == 0));
    QElapsedTimer clock;
    clock.start();
    main.Press("Print");
    const qint64 took = clock.elapsed();
    kill(server, SIGCONT);
    CAPTURE(took);
    CHECK(took >= 29000);
    CHECK(took < 60000);
    REQUIRE(main.desktop.messages.size() == 1);
    CAPTURE(main.desktop.messages[0].prompt);
    CHECK(main.desktop.messages[0].prompt.rfind(
              "Run-time error '482':\n\nPrinter error: the print server did not answer", 0) == 0);
}

TEST_CASE("printing: a print server that pauses twice is waited for afresh each time, and the job prints") {
    // Each pause is counted from its own start: short waits that add up over
    // a job are no reason to give it up.
    const pid_t server = ServerPid();
    REQUIRE(server > 0);
    LongJob job;
    MainWindow& main = job.main;
    LongJob::HoldLayout();
    LongJob::HoldSending();
    const QString waitingFor = "waiting for the print server (";
    std::size_t pauses = 0;
    bool paused = false;
    std::string firstWaits;  // the seconds each pause shows first: "1 1 "
    JobWatch watch([&](qint64, QProgressDialog* dialog) {
        if (dialog == nullptr) return;
        const QString label = dialog->labelText();
        const qsizetype at = label.indexOf(waitingFor);
        if (!paused) {
            // The first pause while the pages are laid out, so that the job
            // is made meanwhile; the second once the document is sent.
            if ((pauses == 0 && label.startsWith("Laying out")) ||
                (pauses == 1 && label.startsWith("Sending") && at < 0)) {
                paused = IsServer(server) && kill(server, SIGSTOP) == 0;
                if (paused) ++pauses;
                (pauses == 1 ? layoutGate : sendingGate).Open();
            }
            return;
        }
        if (at < 0) return;
        const int seconds = label.mid(at + waitingFor.size()).section(' ', 0, 0).toInt();
        if (static_cast<std::size_t>(std::count(firstWaits.begin(), firstWaits.end(), ' ')) < pauses)
            firstWaits += std::to_string(seconds) + " ";
        if (seconds >= 3) paused = kill(server, SIGCONT) != 0;
    });
    watch.Print(main);
    if (paused) kill(server, SIGCONT);
    CAPTURE(Shown(main));
    CHECK(pauses == 2);
    CHECK(firstWaits == "1 1 ");
    CHECK(main.desktop.messages.empty());
    CHECK(TakeDocuments(job.mark, 1, 120).size() == 1);
}

TEST_CASE("printing: a print server restarted while the job waits is error 482, saying so") {
    const pid_t server = ServerPid();
    REQUIRE(server > 0);
    const std::string folder = fs::path(std::getenv("CUPS_SERVER")).parent_path().string();
    LongJob job;
    MainWindow& main = job.main;
    LongJob::HoldLayout();
    bool paused = false, restarted = false;
    JobWatch watch([&](qint64, QProgressDialog* dialog) {
        if (dialog == nullptr || restarted) return;
        // Stopped before the job is made, the server keeps it waiting; then
        // it goes, and a new one takes its place.
        if (!paused && dialog->labelText().startsWith("Laying out")) {
            paused = IsServer(server) && kill(server, SIGSTOP) == 0;
            layoutGate.Open();
            return;
        }
        if (paused && dialog->labelText().contains("waiting for the print server (1 s)")) {
            if (IsServer(server)) kill(server, SIGKILL);
            QTest::qWait(500);
            restarted =
                std::system(("bash " QUARVEL_CUPS_SERVER_SCRIPT " start " + folder + " 2>/dev/null").c_str()) == 0;
        }
    });
    watch.Print(main);
    CAPTURE(Shown(main));
    REQUIRE(paused);
    REQUIRE(restarted);
    REQUIRE(main.desktop.messages.size() == 1);
    const std::string& prompt = main.desktop.messages[0].prompt;
    CAPTURE(prompt);
    CHECK(prompt.rfind("Run-time error '482':\n\nPrinter error: ", 0) == 0);
    CHECK(prompt.find("the print server stopped or restarted while the job waited for it") != std::string::npos);
    // Nothing of the job prints, and the next job does.
    CHECK(NeverPrinted(job.mark));
    const std::string next = PrintNewMark(main);
    CHECK(Shown(main) == "");
    CHECK(TakeDocuments(next, 1, 120).size() == 1);
}

TEST_CASE("printing: a queue stopped while the document is sent is error 482, saying the document waits there") {
    LongJob job;
    MainWindow& main = job.main;
    LongJob::HoldSending();
    bool stopped = false;
    JobWatch watch([&](qint64, QProgressDialog* dialog) {
        if (stopped || dialog == nullptr || !dialog->labelText().startsWith("Sending")) return;
        stopped = std::system("cupsdisable quarvel_pdf") == 0;
        sendingGate.Open();
    });
    watch.Print(main);
    CAPTURE(Shown(main));
    REQUIRE(stopped);
    REQUIRE(std::system("cupsenable quarvel_pdf") == 0);
    REQUIRE(main.desktop.messages.size() == 1);
    CAPTURE(main.desktop.messages[0].prompt);
    CHECK(main.desktop.messages[0].prompt.rfind(
              "Run-time error '482':\n\nPrinter error: the printer \"quarvel_pdf\" was stopped while the document was "
              "sent",
              0) == 0);
    CHECK(main.desktop.messages[0].prompt.find("waits in its queue") != std::string::npos);
    // It does: started again, the queue prints it.
    CHECK(OneJobTakenSince(job.lastJob));
}
