/*
 * Turns the command line into an Options value, or into the first usage error found. parseOptions
 * walks the words once from left to right: it splits a word at its first '=', settles flags at
 * once, finds a value for the other options and checks it in the option's own branch. Numbers pass
 * through parseInt and key text through parseKeysText. usageText is written separately from the
 * parser, so a change to an option or its range has to be made in both.
 */
#include "launcher/options.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <utility>

#include "launcher/keys_text.hpp"

namespace launcher {
namespace {

using host::failure;
using host::terminal::TerminalGraphics;
using host::window::Aspect;

// Accepts the text only when the whole of it is one decimal number within min and max.
// std::from_chars skips no blanks and takes no '+', and it stops at the first character that does
// not fit: for "12a" ptr stays short of end and the call fails. Empty text and numbers too large
// for long are reported through ec. out is written only on success.
bool parseInt(const std::string& text, long min, long max, long& out) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < min || value > max) return false;
    out = value;
    return true;
}

// The value is the user's text and is escaped; the option is printed as it stands, since callers
// pass names already matched against the known ones.
host::Error badValue(const std::string& option, const std::string& value, const char* expected) {
    return failure("invalid value '" + shownInMessage(value) + "' for " + option + " (expected " +
                   expected + ")");
}

}  // namespace

// The default rate is spliced in between raw string pieces, so the help follows
// host::kDefaultFramesPerSecond. A closing parenthesis directly followed by a double quote ends a
// piece, so the wording cannot contain that pair.
std::string usageText() {
    return R"(Usage: starfield [OPTION]...
Streams stars outward from the centre of a 320x200, 256-colour screen, after
asking how many to show. Type the number at the prompt and press Enter; any
key ends the animation. The options choose only how the PC is presented.

  --display=auto|window|terminal|none
                         where to show it (default auto: a window in a
                         graphical session, else the terminal, else none)
  --fps=N|max            frames per second of the animation; by default one
                         frame every k refreshes where showing a frame waits
                         for the display's (k bringing the rate nearest )" +
           std::to_string(host::kDefaultFramesPerSecond) + R"(:
                         60 Hz gives 60, 144 Hz 72), else )" +
           std::to_string(host::kDefaultFramesPerSecond) + R"(; max runs
                         unpaced. Headless runs are unpaced unless --fps is
                         given
  --keys=TEXT            type TEXT ahead into the keyboard; standard input is
                         then not read. Escapes: \r Enter, \e Esc, \t Tab,
                         \b Backspace, \\ backslash, \{ brace, \xNN the key
                         with character code NN, {Name} a key without a
                         character: {F1} {Left} {Ctrl+Left} {Ins} {Ctrl+C}
                         {Ctrl+Break} {Alt+X} ...
  --frames=N             after frame N the animation sees a key press
  --screenshot=FILE.png  write the picture as it stands when the animation
                         ends, as an indexed PNG
  --record=FILE.gif      record the animation as an animated GIF
  --scale=N              window size as a multiple of the picture
  --fullscreen           start the window full screen
  --aspect=4:3|square    show the picture at 4:3 (as on a CRT) or with square
                         pixels
  --look=sharp|crt       hard pixel edges (default), or the picture as a VGA
                         monitor showed it: scan lines, glow, a phosphor mask
                         on large screens (window and web page; sharp where
                         the picture is under 800 pixels high)
  --terminal-graphics=auto|braille|sextant|halfblock|kitty|256
                         how a terminal shows the picture
  --mute                 no beep: neither the window's sound nor the
                         terminal's bell
  --help                 show this help and exit
  --version              show the version and exit

Standard input is the keyboard unless it carries data (a pipe, a file, a
socket). Standard output is the display when it is the terminal the program
was started from; a window started without a terminal (from a desktop) is
the display for all text wherever standard output goes.

Exit status: 0 after a normal end or a break; the error's number after a
run-time error report; 1 when standard output or input failed or a
screenshot or recording cannot be written; 2 for a bad option; 3 when the
window was lost during the run (its display went away, or another program
destroyed it); 255 when the display asked for cannot be had, or for an
internal error; 128 + N when signal N ended it (141 when the reader of
standard output went away).
)";
}

