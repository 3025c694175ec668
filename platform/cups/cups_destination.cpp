// The printing module: the default CUPS destination, and a PDF document sent
// to it as one job through CUPS itself, so that a queue that is stopped or
// refuses jobs is reported rather than the document silently lost.

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "errors/runtime_error.h"
#include "platform/cups/print_destination.h"
#include "platform/print_job.h"
#include "routines/unicode_text.h"

namespace quarvel::platform::cups {
namespace {

using quarvel::FailPrinting;

// A printer's name as a message shows it: on one line, with nothing in it
// that could hide or reorder the message, and shortened when long.
std::string Quoted(const char* name) { return "\"" + quarvel::ShownInMessage(name) + '"'; }

// When the destination's queue is stopped (it would hold a job without
// printing it): the reason the server gives, as " (reason)", or "" when it
// gives none. None when the queue is not stopped.
std::optional<std::string> StoppedReason(const cups_dest_t& dest) {
    const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
    if (state == nullptr || std::string_view(state) != std::to_string(IPP_PSTATE_STOPPED)) return std::nullopt;
    const char* why = cupsGetOption("printer-state-message", dest.num_options, dest.options);
    return why != nullptr && *why != '\0' ? std::string(" (") + why + ")" : std::string();
}

// Why a job failed whose connection to the print server broke.
std::string ServerWentAway(const std::string& said) {
    return "the print server stopped or restarted while the job waited for it (" + said + ")";
}

// The variable that names the default printer, as CUPS reads them: LPDEST
// whenever it is set, even empty; else PRINTER, unless it is "lp" (the old
// default's name). A name may end in "/instance". None when neither names one.
std::pair<const char*, const char*> PrinterNamedByEnvironment() {
    if (const char* name = std::getenv("LPDEST"); name != nullptr) return {"LPDEST", name};
    if (const char* name = std::getenv("PRINTER"); name != nullptr && std::string_view(name) != "lp") {
        return {"PRINTER", name};
    }
    return {nullptr, nullptr};
}

struct DestInfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};

// A connection of the job's own to the print server, which gives up waiting
// for an answer when it is told to (Cancel, the program ending) or when the
// server has not answered for kGiveUpAfter seconds.
class Connection {
public:
    static constexpr double kTick = 0.25;
    static constexpr double kGiveUpAfter = 30;

    explicit Connection(const KeepWaiting& keepWaiting) : keepWaiting_(keepWaiting) {
        const std::string server = cupsServer();
        http_.reset(httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr));
        if (!http_) {
            FailPrinting("the print server (" + server +
                         ") cannot be reached: it is not running, or it does not let this program in");
        }
        httpSetTimeout(http_.get(), kTick, &Connection::Waited, this);
    }

    http_t* Http() const { return http_.get(); }
    // The connection itself failed (reset, refused when made again): the
    // server went away, whatever the request was.
    bool Broken() const { return httpError(http_.get()) != 0; }
    // An answer came: waiting starts again from nothing.
    void Answered() { waited_ = 0; }
    bool GaveUp() const { return gaveUp_; }
    double Waited() const { return waited_; }

private:
    static int Waited(http_t*, void* self) {
        auto& connection = *static_cast<Connection*>(self);
        connection.waited_ += kTick;
        const bool on = connection.waited_ < kGiveUpAfter && connection.keepWaiting_(connection.waited_);
        if (!on) connection.gaveUp_ = true;
        return on ? 1 : 0;
    }

    const KeepWaiting& keepWaiting_;
    std::unique_ptr<http_t, HttpClose> http_;
    double waited_ = 0;
    bool gaveUp_ = false;
};

