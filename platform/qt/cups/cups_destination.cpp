// The printing module: the default CUPS destination, and a PDF document sent
// to it as one job through CUPS itself, so that a queue that is stopped or
// refuses jobs is reported rather than the document silently lost.

#include <cups/cups.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/qt/print_destination.h"
#include "platform/print_job.h"

namespace platform::qt {
namespace {

std::string Quoted(const char* name) { return std::string("\"") + name + '"'; }

struct DestInfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};

// The destination, copied out of the list CUPS gave, which is freed.
class CupsDestination : public PrintDestination {
public:
    explicit CupsDestination(const cups_dest_t& dest) {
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

    std::string Name() const override { return dest_->name; }

    Paper DefaultPaper() override {
        // A stopped queue would hold the job without printing it.
        if (const char* state = cupsGetOption("printer-state", dest_->num_options, dest_->options);
            state != nullptr && std::string_view(state) == "5") {
            const char* why = cupsGetOption("printer-state-message", dest_->num_options, dest_->options);
            FailPrinting("the printer " + Quoted(dest_->name) + " is stopped" +
                 (why != nullptr && *why != '\0' ? std::string(" (") + why + ")" : std::string()));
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
        if (cupsCreateDestJob(http_, dest_, Info(), &job, "Quarvel routine", 0, nullptr) != IPP_STATUS_OK || job <= 0) {
            FailPrinting("the printer " + name + " did not take the document: " + cupsLastErrorString());
        }
        bool sending =
            cupsStartDestDocument(http_, dest_, Info(), job, "routine", CUPS_FORMAT_PDF, 0, nullptr, 1) == HTTP_STATUS_CONTINUE;
        bool cancelled = false;
        constexpr std::size_t kPiece = 64 * 1024;
        for (std::size_t sent = 0; sending && sent < pdf.size();) {
            if (!more(sent, pdf.size())) {
                cancelled = true;
                break;
            }
            const std::size_t piece = std::min(kPiece, pdf.size() - sent);
            sending = cupsWriteRequestData(http_, pdf.data() + sent, piece) == HTTP_STATUS_CONTINUE;
            sent += piece;
        }
        // The last moment to cancel: before the document is finished.
        if (sending && !cancelled && !more(pdf.size(), pdf.size())) cancelled = true;
        if (!cancelled && sending && cupsFinishDestDocument(http_, dest_, Info()) == IPP_STATUS_OK) return true;
        const std::string why = cupsLastErrorString();
        // Cancelled, or failed halfway: nothing of it is to print.
        cupsCancelDestJob(http_, dest_, job);
        if (cancelled) return false;
        FailPrinting("the document could not be sent to the printer " + name + ": " + why);
    }

private:
    // What the server says of the destination, asked once.
    cups_dinfo_t* Info() {
        if (!info_) {
            info_.reset(cupsCopyDestInfo(http_, dest_));
            if (!info_) FailPrinting("cannot ask the printer " + Quoted(dest_->name) + " about itself: " + cupsLastErrorString());
        }
        return info_.get();
    }

    // Through the local server, which holds the queue (CUPS_SERVER, the
    // user's client.conf, or the system's own).
    http_t* const http_ = CUPS_HTTP_DEFAULT;
    int count_ = 0;
    cups_dest_t* dest_ = nullptr;
    std::unique_ptr<cups_dinfo_t, DestInfoFree> info_;
};

std::unique_ptr<PrintDestination> OpenDefault() {
    struct Dests {
        int count = 0;
        cups_dest_t* list = nullptr;
        ~Dests() { cupsFreeDests(count, list); }
    } dests;
    dests.count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests.list);
    const cups_dest_t* dest = cupsGetDest(nullptr, nullptr, dests.count, dests.list);
    if (dest == nullptr) {
        const std::string why = cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE ? cupsLastErrorString() : "";
        FailPrinting("there is no default printer" + (why.empty() ? std::string() : " (" + why + ")"));
    }
    return std::make_unique<CupsDestination>(*dest);
}

}  // namespace
}  // namespace platform::qt

// What the program looks up once the module is loaded.
extern "C" {
__attribute__((visibility("default"))) extern const platform::qt::OpenDestinationFunction
    quarvel_open_default_destination;
const platform::qt::OpenDestinationFunction quarvel_open_default_destination = &platform::qt::OpenDefault;
}
