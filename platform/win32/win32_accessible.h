#pragma once

#include <windows.h>

#include <string>

struct IAccPropServices;

namespace quarvel::platform::win32 {

// Names and descriptions for screen readers, given to each control through
// Windows' accessibility property service (oleacc's dynamic annotation): a
// text box, a list or a picture has no caption of its own that Windows could
// name it by. The service is asked for at run time; where there is none the
// controls work as before, unnamed.
class AccessibleNames {
public:
    AccessibleNames();
    ~AccessibleNames();
    AccessibleNames(const AccessibleNames&) = delete;
    AccessibleNames& operator=(const AccessibleNames&) = delete;

    void Name(HWND control, const std::string& name, const std::string& description);
    // A window's role (ROLE_SYSTEM_DIALOG, say) in place of the one Windows gives it.
    void Role(HWND window, long role);
    // Before the control goes (or once it has gone): what was given for it.
    void Forget(HWND control);

private:
    IAccPropServices* service_ = nullptr;
};

}  // namespace quarvel::platform::win32