// A job the server stopped answering for, half sent: it waits for the rest
// of its document and holds up the queue behind it. It is cancelled as soon
// as the server answers again, from a thread of its own, for two minutes at
// the most; a program that ends meanwhile leaves it to the server.
void CancelOnceAnswering(std::string printer, int job) {
    std::thread([printer = std::move(printer), job] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < giveUp) {
            std::unique_ptr<http_t, HttpClose> http(
                httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 1000, nullptr));
            if (http) {
                const auto giveUpOnTimeout = [](http_t*, void*) { return 0; };
                httpSetTimeout(http.get(), 1, giveUpOnTimeout, nullptr);
                if (cupsCancelJob2(http.get(), printer.c_str(), job, 0) == IPP_STATUS_OK) return;
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }).detach();
}

// The destination, copied out of the list CUPS gave, which is freed.
class CupsDestination : public PrintDestination {
public:
    CupsDestination(std::unique_ptr<Connection> connection, const cups_dest_t& dest)
        : connection_(std::move(connection)), http_(connection_->Http()) {
        count_ = cupsCopyDest(const_cast<cups_dest_t*>(&dest), 0, &dest_);
        // A copy that failed (CUPS could not allocate it) leaves nothing to use.
        if (count_ <= 0 || dest_ == nullptr) {
            FailPrinting(std::string("the printer ") + Quoted(dest.name) + " cannot be used: " +
                         (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE ? cupsLastErrorString() : "out of memory"));
        }
    }
    ~CupsDestination() override { cupsFreeDests(count_, dest_); }
    CupsDestination(const CupsDestination&) = delete;
    CupsDestination& operator=(const CupsDestination&) = delete;

    Paper DefaultPaper() override {
        // A stopped queue would hold the job without printing it.
        if (const std::optional<std::string> reason = StoppedReason(*dest_)) {
            FailPrinting("the printer " + Quoted(dest_->name) + " is stopped" + *reason);
        }
        Paper paper;
        cups_size_t media{};
        if (cupsGetDestMediaDefault(http_, dest_, Info(), CUPS_MEDIA_FLAGS_DEFAULT, &media) != 0 && media.width > 0 &&
            media.length > 0) {
            paper = {media.width / 100.0, media.length / 100.0};
        }
        return paper;
    }

    bool Send(std::string_view pdf, const std::function<bool(std::size_t, std::size_t)>& more) override {
        const std::string name = Quoted(dest_->name);
        int job = 0;
        connection_->Answered();
        if (cupsCreateDestJob(http_, dest_, Info(), &job, kPrintDocumentName, 0, nullptr) != IPP_STATUS_OK ||
            job <= 0) {
            if (connection_->GaveUp() && !more(0, pdf.size())) return false;
            FailPrinting("the printer " + name + " did not take the document: " + Why());
        }
        Sending sending = SendDocument(job, pdf, more);
        if (sending == Sending::Finished) {
            CheckNotStopped();
            return true;
        }
        // Given up on a server that stopped answering because of a Cancel.
        if (sending == Sending::Failed && connection_->GaveUp() && !more(pdf.size(), pdf.size())) {
            sending = Sending::Cancelled;
        }
        const std::string why = Why();
        // Cancelled, or failed halfway: nothing of it is to print. A server
        // that stopped answering is not waited for again here.
        if (connection_->GaveUp()) {
            CancelOnceAnswering(dest_->name, job);
        } else {
            cupsCancelDestJob(http_, dest_, job);
        }
        if (sending == Sending::Cancelled) return false;
        FailPrinting("the document could not be sent to the printer " + name + ": " + why);
    }

private:
    enum class Sending { Finished, Cancelled, Failed };

    // Sends the document to the job in pieces and finishes it, asking
    // `more` before each piece and once more before the finish, the last
    // moment at which a Cancel still sends nothing.
    Sending SendDocument(int job, std::string_view pdf, const std::function<bool(std::size_t, std::size_t)>& more) {
        if (cupsStartDestDocument(http_, dest_, Info(), job, "routine", CUPS_FORMAT_PDF, 0, nullptr, 1) !=
            HTTP_STATUS_CONTINUE) {
            return Sending::Failed;
        }
        constexpr std::size_t kPiece = 64 * 1024;
        for (std::size_t sent = 0; sent < pdf.size();) {
            if (!more(sent, pdf.size())) return Sending::Cancelled;
            const std::size_t piece = std::min(kPiece, pdf.size() - sent);
            connection_->Answered();
            if (cupsWriteRequestData(http_, pdf.data() + sent, piece) != HTTP_STATUS_CONTINUE) return Sending::Failed;
            sent += piece;
        }
        if (!more(pdf.size(), pdf.size())) return Sending::Cancelled;
        connection_->Answered();
        return cupsFinishDestDocument(http_, dest_, Info()) == IPP_STATUS_OK ? Sending::Finished : Sending::Failed;
    }

