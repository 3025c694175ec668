#include "ui/about/form2.h"

#include <variant>

namespace quarvel {

using platform::ControlSpec;
using platform::FontFamily;
using platform::FontSpec;

namespace {

platform::WindowSpec MakeLayout() {
    platform::WindowSpec form{
        .name = "Form2",
        .caption = "Form2",
        .clientWidth = 6645,
        .clientHeight = 4110,
        .backColor = std::nullopt,
        .frame = platform::FrameStyle::FixedSingle,
        // A screen reader reads the credits as the window opens.
        .role = platform::WindowRole::Dialog,
        .accessibleDescription = {},  // the credits, below
        .icon = "",
        .controls = {},
    };
    auto label = [&form](std::string name, platform::TwipsRect bounds, std::string caption, FontSpec font) {
        ControlSpec& control =
            form.Add(std::move(name), platform::LabelKind{.centered = true}, bounds, std::move(caption));
        control.font = std::move(font);
    };
    const FontSpec calculator{.face = "Ti92Pluspc", .fallback = FontFamily::Monospace, .points = 8.25, .weight = 400};

    // The banner from its top-left corner: only its top strip fits.
    ControlSpec& picture =
        form.Add("Picture1", platform::PictureBoxKind{.picture = "banner.jpg"}, {360, 120, 5895, 855});
    picture.accessibleName = "Banner";
    picture.accessibleDescription = "Quarvel";
    label("Label1", {1320, 1080, 3855, 255}, "Created by - Dravik",
          {.face = "MS Serif", .fallback = FontFamily::Serif, .points = 13.5, .weight = 700});
    label("Label2", {1200, 1800, 4455, 255}, "Special Thanks",
          {.face = "Ti92Pluspc", .fallback = FontFamily::Monospace, .points = 11.25, .weight = 400});
    label("Label3", {1440, 2280, 4095, 255}, "Tessoly", calculator);
    label("Label4", {1320, 2760, 4215, 375}, "All of the authors of there routines", calculator);
    form.Add("Command1", platform::PushButtonKind{}, {2640, 3480, 1815, 495}, "Close");
    // A screen reader reads a dialog's labels as it opens only as far as it
    // takes them for one text: the window offers all four credits, in the
    // table's order, so that every user hears whom the thanks are for.
    for (const ControlSpec& control : form.controls) {
        if (!std::holds_alternative<platform::LabelKind>(control.kind)) continue;
        if (!form.accessibleDescription.empty()) form.accessibleDescription += '\n';
        form.accessibleDescription += control.text;
    }
    return form;
}

}  // namespace

const platform::WindowSpec& Form2::Layout() {
    static const platform::WindowSpec layout = MakeLayout();
    return layout;
}

Form2::Form2(platform::Desktop& desktop) {
    // The key must match the button's name in the layout. The handler captures this, so the object
    // must not move while the window can still call it.
    window_ = desktop.NewWindow(Layout(), {{"Command1", [this] { Command1_Click(); }}});
}

// "Close" only hides the window; it is kept for the next "About".
void Form2::Command1_Click() { window_->Hide(); }

}  // namespace quarvel
