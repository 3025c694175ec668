/*
 * Lets one process read and take over the Wayland clipboard, with raw wl_proxy calls that drive
 * either data-control protocol through the same code. Connect() binds a seat and a manager from
 * the registry and makes the device; from then on the compositor's events keep offers_, selection_
 * and replaced_ up to date. The handlers run only inside Roundtrip() or Dispatch(), on the calling
 * thread, so the state is as fresh as the last of these calls. An event loop calls Flush() before
 * it waits on Fd(), then Dispatch() when there is something to read.
 */
#include "keeper/wayland/data_control.h"

#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ext-data-control-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"

namespace quarvel::keeper::wayland {

// The two protocols are the same messages under two names: the requests
// and events come in the same order, so the same numbers and listeners
// serve both; only the interfaces differ.
struct DataControlProtocol {
    const wl_interface* manager;
    const wl_interface* device;
    const wl_interface* source;
    const wl_interface* offer;
    unsigned maxVersion;
};

namespace {

constexpr DataControlProtocol kExt{&ext_data_control_manager_v1_interface, &ext_data_control_device_v1_interface,
                                   &ext_data_control_source_v1_interface, &ext_data_control_offer_v1_interface, 1};
constexpr DataControlProtocol kWlr{&zwlr_data_control_manager_v1_interface, &zwlr_data_control_device_v1_interface,
                                   &zwlr_data_control_source_v1_interface, &zwlr_data_control_offer_v1_interface, 2};

// The code below sends the ZWLR opcodes to either protocol's objects; these checks stop the build
// if a number ever differs.
static_assert(EXT_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE == ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE);
static_assert(EXT_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE == ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE);
static_assert(EXT_DATA_CONTROL_DEVICE_V1_SET_SELECTION == ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION);
static_assert(EXT_DATA_CONTROL_DEVICE_V1_DESTROY == ZWLR_DATA_CONTROL_DEVICE_V1_DESTROY);
static_assert(EXT_DATA_CONTROL_SOURCE_V1_OFFER == ZWLR_DATA_CONTROL_SOURCE_V1_OFFER);
static_assert(EXT_DATA_CONTROL_SOURCE_V1_DESTROY == ZWLR_DATA_CONTROL_SOURCE_V1_DESTROY);
static_assert(EXT_DATA_CONTROL_OFFER_V1_DESTROY == ZWLR_DATA_CONTROL_OFFER_V1_DESTROY);
// Equal sizes mean equally many handler slots, so the one device listener fills either protocol's
// table.
static_assert(sizeof(ext_data_control_device_v1_listener) == sizeof(zwlr_data_control_device_v1_listener));

// A request that makes no object, or destroys the proxy with `flags`.
void Send(wl_proxy* proxy, unsigned opcode, uint32_t flags = 0) {
    // With WL_MARSHAL_FLAG_DESTROY the proxy is freed by this call, so the caller must not use the
    // pointer for another request.
    wl_proxy_marshal_flags(proxy, opcode, nullptr, wl_proxy_get_version(proxy), flags);
}

}  // namespace

std::unique_ptr<DataControl> DataControl::Connect() {
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) return nullptr;
    // The constructor is private, out of make_unique's reach. From here on an early return runs
    // the destructor, which copes with members still null.
    std::unique_ptr<DataControl> self(new DataControl);
    self->display_ = display;
    self->registry_ = reinterpret_cast<wl_proxy*>(wl_display_get_registry(display));
    static const wl_registry_listener registryListener{&DataControl::OnGlobal, &DataControl::OnGlobalRemove};
    wl_registry_add_listener(reinterpret_cast<wl_registry*>(self->registry_), &registryListener, self.get());
    // The registry announces its globals before the roundtrip ends, so a manager or seat still
    // null here was not offered.
    if (!self->Roundtrip() || self->manager_ == nullptr || self->seat_ == nullptr) return nullptr;