    // What went wrong, in the server's words, or that it stopped answering.
    std::string Why() const {
        if (connection_->GaveUp()) {
            return "the print server did not answer for " + std::to_string(static_cast<int>(connection_->Waited())) +
                   " seconds";
        }
        const std::string said = cupsLastErrorString();
        if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE || said.empty()) return "the print server gave no reason";
        if (connection_->Broken()) return ServerWentAway(said);
        return said;
    }

    // The queue stopped while the document was sent (disabled, or its
    // printer failed): the job waits there, and the user must know.
    void CheckNotStopped() {
        cups_dest_t* now = cupsGetNamedDest(http_, dest_->name, nullptr);
        if (now == nullptr) return;
        const std::optional<std::string> reason = StoppedReason(*now);
        cupsFreeDests(1, now);
        if (reason) {
            FailPrinting("the printer " + Quoted(dest_->name) + " was stopped while the document was sent" + *reason +
                         "; the document waits in its queue until the printer is started again");
        }
    }

    // What the server says of the destination, asked once.
    cups_dinfo_t* Info() {
        if (!info_) {
            info_.reset(cupsCopyDestInfo(http_, dest_));
            if (!info_)
                FailPrinting("cannot ask the printer " + Quoted(dest_->name) +
                             " about itself: " + cupsLastErrorString());
        }
        return info_.get();
    }

    // Through the local server, which holds the queue (CUPS_SERVER, the
    // user's client.conf, or the system's own), on the job's own connection.
    std::unique_ptr<Connection> connection_;
    http_t* const http_;
    int count_ = 0;
    cups_dest_t* dest_ = nullptr;
    std::unique_ptr<cups_dinfo_t, DestInfoFree> info_;
};

std::unique_ptr<PrintDestination> OpenDefault(const KeepWaiting& keepWaiting) {
    auto connection = std::make_unique<Connection>(keepWaiting);
    // The default as lp takes it: the printer the environment names (its
    // instance, when it has one the user has not defined, is the printer
    // itself), else the user's or the server's default.
    struct Dest {
        cups_dest_t* dest = nullptr;
        ~Dest() { cupsFreeDests(dest != nullptr ? 1 : 0, dest); }
    } found;
    found.dest = cupsGetNamedDest(connection->Http(), nullptr, nullptr);
    if (found.dest == nullptr) {
        if (connection->GaveUp()) FailPrinting("the print server did not answer");
        if (connection->Broken()) FailPrinting(ServerWentAway(cupsLastErrorString()));
        if (const auto [variable, name] = PrinterNamedByEnvironment(); name != nullptr) {
            if (*name == '\0') FailPrinting(std::string(variable) + " is set, but names no printer");
            FailPrinting("the printer " + Quoted(name) + ", named by " + variable + ", is not on the print server");
        }
        const std::string why = cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE ? cupsLastErrorString() : "";
        FailPrinting("there is no default printer" + (why.empty() ? std::string() : " (" + why + ")"));
    }
    return std::make_unique<CupsDestination>(std::move(connection), *found.dest);
}

}  // namespace
}  // namespace quarvel::platform::cups

// What the program looks up once the module is loaded.
extern "C" {
__attribute__((visibility(
    "default"))) extern const quarvel::platform::cups::OpenDestinationFunction quarvel_open_default_destination;
const quarvel::platform::cups::OpenDestinationFunction quarvel_open_default_destination =
    &quarvel::platform::cups::OpenDefault;
}
