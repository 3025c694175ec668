#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "platform/desktop.h"
#include "platform/print_job.h"
#include "platform/win32/win32_key_catcher.h"
#include "platform/win32/win32_progress_window.h"

namespace quarvel::platform::win32 {

class Win32Window;
class AccessibleNames;

// The desktop services on plain Win32: USER controls, MessageBoxW, the
// clipboard as CF_UNICODETEXT and the default printer through GDI.
class Win32Desktop : public Desktop {
public:
    Win32Desktop();
    ~Win32Desktop() override;
    Win32Desktop(const Win32Desktop&) = delete;
    Win32Desktop& operator=(const Win32Desktop&) = delete;

    // The system's dots per inch, and the user's font (Windows' message font)
    // against the one the windows were drawn for: twips are scaled with both.
    double DotsPerInch() const { return dpi_; }
    double FontScale() const { return fontScale_; }
    AccessibleNames* Names() { return names_.get(); }

    // Windows register themselves so that the message loop can give them
    // dialog keys: Tab, the arrow keys, Alt+letter access keys.
    void Add(Win32Window* window);
    void Remove(Win32Window* window);
    std::vector<HWND> WindowHandles() const;

    // The window a message box or the print progress belongs to: the active
    // one of ours, else the main window.
    HWND Owner() const;

protected:
    std::unique_ptr<Window> NewWindowImpl(const WindowSpec& spec, Handlers handlers) override;
    void ShowMessageImpl(std::string_view prompt, std::string_view title) override;
    void SetClipboardTextImpl(std::string_view text) override;
    std::unique_ptr<Printer> DefaultPrinterImpl() override;
    int RunImpl(Window& mainWindow) override;
    void EndProgramImpl() override;

private:
    bool IsOurs(HWND window) const;

    double dpi_ = 96.0;
    double fontScale_ = 1.0;
    bool oleStarted_ = false;
    std::unique_ptr<AccessibleNames> names_;  // after OLE has started
    Win32Window* main_ = nullptr;
    std::vector<Win32Window*> windows_;
    KeyCatcher keys_{[this] { return Acting(); }, [this](HWND window) { return IsOurs(window); }};
    Win32ProgressWindow progressWindow_{*this, keys_};
    PrintJob printJob_{progressWindow_};
};

}  // namespace quarvel::platform::win32
