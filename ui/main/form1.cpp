/*
 * Builds the main window from a table of controls and answers its clicks. The table is made once;
 * the constructor hands it to the desktop along with one handler per clickable control, matched by
 * name. A pick in the list loads that routine's text into the text box, and the copy and print
 * handlers work from the box, so edits made there go out with them. The About window is made on
 * demand and kept for reuse.
 */
#include "ui/main/form1.h"

#include "resources/banner_line.h"
#include "routines/catalog.h"
#include "routines/loader.h"

namespace quarvel {

using platform::ControlSpec;

namespace {

// Copies the names in catalog order; the list box sorts them itself, so a row's position says
// nothing about the entry's place in the catalog.
std::vector<std::string> DisplayNames() {
    std::vector<std::string> names;
    for (const quarvel::RoutineEntry& entry : quarvel::RoutineCatalog) names.emplace_back(entry.DisplayName);
    return names;
}

platform::WindowSpec MakeLayout() {
    platform::WindowSpec form{
        .name = "Form1",
        .caption = std::string(platform::kProgramTitle),
        .clientWidth = 6120,
        .clientHeight = 6915,
        .backColor = platform::Rgb{192, 192, 192},
        .frame = platform::FrameStyle::Sizable,
        .accessibleDescription = {},
        .icon = "quarvel.ico",
        .controls = {},
    };
    ControlSpec& picture =
        form.Add("Picture1", platform::PictureBoxKind{.picture = "banner.jpg"}, {120, 120, 5895, 2055});
    picture.accessibleName = "Banner";
    picture.accessibleDescription = "Quarvel, Z80 routine library for calculator programs";

    ControlSpec& rouTxt = form.Add("rouTxt", platform::TextBoxKind{}, {120, 2640, 3375, 4095}, kBannerLine);
    rouTxt.font = platform::FontSpec{.face = "", .fallback = platform::FontFamily::Monospace};
    rouTxt.accessibleName = "Routine";
    rouTxt.accessibleDescription =
        "The picked routine's text, which can be edited; Add to Clip Board copies it and Print Routine prints it";

    ControlSpec& routines =
        form.Add("Routines", platform::ListBoxKind{.items = DisplayNames(), .sorted = true}, {3600, 2640, 2415, 1620});
    routines.accessibleName = "Routines";
    routines.accessibleDescription = "The ten routines; picking one shows its text";
    routines.backColor = platform::Rgb{64, 64, 64};
    routines.foreColor = platform::SystemColor::ActiveTitleBarText;

    // Table order sets the tab order, not the position on screen: Print, at 5040, sits between Add
    // at 4440 and About at 5640, yet Tab reaches it last.
    form.Add("Command1", platform::PushButtonKind{}, {3960, 4440, 1815, 495}, "&Add to Clip Board");
    form.Add("Command2", platform::PushButtonKind{}, {3960, 5640, 1815, 495}, "About");
    form.Add("Command3", platform::PushButtonKind{}, {3960, 6240, 1815, 495}, "&Quit");
    form.Add("Print", platform::PushButtonKind{}, {3960, 5040, 1815, 495}, "&Print Routine");
    return form;
}

}  // namespace

const platform::WindowSpec& Form1::Layout() {
    static const platform::WindowSpec layout = MakeLayout();
    return layout;
}

// The order of the members matters: window_ must exist before the two references are taken from
// it. The handlers capture this, so the object must stay at one address while the window lives.
Form1::Form1(platform::Desktop& desktop)
    : desktop_(desktop),
      window_(desktop.NewWindow(Layout(),
                                {
                                    {"Routines", [this] { Routines_Click(); }},
                                    {"Command1", [this] { Command1_Click(); }},
                                    {"Command2", [this] { Command2_Click(); }},
                                    {"Command3", [this] { Command3_Click(); }},
                                    {"Print", [this] { Print_Click(); }},
                                })),
      rouTxt(window_->Take<platform::TextBox>("rouTxt")),
      Routines(window_->Take<platform::ListBox>("Routines")) {}

void Form1::Routines_Click() {
    // Looks the entry up by its shown name, since the list is sorted. A text that matches no entry
    // leaves the box and any edits in it untouched.
    const auto entry = quarvel::FindRoutine(Routines.Text());
    if (!entry) return;
    rouTxt.SetText(quarvel::LoadRoutineText(*entry));
}

// "Add to Clip Board": select the whole text, copy it, confirm.
void Form1::Command1_Click() {
    // The copy below reads the selection, so without this only the part the user had marked would
    // be copied.
    rouTxt.SetSelection(0, rouTxt.TextLength());
    desktop_.SetClipboardText(rouTxt.SelectedText());
    desktop_.ShowMessage("Routine has been added", "Clip Borad");
}

// "About": one About window, made again if the window system closed it.
void Form1::Command2_Click() {
    // The null test comes first, so the window is asked only once it exists. One hidden by its own
    // Close button is shown again.
    if (!form2_ || form2_->WasClosedBySystem()) form2_ = std::make_unique<Form2>(desktop_);
    form2_->Show();
}

void Form1::Command3_Click() { desktop_.EndProgram(); }

// "Print Routine": the whole text as one document on the default printer.
void Form1::Print_Click() {
    const std::unique_ptr<platform::Printer> printer = desktop_.DefaultPrinter();
    printer->Print(rouTxt.Text());
    printer->EndDoc();
}

}  // namespace quarvel