// Words after the first error are not looked at. A repeated option overwrites what the earlier one
// set. --help and --version only set their flags here, so a bad option after them still fails the
// whole command line.
host::Result<Options> parseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0)
            return failure("unexpected argument '" + shownInMessage(arg) + "'");
        // Only the first '=' separates: "--keys=a=b" has the name "--keys" and the value "a=b".
        // Without one, eq is npos and the whole word is the name.
        const auto eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const bool hasValue = eq != std::string::npos;
        // Even an empty value counts as one, so "--mute=" is refused just as "--mute=1" is.
        auto flag = [&](bool& target) -> std::optional<host::Error> {
            if (hasValue) return failure("option " + shownInMessage(name) + " takes no value");
            target = true;
            return std::nullopt;
        };
        if (name == "--help" || name == "--version" || name == "--fullscreen" || name == "--mute") {
            // The last arm takes whatever the others leave: a flag added to the condition above
            // without an arm of its own would set mute.
            bool& target = name == "--help"         ? o.help
                           : name == "--version"    ? o.version
                           : name == "--fullscreen" ? o.fullscreen
                                                    : o.mute;
            if (auto error = flag(target)) return *error;
            continue;
        }
        // Each name here needs a branch below, or its value would be accepted and silently
        // dropped. A branch whose name is not listed is never reached.
        static const char* const valued[] = {"--display", "--fps",        "--keys",
                                             "--frames",  "--screenshot", "--record",
                                             "--scale",   "--aspect",     "--terminal-graphics",
                                             "--look"};
        bool known = false;
        for (const char* v : valued) known = known || name == v;
        // Checked before a value is looked for, so an unknown name is not reported as lacking one.
        // addressArguments recognises this message by its opening words "unknown option";
        // rewording them changes what it reports for unknown names.
        if (!known) return failure("unknown option '" + shownInMessage(name) + "'");
        std::string value;
        // A value that itself starts with "--" can only be given after '='. A single dash is no
        // obstacle: "--scale -1" takes "-1" as the value, and the range check then refuses it.
        if (hasValue) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
            // The next word is the value unless it is an option itself:
            // "--screenshot --display=none" forgot the file name.
            value = args[++i];
        } else {
            return failure("option " + name + " needs a value");
        }

        if (name == "--display") {
            if (value == "auto")
                o.display = DisplayChoice::automatic;
            else if (value == "window")
                o.display = DisplayChoice::window;
            else if (value == "terminal")
                o.display = DisplayChoice::terminal;
            else if (value == "none")
                o.display = DisplayChoice::none;
            else
                return badValue(name, value, "auto, window, terminal or none");
        } else if (name == "--fps") {
            long fps = 0;
            if (value == "max") {
                // perSecond keeps whatever it held, which launchUnguarded still passes on as the
                // rate of a recording.
                o.rate.choice = FrameRate::Choice::unpaced;
            } else if (parseInt(value, 1, 1000, fps)) {
                o.rate.choice = FrameRate::Choice::given;
                o.rate.perSecond = static_cast<int>(fps);
            } else
                return badValue(name, value, "a whole number from 1 to 1000, or max");
        } else if (name == "--keys") {
            auto parsed = parseKeysText(value);
            if (!parsed) return failure(parsed.error());
            // Kept apart from keys because "--keys=" is valid and types nothing, yet still makes
            // connectDos treat standard input as the console.
            o.keysGiven = true;
            o.keys = std::move(parsed).value();
        } else if (name == "--frames") {
            long frames = 0;
            // The upper bound fits a long of 32 bits, whose largest value is 2,147,483,647.
            if (!parseInt(value, 1, 1'000'000'000, frames))
                return badValue(name, value, "a whole number of at least 1");
            o.frames = frames;
        } else if (name == "--screenshot") {
            // An empty path means "no screenshot" to the launcher, so accepting one here would
            // silently write no picture. The same holds for --record below.
            if (value.empty()) return badValue(name, value, "a file name");
            o.screenshotPath = value;
        } else if (name == "--record") {
            if (value.empty()) return badValue(name, value, "a file name");
            o.recordPath = value;
        } else if (name == "--scale") {
            long scale = 0;
            // 0 is refused, although WindowSettings has it as the value that lets the host pick
            // the size.
            if (!parseInt(value, 1, 16, scale))
                return badValue(name, value, "a whole number from 1 to 16");
            o.scale = static_cast<int>(scale);
        } else if (name == "--aspect") {
            if (value == "4:3")
                o.aspect = Aspect::fourThree;
            else if (value == "square")
                o.aspect = Aspect::square;
            else
                return badValue(name, value, "4:3 or square");
        } else if (name == "--look") {
            if (value == "sharp")
                o.look = host::Look::sharp;
            else if (value == "crt")
                o.look = host::Look::crt;
            else
                return badValue(name, value, "sharp or crt");
        } else if (name == "--terminal-graphics") {
            // Compared as text, "256" included, so "0256" is not the same choice.
            if (value == "auto")
                o.terminalGraphics = TerminalGraphics::automatic;
            else if (value == "braille")
                o.terminalGraphics = TerminalGraphics::braille;
            else if (value == "sextant")
                o.terminalGraphics = TerminalGraphics::sextant;
            else if (value == "halfblock")
                o.terminalGraphics = TerminalGraphics::halfblock;
            else if (value == "kitty")
                o.terminalGraphics = TerminalGraphics::kitty;
            else if (value == "256")
                o.terminalGraphics = TerminalGraphics::colour256;
            else
                return badValue(name, value, "auto, braille, sextant, halfblock, kitty or 256");
        }
    }
    return o;
}

}  // namespace launcher
