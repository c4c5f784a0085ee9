// The bytes real terminals send for the keys the program knows, decoded into
// the pairs the keyboard BIOS stores for the same keys.
#include "host/terminal/key_decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/key_table.hpp"
#include "support/pc_key_cases.hpp"

namespace {

using host::terminal::Dialect;
using host::terminal::KeyDecoder;
using host::terminal::TerminalInput;

// Builds lists of byte strings paired with key names for seven terminals, and checks that a
// KeyDecoder turns the bytes into the pair pc::biosKeyForName gives for the name. The lists grow
// in layers: commonKeys() is the base, xtermKeys(), linuxConsoleKeys() and rxvtKeys() add their
// scheme's sequences, and terminals() joins each list to a dialect. The first test feeds each case
// at every split point; later ones cover terminal replies, broken or cut-off sequences, and bytes
// held until flush(). Each test makes its own decoders, so no decoding state passes between tests.
struct KeyCase {
    std::string bytes;
    std::string key;  // the key's name as --keys spells it
};

// The dialect is part of the data because the same bytes can name different keys: CSI 25~ is
// Shift+F1 in linuxConsoleKeys() and Shift+F3 in rxvtKeys().
struct Terminal {
    std::string name;
    Dialect dialect;
    std::vector<KeyCase> cases;
};

// These are std::string, not char arrays, so that kEsc + c in the lists below appends the
// character; on a plain literal the + would move the pointer.
const std::string kEsc = "\x1b";
const std::string kCsi = "\x1b[";
const std::string kSs3 = "\x1bO";

// xterm's modifier parameter for Shift, Alt and Ctrl.
int parameter(const std::string& mods) {
    // One plus a bit for the modifier: Shift+ gives 2, Alt+ 3 and Ctrl+ 5. The whole string is
    // compared, so an empty or a combined prefix gives 1, and a case with two modifiers has to
    // write its number out.
    return 1 + (mods == "Shift+" ? 1 : mods == "Alt+" ? 2 : mods == "Ctrl+" ? 4 : 0);
}

// Each entry is put in front of a key name and is also what parameter() compares, so its spelling,
// plus sign included, has to suit both.
const std::vector<std::string> kModifiers = {"Shift+", "Ctrl+", "Alt+"};

// What every terminal here sends the same way: characters, control codes and
// Alt as an ESC prefix.
std::vector<KeyCase> commonKeys() {
    // The zero byte for Ctrl+2 is built with a count, since a string made from the literal "\0"
    // would stop at the terminator and be empty.
    std::vector<KeyCase> cases = {
        {"\r", "Enter"},    {"\x7f", "Backspace"},
        {"\t", "Tab"},      {std::string(1, '\0'), "Ctrl+2"},
        {"\x1d", "Ctrl+]"}, {"\x1c", "Ctrl+\\"},
        {"\x1e", "Ctrl+^"}, {"\x1f", "Ctrl+_"},
        {kEsc, "Esc"},      {"7", "7"},
        {"a", "a"},         {"Q", "Shift+Q"},
        {" ", "Space"},
    };
    // A letter's control code is its place in the alphabet: c gives 3. Not every letter can be
    // listed: i and m would give 9 and 13, the bytes above for Tab and Enter, and z gives 26,
    // which the decoder reports as suspend and not as a key.
    for (char c : std::string("bcefgjklnrtu"))
        cases.push_back({std::string(1, static_cast<char>(c - 'a' + 1)), std::string("Ctrl+") + c});
    // These are two-byte cases, so the split test also cuts them after the ESC, where Alt cannot
    // yet be told from a lone Esc.
    for (char c = 'a'; c <= 'z'; ++c) cases.push_back({kEsc + c, std::string("Alt+") + c});
    for (char c : std::string("1234567890-=")) cases.push_back({kEsc + c, std::string("Alt+") + c});
    return cases;
}

// The points where the xterm family differs, with xterm's own values as defaults, so terminals()
// sets only what departs from them.
struct XtermStyle {
    std::string home = "H", end = "F";  // CSI finals, or n~ when they end in ~
    std::string f3 = "R";
    bool kittyKeyboard = false;
};

// Puts the modifier where the final form wants it. With Ctrl, "5~" becomes CSI 5;5~, number first
// and modifier second; "A" has no number of its own, so a 1 fills that place: CSI 1;5A. The final
// must not be empty, as its last character is read.
std::string cursorKey(const XtermStyle&, const std::string& final, const std::string& mods) {
    if (final.back() == '~') {
        const std::string n = final.substr(0, final.size() - 1);
        return kCsi + n + (mods.empty() ? "" : ";" + std::to_string(parameter(mods))) + "~";
    }
    return kCsi + (mods.empty() ? "" : "1;" + std::to_string(parameter(mods))) + final;
}

// xterm's scheme, which VTE, alacritty, kitty and tmux share with small
// differences.
std::vector<KeyCase> xtermKeys(const XtermStyle& style) {
    std::vector<KeyCase> cases = commonKeys();
    // The erase has to come before the cursor and function keys are added below: it goes by name
    // prefix and would take Ctrl+Up and Alt+F1 with it, which kitty's list keeps in xterm's form.
    if (style.kittyKeyboard) {
        // kitty's keyboard protocol reports Esc and Ctrl or Alt with a
        // character by the key's code point.
        cases.erase(std::remove_if(cases.begin(), cases.end(),
                                   [](const KeyCase& c) {
                                       return c.key == "Esc" || c.key.rfind("Ctrl+", 0) == 0 ||
                                              c.key.rfind("Alt+", 0) == 0;
                                   }),
                    cases.end());
        cases.push_back({kCsi + "27u", "Esc"});
        // std::to_string takes the char as an int and gives its decimal code, so b becomes CSI
        // 98;5u, with 5 for Ctrl.
        for (char c : std::string("bcefgjklnrtu"))
            cases.push_back({kCsi + std::to_string(c) + ";5u", std::string("Ctrl+") + c});
        for (char c : std::string("aqzm1290-="))
            cases.push_back({kCsi + std::to_string(c) + ";3u", std::string("Alt+") + c});
        cases.push_back({kCsi + "50;5u", "Ctrl+2"});
        cases.push_back({kCsi + "93;5u", "Ctrl+]"});
        cases.push_back({kCsi + "92;5u", "Ctrl+\\"});
        // The code point is that of the key without Shift, so Shift goes into the modifier: 54 is
        // the 6 key, and 6 is 1 + 1 + 4 for Shift and Ctrl. Ctrl+_ works the same way from 45, the
        // minus key.
        cases.push_back({kCsi + "54;6u", "Ctrl+^"});
        cases.push_back({kCsi + "45;6u", "Ctrl+_"});
        cases.push_back({kCsi + "9;2u", "Shift+Tab"});
        // Numbers like this one lie in Unicode's private use area, which starts at 57344, so they
        // cannot clash with the code point of a standard character.
        cases.push_back({kCsi + "57362;5u", "Ctrl+Break"});
        cases.push_back({kCsi + "57361;5u", "Ctrl+PrtSc"});
        cases.push_back({kCsi + "57417u", "KpLeft"});
        cases.push_back({kCsi + "57400u", "Shift+KpEnd"});  // keypad 1 with Num Lock
        cases.push_back({kCsi + "57414u", "KpEnter"});
    } else {
        cases.push_back({kCsi + "Z", "Shift+Tab"});
    }
    // Home and End come from the style, as tmux sends numbers with a tilde there where xterm sends
    // letters. The loop below makes four cases from each row, one bare and one for each modifier.
    const std::vector<std::pair<std::string, std::string>> cursor = {
        {"Up", "A"},        {"Down", "B"}, {"Right", "C"}, {"Left", "D"},  {"Home", style.home},
        {"End", style.end}, {"Ins", "2~"}, {"Del", "3~"},  {"PgUp", "5~"}, {"PgDn", "6~"}};
    for (const auto& [name, final] : cursor) {
        cases.push_back({cursorKey(style, final, ""), name});
        for (const std::string& mods : kModifiers)
            cases.push_back({cursorKey(style, final, mods), mods + name});
    }
    for (int f = 1; f <= 12; ++f) {
        // Indexed by f itself, so places 0 to 4 are fillers. The numbers skip 16 and 22: F5 is 15
        // but F6 is 17, and F10 is 21 but F11 is 23.
        static const char* const tilde[] = {"",   "",   "",   "",   "",   "15", "17",
                                            "18", "19", "20", "21", "23", "24"};
        const std::string name = "F" + std::to_string(f);
        if (f <= 4) {
            const std::string final(1, "PQRS"[f - 1]);
            // The modified sequences spell out 13 and do not take it from style.f3, so a style
            // with another number needs a change here too. The continue keeps the SS3 R form out
            // of such a style's list.
            if (f == 3 && style.f3 != "R") {
                cases.push_back({kCsi + style.f3, name});
                for (const std::string& mods : kModifiers)
                    cases.push_back(
                        {kCsi + "13;" + std::to_string(parameter(mods)) + "~", mods + name});
                continue;
            }
            // The bare key is SS3 P for F1, with no parameter. A modifier moves it to the CSI
            // form, with 1 as the filler: Ctrl+F1 is CSI 1;5P.
            cases.push_back({kSs3 + final, name});
            for (const std::string& mods : kModifiers)
                cases.push_back(
                    {kCsi + "1;" + std::to_string(parameter(mods)) + final, mods + name});
        } else {
            cases.push_back({kCsi + tilde[f] + "~", name});
            for (const std::string& mods : kModifiers)
                cases.push_back(
                    {kCsi + tilde[f] + ";" + std::to_string(parameter(mods)) + "~", mods + name});
        }
    }
    return cases;
}

std::vector<KeyCase> plus(std::vector<KeyCase> cases, const std::vector<KeyCase>& more) {
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

std::vector<KeyCase> linuxConsoleKeys() {
    std::vector<KeyCase> cases = commonKeys();
    // F1 to F5 have a second bracket after CSI. A bracket is itself a valid final byte, so a
    // decoder that ended the sequence there would go on to type the letter. Shifted function keys
    // have numbers of their own, 25 to 34 without 27 and 30, in place of a modifier parameter.
    const std::vector<KeyCase> keys = {
        {kCsi + "A", "Up"},         {kCsi + "B", "Down"},       {kCsi + "C", "Right"},
        {kCsi + "D", "Left"},       {kCsi + "1~", "Home"},      {kCsi + "4~", "End"},
        {kCsi + "2~", "Ins"},       {kCsi + "3~", "Del"},       {kCsi + "5~", "PgUp"},
        {kCsi + "6~", "PgDn"},      {kCsi + "[A", "F1"},        {kCsi + "[B", "F2"},
        {kCsi + "[C", "F3"},        {kCsi + "[D", "F4"},        {kCsi + "[E", "F5"},
        {kCsi + "17~", "F6"},       {kCsi + "18~", "F7"},       {kCsi + "19~", "F8"},
        {kCsi + "20~", "F9"},       {kCsi + "21~", "F10"},      {kCsi + "23~", "F11"},
        {kCsi + "24~", "F12"},      {kCsi + "25~", "Shift+F1"}, {kCsi + "26~", "Shift+F2"},
        {kCsi + "28~", "Shift+F3"}, {kCsi + "29~", "Shift+F4"}, {kCsi + "31~", "Shift+F5"},
        {kCsi + "32~", "Shift+F6"}, {kCsi + "33~", "Shift+F7"}, {kCsi + "34~", "Shift+F8"},
    };
    return plus(cases, keys);
}

std::vector<KeyCase> rxvtKeys() {
    // Modifiers show in the last byte, not in a parameter: 7~ is Home, 7^ Ctrl+Home and 2$
    // Shift+Ins. Shifted arrows have a small letter after CSI, Ctrl arrows one after SS3. Alt puts
    // another ESC before the whole sequence, so after ESC ESC the decoder still has to wait to
    // tell Alt+Up from Alt+Esc.
    std::vector<KeyCase> cases = plus(commonKeys(), {
                                                        {kCsi + "A", "Up"},
                                                        {kCsi + "B", "Down"},
                                                        {kCsi + "C", "Right"},
                                                        {kCsi + "D", "Left"},
                                                        {kCsi + "a", "Shift+Up"},
                                                        {kCsi + "d", "Shift+Left"},
                                                        {kSs3 + "a", "Ctrl+Up"},
                                                        {kSs3 + "b", "Ctrl+Down"},
                                                        {kSs3 + "c", "Ctrl+Right"},
                                                        {kSs3 + "d", "Ctrl+Left"},
                                                        {kCsi + "7~", "Home"},
                                                        {kCsi + "8~", "End"},
                                                        {kCsi + "7^", "Ctrl+Home"},
                                                        {kCsi + "8^", "Ctrl+End"},
                                                        {kCsi + "5^", "Ctrl+PgUp"},
                                                        {kCsi + "6^", "Ctrl+PgDn"},
                                                        {kCsi + "2~", "Ins"},
                                                        {kCsi + "3~", "Del"},
                                                        {kCsi + "5~", "PgUp"},
                                                        {kCsi + "6~", "PgDn"},
                                                        {kCsi + "2$", "Shift+Ins"},
                                                        {kCsi + "Z", "Shift+Tab"},
                                                        {kCsi + "23$", "Shift+F11"},
                                                        {kCsi + "24$", "Shift+F12"},
                                                        {kCsi + "23^", "Ctrl+F11"},
                                                        {kCsi + "24^", "Ctrl+F12"},
                                                        {kEsc + kCsi + "23~", "Alt+F11"},
                                                        {kEsc + kCsi + "A", "Alt+Up"},
                                                        {kEsc + kCsi + "7~", "Alt+Home"},
                                                        {kEsc + kEsc, "Alt+Esc"},
                                                    });
    // Indexed by f - 1, unlike the table in xtermKeys(), because F1 to F4 have numbers here too.
    static const char* const codes[] = {"11", "12", "13", "14", "15", "17",
                                        "18", "19", "20", "21", "23", "24"};
    for (int f = 1; f <= 12; ++f) {
        const std::string name = "F" + std::to_string(f);
        cases.push_back({kCsi + codes[f - 1] + "~", name});
        cases.push_back({kEsc + kCsi + codes[f - 1] + "~", "Alt+" + name});
        // Ctrl+F11 and Ctrl+F12 are already in the list above, so the loop stops at 10 to keep
        // them from being added twice.
        if (f <= 10) cases.push_back({kCsi + codes[f - 1] + "^", "Ctrl+" + name});
        static const char* const shifted[] = {"25", "26", "28", "29", "31", "32", "33", "34"};
        // Shift+F3 is CSI 25~ and Shift+F10 is CSI 34~. Shift+F1 and Shift+F2 have no case, and
        // the shifted F11 and F12 end in $ in the list above.
        if (f >= 3 && f <= 10) cases.push_back({kCsi + shifted[f - 3] + "~", "Shift+" + name});
    }
    return cases;
}

std::vector<Terminal> terminals() {
    XtermStyle xterm;
    XtermStyle tmux;
    tmux.home = "1~";
    tmux.end = "4~";
    XtermStyle kitty;
    kitty.f3 = "13~";
    kitty.kittyKeyboard = true;
    // xterm in its application cursor mode, as some shells leave it.
    const std::vector<KeyCase> application = {{kSs3 + "A", "Up"},      {kSs3 + "D", "Left"},
                                              {kSs3 + "H", "Home"},    {kSs3 + "F", "End"},
                                              {kSs3 + "M", "KpEnter"}, {kSs3 + "q", "Shift+KpEnd"}};
    // VTE and alacritty run the same list as xterm without the application mode, under their own
    // names so that a failure says which terminal it concerns.
    return {
        {"xterm", Dialect::xterm, plus(xtermKeys(xterm), application)},
        {"VTE", Dialect::xterm, xtermKeys(xterm)},
        {"alacritty", Dialect::xterm, xtermKeys(xterm)},
        {"kitty", Dialect::xterm, xtermKeys(kitty)},
        {"tmux", Dialect::xterm, xtermKeys(tmux)},
        {"Linux console", Dialect::linuxConsole, linuxConsoleKeys()},
        {"rxvt", Dialect::rxvt, rxvtKeys()},
    };
}

std::vector<pc::KeyPress> keysOf(const std::vector<TerminalInput>& inputs) {
    std::vector<pc::KeyPress> keys;
    for (const TerminalInput& i : inputs) {
        // This does not stop the loop: an unexpected reply or suspend is reported, and its key
        // field still goes into the result.
        EXPECT_EQ(i.kind, TerminalInput::Kind::key);
        keys.push_back(i.key);
    }
    return keys;
}

std::string printable(const std::string& bytes) {
    std::string out;
    // Read as unsigned char so that bytes from 0x80 up are copied as they stand; as negative
    // values they would count as control codes. ESC is spelled out, so a failure message does not
    // start an escape sequence in the terminal that shows it.
    for (unsigned char c : bytes) {
        if (c == 0x1B)
            out += "ESC ";
        else if (c < 0x20 || c == 0x7F)
            out += "\\x" + std::to_string(c) + " ";
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Each run gets a new decoder, so held bytes cannot leak into the next. A case of n bytes is fed n
// times with split 0 to n - 1, where 0 means in one piece, and once more byte by byte.
TEST(KeyDecoder, EveryTerminalsBytesGiveTheBiosKeysWhereverTheReadsSplitThem) {
    for (const Terminal& terminal : terminals()) {
        for (const KeyCase& c : terminal.cases) {
            // A name the key table does not know stops the test here, before the empty result is
            // read.
            const auto expected = pc::biosKeyForName(c.key);
            ASSERT_TRUE(expected) << c.key;
            const pc::KeyPress direct = *expected;
            for (std::size_t split = 0; split < c.bytes.size(); ++split) {
                KeyDecoder decoder(terminal.dialect);
                std::vector<TerminalInput> out;
                if (split > 0) decoder.feed(c.bytes.substr(0, split), out);
                decoder.feed(c.bytes.substr(split), out);
                // Needed where the bytes could still begin something longer: a lone ESC stays held
                // until flush() settles it as Esc.
                decoder.flush(out);
                EXPECT_EQ(keysOf(out), std::vector<pc::KeyPress>{direct})
                    << terminal.name << ": " << printable(c.bytes) << " split at " << split
                    << " should be " << c.key;
            }
            KeyDecoder decoder(terminal.dialect);
            std::vector<TerminalInput> out;
            for (char b : c.bytes) decoder.feed(std::string(1, b), out);
            decoder.flush(out);
            EXPECT_EQ(keysOf(out), std::vector<pc::KeyPress>{direct})
                << terminal.name << ": byte by byte " << c.key;
        }
    }
}

// The shared table, which the window's and the page's tests run too, as an
// xterm-style terminal sends its keys.
TEST(KeyDecoder, StoresWhatEveryHostStoresForTheSameKey) {
    for (const testing_support::PcKeyCase& c : testing_support::pcKeyCases()) {
        KeyDecoder decoder;
        std::vector<TerminalInput> out;
        decoder.feed(c.terminal, out);
        decoder.flush(out);
        std::vector<pc::KeyPress> want;
        // A case without an expected pair means that the key stores nothing, so the decoder must
        // then give no item.
        if (c.expected) want.push_back(*c.expected);
        EXPECT_EQ(keysOf(out), want) << c.name << ": " << printable(c.terminal);
    }
}

TEST(KeyDecoder, AnswersToOurQuestionsStayOutOfTheKeys) {
    // Five replies lie among three keys: 1, Up and 2. The 2 directly follows the last reply, so a
    // decoder that read one byte too far would lose it.
    const std::string stream = std::string("1") + "\x1b[?62;22c" + "\x1b_Gi=3818;OK\x1b\\" +
                               "\x1b[A" + "\x1bP1$r0;48:2:1:2:3m\x1b\\" + "\x1b[?1u" +
                               "\x1b[?2026;2$y" + "2";
    // There is no flush() in this loop: each sequence has to end by its own final byte or
    // terminator, and at the end nothing may be held. Splits 0 and the full length make one part
    // empty.
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        KeyDecoder decoder;
        std::vector<TerminalInput> out;
        decoder.feed(stream.substr(0, split), out);
        decoder.feed(stream.substr(split), out);
        std::vector<pc::KeyPress> keys;
        std::vector<std::string> replies;
        for (const TerminalInput& i : out) {
            if (i.kind == TerminalInput::Kind::key) keys.push_back(i.key);
            if (i.kind == TerminalInput::Kind::reply) replies.push_back(i.reply);
        }
        EXPECT_EQ(keys, (std::vector<pc::KeyPress>{{'1', 0x02}, {0xE0, 0x48}, {'2', 0x03}}))
            << "split at " << split;
        // Replies come out whole, with introducer and terminator, even when the split fell inside
        // them.
        EXPECT_EQ(replies, (std::vector<std::string>{"\x1b[?62;22c", "\x1b_Gi=3818;OK\x1b\\",
                                                     "\x1bP1$r0;48:2:1:2:3m\x1b\\", "\x1b[?1u",
                                                     "\x1b[?2026;2$y"}))
            << "split at " << split;
        EXPECT_FALSE(decoder.holding());
    }
}

TEST(KeyDecoder, BrokenAndOverLongAnswersGiveNoKeyHoweverTheyArriveAndAnswersStillCount) {
    // Each between the keys "1" and "2": fed whole, a byte at a time, and
    // with a quiet time (a flush) after every byte but the last, as over a
    // link that spreads an answer's bytes further apart than the Esc pause.
    struct Answer {
        std::string what;
        std::string bytes;
        std::vector<std::string> replies;
    };
    const std::string longDcs = "\x1bP1$r" + std::string(10000, '9') + "m\x1b\\";
    // The last column is the replies to expect. For the 100 digits it is CSI ? c: the parameters
    // are lost, but the prefix and final byte still tell which question was answered. The
    // over-long strings give no reply.
    const std::vector<Answer> table = {
        {"device attributes with 100 digits", "\x1b[?" + std::string(100, '1') + "c", {"\x1b[?c"}},
        {"CSI with 80 digits", "\x1b[" + std::string(80, '9') + "~", {}},
        {"SS3 with 9 digits", "\x1bO999999999Z", {}},
        {"a 10 KB answer string", longDcs, {}},
        {"an APC string of 5000 bytes", "\x1b_G" + std::string(5000, 'x') + "\x1b\\", {}},
        {"device attributes", "\x1b[?62;22c", {"\x1b[?62;22c"}},
        {"the status report", "\x1b[0n", {"\x1b[0n"}},
    };
    enum class Feeding { whole, byteByByte, quietBetweenBytes };
    for (const Answer& a : table) {
        for (const Feeding feeding :
             {Feeding::whole, Feeding::byteByByte, Feeding::quietBetweenBytes}) {
            SCOPED_TRACE(a.what + ", fed " + std::to_string(static_cast<int>(feeding)));
            KeyDecoder decoder;
            std::vector<TerminalInput> out;
            decoder.feed("1", out);
            if (feeding == Feeding::whole) {
                decoder.feed(a.bytes, out);
            } else {
                for (std::size_t i = 0; i < a.bytes.size(); ++i) {
                    // When i is 3, four bytes have been fed. That is the middle of every answer
                    // here except the status report, which is complete at four.
                    decoder.feed(a.bytes.substr(i, 1), out);
                    // One quiet time only: more would end any wait.
                    if (feeding == Feeding::quietBetweenBytes && i == 3) decoder.flush(out);
                }
            }
            // Sent without a flush() before it, so a decoder still skipping the broken answer
            // would swallow this key.
            decoder.feed("2", out);
            std::vector<pc::KeyPress> keys;
            std::vector<std::string> replies;
            for (const TerminalInput& i : out) {
                if (i.kind == TerminalInput::Kind::key) keys.push_back(i.key);
                if (i.kind == TerminalInput::Kind::reply) replies.push_back(i.reply);
            }
            EXPECT_EQ(keys, (std::vector<pc::KeyPress>{{'1', 0x02}, {'2', 0x03}}));
            // An answer split by a quiet time is dropped, not typed.
            if (feeding != Feeding::quietBetweenBytes || a.bytes.size() <= 4) {
                // For longer answers cut by the flush only the keys are checked. The four-byte
                // status report had ended before its flush, so its reply must still be there.
                EXPECT_EQ(replies, a.replies);
            }
            EXPECT_FALSE(decoder.holding());
        }
    }
}

TEST(KeyDecoder, TheRestOfASequenceCutShortIsDroppedUntilASecondQuietTime) {
    KeyDecoder decoder;
    std::vector<TerminalInput> out;
    decoder.feed("\x1b[?6", out);
    decoder.flush(out);  // the quiet time passed in the middle of an answer
    // The decoder still expects the rest of the answer, which is why the 2 and c that come next
    // are not typed as keys.
    EXPECT_TRUE(decoder.awaitingRest());
    decoder.feed("2c1760", out);  // its rest, then typed keys
    // The final byte still tells what it answered.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].reply, "\x1b[?c");
    // keysOf() expects nothing but keys, so the reply is taken out before the four typed digits
    // are compared.
    out.erase(out.begin());
    EXPECT_EQ(keysOf(out),
              (std::vector<pc::KeyPress>{{'1', 0x02}, {'7', 0x08}, {'6', 0x07}, {'0', 0x0B}}));
    out.clear();
    decoder.feed("\x1b[?6", out);
    decoder.flush(out);
    // With one flush alone, the 4 and 2 below would be skipped as more of the answer, like the 2
    // in the first half.
    decoder.flush(out);  // nothing more came: the keys after it count again
    EXPECT_FALSE(decoder.awaitingRest());
    decoder.feed("42", out);
    EXPECT_EQ(keysOf(out), (std::vector<pc::KeyPress>{{'4', 0x05}, {'2', 0x03}}));
}

TEST(KeyDecoder, HeldBytesWaitForTheQuietTimeAndThenCountAsTheyStand) {
    struct Held {
        std::string bytes;
        std::vector<pc::KeyPress> keys;
    };
    // Each entry could begin something longer, such as ESC [ a CSI sequence or 0xC3 a two-byte
    // UTF-8 character, so feed() may not decide yet. An empty key list means that flush() throws
    // the bytes away.
    const std::vector<Held> table = {
        {"\x1b", {{0x1B, 0x01}}},   // Esc alone
        {"\x1b[", {{0, 0x1A}}},     // Alt+[ (which the BIOS stores without a character)
        {"\x1bO", {{0, 0x18}}},     // Alt+Shift+O
        {"\x1b\x1b", {{0, 0x01}}},  // Alt+Esc
        {"\x1b[1;5", {}},           // a sequence cut short: dropped
        {"\xc3", {}},               // half a character: dropped
    };
    for (const Held& h : table) {
        KeyDecoder decoder;
        std::vector<TerminalInput> out;
        decoder.feed(h.bytes, out);
        EXPECT_TRUE(out.empty()) << printable(h.bytes);
        EXPECT_TRUE(decoder.holding()) << printable(h.bytes);
        decoder.flush(out);
        EXPECT_EQ(keysOf(out), h.keys) << printable(h.bytes);
        EXPECT_FALSE(decoder.holding());
    }
}

TEST(KeyDecoder, CharactersBeyondAsciiAndTheSuspendKey) {
    KeyDecoder decoder;
    std::vector<TerminalInput> out;
    // The first two characters come out as their code page 437 bytes, 0x82 and 0xB0, with scan
    // code 0. In CSI 122;5u, 122 is z and 5 is Ctrl, so both forms of Ctrl+Z suspend. That code
    // page has no euro sign, so the last three bytes add nothing and the count is 4.
    decoder.feed("\xc3\xa9\xe2\x96\x91\x1a\x1b[122;5u\xe2\x82\xac", out);  // é ░ Ctrl+Z (twice) €
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].key, (pc::KeyPress{0x82, 0}));
    EXPECT_EQ(out[1].key, (pc::KeyPress{0xB0, 0}));
    EXPECT_EQ(out[2].kind, TerminalInput::Kind::suspend);
    EXPECT_EQ(out[3].kind, TerminalInput::Kind::suspend);
}

}  // namespace
