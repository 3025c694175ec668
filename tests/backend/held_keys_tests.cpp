// Keys in the order typed (platform/held_keys.h), the rule alone, through a
// stand-in for a backend: a program whose actions, boxes and print jobs each
// case sets going as a user's keys would, and whose event loop the case
// turns.

#include "platform/held_keys.h"

#include <doctest/doctest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using quarvel::platform::HeldKey;
using quarvel::platform::HeldKeys;
using quarvel::platform::Key;
using quarvel::platform::TypedTo;

class NamedKey final : public HeldKey {
public:
    explicit NamedKey(std::string name) : name(std::move(name)) {}
    std::string name;
};

// The program as the rule sees it. What reaches a window is written down:
// "box:Return" (a held key given to the box in front), "focus:Down" (to the
// control with the focus), "box!:Return" (typed there, let through at once).
class StandIn final : public HeldKeys::Backend {
public:
    HeldKeys keys{*this};
    bool acting = false, box = false, replaying = false;
    std::vector<std::string> reached;
    // What a key does where it arrives, as the steps of a case.
    std::map<std::string, std::string> reactions;

    bool Acting() const override { return acting; }
    bool BoxInFront() const override { return box; }
    bool Replaying() const override { return replaying; }
    void Replay(std::unique_ptr<HeldKey> key) override {
        Reached((box ? "box:" : "focus:") + static_cast<NamedKey&>(*key).name);
    }
    void StepIn(int ms) override { due = ms; }

    // Turns the event loop until no step is due, or only ones that wait.
    void Run() {
        for (int turns = 0; due >= 0 && turns < 100; ++turns) {
            due = -1;
            keys.Step();
        }
    }

    void Type(TypedTo to, const std::string& name) {
        Key key = Key::Other;
        if (name == "Escape") key = Key::Escape;
        if (name == "Return" || name == "Space" || name == "Tab") key = Key::BoxKey;
        if (name == "alt+F4") key = Key::Close;
        if (keys.Holds(to, key)) {
            keys.Hold(std::make_unique<NamedKey>(name));
            return;
        }
        const char* where = to == TypedTo::Box ? "box!:" : to == TypedTo::Progress ? "progress!:" : "program!:";
        Reached(where + name);
    }

    // Steps, separated by spaces: "act" an action starts, "print" it
    // prints, "box" its box opens ("modal-box": and runs its loop), "close"
    // the box closes,
    // "end" the action ends; "type:K", "type-box:K", "type-progress:K" a
    // key typed there; "replaying" a key given is not yet taken, "taken"
    // it is; "run" the event loop turns.
    void Do(const std::string& steps) {
        std::istringstream words(steps);
        for (std::string step; words >> step;) {
            if (step == "act") {
                acting = true;
                keys.ActionStarts();
            } else if (step == "print") {
                keys.PrintStarts();
            } else if (step == "box") {
                box = true;
            } else if (step == "modal-box") {
                // A box that runs its own event loop until it is closed, as
                // a handler's box does; held keys that its loop never gives
                // it are stalled.
                box = true;
                Run();
                if (box && keys.Count() > 0) reached.push_back("stalled");
            } else if (step == "close") {
                box = false;
            } else if (step == "end") {
                acting = false;
                keys.ActionEnded();
            } else if (step == "replaying" || step == "taken") {
                replaying = step == "replaying";
            } else if (step == "run") {
                Run();
            } else if (step.rfind("type:", 0) == 0) {
                Type(TypedTo::Program, step.substr(5));
            } else if (step.rfind("type-box:", 0) == 0) {
                Type(TypedTo::Box, step.substr(9));
            } else if (step.rfind("type-progress:", 0) == 0) {
                Type(TypedTo::Progress, step.substr(14));
            } else {
                FAIL("no such step: " << step);
            }
        }
    }

private:
    void Reached(const std::string& what) {
        reached.push_back(what);
        if (const auto reaction = reactions.find(what); reaction != reactions.end()) Do(reaction->second);
    }

