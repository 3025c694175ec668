/*
 * Attaches names, descriptions and roles to window handles through one COM property service, which
 * the constructor asks for and the destructor releases. The other methods open with the same
 * guard, so a failed creation or a null window turns them into no-ops. COM has to be started
 * before the object is made and stay up until it is gone.
 */
#include "platform/win32/win32_accessible.h"

#include <initguid.h>  // the oleacc GUIDs are defined here, once
#include <oleacc.h>

#include "platform/win32/win32_text.h"

namespace quarvel::platform::win32 {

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
    // An empty string is skipped, not written, so whatever the control already answers for that
    // property stands.
    if (!name.empty()) {
        service_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_NAME,
                                 Widen(name).c_str());
    }
    if (!description.empty()) {
        service_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_DESCRIPTION,
                                 Widen(description).c_str());
    }
}

void AccessibleNames::Role(HWND window, long role) {
    if (service_ == nullptr || window == nullptr) return;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = role;
    service_->SetHwndProp(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, PROPID_ACC_ROLE, value);
}

void AccessibleNames::Forget(HWND control) {
    if (service_ == nullptr || control == nullptr) return;
    // Has to list each property that Name and Role set, and the count passed below has to match
    // it.
    MSAAPROPID given[] = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION, PROPID_ACC_ROLE};
    service_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, given, 3);
}

}  // namespace quarvel::platform::win32
