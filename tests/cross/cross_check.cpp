// Prints digests of what the arithmetic decides: the pictures after 200
// frames at 1, 666 and 1760 stars, and a fixed sweep of random operands
// through every numeric operation. Built for this machine and for other
// processors, the outputs must be the same line for line.
//
// Self-contained (no test framework), so that it builds with nothing but a
// cross compiler. With --software the software arithmetic is selected even
// where the coprocessor is there.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "../../bench/batched_stars.hpp"
#include "../../bench/plain_stars.hpp"
#include "app/fast_stars.hpp"
#include "app/starfield.hpp"
#include "pc/pc.hpp"
#include "runtime/errors.hpp"
#include "runtime/numeric/numeric.hpp"
#include "runtime/runtime.hpp"

namespace {

using numeric::Float80;

class Digest {
  public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3ull;
    }
    void add(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            const auto byte = static_cast<unsigned char>(v >> (8 * i));
            add(&byte, 1);
        }
    }
    void add(Float80 x) {
        add(x.significand);
        add(x.signExponent);
    }
    std::uint64_t value() const { return hash_; }

  private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Shows nothing; after the given frame the key poll sees a key press.
class FrameCounter : public pc::Host {
  public:
    explicit FrameCounter(long frames) : frames_(frames) {}
    void frameDone(pc::Pc& pc) override {
        if (++drawn_ == frames_) pc.keyboard.press({' ', 0x39});
        if (drawn_ <= frames_) {
            picture_ = pc.vga.picture;
            palette_ = pc.vga.palette;
        }
    }
    void pump(pc::Pc&) override {}
    bool waitForKey(pc::Pc& pc) override { return pc.keyboard.hasKey(); }

    std::uint64_t digest() const {
        Digest d;
        d.add(picture_.data(), picture_.size());
        for (const pc::Rgb6& entry : palette_) {
            const unsigned char rgb[] = {entry.red, entry.green, entry.blue};
            d.add(rgb, sizeof rgb);
        }
        d.add(static_cast<std::uint64_t>(drawn_));
        return d.value();
    }

  private:
    long frames_;
    long drawn_ = 0;
    std::array<std::uint8_t, pc::kPictureBytes> picture_{};
    std::array<pc::Rgb6, 256> palette_{};
};

// Returns whether the run computed with the software arithmetic.
bool printPicture(int stars, bool software) {
    pc::Pc pc;
    for (const char c : std::to_string(stars)) pc.keyboard.press({static_cast<std::uint8_t>(c), 0});
    pc.keyboard.press({'\r', 0x1C});
    if (software) pc.dos.environment.emplace_back("NO87=");
    pc.dos.stdoutIsConsole = false;
    FrameCounter host(200);
    pc.attach(host);
    runtime::Runtime rt(pc);
    const int status = rt.run(app::runStarfield);
    std::printf("picture after 200 frames, %4d stars: %016llx, exit status %d\n", stars,
                static_cast<unsigned long long>(host.digest()), status);
    return rt.softwareArithmetic();
}

// The report when the typed keys end before Enter: its code address must
// be the same on every processor and in every build folder.
void printEndOfInputReport() {
    pc::Pc pc;
    for (const char c : std::string("12")) pc.keyboard.press({static_cast<std::uint8_t>(c), 0});
    pc.dos.stdoutIsConsole = false;
    FrameCounter host(0);
    pc.attach(host);
    runtime::Runtime rt(pc);
    const int status = rt.run(app::runStarfield);
    std::string report = pc.dos.stdoutBytes;
    while (!report.empty() && (report.back() == '\r' || report.back() == '\n')) report.pop_back();
    report = report.substr(report.find_last_of('\n') + 1);
    std::printf("at the end of input: %s, exit status %d\n", report.c_str(), status);
}

