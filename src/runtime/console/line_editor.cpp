#include "runtime/console/line_editor.hpp"

#include <cstdint>
#include <string>

#include "pc/keyboard_bios.hpp"
#include "pc/video_bios.hpp"
#include "runtime/errors.hpp"
#include "runtime/keyboard/keyboard.hpp"

namespace runtime::console {
namespace {

constexpr std::size_t kMaxLength = 255;

// The code a key gives with Ctrl: Ctrl+M is the carriage return.
constexpr std::uint8_t ctrl(char c) {
    return static_cast<std::uint8_t>(c & 0x1F);
}

using Key = keyboard::KeyInput;
namespace scan = pc::scan;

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
        case scan::ctrl2:
        case scan::shiftTab:
        case scan::up:
        case scan::pageUp:
        case scan::down:
        case scan::pageDown:
        case scan::ctrlPageDown:
        case scan::ctrlHome:
            return true;
        default:
            // Alt with a letter, F1 to F10 with Shift, Ctrl or Alt, Alt with
            // a digit, minus or equals, and F11 and F12 with a modifier.
            return scan::isLetterKey(s) || inRange(s, scan::shiftF1, scan::altF10) ||
                   inRange(s, scan::alt1, scan::altEquals) ||
                   inRange(s, scan::shiftF11, scan::altF12);
    }
}

enum class KeyRow { hidden, shown };

void drawFunctionKeyRow(pc::Vga& vga, KeyRow row) {
    const int last = vga.rows - 1;
    pc::biosClearRows(vga, last, last);
    if (row == KeyRow::hidden) return;
    // The program gives the keys no texts, so each field is its number alone.
    for (int field = 0; field < vga.columns / 8; ++field) {
        const std::string number = std::to_string(field + 1);
        for (std::size_t i = 0; i < number.size(); ++i)
            pc::biosWriteCell(vga, last, field * 8 + static_cast<int>(i),
                              static_cast<std::uint8_t>(number[i]));
    }
}

}  // namespace

// One line being edited.
class LineEdit {
  public:
    LineEdit(LineEditor& editor, std::source_location site)
        : editor_(editor),
          console_(editor.console_),
          pc_(console_.pc()),
          site_(site),
          echo_(pc_.dos.stdinIsConsole || pc_.dos.stdoutIsConsole),
          start_(console_.cursor()) {}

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
            const bool arrived = pc_.host().waitForKey(pc_);
            endIfHostQuit(pc_);
            if (!arrived) raiseRuntimeError(kInputPastEndOfFile, site_);
        }
        return keyboard::classifyKeyPress(*pc_.keyboard.read(), pc_.keyboard);
    }

    Key keyFromStandardInput() {
        for (;;) {
            const auto byte = pc_.dos.readStdin();
            if (!byte) raiseRuntimeError(kInputPastEndOfFile, site_);
            const bool afterReturn = editor_.returnEndedLine_;
            editor_.returnEndedLine_ = false;
            if (*byte == '\n' && afterReturn) continue;
            return keyboard::classifyCharacter(*byte);
        }
    }

    // Acts on one key; true when it ends the line.
    bool handle(Key key) {
        switch (key.kind) {
            case Key::Kind::ctrlBreak:
                breakLine();
            case Key::Kind::extended:
                handleExtended(key.code);
                return false;
            case Key::Kind::dropped:
                return false;
            case Key::Kind::character:
                break;
        }
        switch (key.code) {
            case ctrl('M'):
                if (!pc_.dos.stdinIsConsole) editor_.returnEndedLine_ = true;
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
            default:
                if (!type(key.code)) beep();
                return false;
        }
    }

    void handleExtended(std::uint8_t code) {
        switch (code) {
            case scan::del:
                deleteAt(position_);
                return;
            case scan::left:
                moveLeft();
                return;
            case scan::right:
                moveRight();
                return;
            case scan::ctrlLeft:
                moveTo(wordBefore());
                return;
            case scan::ctrlRight:
                moveTo(wordAfter());
                return;
            case scan::home:
                moveTo(0);
                return;
            case scan::end:
                moveTo(line_.size());
                return;
            case scan::ctrlEnd:
                deleteToEnd();
                return;
            case scan::insert:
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
        throw EndRequest{EndRequest::Cause::breakKey};
    }

    void beep() { console_.writeStandardOutput("\a"); }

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
        redraw(at, oldLength, Edit::deletion);
    }

    void deleteToEnd() {
        insert_ = false;
        const std::size_t oldLength = line_.size();
        line_.resize(position_);
        redraw(position_, oldLength, oldLength > position_ ? Edit::deletion : Edit::other);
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
        editor_.functionKeyRow_ = !editor_.functionKeyRow_;
        if (!echo_) return;
        drawFunctionKeyRow(pc_.vga, editor_.functionKeyRow_ ? KeyRow::shown : KeyRow::hidden);
        placeCursor();
    }

    // The screen cell of a character of the line. A line running past the
    // bottom of the text area scrolls it, taking the line's start up.
    Cursor cellOf(std::size_t index) {
        const int width = pc_.vga.columns;
        const int bottom = pc_.vga.rows - 1;
        const int offset = start_.column - 1 + static_cast<int>(index);
        Cursor cell{start_.row + offset / width, offset % width + 1};
        while (cell.row > bottom) {
            console_.scrollTextArea();
            --start_.row;
            --cell.row;
        }
        return cell;
    }

    // Shows the line again from `from` on and blanks what is left of a
    // longer line before it. After a deletion the cursor stays on the cell
    // of the edit position, where the deleted character stood, also when the
    // line now ends in the column before it.
    // What the edit was: after a deletion the cursor keeps to the edit cell.
    enum class Edit { other, deletion };

    void redraw(std::size_t from, std::size_t oldLength, Edit edit = Edit::other) {
        if (!echo_) return;
        for (std::size_t i = from; i < line_.size(); ++i) {
            const Cursor cell = cellOf(i);
            pc::biosWriteCell(pc_.vga, cell.row - 1, cell.column - 1,
                              static_cast<std::uint8_t>(line_[i]));
        }
        for (std::size_t i = line_.size(); i < oldLength; ++i) {
            const Cursor cell = cellOf(i);
            pc::biosWriteCell(pc_.vga, cell.row - 1, cell.column - 1, ' ');
        }
        placeCursor(edit);
    }

    // The console cursor on the edit position. Behind the last character it
    // stands where writing that character left it, so a line ending in the
    // last column leaves a pending wrap.
    void placeCursor(Edit edit = Edit::other) {
        if (!echo_) return;
        Cursor at = start_;
        if (position_ < line_.size() || (edit == Edit::deletion && position_ > 0)) {
            at = cellOf(position_);
        } else if (position_ > 0) {
            at = cellOf(position_ - 1);
            ++at.column;
        }
        console_.setCursor(at);
        console_.syncHardwareCursor();
    }

    LineEditor& editor_;
    Console& console_;
    pc::Pc& pc_;
    const std::source_location site_;
    const bool echo_;
    Cursor start_;
    std::string line_;
    std::size_t position_ = 0;
    bool insert_ = false;
};

std::string LineEditor::readLine(const std::source_location& site) {
    return LineEdit(*this, site).run();
}

void LineEditor::reset() {
    functionKeyRow_ = false;
    returnEndedLine_ = false;
}

void LineEditor::hideFunctionKeyRow() {
    if (!functionKeyRow_) return;
    functionKeyRow_ = false;
    pc::Vga& vga = console_.pc().vga;
    if (vga.isTextMode()) drawFunctionKeyRow(vga, KeyRow::hidden);
}

}  // namespace runtime::console
