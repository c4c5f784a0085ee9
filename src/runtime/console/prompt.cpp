#include "runtime/console/prompt.hpp"

#include <optional>
#include <string>

#include "runtime/console/number_syntax.hpp"
#include "runtime/errors.hpp"

namespace runtime::console {

numeric::Integer promptNumber(Console& console, LineEditor& editor, bool softwareArithmetic,
                              std::string_view prompt, const std::source_location& site) {
    const pc::Dos& dos = console.pc().dos;
    for (;;) {
        console.write(prompt);
        const std::string line = editor.readLine(site);
        // A line typed at the keyboard was echoed on the screen even when the
        // console text goes elsewhere, so the screen gets its newline too.
        if (dos.stdinIsConsole && !dos.stdoutIsConsole) console.screenNewline();
        console.newline();

        std::optional<numeric::Integer> value;
        std::optional<ErrorNumber> message;
        try {
            value = convertNumber(line, softwareArithmetic);
        } catch (const RuntimeError& error) {
            // The conversion's own errors become a message and a new prompt.
            message = error.number;
        }
        if (value) return *value;
        if (message) {
            console.newline();
            console.write(errorText(*message));
        }
        console.newline();
        console.write("Redo from start");
        console.newline();
    }
}

}  // namespace runtime::console
