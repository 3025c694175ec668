#pragma once

// The Wayland clipboard as a clipboard tool sees and sets it: through a
// data-control protocol (ext-data-control-v1, else the older
// zwlr_data_control_manager_v1 of wlroots compositors), with a connection of
// its own, no window and no input focus. The keeper's Wayland mode takes the
// clipboard over with it from the moment Quarvel's copy is made; its probe
// only asks whether it can be had. Compositors that offer neither (GNOME's
// keeps a client's copy itself) have no DataControl.

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_proxy;

namespace quarvel::keeper::wayland {

struct DataControlProtocol;

class DataControl {
public:
    // A connection to the compositor that WAYLAND_DISPLAY names, with a data
    // device on its first seat; nullptr when there is no compositor or it
    // offers no data-control protocol.
    static std::unique_ptr<DataControl> Connect();
    ~DataControl();
    DataControl(const DataControl&) = delete;
    DataControl& operator=(const DataControl&) = delete;

    // The MIME types of what the clipboard holds now, as the compositor says
    // after every request sent so far; empty when it holds nothing. Empty
    // too once the connection has failed.
    std::vector<std::string> ClipboardTypes();

    // Called with a MIME type and a descriptor to write the clipboard to
    // (non-blocking; the callee owns and closes it).
    using Sender = std::function<void(const std::string& type, int fd)>;

    // Makes a source offering `types`, served by `send`, the clipboard's.
    // False when the connection failed.
    bool TakeClipboard(const std::vector<std::string>& types, Sender send);
    // Whether another source has replaced ours since (or the seat went).
    bool Replaced() const { return replaced_; }

    // The connection's descriptor, to wait on; Dispatch() reads and handles
    // what came, false once the connection has failed or closed.
    int Fd() const;
    bool Dispatch();
    bool Flush();

private:
    DataControl() = default;
    bool Roundtrip();
    void Forget(wl_proxy* offer);

    static void OnGlobal(void* self, ::wl_registry* registry, unsigned name, const char* interface, unsigned version);
    static void OnGlobalRemove(void*, ::wl_registry*, unsigned) {}
    static void OnDataOffer(void* self, void* device, void* offer);
    static void OnOfferType(void* self, void* offer, const char* type);
    static void OnSelection(void* self, void* device, void* offer);
    static void OnFinished(void* self, void* device);
    static void OnPrimarySelection(void* self, void* device, void* offer);
    static void OnSend(void* self, void* source, const char* type, int fd);
    static void OnCancelled(void* self, void* source);

    wl_display* display_ = nullptr;
    wl_proxy* registry_ = nullptr;
    wl_proxy* seat_ = nullptr;
    wl_proxy* manager_ = nullptr;
    wl_proxy* device_ = nullptr;
    wl_proxy* source_ = nullptr;
    const DataControlProtocol* protocol_ = nullptr;
    unsigned managerVersion_ = 0;
    // Offers introduced and not yet destroyed, with their MIME types; the
    // one the clipboard holds (nullptr: nothing).
    std::vector<std::pair<wl_proxy*, std::vector<std::string>>> offers_;
    wl_proxy* selection_ = nullptr;
    Sender send_;
    bool replaced_ = false;
};

}  // namespace quarvel::keeper::wayland