// splitmix64: the same numbers on every host.
class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

    // Finite operands from everywhere: the whole exponent range, the
    // subnormal and overflow edges, few-bit significands (ties and exact
    // results), small integers and zeros.
    template <typename Ext>
    Ext operand() {
        const std::uint16_t sign = (next() & 1) != 0 ? 0x8000 : 0;
        std::uint64_t significand = next() | (std::uint64_t{1} << 63);
        if (below(3) == 0) significand &= ~std::uint64_t{0} << (1 + below(63));
        int biased = 0;
        switch (below(6)) {
            case 0:
                biased = below(0x7FFF);
                break;
            case 1:
                biased = 16383 + below(160) - 80;
                break;
            case 2:
                biased = below(70);
                break;
            case 3:
                biased = 0x7FFE - below(70);
                break;
            case 4:
                return numeric::fromInt64<Ext>(below(601) - 300);
            default:
                biased = 16383 + below(2000) - 1000;
                break;
        }
        if (below(20) == 0) return numeric::fromBits<Ext>(Float80{0, sign});
        if (biased == 0) significand >>= 1 + below(63);
        return numeric::fromBits<Ext>(
            Float80{significand, static_cast<std::uint16_t>(sign | biased)});
    }

  private:
    std::uint64_t state_;
};

// The frame's computations over the fast path's domain, as the frame gets
// them: from the fast path where it answers and from the extended
// arithmetic where it leaves an input (or, with `extended`, all from the
// extended arithmetic). The count of inputs it leaves is the fast path's
// own, so it must agree too.
template <typename Ext>
void printFrameSweeps(bool extended) {
    const auto outcome = [](auto compute) -> std::uint64_t {
        try {
            return static_cast<std::uint16_t>(compute());
        } catch (const runtime::RuntimeError& e) {
            return 0xE0000 + e.number;
        }
    };
    const auto print = [](const char* what, long inputs, long left, const Digest& d) {
        std::printf("%-10s %8ld inputs, %6ld left: %016llx\n", what, inputs, left,
                    static_cast<unsigned long long>(d.value()));
    };
    {
        Digest d;
        long inputs = 0, left = 0;
        const int limit = app::fast::kProjectionDirectionLimit;
        for (const bool x : {true, false}) {
            for (int direction = -limit; direction <= limit; ++direction) {
                for (int zi = 0; zi <= app::fast::kProjectionDepthLimit; ++zi) {
                    const auto dir = static_cast<app::Integer>(direction);
                    const auto depth = static_cast<app::Real>(zi);
                    const app::Integer fast = app::fast::projectAxis(dir, x ? 160 : 100, depth);
                    ++inputs;
                    left += fast == app::fast::kLeftToExtended;
                    d.add(extended || fast == app::fast::kLeftToExtended
                              ? outcome([&] {
                                    return x ? app::project<Ext>(dir, 100, depth).x
                                             : app::project<Ext>(160, dir, depth).y;
                                })
                              : static_cast<std::uint16_t>(fast));
                }
            }
        }
        print("projection", inputs, left, d);
    }
    {
        Digest d;
        long inputs = 0, left = 0;
        const auto colour = [&](int x, int y, int depthValue) {
            const auto dx = static_cast<app::Integer>(x);
            const auto dy = static_cast<app::Integer>(y);
            const auto depth = static_cast<app::Real>(depthValue);
            const app::Integer fast = app::fast::starColour(dx, dy, depth);
            ++inputs;
            left += fast == app::fast::kColourLeftToExtended;
            d.add(extended || fast == app::fast::kColourLeftToExtended
                      ? outcome([&] { return app::starColour<Ext>(dx, dy, depth); })
                      : static_cast<std::uint16_t>(fast));
        };
        // Every x direction at every depth, then every y direction against
        // x directions that give every scaled distance.
        for (int x = -3900; x <= 3900; ++x)
            if (x <= 0 || x >= 320)
                for (int depth = 40; depth <= 587; ++depth) colour(x, 100, depth);
        for (int x = 320; x <= 3900; x += 5)
            for (int y = -2300; y <= 2300; ++y)
                if (y <= 0 || y >= 200) colour(x, y, 40);
        print("colour", inputs, left, d);
    }
}