    self->device_ = wl_proxy_marshal_flags(self->manager_, ZWLR_DATA_CONTROL_MANAGER_V1_GET_DATA_DEVICE,
                                           self->protocol_->device, self->managerVersion_, 0, nullptr, self->seat_);
    // Static, because libwayland keeps the pointer to the listener and does not copy it. The
    // handlers take void* for the protocol's objects, which is why one set can serve both
    // protocols.
    static const zwlr_data_control_device_v1_listener deviceListener{
        reinterpret_cast<decltype(deviceListener.data_offer)>(&DataControl::OnDataOffer),
        reinterpret_cast<decltype(deviceListener.selection)>(&DataControl::OnSelection),
        reinterpret_cast<decltype(deviceListener.finished)>(&DataControl::OnFinished),
        reinterpret_cast<decltype(deviceListener.primary_selection)>(&DataControl::OnPrimarySelection)};
    wl_proxy_add_listener(
        self->device_,
        reinterpret_cast<void (**)(void)>(const_cast<zwlr_data_control_device_v1_listener*>(&deviceListener)),
        self.get());
    // The first selection event comes as the device is bound.
    if (!self->Roundtrip()) return nullptr;
    return self;
}

DataControl::~DataControl() {
    // Offers, source and device go before the manager, and the display last, since every proxy
    // belongs to it. The selection's offer is in offers_ too, so it needs no step of its own.
    for (auto& [offer, types] : offers_) Send(offer, ZWLR_DATA_CONTROL_OFFER_V1_DESTROY, WL_MARSHAL_FLAG_DESTROY);
    if (source_ != nullptr) Send(source_, ZWLR_DATA_CONTROL_SOURCE_V1_DESTROY, WL_MARSHAL_FLAG_DESTROY);
    if (device_ != nullptr) Send(device_, ZWLR_DATA_CONTROL_DEVICE_V1_DESTROY, WL_MARSHAL_FLAG_DESTROY);
    if (manager_ != nullptr) Send(manager_, ZWLR_DATA_CONTROL_MANAGER_V1_DESTROY, WL_MARSHAL_FLAG_DESTROY);
    // Bound at version 1, a seat has no release request; only the local proxy is freed.
    if (seat_ != nullptr) wl_proxy_destroy(seat_);
    if (registry_ != nullptr) wl_proxy_destroy(registry_);
    if (display_ != nullptr) {
        // The destroy requests above are only buffered until this pushes them to the socket.
        wl_display_flush(display_);
        wl_display_disconnect(display_);
    }
}

void DataControl::OnGlobal(void* data, wl_registry* registry, unsigned name, const char* interface, unsigned version) {
    auto* self = static_cast<DataControl*>(data);
    // The first seat announced wins; a later one falls through to the loop and matches neither
    // manager.
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seat_ == nullptr) {
        self->seat_ = static_cast<wl_proxy*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        return;
    }
    for (const DataControlProtocol* protocol : {&kExt, &kWlr}) {
        if (std::strcmp(interface, protocol->manager->name) != 0) continue;
        // ext-data-control-v1 is preferred where both are offered.
        if (self->manager_ != nullptr && (self->protocol_ == &kExt || protocol == &kWlr)) return;
        // Reached with a manager only when wlr was bound first and ext follows; in the opposite
        // order the return above keeps ext.
        if (self->manager_ != nullptr)
            Send(self->manager_, ZWLR_DATA_CONTROL_MANAGER_V1_DESTROY, WL_MARSHAL_FLAG_DESTROY);
        // Never above what this code handles: a wlr manager announced at version 3 is bound at 2,
        // one announced at 1 stays at 1.
        self->managerVersion_ = std::min(version, protocol->maxVersion);
        self->manager_ =
            static_cast<wl_proxy*>(wl_registry_bind(registry, name, protocol->manager, self->managerVersion_));
        self->protocol_ = protocol;
    }
}

void DataControl::OnDataOffer(void* data, void*, void* offer) {
    auto* self = static_cast<DataControl*>(data);
    auto* proxy = static_cast<wl_proxy*>(offer);
    // The offer's types follow in events of their own, so the entry and its listener must be in
    // place before this handler returns.
    self->offers_.emplace_back(proxy, std::vector<std::string>{});
    static const zwlr_data_control_offer_v1_listener offerListener{
        reinterpret_cast<decltype(offerListener.offer)>(&DataControl::OnOfferType)};
    wl_proxy_add_listener(
        proxy, reinterpret_cast<void (**)(void)>(const_cast<zwlr_data_control_offer_v1_listener*>(&offerListener)),
        self);
}

void DataControl::OnOfferType(void* data, void* offer, const char* type) {
    auto* self = static_cast<DataControl*>(data);
    for (auto& [proxy, types] : self->offers_)
        if (proxy == offer) types.emplace_back(type);
}

