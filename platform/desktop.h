#pragma once

// The desktop services the windows are built on. ui/ speaks only to this
// interface; each backend (platform/qt/, and a native one for Windows)
// implements it with its own toolkit. Every text crossing it is UTF-8 and
// plain text: nothing is ever read as markup.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour the window system defines, resolved by the backend.
enum class SystemColor { ActiveTitleBarText };

using Color = std::variant<Rgb, SystemColor>;

// The kinds of control a window is built from. Each backend has one file
// per kind (platform/<backend>/controls/), whose maker Make<Kind> the backend
// finds through this list; a new kind is a line here and a file in each
// backend.
#define QUARVEL_CONTROL_KINDS(X) \
    X(PictureBox)                \
    X(TextBox)                   \
    X(ListBox)                   \
    X(PushButton)                \
    X(Label)

#define QUARVEL_CONTROL_KIND_ENUMERATOR(kind) kind,
enum class ControlKind { QUARVEL_CONTROL_KINDS(QUARVEL_CONTROL_KIND_ENUMERATOR) };
#undef QUARVEL_CONTROL_KIND_ENUMERATOR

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

// One row of a window's control table. Which fields apply depends on kind.
struct ControlSpec {
    std::string name;
    ControlKind kind = ControlKind::Label;
    TwipsRect bounds;
    std::string text;                // caption ("&" marks an access key) or initial text
    std::string picture;             // PictureBox: the name of a picture resource
    std::vector<std::string> items;  // ListBox: its entries
    bool sorted = false;             // ListBox: kept in alphabetical order
    bool centered = false;           // Label: caption centred in its box
    std::optional<Color> backColor;
    std::optional<Color> foreColor;
    std::optional<FontSpec> font;    // none: the platform's default
    // What a screen reader calls the control, and says of it. A button or a
    // label is named by its caption (see AccessibleName); any other control
    // needs a name here.
    std::string accessibleName;
    std::string accessibleDescription;
};

// The control's accessible name: the one its row gives; else a label's
// caption, or a button's without the access-key mark ("&Quit" is "Quit",
// "&&" is "&"); else none.
std::string AccessibleName(const ControlSpec& control);

// A window declared as data; controls are listed in tab order.
struct WindowSpec {
    std::string name;
    std::string caption;
    int clientWidth = 0, clientHeight = 0;  // twips
    std::optional<Rgb> backColor;
    FrameStyle frame = FrameStyle::Sizable;
    std::string icon;  // the name of an icon resource; empty for none
    std::vector<ControlSpec> controls;

    // Appends a control (tab order is table order) and returns it for the
    // settings that only some kinds have.
    ControlSpec& Add(std::string controlName, ControlKind kind, TwipsRect bounds, std::string text = {});
};

using Handler = std::function<void()>;

// Click handlers, keyed by control name. A list box "clicks" each time an
// entry becomes selected, by mouse or keyboard.
using Handlers = std::map<std::string, Handler, std::less<>>;

// A window built from a WindowSpec. Controls are addressed by name.
class Window {
public:
    virtual ~Window() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;

    // A text box's whole text, a list box's selected entry ("" when none),
    // a button's or label's caption.
    virtual std::string Text(std::string_view control) const = 0;
    virtual void SetText(std::string_view control, std::string_view text) = 0;

    // A text box's selection, in the backend's characters: TextLength counts
    // the whole text in the same characters, so (0, TextLength) selects it all.
    // The selected text comes back with the text box's line breaks, as Text does.
    virtual std::size_t TextLength(std::string_view control) const = 0;
    virtual void SetSelection(std::string_view control, std::size_t start, std::size_t length) = 0;
    virtual std::string SelectedText(std::string_view control) const = 0;

    // True once the window system has closed the window (its close button,
    // say); it cannot be shown again and a new one has to be made.
    virtual bool ClosedBySystem() const = 0;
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

class Desktop {
public:
    virtual ~Desktop() = default;

    // Builds a window, hidden, and routes its controls' clicks to the handlers.
    // An error a handler throws is reported (ReportError) and the program goes on.
    virtual std::unique_ptr<Window> NewWindow(const WindowSpec& spec, Handlers handlers) = 0;

    // Modal: a prompt, a title, one OK button and no icon. Returns when dismissed.
    virtual void ShowMessage(std::string_view prompt, std::string_view title) = 0;

    // Puts a text on the system clipboard as plain text; error 521 when the
    // clipboard cannot be set.
    virtual void SetClipboardText(std::string_view text) = 0;

    // A new, empty document on the default printer; error 482 when there is none.
    virtual std::unique_ptr<Printer> DefaultPrinter() = 0;

    // Ends the event loop at once; every window goes with it.
    virtual void EndProgram() = 0;

    // Shows the main window and runs the event loop until the program ends,
    // by EndProgram or by closing the main window. Returns the exit code.
    virtual int Run(Window& mainWindow) = 0;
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

// The title of that message.
inline constexpr std::string_view kErrorTitle = "Quarvel";

// Device pixels for a length in twips at the given dots per inch.
int TwipsToPixels(int twips, double dotsPerInch);

}  // namespace platform
