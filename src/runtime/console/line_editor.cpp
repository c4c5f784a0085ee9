#include "runtime/console/line_editor.hpp"

#include <cstdint>
#include <string>

#include "pc/key_table.hpp"
#include "pc/video_bios.hpp"
#include "runtime/console/console.hpp"
#include "runtime/lifecycle/errors.hpp"
#include "runtime/lifecycle/lifecycle.hpp"
#include "runtime/machine.hpp"

namespace runtime {
namespace {

constexpr std::size_t kMaxLength = 255;

// The code a key gives with Ctrl: Ctrl+M is the carriage return.
constexpr std::uint8_t ctrl(char c) {
    return static_cast<std::uint8_t>(c & 0x1F);
}

// Scan codes of extended keys that only exist with Ctrl.
constexpr std::uint8_t kCtrlLeft = 0x73, kCtrlRight = 0x74, kCtrlEnd = 0x75;

// Kept from one line to the next.
struct EditorState {
    bool functionKeyRow = false;
    // Redirected input ended the last line with a carriage return, so a line
    // feed right behind it belongs to that line end.
    bool returnEndedLine = false;
};
EditorState state;

struct Key {
    enum class Kind { character, extended, breakKey };
    Kind kind = Kind::character;
    std::uint8_t code = 0;  // the character code, or the scan code of an extended key
};

bool isWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool inRange(std::uint8_t value, std::uint8_t first, std::uint8_t last) {
    return value >= first && value <= last;
}

// Extended keys the editor answers with a beep and nothing else; the other
// extended keys it has no use for pass silently.
bool beepsAsExtended(std::uint8_t s) {
    switch (s) {
        case 0x03:  // Ctrl+2
        case 0x0F:  // Shift+Tab
        case 0x48:  // Up
        case 0x49:  // PgUp
        case 0x50:  // Down
        case 0x51:  // PgDn
        case 0x76:  // Ctrl+PgDn
        case 0x77:  // Ctrl+Home
            return true;
        default:
            return inRange(s, 0x10, 0x19) || inRange(s, 0x1E, 0x26) || inRange(s, 0x2C, 0x32) ||
                   inRange(s, 0x54, 0x71) || inRange(s, 0x78, 0x83) || inRange(s, 0x87, 0x8C);
    }
}

void beep() {
    writeStandardOutput("\a");
}

void drawFunctionKeyRow(pc::Vga& vga, bool shown) {
    const int row = vga.rows - 1;
    pc::biosClearRows(vga, row, row);
    if (!shown) return;
    // The program gives the keys no texts, so each field is its number alone.
    for (int field = 0; field < vga.columns / 8; ++field) {
        const std::string number = std::to_string(field + 1);
        for (std::size_t i = 0; i < number.size(); ++i)
            pc::biosWriteCell(vga, row, field * 8 + static_cast<int>(i),
                              static_cast<std::uint8_t>(number[i]));
    }
}

class LineEditor {
  public:
    LineEditor(pc::Pc& pc, std::source_location site)
        : pc_(pc),
          site_(site),
          echo_(pc.dos.stdinIsConsole || pc.dos.stdoutIsConsole),
          start_(console::cursor()) {}

    std::string run() {
        placeCursor();
        for (;;) {
            const Key key = nextKey();
            if (handle(key)) break;
        }
        pc_.vga.cursorVisible = false;
        return line_;
    }

  private:
    Key nextKey() {
        if (echo_) {
            pc_.vga.cursorVisible = true;
            pc_.vga.cursorShape = insert_ ? pc::CursorShape::lowerHalf : pc::CursorShape::underline;
        }
        return pc_.dos.stdinIsConsole ? keyFromKeyboard() : keyFromStandardInput();
    }

    Key keyFromKeyboard() {
        while (!pc_.keyboard.hasKey()) {
            const bool arrived = pc_.host && pc_.host->waitForKey(pc_);
            endIfHostQuit();
            if (!arrived) raiseRuntimeError(kInputPastEndOfFile, site_);
        }
        const pc::KeyPress press = *pc_.keyboard.read();
        if (press == pc::kCtrlBreakEntry) return {Key::Kind::breakKey, 0};
        const std::uint8_t c = press.character;
        if (c == 0 || (pc_.keyboard.enhanced && (c == 0xE0 || c == 0xF0)))
            return {Key::Kind::extended, press.scan};
        return {Key::Kind::character, c};
    }

