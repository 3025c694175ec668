// Quarvel's measures, each against the floor that Qt itself sets:
//   startup  time to the first painted main window and peak memory, against a
//            bare Qt window and one showing a line of text, the floor for any
//            Qt program that shows text (each in a fresh process);
//   pick     time from a pick to its text shown, for 4 KiB, 1 MiB and 16 MiB
//            routine files, against Qt's own setPlainText of the same text;
//   soak     open file descriptors and resident memory after 10 and after
//            10,000 picks.
// Runs on Qt's offscreen platform. Usage: quarvel_bench [startup|pick|soak]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/qt/qt_desktop.h"
#include "platform/qt/qt_window.h"
#include "temp_folder.h"
#include "ui/main/form1.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Ends the event loop at the first paint of the watched widget.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            QCoreApplication::exit(0);
        }
        return false;
    }
    bool painted = false;
};

// In a child process: start-up to first paint, in ms, and peak resident memory.
void StartupChild(const std::string& which, int argc, char** argv) {
    const auto start = Clock::now();
    QApplication app(argc, argv);
    FirstPaint watcher;
    std::unique_ptr<QWidget> plain;
    std::unique_ptr<platform::qt::QtDesktop> desktop;
    std::unique_ptr<Form1> form;
    QWidget* shown = nullptr;
    if (which != "quarvel") {
        plain = std::make_unique<QWidget>();
        plain->resize(408, 461);
        if (which == "text") new QLabel("A line of text", plain.get());
        shown = plain.get();
    } else {
        desktop = std::make_unique<platform::qt::QtDesktop>();
        form = std::make_unique<Form1>(*desktop);
        shown = dynamic_cast<platform::qt::QtWindow&>(form->Window()).Widget();
    }
    shown->installEventFilter(&watcher);
    shown->show();
    QApplication::exec();
    const double ms = MillisecondsSince(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.1f %ld\n", ms, usage.ru_maxrss);
}

void Startup(const char* self) {
    for (const char* which : {"bare", "text", "quarvel"}) {
        double total = 0, best = 1e9;
        long rss = 0;
        const int runs = 5;
        for (int i = 0; i < runs; ++i) {
            std::string command = std::string(self) + " startup-child " + which;
            FILE* child = popen(command.c_str(), "r");
            double ms = 0;
            long kib = 0;
            if (child == nullptr || std::fscanf(child, "%lf %ld", &ms, &kib) != 2) {
                std::fprintf(stderr, "startup child failed\n");
                return;
            }
            pclose(child);
            total += ms;
            best = std::min(best, ms);
            rss = std::max(rss, kib);
        }
        std::printf("startup %-8s first paint: mean %6.1f ms, best %6.1f ms; peak memory %6.1f MiB\n", which,
                    total / runs, best, rss / 1024.0);
    }
}

std::string RoutineOfSize(std::size_t bytes) {
    const std::string line = "    ld hl,(ix+12)   ; copy the next row of the sprite into HL\r\n";
    std::string text;
    while (text.size() + line.size() <= bytes) text += line;
    text.append(bytes - text.size(), ';');
    return text;
}

struct MainWindow {
    platform::qt::QtDesktop desktop;
    Form1 form{desktop};
    QWidget* widget = dynamic_cast<platform::qt::QtWindow&>(form.Window()).Widget();
    QListWidget* list = widget->findChild<QListWidget*>("Routines");
    QPlainTextEdit* box = widget->findChild<QPlainTextEdit*>("rouTxt");

    MainWindow() { form.Window().Show(); }

    // Picks a row as the list's keyboard handling would, and paints the result.
    void Pick(int row) {
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        box->viewport()->repaint();
    }
};

void Pick() {
    TempFolder folder;
    MainWindow main;
    const int rand = 8, other = 7;  // "Random Number" (rand.txt), "OP1 to De"
    folder.Write("OP1.txt", "ret\r\n");
    for (const std::size_t size : {std::size_t{4} << 10, std::size_t{64} << 10, std::size_t{1} << 20}) {
        const std::string text = RoutineOfSize(size);
        folder.Write("rand.txt", text);
        const int runs = size >= (1u << 20) ? 5 : 20;
        double pickTotal = 0, qtTotal = 0;
        for (int i = 0; i < runs; ++i) {
            main.Pick(other);
            auto start = Clock::now();
            main.Pick(rand);
            pickTotal += MillisecondsSince(start);

            main.Pick(other);
            start = Clock::now();
            main.box->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
            main.box->viewport()->repaint();
            qtTotal += MillisecondsSince(start);
        }
        std::printf("pick %5zu KiB: %8.2f ms   Qt setPlainText alone: %8.2f ms   ratio %.2f\n", size >> 10,
                    pickTotal / runs, qtTotal / runs, pickTotal / qtTotal);
    }
}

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
        main.Pick(i % 2 == 0 ? 8 : 7);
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
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string what = argc > 1 ? argv[1] : "all";
    if (what == "startup-child") {
        StartupChild(argc > 2 ? argv[2] : "quarvel", 1, argv);
        return 0;
    }
    if (what == "startup" || what == "all") Startup(argv[0]);
    if (what == "pick" || what == "all" || what == "soak") {
        int qtArgc = 1;
        QApplication app(qtArgc, argv);
        if (what != "soak") Pick();
        if (what != "pick") Soak();
    }
    return 0;
}