// Whole animations as the program draws them (or all in the extended
// arithmetic): the pictures, palette and generator state after 5000 frames.
template <typename Ext>
void printLongRuns(bool extended) {
    for (const int count : {1, 666, 1760}) {
        pc::Pc pc;
        runtime::Runtime rt(pc);
        rt.setScreenMode(13);
        app::StarTable stars;
        const auto starCount = static_cast<app::Integer>(count);
        app::setUpAnimation<Ext>(rt, stars, starCount);
        for (int f = 0; f < 5000; ++f) {
            if (extended)
                app::drawFrameExtended<Ext>(rt, stars, static_cast<app::Integer>(count - 1));
            else
                app::drawFrame<Ext>(rt, stars, static_cast<app::Integer>(count - 1));
        }
        Digest d;
        d.add(pc.vga.picture.data(), pc.vga.picture.size());
        for (const pc::Rgb6& entry : pc.vga.palette) {
            const unsigned char rgb[] = {entry.red, entry.green, entry.blue};
            d.add(rgb, sizeof rgb);
        }
        d.add(static_cast<std::uint64_t>(rt.random().state()));
        std::printf("after 5000 frames, %4d stars: %016llx\n", count,
                    static_cast<unsigned long long>(d.value()));
    }
}

// The program's frame against the float loops of the benchmarks (the one in
// the frame's batch shape, and the scalar one), for a processor without the
// benchmark library (under the emulator only the ratios mean anything): the
// three in turn in each repetition, so that a change of pace meets all of
// them; median CPU times, and the medians of each repetition's ratios.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
template <typename Frame>
double frameSeconds(const Frame& frame) {
    const double start = cpuSeconds();
    for (int f = 0; f < 50; ++f) frame();
    return (cpuSeconds() - start) / 50;
}
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
template <typename Ext>
void printFrameRatio() {
    pc::Pc pc;
    runtime::Runtime rt(pc);
    rt.setScreenMode(13);
    app::StarTable stars;
    app::setUpAnimation<Ext>(rt, stars, bench::kPlainStars);
    const auto last = static_cast<app::Integer>(bench::kPlainStars - 1);
    for (int f = 0; f < 300; ++f) app::drawFrame<Ext>(rt, stars, last);
    bench::PlainStars<float> plain;
    bench::BatchedStars batched(bench::kPlainStars);
    std::vector<double> exact, batchedFloor, floor, toBatched, toFloor;
    for (int repetition = 0; repetition < 9; ++repetition) {
        exact.push_back(frameSeconds([&] { app::drawFrame<Ext>(rt, stars, last); }));
        batchedFloor.push_back(frameSeconds([&] { batched.frame(); }));
        floor.push_back(frameSeconds([&] { plain.frame(); }));
        toBatched.push_back(exact.back() / batchedFloor.back());
        toFloor.push_back(exact.back() / floor.back());
    }
    std::printf(
        "exact frame %.1f us, batched float floor %.1f us: %.2fx; scalar float floor %.1f us: "
        "%.2fx\n",
        median(exact) * 1e6, median(batchedFloor) * 1e6, median(toBatched), median(floor) * 1e6,
        median(toFloor));
}

template <typename Compute>
void fold(Digest& d, const Compute& compute) {
    try {
        compute(d);
    } catch (const runtime::RuntimeError& e) {
        d.add(0xE000 + e.number);
    }
}

