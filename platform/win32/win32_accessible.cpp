#include "platform/win32/win32_accessible.h"

#include <initguid.h>  // the oleacc GUIDs are defined here, once
#include <oleacc.h>

#include "platform/win32/win32_text.h"

namespace platform::win32 {

AccessibleNames::AccessibleNames() {
    void* service = nullptr;
    if (SUCCEEDED(
            CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER, IID_IAccPropServices, &service))) {
        service_ = static_cast<IAccPropServices*>(service);
    }
}

AccessibleNames::~AccessibleNames() {
    if (service_ != nullptr) service_->Release();
}

void AccessibleNames::Name(HWND control, const std::string& name, const std::string& description) {
    if (service_ == nullptr || control == nullptr) return;
    if (!name.empty()) {
        service_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                 Widen(name).c_str());
    }
    if (!description.empty()) {
        service_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_DESCRIPTION,
                                 Widen(description).c_str());
    }
}

void AccessibleNames::Forget(HWND control) {
    if (service_ == nullptr || control == nullptr) return;
    MSAAPROPID given[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION};
    service_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, given, 2);
}

}  // namespace platform::win32
