#pragma once

// The desktop services the windows are built on. ui/ speaks only to this
// interface; each backend (platform/qt/, and a native one for Windows)
// implements it with its own toolkit. Every text crossing it is UTF-8 and
// plain text: nothing is ever read as markup.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/controls.h"
#include "platform/held_keys.h"

namespace quarvel::platform {

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour the window system defines, resolved by the backend.
enum class SystemColor { ActiveTitleBarText };

using Color = std::variant<Rgb, SystemColor>;

enum class FrameStyle {
    Sizable,      // standard frame with the usual title-bar buttons
    FixedSingle,  // thin frame that cannot be resized
};

// Used when the named face is not installed.
enum class FontFamily { SansSerif, Serif, Monospace };

struct FontSpec {
    std::string face;
    FontFamily fallback = FontFamily::SansSerif;
    double points = 0;  // 0: the platform's default size
    int weight = 400;   // 400 regular, 700 bold
};

// Positions and sizes in twips (1/1440 inch), within the window's client area.
struct TwipsRect {
    int left = 0, top = 0, width = 0, height = 0;
};

// One row of a window's control table: what every kind has, and the
// settings of its own kind.
struct ControlSpec {
    std::string name;
    ControlKind kind = LabelKind{};
    TwipsRect bounds;
    std::string text;  // caption ("&" marks an access key) or initial text
    std::optional<Color> backColor;
    std::optional<Color> foreColor;
    std::optional<FontSpec> font;  // none: the platform's default
    // What a screen reader calls the control, and says of it. A button or a
    // label is named by its caption (see AccessibleName); any other kind
    // needs a name here.
    std::string accessibleName;
    std::string accessibleDescription;
};

// The control's accessible name: the one its row gives; else a label's
// caption, or a button's without the access-key mark ("&Quit" is "Quit",
// "&&" is "&"); else none.
std::string AccessibleName(const ControlSpec& control);

// A window declared as data; controls are listed in tab order.
// What a screen reader calls a window, and so how it reads it when it opens.
enum class WindowRole {
    Frame,   // an application's own window: its title is read
    Dialog,  // a window of a moment: its title and its labels are read
};

struct WindowSpec {
    std::string name;
    std::string caption;
    int clientWidth = 0, clientHeight = 0;  // twips
    std::optional<Rgb> backColor;
    FrameStyle frame = FrameStyle::Sizable;
    WindowRole role = WindowRole::Frame;
    // What a screen reader reads of the window as it opens, after its
    // caption; empty for nothing more.
    std::string accessibleDescription;
    std::string icon;  // the name of an icon resource; empty for none
    std::vector<ControlSpec> controls;

    // Appends a control (tab order is table order) and returns it for the
    // settings that not every row has.
    ControlSpec& Add(std::string controlName, ControlKind kind, TwipsRect bounds, std::string text = {});
};

using Handler = std::function<void()>;

// Click handlers, keyed by control name. A list box "clicks" each time an
// entry becomes selected, by mouse or keyboard.
using Handlers = std::map<std::string, Handler, std::less<>>;

// "a text box", "a list box", ...
std::string_view KindOf(const ControlRef& control);

// Whether the control's kind clicks (a push button, a list box), so that a
// handler can be given for it.
bool Clicks(const ControlRef& control);

// A window built from a WindowSpec.
class Window {
public:
    virtual ~Window() = default;

    // Makes the window visible, or hides it; it keeps existing.
    virtual void Show() = 0;
    virtual void Hide() = 0;

    // True once the window system has closed the window (its close button,
    // say); it cannot be shown again and a new one has to be made.
    virtual bool WasClosedBySystem() const = 0;

    // The control of this name and kind, taken once, as the window's code is
    // built: a name the window lacks, or a control of another kind, is a
    // std::logic_error there and then.
    template <class Kind>
    Kind& Take(std::string_view name) const {
        const ControlRef control = Find(name);
        if (Kind* const* found = std::get_if<Kind*>(&control)) return **found;
        throw std::logic_error(std::string(name) + " is " + std::string(KindOf(control)) + ", not " +
                               std::string(Kind::kKind));
    }

protected:
    // The control of this name; std::logic_error when there is none.
    virtual ControlRef Find(std::string_view name) const = 0;
};

// A document on a printer. Print adds text at the current place, its line
// breaks starting new lines and long text running onto further pages; EndDoc
// sends the document to print. Both throw error 482 when printing fails.
class Printer {
public:
    virtual ~Printer() = default;

    virtual void Print(std::string_view text) = 0;
    virtual void EndDoc() = 0;
};

// The desktop services. What every backend does alike is written here, in
// the public methods, over the hooks each backend gives (protected): the
// windows' code calls the one, a backend overrides the other.
class Desktop {
public:
    virtual ~Desktop() = default;

    // Builds a window, hidden, and routes its controls' clicks to the handlers.
    // An error a handler throws is reported (RunHandler) and the program goes on.
    std::unique_ptr<Window> NewWindow(const WindowSpec& spec, Handlers handlers) {
        return NewWindowImpl(spec, std::move(handlers));
    }

