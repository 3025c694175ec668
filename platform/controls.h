#pragma once

// The kinds of control a window is built from, each with only what it does:
// a text box, a list box, a push button, a label, a picture box. The window
// code takes its controls as these typed objects once, when its window is
// built (Window::Take), and calls them directly from then on.
//
// Each kind has three things here: its interface, its settings in a window
// table (a row's `kind`), and the maker each backend defines in a file of its
// own (platform/qt/controls/, platform/win32/controls/). What a new kind
// touches, here and in each backend, is listed once, in docs/building.md.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/line_breaks.h"

namespace quarvel::platform {

// A multi-line text box with both scroll bars, editable. Its rules hold for
// every backend: it shows CR LF, LF and a lone CR each as one line break;
// while the user has not edited it, it gives back exactly the text it was
// given; once edited, it gives its text back with the line breaks of the text
// it was given (the first break in it, or the backend's own when it has none).
// A selection covering the whole text gives the whole text by the same rule.
//
// A backend says only how its box shows text: in what characters, with what
// line break, and whether the user has edited it.
class TextBox {
public:
    static constexpr std::string_view kKind = "a text box";
    static constexpr bool kClicks = false;

    virtual ~TextBox() = default;
    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;

    std::string Text() const;
    // Throws RuntimeError 7 when the box cannot hold the text; it then keeps
    // what it had.
    void SetText(std::string_view text);

    // The selection, in the box's own characters: TextLength counts the whole
    // text in the same characters, so (0, TextLength) selects it all. The
    // selected text comes back with the box's line breaks, as Text does.
    std::size_t TextLength() const { return ShownLength(); }
    void SetSelection(std::size_t start, std::size_t length);
    std::string SelectedText() const;

protected:
    explicit TextBox(LineBreak nativeBreak) : style_(nativeBreak), native_(nativeBreak) {}

    // Puts the text on screen, marked as not edited. Throws RuntimeError 7
    // when the box cannot hold it; the box then keeps what it had.
    virtual void Display(std::string_view text) = 0;
    virtual bool Edited() const = 0;
    // The shown text as UTF-8, each line break written as ShownBreak().
    virtual std::string Shown() const = 0;
    virtual std::string_view ShownBreak() const = 0;
    // Lengths and places in the box's own characters.
    virtual std::size_t ShownLength() const = 0;
    virtual std::pair<std::size_t, std::size_t> ShownSelection() const = 0;  // start, end
    virtual std::string ShownSelectedText() const = 0;
    virtual void SelectShown(std::size_t start, std::size_t end) = 0;

private:
    std::string InLoadedStyle(std::string_view shown) const;

    std::string given_;  // the exact text last set
    LineBreak style_;
    LineBreak native_;
};

// A list of texts with single selection. It clicks each time an entry
// becomes selected, by mouse or keyboard, and when the selected entry is
// clicked again.
class ListBox {
public:
    static constexpr std::string_view kKind = "a list box";
    static constexpr bool kClicks = true;

    virtual ~ListBox() = default;
    // The selected entry's text; "" when none is selected.
    virtual std::string Text() const = 0;
};

// A push button: a caption in which "&" marks the access key; it clicks.
class PushButton {
public:
    static constexpr std::string_view kKind = "a push button";
    static constexpr bool kClicks = true;

    virtual ~PushButton() = default;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(std::string_view caption) = 0;
};

// A caption in its box, in its font; "&" is shown as it is.
class Label {
public:
    static constexpr std::string_view kKind = "a label";
    static constexpr bool kClicks = false;

    virtual ~Label() = default;
    virtual std::string Caption() const = 0;
    virtual void SetCaption(std::string_view caption) = 0;
};

// A picture from the program's resources, from its top-left corner, cut at
// the box's edges. Nothing is asked of it once it is made.
class PictureBox {
public:
    static constexpr std::string_view kKind = "a picture box";
    static constexpr bool kClicks = false;

    virtual ~PictureBox() = default;
};

// One control of a window, whatever its kind.
using ControlRef = std::variant<TextBox*, ListBox*, PushButton*, Label*, PictureBox*>;

// What a kind says to a screen reader when its row names nothing.
enum class Naming {
    None,             // its text is no name: the row must give one
    Caption,          // its caption, as shown
    AccessKeyCaption  // its caption without the access-key mark
};

// Each kind's settings in a window table.
struct TextBoxKind {
    static constexpr Naming kNaming = Naming::None;
};
struct ListBoxKind {
    static constexpr Naming kNaming = Naming::None;
    std::vector<std::string> items;
    bool sorted = false;  // kept in alphabetical order
};
struct PushButtonKind {
    static constexpr Naming kNaming = Naming::AccessKeyCaption;
};
struct LabelKind {
    static constexpr Naming kNaming = Naming::Caption;
    bool centered = false;  // the caption centred in its box
};
struct PictureBoxKind {
    static constexpr Naming kNaming = Naming::None;
    std::string picture;  // the name of a picture resource
};

using ControlKind = std::variant<PictureBoxKind, TextBoxKind, ListBoxKind, PushButtonKind, LabelKind>;

// Each backend declares a maker per kind beside its own control site, in its
// own namespace (platform::qt::QtControlSite, platform::win32::Win32ControlSite),
// and defines each in a file of its own. Both have one shape: a maker makes
// its control, a class of the backend's control base (QtControl, Win32Control)
// and of its kind's interface, and hands it to the site's Add; the site
// places it and gives it to the window, which owns it and registers it by its
// name as what its Ref() gives.

}  // namespace quarvel::platform