void DataControl::Forget(wl_proxy* offer) {
    if (offer == nullptr) return;
    const auto found =
        std::find_if(offers_.begin(), offers_.end(), [&](const auto& each) { return each.first == offer; });
    // An offer already destroyed is no longer listed, which keeps it from being destroyed twice.
    if (found == offers_.end()) return;
    Send(offer, ZWLR_DATA_CONTROL_OFFER_V1_DESTROY, WL_MARSHAL_FLAG_DESTROY);
    offers_.erase(found);
}

void DataControl::OnSelection(void* data, void*, void* offer) {
    auto* self = static_cast<DataControl*>(data);
    // The same offer announced again is kept. A null offer means an emptied clipboard: the old
    // offer is destroyed and selection_ becomes null.
    if (self->selection_ != offer) self->Forget(self->selection_);
    self->selection_ = static_cast<wl_proxy*>(offer);
}

void DataControl::OnFinished(void* data, void*) { static_cast<DataControl*>(data)->replaced_ = true; }

void DataControl::OnPrimarySelection(void* data, void*, void* offer) {
    // Not the clipboard: its offer is not kept.
    auto* self = static_cast<DataControl*>(data);
    // A null offer, for an empty primary selection, is ignored by Forget().
    if (offer != self->selection_) self->Forget(static_cast<wl_proxy*>(offer));
}

void DataControl::OnSend(void* data, void*, const char* type, int fd) {
    auto* self = static_cast<DataControl*>(data);
    if (self->send_) {
        self->send_(type, fd);
    } else {
        // With no sender the descriptor is still ours; closing it gives the reader an end of file
        // instead of an endless wait.
        close(fd);
    }
}

void DataControl::OnCancelled(void* data, void*) { static_cast<DataControl*>(data)->replaced_ = true; }

bool DataControl::Roundtrip() { return wl_display_roundtrip(display_) >= 0; }

std::vector<std::string> DataControl::ClipboardTypes() {
    // The roundtrip handles pending selection events first, so the lookup below sees the current
    // offer with its types.
    if (!Roundtrip() || selection_ == nullptr) return {};
    for (const auto& [proxy, types] : offers_)
        if (proxy == selection_) return types;
    return {};
}

bool DataControl::TakeClipboard(const std::vector<std::string>& types, Sender send) {
    // Set before the source exists: a paste may be requested during the roundtrip below, so `send`
    // can run before this method returns.
    send_ = std::move(send);
    source_ = wl_proxy_marshal_flags(manager_, ZWLR_DATA_CONTROL_MANAGER_V1_CREATE_DATA_SOURCE, protocol_->source,
                                     managerVersion_, 0, nullptr);
    static const zwlr_data_control_source_v1_listener sourceListener{
        reinterpret_cast<decltype(sourceListener.send)>(&DataControl::OnSend),
        reinterpret_cast<decltype(sourceListener.cancelled)>(&DataControl::OnCancelled)};
    wl_proxy_add_listener(
        source_, reinterpret_cast<void (**)(void)>(const_cast<zwlr_data_control_source_v1_listener*>(&sourceListener)),
        this);
    // Every type must be offered before the source is set as the selection; the protocol makes a
    // later offer an error.
    for (const std::string& type : types)
        wl_proxy_marshal_flags(source_, ZWLR_DATA_CONTROL_SOURCE_V1_OFFER, nullptr, managerVersion_, 0, type.c_str());
    wl_proxy_marshal_flags(device_, ZWLR_DATA_CONTROL_DEVICE_V1_SET_SELECTION, nullptr, managerVersion_, 0, source_);
    // True says only that the connection held. A source cancelled meanwhile shows in Replaced().
    return Roundtrip();
}

int DataControl::Fd() const { return wl_display_get_fd(display_); }

bool DataControl::Flush() {
    // EAGAIN means that the socket is full: wait up to a second for room, then try again. A
    // timeout or an interrupted poll counts as failure.
    while (wl_display_flush(display_) < 0) {
        if (errno != EAGAIN) return false;
        pollfd out{Fd(), POLLOUT, 0};
        if (poll(&out, 1, 1000) <= 0) return false;
    }
    return true;
}

bool DataControl::Dispatch() {
    // Non-zero means that events are already queued: they are handled without reading, and what is
    // in the socket waits for the next call.
    if (wl_display_prepare_read(display_) != 0) return wl_display_dispatch_pending(display_) >= 0;
    // A successful prepare_read must be followed by a read or a cancel; this read settles it, even
    // when it fails.
    if (wl_display_read_events(display_) < 0) return false;
    return wl_display_dispatch_pending(display_) >= 0;
}

}  // namespace quarvel::keeper::wayland