    Key keyFromStandardInput() {
        for (;;) {
            const auto byte = pc_.dos.readStdin();
            if (!byte) raiseRuntimeError(kInputPastEndOfFile, site_);
            const bool afterReturn = state.returnEndedLine;
            state.returnEndedLine = false;
            if (*byte == '\n' && afterReturn) continue;
            return {Key::Kind::character, *byte};
        }
    }

    // Acts on one key; true when it ends the line.
    bool handle(Key key) {
        if (key.kind == Key::Kind::breakKey) breakLine();
        if (key.kind == Key::Kind::extended) {
            handleExtended(key.code);
            return false;
        }
        switch (key.code) {
            case ctrl('M'):
                if (!pc_.dos.stdinIsConsole) state.returnEndedLine = true;
                return true;
            case ctrl('J'):
                // Text files end their lines with a line feed alone, so
                // redirected input may end a line with one.
                if (!pc_.dos.stdinIsConsole) return true;
                insert_ = false;
                return false;
            case ctrl('C'):
                breakLine();
            case ctrl('H'):
                backspace();
                return false;
            case ctrl(']'):
                moveLeft();
                return false;
            case ctrl('\\'):
                moveRight();
                return false;
            case ctrl('B'):
                moveTo(wordBefore());
                return false;
            case ctrl('F'):
                moveTo(wordAfter());
                return false;
            case ctrl('K'):
                moveTo(0);
                return false;
            case ctrl('N'):
                moveTo(line_.size());
                return false;
            case ctrl('E'):
                deleteToEnd();
                return false;
            case ctrl('['):  // Esc
            case ctrl('U'):
                clearLine();
                return false;
            case ctrl('R'):
                insert_ = !insert_;
                return false;
            case ctrl('I'):
                tab();
                return false;
            case ctrl('T'):
                toggleFunctionKeyRow();
                return false;
            case ctrl('G'):
            case ctrl('L'):
            case ctrl('^'):
            case ctrl('_'):
                beep();
                return false;
            case 253:
                return false;  // dropped
            default:
                if (!type(key.code)) beep();
                return false;
        }
    }

    void handleExtended(std::uint8_t code) {
        switch (code) {
            case pc::scan::del:
                deleteAt(position_);
                return;
            case pc::scan::left:
                moveLeft();
                return;
            case pc::scan::right:
                moveRight();
                return;
            case kCtrlLeft:
                moveTo(wordBefore());
                return;
            case kCtrlRight:
                moveTo(wordAfter());
                return;
            case pc::scan::home:
                moveTo(0);
                return;
            case pc::scan::end:
                moveTo(line_.size());
                return;
            case kCtrlEnd:
                deleteToEnd();
                return;
            case pc::scan::insert:
                insert_ = !insert_;
                return;
            default:
                if (beepsAsExtended(code)) beep();
                return;  // F1 to F12 and unknown keys do nothing
        }
    }

    [[noreturn]] void breakLine() {
        position_ = line_.size();
        placeCursor();
        reportBreak();
    }

    // Places a character at the edit position; false when the line is full.
    bool type(std::uint8_t c) {
        const std::size_t oldLength = line_.size();
        const bool lengthens = insert_ || position_ == line_.size();
        if (lengthens && line_.size() >= kMaxLength) return false;
        if (lengthens)
            line_.insert(position_, 1, static_cast<char>(c));
        else
            line_[position_] = static_cast<char>(c);
        ++position_;
        redraw(position_ - 1, oldLength);
        return true;
    }

    void backspace() {
        if (position_ > 0)
            deleteAt(--position_);
        else
            deleteAt(0);
    }

    void deleteAt(std::size_t at) {
        if (at >= line_.size()) {
            placeCursor();
            return;
        }
        const std::size_t oldLength = line_.size();
        line_.erase(at, 1);
        redraw(at, oldLength);
    }

