// The line editor fed any keys: the line never grows past 255 characters,
// the cursor stays on it, the screen shows exactly the line it returns, and
// the row below the text area holds nothing but the function-key row.
#include <cstdint>
#include <deque>
#include <string>

#include "fuzz_check.hpp"
#include "pc/video_bios.hpp"
#include "runtime/errors.hpp"
#include "runtime/runtime.hpp"

namespace {

// Offsets count cells row by row from the top left. The line starts there, so the offset of a cell
// is also the index of its character in the line.
constexpr int kColumns = 80;
constexpr int kLineCells = 4 * kColumns;  // a line starting at the top never needs more

std::uint8_t characterAt(const pc::Vga& vga, int offset) {
    return vga.cell(offset / kColumns, offset % kColumns).character;
}

// Both patterns are followed in one pass, and one of them must hold across the whole row, so a
// partly drawn key row fails. Each group of eight columns starts with its number: columns 72 to 79
// must read "10" and six blanks.
void checkBottomRow(const pc::Vga& vga) {
    const int row = vga.rows - 1;
    bool blank = true, keyRow = true;
    for (int column = 0; column < vga.columns; ++column) {
        const std::uint8_t c = vga.cell(row, column).character;
        const std::string number = std::to_string(column / 8 + 1);
        const std::size_t i = static_cast<std::size_t>(column % 8);
        blank = blank && c == ' ';
        keyRow = keyRow && c == (i < number.size() ? number[i] : ' ');
    }
    fuzzing::check(blank || keyRow, "the bottom row is blank or the function-key row");
}

// Hands out the fuzzer's keys one at a time and looks at the screen each
// time the editor waits.
class Keys : public pc::Host {
  public:
    explicit Keys(std::deque<pc::KeyPress> keys) : keys_(std::move(keys)) {}
    void frameDone(pc::Pc&) override {}
    void pump(pc::Pc&) override {}
    // The checks come before the test for an empty queue, so the screen left by the last key is
    // examined too. Returning false tells the caller that no key will come.
    bool waitForKey(pc::Pc& pc) override {
        const int offset = pc.vga.cursorRow * kColumns + pc.vga.cursorColumn;
        // A full line fills offsets 0 to 254, so 255 (row 3, column 15) is the place just behind
        // it.
        fuzzing::check(offset >= 0 && offset <= 255, "the cursor is on the line");
        for (int i = 256; i < kLineCells; ++i)
            fuzzing::check(characterAt(pc.vga, i) == ' ', "the line is at most 255 long");
        for (int i = kLineCells; i < (pc.vga.rows - 1) * kColumns; ++i)
            fuzzing::check(characterAt(pc.vga, i) == ' ', "the rows below the line are left alone");
        checkBottomRow(pc.vga);
        if (keys_.empty()) return false;
        pc.keyboard.press(keys_.front());
        keys_.pop_front();
        return true;
    }

  private:
    std::deque<pc::KeyPress> keys_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::deque<pc::KeyPress> keys;
    // Two bytes make one key press, and an odd last byte is dropped. Writing i + 1 < size avoids
    // the wraparound that size - 1 would have on empty input.
    for (std::size_t i = 0; i + 1 < size; i += 2) keys.push_back({data[i], data[i + 1]});
    Keys host(std::move(keys));
    pc::Pc pc;
    pc.attach(host);
    runtime::Runtime rt(pc);
    rt.console().reset();
    // One editor reads line after line until an exception ends the run, so state kept from one
    // line meets the next.
    for (;;) {
        // Leftovers of the previous line would fail the blank checks. The bottom row is not
        // cleared, as it may hold the key row.
        pc::biosClearRows(pc.vga, 0, pc.vga.rows - 2);
        rt.console().setCursor({1, 1});
        std::string line;
        try {
            line = rt.lineEditor().readLine();
        } catch (const runtime::RuntimeError& error) {
            fuzzing::check(error.number == runtime::kInputPastEndOfFile, "only the end of input");
            return 0;
        } catch (const runtime::EndRequest& end) {
            fuzzing::check(end.cause == runtime::EndRequest::Cause::breakKey, "only a break");
            return 0;
        }
        fuzzing::check(line.size() <= 255, "the line is at most 255 long");
        const int cursor = pc.vga.cursorRow * kColumns + pc.vga.cursorColumn;
        fuzzing::check(cursor >= 0 && static_cast<std::size_t>(cursor) <= line.size(),
                       "Enter leaves the cursor on the line");
        // The cast matters where char is signed: 0xE9 would otherwise compare as -23 against 233.
        for (std::size_t i = 0; i < line.size(); ++i)
            fuzzing::check(
                characterAt(pc.vga, static_cast<int>(i)) == static_cast<std::uint8_t>(line[i]),
                "the screen shows the line returned");
        for (int i = static_cast<int>(line.size()); i < kLineCells; ++i)
            fuzzing::check(characterAt(pc.vga, i) == ' ', "nothing is left behind the line");
        checkBottomRow(pc.vga);
    }
}