    int due = -1;
};

std::string Joined(const std::vector<std::string>& all) {
    std::string joined;
    for (const std::string& each : all) joined += (joined.empty() ? "" : " ") + each;
    return joined;
}

}  // namespace

TEST_CASE("held keys: each goes where it would have gone had the action before it run at once") {
    struct Case {
        const char* name;
        const char* steps;
        const char* reached;
        std::size_t held;  // keys still held at the end
        bool boxOpen;      // a box left open at the end
    };
    const Case cases[] = {
        {"with no action, and nothing held, a key goes its way", "type:Down", "program!:Down", 0, false},
        {"a key typed while the copy waits goes to its box once it opens", "act type:Return run box run", "box:Return",
         0, false},
        {"whatever key it is: the box takes it, as a Windows box would", "act type:Down box run", "box:Down", 0, true},
        {"the keys behind it act once the box has closed and the copy ended, each in its turn",
         "act type:Return type:alt+p type:Down box run", "box:Return focus:alt+p", 1, false},
        {"nothing acts while the action runs and no box is in front", "act type:Down run", "", 1, false},
        {"keys typed while an action prints wait for it to end, its error box included",
         "act print type:alt+a run box run", "", 1, true},
        {"and the box's own keys, typed to it, act there at once meanwhile",
         "act print type:alt+a box run type-box:Return run", "box!:Return focus:alt+a", 0, true},
        {"keys typed while printing, once it has ended, go where the key before them sends them, its box's loop "
         "and all",
         "act print type:alt+a type:Return run end run", "focus:alt+a box:Return", 0, false},
        {"a copy's box takes the keys typed behind the key that opened it, in its own loop",
         "act print type:alt+a type:Return type:alt+a type:Return end run",
         "focus:alt+a box:Return focus:alt+a box:Return", 0, false},
        {"a key the print's error box does not answer, come to it, is the main window's; one it answers is the "
         "box's",
         "act print box type-box:alt+a type-box:Return run", "box!:Return focus:alt+a", 0, true},
        {"Escape in the progress window cancels at once, even behind held keys",
         "act print type:alt+a type-progress:Escape", "progress!:Escape", 1, false},
        {"every key typed to the progress window is its own, at once, even behind held keys",
         "act print type:alt+a type-progress:Tab type-progress:Space", "progress!:Tab progress!:Space", 1, false},
        {"and none of them acts in the main window once the job has ended",
         "act print type-progress:Down type-progress:Return run end run", "progress!:Down progress!:Return", 0, false},
        {"a key typed to the box while held keys it takes come first goes behind them",
         "act type:Return box type-box:Escape run", "box:Return focus:Escape", 0, false},
        {"a key typed while the last one given has not been taken waits behind it, and then acts",
         "replaying type:Down run taken run", "focus:Down", 0, false},
        {"keys typed while held ones act join the end of the line", "act print type:Up end type:Down run",
         "focus:Up focus:Down", 0, false},
        {"a key that closes the main window, typed while it prints, closes it at once, even behind held keys",
         "act print type:alt+a type:alt+F4", "program!:alt+F4", 1, false},
        {"and so it does while an action that has not yet printed runs", "act type:alt+F4", "program!:alt+F4", 0,
         false},
        {"come to the print's error box, it is the box's", "act print box type-box:alt+F4 run", "box!:alt+F4", 0, true},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.name));
        StandIn program;
        // What the program does with the keys the cases give: Alt+A copies
        // (its box opens at once, in a loop of its own), Return closes a box
        // (and the copy ends), Alt+P prints (its job keeps the action busy
        // until the case ends it).
        program.reactions = {
            {"focus:alt+a", "act modal-box"},
            {"box:Return", "close end"},
            {"box!:Return", "close end"},
            {"focus:alt+p", "act print"},
        };
        program.Do(c.steps);
        CHECK(Joined(program.reached) == c.reached);
        CHECK(program.keys.Count() == c.held);
        CHECK(program.box == c.boxOpen);
    }
}