    void deleteToEnd() {
        insert_ = false;
        const std::size_t oldLength = line_.size();
        line_.resize(position_);
        redraw(position_, oldLength);
    }

    void clearLine() {
        insert_ = false;
        const std::size_t oldLength = line_.size();
        line_.clear();
        position_ = 0;
        redraw(0, oldLength);
    }

    void moveTo(std::size_t at) {
        insert_ = false;
        position_ = at;
        placeCursor();
    }

    void moveLeft() { moveTo(position_ == 0 ? 0 : position_ - 1); }

    void moveRight() {
        insert_ = false;
        if (position_ < line_.size())
            moveTo(position_ + 1);
        else if (!type(' '))
            beep();
    }

    std::size_t wordBefore() const {
        std::size_t at = position_;
        while (at > 0 && !isWordCharacter(line_[at - 1])) --at;
        while (at > 0 && isWordCharacter(line_[at - 1])) --at;
        return at;
    }

    std::size_t wordAfter() const {
        std::size_t at = position_;
        while (at < line_.size() && isWordCharacter(line_[at])) ++at;
        while (at < line_.size() && !isWordCharacter(line_[at])) ++at;
        return at;
    }

    void tab() {
        for (std::size_t blanks = 8 - position_ % 8; blanks > 0; --blanks) {
            if (!type(' ')) {
                beep();
                return;
            }
        }
    }

    void toggleFunctionKeyRow() {
        state.functionKeyRow = !state.functionKeyRow;
        if (!echo_) return;
        drawFunctionKeyRow(pc_.vga, state.functionKeyRow);
        placeCursor();
    }

    // The screen cell of a character of the line. A line running past the
    // bottom of the text area scrolls it, taking the line's start up.
    console::Cursor cellOf(std::size_t index) {
        const int width = pc_.vga.columns;
        const int bottom = pc_.vga.rows - 1;
        const int offset = start_.column - 1 + static_cast<int>(index);
        console::Cursor cell{start_.row + offset / width, offset % width + 1};
        while (cell.row > bottom) {
            console::scrollTextArea();
            --start_.row;
            --cell.row;
        }
        return cell;
    }

    // Shows the line again from `from` on and blanks what is left of a
    // longer line before it.
    void redraw(std::size_t from, std::size_t oldLength) {
        if (!echo_) return;
        for (std::size_t i = from; i < line_.size(); ++i) {
            const console::Cursor cell = cellOf(i);
            pc::biosWriteCell(pc_.vga, cell.row - 1, cell.column - 1,
                              static_cast<std::uint8_t>(line_[i]));
        }
        for (std::size_t i = line_.size(); i < oldLength; ++i) {
            const console::Cursor cell = cellOf(i);
            pc::biosWriteCell(pc_.vga, cell.row - 1, cell.column - 1, ' ');
        }
        placeCursor();
    }

    // The console cursor on the edit position. Behind the last character it
    // stands where writing that character left it, so a line ending in the
    // last column leaves a pending wrap.
    void placeCursor() {
        if (!echo_) return;
        console::Cursor at = start_;
        if (position_ < line_.size()) {
            at = cellOf(position_);
        } else if (position_ > 0) {
            at = cellOf(position_ - 1);
            ++at.column;
        }
        console::setCursor(at);
        console::syncHardwareCursor();
    }

    pc::Pc& pc_;
    const std::source_location site_;
    const bool echo_;
    console::Cursor start_;
    std::string line_;
    std::size_t position_ = 0;
    bool insert_ = false;
};

}  // namespace

std::string readLine(const std::source_location& site) {
    return LineEditor(machine(), site).run();
}

namespace console {

void resetLineEditor() {
    state = EditorState{};
}

void hideFunctionKeyRow() {
    if (!state.functionKeyRow) return;
    state.functionKeyRow = false;
    pc::Vga& vga = machine().vga;
    if (vga.isTextMode()) drawFunctionKeyRow(vga, false);
}

}  // namespace console
}  // namespace runtime
