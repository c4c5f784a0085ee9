// Whole runs with NO87= set and unset: the same animation, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "app/starfield.hpp"
#include "support/headless_loop.hpp"
#include "support/machine.hpp"

namespace {

struct Shown {
    std::array<std::uint8_t, pc::kPictureBytes> picture{};
    std::array<pc::Rgb6, 256> palette{};
    bool softwareDuringRun = false;
    std::string output;
};

struct Machine {
    // Declared before rt, which is constructed from it.
    pc::Pc pc;
    runtime::Runtime rt{pc};
};

// Runs the program on a machine the caller keeps, so that a second start can be tested on the same
// runtime. The picture and palette are those of the last frame presented.
Shown runFor200Frames(Machine& m, int stars, const std::vector<std::string>& environment) {
    pc::Pc& pc = m.pc;
    pc.dos.environment = environment;
    pc.dos.stdoutIsConsole = false;
    testing_support::typeKeys(pc, std::to_string(stars) + "\r");
    Shown shown;
    testing_support::HeadlessLoop headless(200);
    headless.screen.onPresent = [&](const pc::Pc& p) {
        shown.picture = p.vga.picture;
        shown.palette = p.vga.palette;
    };
    pc.attach(headless.loop);
    // Drops the output of an earlier run on this machine, so the prefix checks see this run alone.
    pc.dos.stdoutBytes.clear();
    m.rt.run(app::runStarfield);
    // The loop is local to this function, so the machine must let go of it before returning.
    pc.detach();
    shown.softwareDuringRun = m.rt.softwareArithmetic();
    shown.output = pc.dos.stdoutBytes;
    return shown;
}

Shown runFor200Frames(int stars, const std::vector<std::string>& environment) {
    Machine m;
    return runFor200Frames(m, stars, environment);
}

TEST(SoftwareArithmeticRun, SamePicturesWithAndWithoutNo87) {
    for (const int stars : {1, 666, 1760}) {
        SCOPED_TRACE(std::to_string(stars) + " stars");
        const Shown coprocessor = runFor200Frames(stars, {"PATH=/bin"});
        const Shown software = runFor200Frames(stars, {"PATH=/bin", "NO87=soft maths"});
        EXPECT_FALSE(coprocessor.softwareDuringRun);
        EXPECT_TRUE(software.softwareDuringRun);
        EXPECT_TRUE(coprocessor.picture == software.picture);
        EXPECT_TRUE(coprocessor.palette == software.palette);
        // One star may leave hardly any pixels lit, so only the larger counts are checked: 666
        // stars need more than 333.
        if (stars > 1) {
            EXPECT_GT(std::count_if(software.picture.begin(), software.picture.end(),
                                    [](std::uint8_t p) { return p != 0; }),
                      stars / 2);
        }
        // The variable's value is written as a line of its own ahead of the first prompt.
        EXPECT_EQ(software.output.rfind("soft maths\r\n", 0), 0u);
    }
}

TEST(SoftwareArithmeticRun, EachStartChoosesAgain) {
    // An empty value still selects the software arithmetic, and writes nothing.
    Machine m;
    const Shown empty = runFor200Frames(m, 1, {"NO87=   "});
    EXPECT_TRUE(empty.softwareDuringRun);
    EXPECT_EQ(empty.output.rfind("Number of stars", 0), 0u);
    // The run before left this runtime on software arithmetic, so a false here shows that the
    // choice was made afresh. Names that merely contain NO87 do not count.
    EXPECT_FALSE(runFor200Frames(m, 1, {"NO87X=1", "XNO87=1"}).softwareDuringRun);
}

}  // namespace
