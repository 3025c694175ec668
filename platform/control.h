#pragma once

// One control of a window, as the window's handlers reach it, whatever
// toolkit draws it. Each backend has one class per kind of control, derived
// from this; a kind answers only what it can do. Asking a kind for something
// it does not have (the text of a picture, the selection of a button) is a
// fault in the program, not in the user's files: it throws std::logic_error,
// which the error report shows as an internal error.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/line_breaks.h"

namespace platform {

class Control {
public:
    explicit Control(std::string name) : name_(std::move(name)) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }

    // A text box's whole text, a list box's selected entry ("" when none), a
    // button's or label's caption.
    virtual std::string Text() const;
    virtual void SetText(std::string_view text);

    // A text box's selection, in the box's own characters (see Window).
    virtual std::size_t TextLength() const;
    virtual void SetSelection(std::size_t start, std::size_t length);
    virtual std::string SelectedText() const;

    // Whether the control clicks: a button when pressed, a list box when an
    // entry is picked. Only such a control can have a handler.
    virtual bool Clicks() const { return false; }

protected:
    [[noreturn]] void CannotDo(std::string_view what) const;

private:
    std::string name_;
};

// The text box's rules, written once for every backend: it shows CR LF, LF
// and a lone CR each as one line break; while the user has not edited it, it
// gives back exactly the text it was given; once edited, it gives its text
// back with the line breaks of the text it was given (the first break in it,
// or the backend's own when it has none). A selection covering the whole text
// gives the whole text by the same rule.
//
// A backend says how its box shows text: in what characters, with what line
// break, and whether the user has edited it.
class TextBoxControl : public Control {
public:
    TextBoxControl(std::string name, LineBreak nativeBreak) : Control(std::move(name)), style_(nativeBreak), native_(nativeBreak) {}

    std::string Text() const final;
    void SetText(std::string_view text) final;
    std::size_t TextLength() const final { return ShownLength(); }
    void SetSelection(std::size_t start, std::size_t length) final;
    std::string SelectedText() const final;

    LineBreak Style() const { return style_; }

protected:
    // Shows the text, marked as not edited. Throws RuntimeError 7 when the
    // box cannot hold it; the box then keeps what it had.
    virtual void Show(std::string_view text) = 0;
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

}  // namespace platform
