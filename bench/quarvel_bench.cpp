// Quarvel's measures, each against a floor. Run by bench/run.sh, which gives
// it a real X server (Xvfb) and the tests' private print server.
//   startup  time from exec to the first painted main window, and resident
//            memory then, for Quarvel and for a plain Qt program with the
//            same controls (start_floor), side by side, each in fresh
//            processes, interleaved;
//   pick     time from a pick to its text shown, for 4 KiB, 64 KiB and 1 MiB
//            routine files, against Qt's own setPlainText of the same text;
//   worst    for each shape of file the loader takes at its limits (and two
//            it refuses): the time until the window answers again after a
//            pick and during Print, and the process's peak memory, each in a
//            fresh process;
//   soak     open file descriptors and resident memory after 10 and after
//            10,000 picks.
// Usage: quarvel_bench [startup|pick|worst|soak]...

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_window.h"
#include "routines/loader.h"
#include "shapes.h"
#include "temp_folder.h"
#include "ui/main/form1.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Monotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::string Folder(const char* self) { return std::filesystem::path(self).parent_path().string(); }

// Runs a program and reads what it prints; started and read as one process.
std::string RunAndRead(const std::vector<std::string>& command) {
    int out[2];
    if (pipe(out) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    waitpid(child, nullptr, 0);
    return text;
}

// --- startup ------------------------------------------------------------------

void Startup(const char* self) {
    struct Program {
        const char* name;
        std::string path;
        std::vector<double> ms, rssMiB;
    };
    std::vector<Program> programs = {{"floor", Folder(self) + "/start_floor", {}, {}},
                                     {"quarvel", Folder(self) + "/start_quarvel", {}, {}}};
    const int runs = 41;
    for (int run = 0; run < runs; ++run) {
        for (Program& program : programs) {  // interleaved: the machine's moods touch both alike
            const double started = Monotonic();
            const std::string out = RunAndRead({program.path});
            double painted = 0;
            long rss = 0, peak = 0;
            if (std::sscanf(out.c_str(), "%lf %ld %ld", &painted, &rss, &peak) != 3) {
                std::fprintf(stderr, "startup: %s printed nothing (is there an X server?)\n", program.name);
                return;
            }
            if (run == 0) continue;  // the first warms the caches
            program.ms.push_back(painted - started);
            program.rssMiB.push_back(rss / 1024.0);
        }
    }
    for (const Program& program : programs) {
        std::printf("startup %-8s first paint: median %6.1f ms (best %6.1f); resident %5.1f MiB\n", program.name,
                    Median(program.ms), *std::min_element(program.ms.begin(), program.ms.end()),
                    Median(program.rssMiB));
    }
    std::printf("startup quarvel / floor: time %.3f, memory %.3f (targets: at most 1.10 and 1.05)\n",
                Median(programs[1].ms) / Median(programs[0].ms),
                Median(programs[1].rssMiB) / Median(programs[0].rssMiB));
}

// --- the main window, with messages recorded rather than shown ----------------

class RecordingDesktop : public quarvel::platform::qt::QtDesktop {
public:
    std::vector<std::string> messages;
    void ShowMessageImpl(std::string_view prompt, std::string_view) override { messages.emplace_back(prompt); }
};

struct MainWindow {
    RecordingDesktop desktop;
    quarvel::Form1 form{desktop};
    QWidget* widget = dynamic_cast<quarvel::platform::qt::QtWindow&>(form.Window()).Widget();
    QListWidget* list = widget->findChild<QListWidget*>("Routines");
    QPlainTextEdit* box = widget->findChild<QPlainTextEdit*>("rouTxt");

    MainWindow() {
        form.Window().Show();
        QApplication::processEvents();
    }

    // Selects the routine of this name as the list's keyboard handling would.
    void Select(const char* name) {
        const QList<QListWidgetItem*> found = list->findItems(QString::fromUtf8(name), Qt::MatchExactly);
        if (found.size() != 1) std::abort();
        list->setCurrentItem(found.front(), QItemSelectionModel::ClearAndSelect);
    }

    // Selects it, and paints the result.
    void Pick(const char* name) {
        Select(name);
        box->viewport()->repaint();
        QApplication::processEvents();
    }
};

constexpr const char* kRandomNumber = "Random Number";  // rand.txt
constexpr const char* kOp1ToDe = "OP1 to De";           // OP1.txt

// --- pick ----------------------------------------------------------------------

void Pick() {
    TempFolder folder;
    MainWindow main;
    folder.Write("OP1.txt", "ret\r\n");
    for (const std::size_t size : {std::size_t{4} << 10, std::size_t{64} << 10, std::size_t{1} << 20}) {
        const std::string text = RoutineOfSize(size);
        folder.Write("rand.txt", text);
        const int runs = size >= (1u << 20) ? 5 : 20;
        double pickTotal = 0, qtTotal = 0;
        for (int i = 0; i < runs; ++i) {
            main.Pick(kOp1ToDe);
            auto start = Clock::now();
            main.Pick(kRandomNumber);
            pickTotal += MillisecondsSince(start);

            main.Pick(kOp1ToDe);
            start = Clock::now();
            main.box->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
            main.box->viewport()->repaint();
            QApplication::processEvents();
            qtTotal += MillisecondsSince(start);
        }
        std::printf("pick %5zu KiB: %8.2f ms   Qt setPlainText alone: %8.2f ms   ratio %.2f\n", size >> 10,
                    pickTotal / runs, qtTotal / runs, pickTotal / qtTotal);
    }
}

// --- worst ---------------------------------------------------------------------

const std::vector<Shape>& Shapes() {
    static const std::vector<Shape> shapes = WorstShapes(quarvel::kMaxRoutineFileBytes, quarvel::kMaxRoutineLineChars);
    return shapes;
}

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// In a child process: one shape, picked, then printed. Prints
// "pickMs endMs peakMiB printMs longestGapMs peakMiB message".
void WorstChild(const std::string& shape) {
    TempFolder folder;
    for (const Shape& each : Shapes())
        if (each.name == shape) folder.Write("rand.txt", each.make());
    MainWindow main;
    const auto start = Clock::now();
    main.Pick(kRandomNumber);
    const double pickMs = MillisecondsSince(start);
    // Ctrl+End: the rest of the text laid out, its end shown.
    const auto endStart = Clock::now();
    main.box->moveCursor(QTextCursor::End);
    main.box->viewport()->repaint();
    QApplication::processEvents();
    const double endMs = MillisecondsSince(endStart);
    const long pickPeak = PeakKiB();
    // What the user was told, on one line.
    const auto said = [&] {
        if (main.desktop.messages.empty()) return std::string();
        std::string text = main.desktop.messages[0];
        for (char& c : text)
            if (c == '\n') c = ' ';
        return text;
    };
    const std::string message = said();

    // Printing: how long the event loop stays away at most.
    QElapsedTimer clock, sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    main.desktop.messages.clear();
    tick.start();
    sinceTick.start();
    clock.start();
    main.widget->findChild<QPushButton*>("Print")->click();
    longestGap = std::max(longestGap, sinceTick.elapsed());
    const qint64 printMs = clock.elapsed();
    const std::string printed = main.desktop.messages.empty() ? "printed" : said();
    std::printf("%.1f %.1f %.1f %lld %lld %.1f|%s%s\n", pickMs, endMs, pickPeak / 1024.0,
                static_cast<long long>(printMs), static_cast<long long>(longestGap), PeakKiB() / 1024.0,
                message.empty() ? "shown, " : (message + ", ").c_str(), printed.c_str());
}

void Worst(const char* self) {
    std::printf(
        "worst shapes, at %zu bytes and lines of %zu characters (targets: shown and at its end within 500 ms "
        "each, print waits under 2000 ms, 300 MiB):\n",
        static_cast<std::size_t>(quarvel::kMaxRoutineFileBytes), quarvel::kMaxRoutineLineChars);
    std::printf("%-32s %8s %7s %9s %9s %16s %9s\n", "shape", "pick ms", "end ms", "peak MiB", "print ms",
                "longest wait ms", "peak MiB");
    for (const Shape& each : Shapes()) {
        const std::string& shape = each.name;
        const std::string out = RunAndRead({self, "worst-child", shape});
        double pickMs = 0, endMs = 0, pickPeak = 0, peak = 0;
        long long printMs = 0, gap = 0;
        const std::size_t bar = out.find('|');
        if (std::sscanf(out.c_str(), "%lf %lf %lf %lld %lld %lf", &pickMs, &endMs, &pickPeak, &printMs, &gap, &peak) !=
            6) {
            std::printf("%-32s (failed: %s)\n", shape.c_str(), out.c_str());
            continue;
        }
        std::string outcome = bar == std::string::npos ? "" : out.substr(bar + 1);
        while (!outcome.empty() && outcome.back() == '\n') outcome.pop_back();
        std::printf("%-32s %8.1f %7.1f %9.1f %9lld %16lld %9.1f  %s\n", shape.c_str(), pickMs, endMs, pickPeak, printMs,
                    gap, peak, outcome.c_str());
    }
    // The PDFs the print server made of them go with its folder, a
    // temporary one of bench/run.sh.
}

// --- soak ----------------------------------------------------------------------

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void Soak() {
    TempFolder folder;
    folder.Write("rand.txt", RoutineOfSize(4096));
    folder.Write("OP1.txt", RoutineOfSize(2048));
    MainWindow main;
    std::size_t fdsAt10 = 0;
    long rssAt10 = 0;
    for (int i = 1; i <= 10000; ++i) {
        main.Select(i % 2 == 0 ? kRandomNumber : kOp1ToDe);
        QCoreApplication::processEvents();
        if (i == 10) {
            fdsAt10 = OpenDescriptors();
            rssAt10 = ResidentKiB();
        }
    }
    std::printf("soak after 10 picks: %zu open descriptors, %.1f MiB resident\n", fdsAt10, rssAt10 / 1024.0);
    std::printf("soak after 10000 picks: %zu open descriptors, %.1f MiB resident\n", OpenDescriptors(),
                ResidentKiB() / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> what(argv + 1, argv + argc);
    if (what.empty()) what = {"startup", "pick", "worst", "soak"};
    if (what[0] == "worst-child") {
        int qtArgc = 1;
        QApplication app(qtArgc, argv);
        WorstChild(what.at(1));
        std::fflush(stdout);
        _exit(0);  // the windows go with the process
    }
    int qtArgc = 1;
    std::unique_ptr<QApplication> app;  // for the measures made in this process
    for (const std::string& measure : what) {
        if (measure == "startup") Startup(argv[0]);
        if (measure == "worst") Worst(argv[0]);
        if ((measure == "pick" || measure == "soak") && !app) app = std::make_unique<QApplication>(qtArgc, argv);
        if (measure == "pick") Pick();
        if (measure == "soak") Soak();
    }
    return 0;
}