    // Modal: a prompt, a title, one OK button and no icon. Returns when dismissed.
    void ShowMessage(std::string_view prompt, std::string_view title) { ShowMessageImpl(prompt, title); }

    // Puts a text on the system clipboard as plain text; error 521 when the
    // clipboard cannot be set.
    void SetClipboardText(std::string_view text) { SetClipboardTextImpl(text); }

    // A new, empty document on the default printer; error 482 when there is
    // none. From here to its end the action prints: the keys typed meanwhile
    // are the main window's (platform/held_keys.h).
    std::unique_ptr<Printer> DefaultPrinter() {
        if (heldKeys_) heldKeys_->PrintStarts();
        return DefaultPrinterImpl();
    }

    // Runs a click's handler, its message boxes and print jobs included, one
    // thing at a time: while another runs (inside its box or print job), or
    // once the program is ending, it runs nothing. An error it raises is
    // reported.
    void Act(const Handler& handler);

    // Ends the event loop at once; every window goes with it. From then on
    // the program is ending: no click runs a handler, whatever is still
    // queued (see Ending).
    void EndProgram() {
        ending_ = true;
        EndProgramImpl();
    }

    // True once EndProgram has been called.
    bool Ending() const { return ending_; }

    // True while a click's handler runs, its message boxes and print jobs
    // included. A click that comes meanwhile by a way that no modal box or
    // print job holds back (a screen reader's action, say) starts nothing:
    // one thing at a time.
    bool Acting() const { return acting_; }

    // Shows the main window and runs the event loop until the program ends,
    // by EndProgram or by closing the main window. Returns the exit code.
    int Run(Window& mainWindow) { return RunImpl(mainWindow); }

protected:
    // The backend's part of each method above.
    virtual std::unique_ptr<Window> NewWindowImpl(const WindowSpec& spec, Handlers handlers) = 0;
    virtual void ShowMessageImpl(std::string_view prompt, std::string_view title) = 0;
    virtual void SetClipboardTextImpl(std::string_view text) = 0;
    virtual std::unique_ptr<Printer> DefaultPrinterImpl() = 0;
    virtual int RunImpl(Window& mainWindow) = 0;

    // The backend's part of EndProgram, once the program is ending: its event
    // loop ends at once.
    virtual void EndProgramImpl() = 0;

    // The backend hands in, as it is made, how it catches, gives again and
    // times the keys typed while an action runs. The rule that holds them
    // (platform/held_keys.h) is the desktop's, told here as each click's
    // handler starts, as it asks for the printer and as it has run to its
    // end, message boxes and all. A desktop that hands in none (a test's)
    // holds no keys.
    HeldKeys& HoldKeysWith(HeldKeys::Backend& backend) { return heldKeys_.emplace(backend); }

private:
    bool ending_ = false;
    bool acting_ = false;
    std::optional<HeldKeys> heldKeys_;
};

// Runs a handler; an error escaping from it is shown in a message box with its
// number and description, and nothing else happens.
void RunHandler(Desktop& desktop, const Handler& handler) noexcept;

// Runs the program: builds its main window and runs the event loop, returning
// the exit code. An error escaping from it (a window that cannot be built,
// a handler given for a control that has none) is shown as RunHandler shows
// one, and the program ends with code 1.
int RunProgram(Desktop& desktop, const std::function<int()>& program) noexcept;

// The text of the message that reports an error.
std::string ErrorPrompt(int number, std::string_view description);

// The program's name, the title of its main window, of the message that
// reports an error and of a print job's progress.
inline constexpr std::string_view kProgramTitle = "Quarvel";

// Device pixels for a length in twips at the given dots per inch.
int TwipsToPixels(int twips, double dotsPerInch);

// The windows' tables were drawn for a desktop font of this size. A user's
// larger font scales every position and size in twips, and every font size
// a table names, by its ratio to this one, exactly as a screen of more dots
// per inch does; the controls' own font is the user's. At this size, or a
// smaller one, the layout is as drawn.
inline constexpr double kLayoutFontPoints = 9;

// The ratio of the user's font to the layout's, at least 1 (1 when the size
// is unknown).
double FontScale(double userFontPoints);

// A size in device pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
};

// The screen a window is laid out for.
struct ScreenRoom {
    double dotsPerInch = 96;
    // The screen less its panels and docks; empty when not known.
    PixelSize workArea;
    // What the window's frame adds to its client area.
    PixelSize frame;
};

// The scale a window's table is laid out at on that screen: the user's
// font's (FontScale), but no larger than lets the whole window, its client
// area and the frame around it, fit the work area; the table as drawn (1)
// at the least. Every length and font of the window takes that scale, so
// that at a smaller one every caption is as whole as at a smaller desktop
// font.
double FittedScale(double fontScale, PixelSize clientTwips, const ScreenRoom& screen);

}  // namespace quarvel::platform
