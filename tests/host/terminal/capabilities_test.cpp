// What the terminal host makes of the terminal's answers and the environment.
#include "host/terminal/capabilities.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace host::terminal;

// A variable of the test process's environment as it was, put back at the
// end of the scope, so that no other test sees what one test set.
class KeptVariable {
  public:
    explicit KeptVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) value_ = value;
    }
    ~KeptVariable() {
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }
    KeptVariable(const KeptVariable&) = delete;
    KeptVariable& operator=(const KeptVariable&) = delete;

  private:
    const char* name_;
    std::optional<std::string> value_;
};

TEST(Capabilities, InsideAMultiplexerTheKittyQueryIsLeftOut) {
    // tmux and screen would take it for the window's title.
    const std::string kittyQuery = "\x1b_G";
    Environment plain, tmux, screen;
    tmux.insideTmux = true;
    screen.insideScreen = true;
    EXPECT_NE(probeQueries(Dialect::xterm, plain).find(kittyQuery), std::string::npos);
    for (const Environment& e : {tmux, screen}) {
        const std::string queries = probeQueries(Dialect::xterm, e);
        EXPECT_EQ(queries.find(kittyQuery), std::string::npos);
        EXPECT_EQ(queries.substr(queries.size() - 3), "\x1b[c");  // still the last question
    }
}

TEST(Capabilities, TmuxAndScreenAreKnownByTermAlsoWhereTheirVariablesDoNotReach) {
    // SSH carries TERM, not TMUX or STY.
    const KeptVariable keptTerm("TERM"), keptTmux("TMUX"), keptSty("STY");
    for (const char* term : {"tmux-256color", "screen-256color", "screen"}) {
        setenv("TERM", term, 1);
        unsetenv("TMUX");
        unsetenv("STY");
        const Environment e = Environment::current();
        EXPECT_TRUE(e.insideTmux || e.insideScreen) << term;
        EXPECT_EQ(probeQueries(Dialect::xterm, e).find("\x1b_G"), std::string::npos) << term;
    }
    setenv("TERM", "xterm-256color", 1);
    EXPECT_FALSE(Environment::current().insideTmux || Environment::current().insideScreen);
}

TEST(Capabilities, TmuxAndScreenAreKnownByTheirOwnAnswers) {
    // The secondary device attributes as tmux 3.3a and screen 4.9 answer
    // them, beside a terminal's.
    struct Case {
        const char* answer;
        bool tmux, screen;
    };
    for (const Case& c :
         {Case{"\x1b[>84;0;0c", true, false}, Case{"\x1b[>83;40900;0c", false, true},
          Case{"\x1b[>41;390;0c", false, false}}) {
        Answers a;
        noteAnswer(c.answer, a);
        EXPECT_EQ(a.tmux, c.tmux) << c.answer + 1;
        EXPECT_EQ(a.screen, c.screen) << c.answer + 1;
        const bool multiplexed = c.tmux || c.screen;
        EXPECT_EQ(probeQueries(Dialect::xterm, withAnswers(Environment{}, a)).find("\x1b_G") ==
                      std::string::npos,
                  multiplexed)
            << c.answer + 1;
    }
    // The questions that find out ask nothing a multiplexer would show;
    // screen shows the colour question's text.
    EXPECT_EQ(identityQueries().find("\x1b_"), std::string::npos);
    Environment screen;
    screen.insideScreen = true;
    EXPECT_EQ(probeQueries(Dialect::xterm, screen).find("\x1bP$q"), std::string::npos);
    EXPECT_NE(probeQueries(Dialect::xterm, Environment{}).find("\x1bP$q"), std::string::npos);
}

TEST(Capabilities, TheChoiceOfPictureAndColours) {
    struct Case {
        TerminalGraphics choice;
        bool kittyAnswer, directAnswer, noColour;
        PictureMethod method;
        ColourDepth depth;
    };
    using G = TerminalGraphics;
    using M = PictureMethod;
    using D = ColourDepth;
    const Case cases[] = {
        {G::automatic, true, false, false, M::kitty, D::direct},
        {G::automatic, false, true, false, M::cellsForSize, D::direct},
        {G::automatic, false, false, true, M::cellsForSize, D::indexed256},
        {G::braille, true, true, false, M::braille, D::direct},
        {G::sextant, false, false, false, M::sextants, D::indexed256},
        {G::halfblock, false, false, false, M::halfBlocks, D::indexed256},
        {G::halfblock, false, true, false, M::halfBlocks, D::direct},
        {G::kitty, false, false, false, M::kitty, D::indexed256},
        {G::kitty, true, false, false, M::kitty, D::direct},
        {G::colour256, true, true, false, M::halfBlocks, D::indexed256},
    };
    for (const Case& c : cases) {
        Answers a;
        a.deviceAttributes = true;
        a.kittyGraphics = c.kittyAnswer;
        a.directColour = c.directAnswer;
        Environment e;
        e.term = "xterm-256color";
        e.noColour = c.noColour;
        const Capabilities got = decideCapabilities(a, e, c.choice);
        EXPECT_EQ(got.method, c.method) << static_cast<int>(c.choice);
        EXPECT_EQ(got.depth, c.depth) << static_cast<int>(c.choice);
        EXPECT_EQ(got.plainText, c.noColour);
        EXPECT_TRUE(got.answersRequests);
    }
    EXPECT_FALSE(decideCapabilities(Answers{}, Environment{}, G::automatic).answersRequests);
}

TEST(Capabilities, BrailleUntilHalfBlocksKeepStarsApart) {
    // 80x25 and 100x30 terminals: half blocks of 4 or more pixels would
    // light half the cells. From 50 rows of the picture they are small
    // enough.
    EXPECT_EQ(cellsFor(pictureBox(80, 25, 0.5)), PictureMethod::braille);
    EXPECT_EQ(cellsFor(pictureBox(100, 30, 0.5)), PictureMethod::braille);
    EXPECT_EQ(cellsFor(pictureBox(160, 50, 0.5)), PictureMethod::halfBlocks);
    EXPECT_EQ(cellsFor(pictureBox(200, 60, 0.5)), PictureMethod::halfBlocks);
}

}  // namespace