template <typename Ext>
void printOperations() {
    struct Operation {
        const char* name;
        void (*apply)(Digest&, Ext, Ext);
        int pairs = 200000;
    };
    const Operation operations[] = {
        {"add", [](Digest& d, Ext a, Ext b) { d.add(numeric::bitsOf(a + b)); }},
        {"sub", [](Digest& d, Ext a, Ext b) { d.add(numeric::bitsOf(a - b)); }},
        {"mul", [](Digest& d, Ext a, Ext b) { d.add(numeric::bitsOf(a * b)); }},
        {"div", [](Digest& d, Ext a, Ext b) { d.add(numeric::bitsOf(a / b)); }},
        {"sqrt", [](Digest& d, Ext a, Ext) { d.add(numeric::bitsOf(numeric::sqrtReal(a))); }},
        {"compare",
         [](Digest& d, Ext a, Ext b) {
             d.add(static_cast<std::uint64_t>((a < b) + 2 * (a == b) + 4 * (a >= b) + 8 * (a > b) +
                                              16 * (a <= b)));
         }},
        {"storeReal",
         [](Digest& d, Ext a, Ext) {
             const float f = numeric::storeReal(a);
             d.add(&f, sizeof f);
         }},
        {"toDouble",
         [](Digest& d, Ext a, Ext) {
             const double v = numeric::toDouble(a);
             d.add(&v, sizeof v);
         }},
        {"roundToInt",
         [](Digest& d, Ext a, Ext b) {
             // Brought near the Integer range, where the rounding and the
             // range test have their cases.
             const Ext scaled = numeric::fromBits<Ext>(
                 Float80{numeric::bitsOf(a).significand | (std::uint64_t{1} << 63),
                         static_cast<std::uint16_t>(16383 + 15)});
             d.add(static_cast<std::uint64_t>(
                 numeric::roundToInt(numeric::isIntegral(b) ? -scaled : scaled)));
             d.add(static_cast<std::uint64_t>(numeric::roundToInt(a)));
         }},
        {"floorReal", [](Digest& d, Ext a, Ext) { d.add(numeric::bitsOf(numeric::floorReal(a))); }},
        {"powReal", [](Digest& d, Ext a, Ext b) { d.add(numeric::bitsOf(numeric::powReal(a, b))); },
         10000},
    };
    for (const Operation& op : operations) {
        Random random(0x5EED0000 + static_cast<std::uint64_t>(op.name[0]) * 131 + op.name[1]);
        Digest d;
        for (int i = 0; i < op.pairs; ++i) {
            const Ext a = random.template operand<Ext>();
            const Ext b = random.template operand<Ext>();
            fold(d, [&](Digest& digest) { op.apply(digest, a, b); });
        }
        std::printf("%-10s %7d operands: %016llx\n", op.name, op.pairs,
                    static_cast<unsigned long long>(d.value()));
    }
    Digest tens;
    for (int n = 0; n <= 4933; ++n)
        fold(tens, [&](Digest& d) { d.add(numeric::bitsOf(numeric::powerOfTen<Ext>(n))); });
    std::printf("%-10s %7d operands: %016llx\n", "powerOfTen", 4934,
                static_cast<unsigned long long>(tens.value()));
}

}  // namespace

int main(int argc, char** argv) {
    // --software: NO87=. --extended: the frames all in the extended
    // arithmetic, not on the fast path (whose answers they must match).
    // --frame-ratio: only the timing of the frame against the float floor.
    const bool software = argc > 1 && std::strcmp(argv[1], "--software") == 0;
    const bool extended = argc > 1 && std::strcmp(argv[1], "--extended") == 0;
    if (argc > 1 && std::strcmp(argv[1], "--frame-ratio") == 0) {
        numeric::withArithmetic(!numeric::kHardwareExtended,
                                []<typename Ext>(Ext) { printFrameRatio<Ext>(); });
        return 0;
    }
    bool used = false;
    for (const int stars : {1, 666, 1760}) used = printPicture(stars, software);
    printEndOfInputReport();
    std::fprintf(stderr, "arithmetic: %s\n", used ? "software" : "coprocessor");
    if (software && !used) return 1;
    numeric::withArithmetic(used, [&]<typename Ext>(Ext) {
        printFrameSweeps<Ext>(extended);
        printLongRuns<Ext>(extended);
        printOperations<Ext>();
    });
    return 0;
}
