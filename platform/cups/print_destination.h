#pragma once

// Where a printed document goes on Linux: the default CUPS destination. The
// program and the CUPS module both include this header. The
// CUPS library brings a dozen others with it (TLS, Kerberos, service
// discovery), so it lives in a module of its own, loaded on the first print
// rather than at every start.

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace quarvel::platform::cups {

class PrintDestination {
public:
    virtual ~PrintDestination() = default;

    // Its default paper, in millimetres; 0 x 0 when it does not say. Error
    // 482 when the destination cannot take a job now (it is stopped).
    struct Paper {
        double width = 0, height = 0;
    };
    virtual Paper DefaultPaper() = 0;

    // Sends the PDF document as one job. Between pieces, `more(sent, total)`
    // is asked whether to go on; when it says no, the job is cancelled before
    // anything prints and false is returned. Error 482, with the print
    // server's own words, when the destination does not take the job, stops
    // answering, or is stopped while the job is sent (the job then waits in
    // its queue).
    virtual bool Send(std::string_view pdf, const std::function<bool(std::size_t, std::size_t)>& more) = 0;
};

// Asked, while the print server keeps the job waiting for an answer, every
// quarter of a second with how long it has waited (seconds): true to wait on,
// false to give up (the job is then cancelled, or, when it is not, error 482
// says the server stopped answering).
using KeepWaiting = std::function<bool(double waited)>;

// Opens the default destination (the PRINTER or LPDEST variable, the user's
// lpoptions, then the server's default) on a connection of its own to the
// print server. Error 482 when the server cannot be reached or there is no
// default printer.
using OpenDestinationFunction = std::unique_ptr<PrintDestination> (*)(const KeepWaiting& keepWaiting);

// What the module exports: a pointer to its function, under kOpenSymbol.
inline constexpr const char* kOpenSymbol = "quarvel_open_default_destination";
inline constexpr const char* kModuleFile = "libquarvel-cups.so";

}  // namespace quarvel::platform::cups
