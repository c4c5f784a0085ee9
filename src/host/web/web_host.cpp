#include "host/web/web_host.hpp"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "host/cp437.hpp"
#include "host/text_cells.hpp"
#include "host/utf8.hpp"
#include "host/web/browser_keys.hpp"
#include "pc/dac.hpp"
#include "pc/pc.hpp"

// The page's side of the host is in page.js, as the global StarfieldPage.

// The next key the page has taken in: its code and key text written into the
// buffers, the modifiers returned as bits; -1 when none is waiting.
EM_JS(int, starfield_next_key, (char* code, int codeSize, char* key, int keySize), {
    const k = StarfieldPage.takeKey();
    if (!k) return -1;
    stringToUTF8(k.code, code, codeSize);
    stringToUTF8(k.key, key, keySize);
    return (k.shift ? 1 : 0) | (k.ctrl ? 2 : 0) | (k.alt ? 4 : 0) | (k.altGraph ? 8 : 0) |
           (k.numLock ? 16 : 0);
});

// Resolves when a key comes or `ms` milliseconds have passed.
EM_ASYNC_JS(void, starfield_wait_for_input, (int ms), { await StarfieldPage.waitForInput(ms); });

// The frame's 0xAARRGGBB pixels to the page's painter, which draws them in
// a `lookWidth` x `lookHeight` box as the monitor showed them, or (0 x 0)
// as they are; `shown` as WebScreen::Shown numbers it. (Copied out: the
// painter may be a worker.)
EM_JS(void, starfield_present,
      (const void* argb, int width, int height, int aspectWidth, int aspectHeight, int graphics,
       int lookWidth, int lookHeight, int shown),
      {
          StarfieldPage.present(HEAPU8.subarray(argb, argb + width * height * 4), width, height,
                                aspectWidth, aspectHeight, graphics, lookWidth, lookHeight, shown);
      });

EM_JS(void, starfield_text_screen, (const char* utf8, int cursorRow, int cursorColumn),
      { StarfieldPage.textScreen(UTF8ToString(utf8), cursorRow, cursorColumn); });

// Whether a script waits for the frame just shown (window.starfield.whenFrame).
EM_JS(int, starfield_frame_awaited, (int frames), { return StarfieldPage.frameAwaited(frames); });

// Resolves once the browser has shown a refresh of the page, or after a
// tenth of a second where it shows none (a hidden tab).
EM_ASYNC_JS(void, starfield_yield_to_display, (), { await StarfieldPage.afterRefresh(); });

// The display's refreshes a second, 0 while unknown or hidden.
EM_JS(double, starfield_refresh_rate, (), { return StarfieldPage.refreshRate(); });

// Resolves with the n-th display refresh from now.
EM_ASYNC_JS(void, starfield_wait_for_refreshes, (int n),
            { await StarfieldPage.waitForRefreshes(n); });

// Where the display is drawn: the 4:3 box's width and height, packed.
EM_JS(int, starfield_box_size, (), { return StarfieldPage.boxSize(); });

EM_JS(void, starfield_beep, (), { StarfieldPage.beep(); });

EM_JS(void, starfield_frame_timing, (int frames, double programMs, double presentMs),
      { StarfieldPage.frameTiming(frames, programMs, presentMs); });

// The picture's indices and its palette as 256 RGB triples of 8 bits; the
// page makes the PNG file with the browser's own deflate.
EM_JS(void, starfield_offer_screenshot, (const void* indices, const void* palette), {
    StarfieldPage.offerScreenshot(HEAPU8.slice(indices, indices + 64000),
                                  HEAPU8.slice(palette, palette + 768));
});

EM_JS(void, starfield_warn, (const char* utf8), { console.warn(UTF8ToString(utf8)); });

EM_JS(void, starfield_note, (const char* utf8), { StarfieldPage.note(UTF8ToString(utf8)); });

namespace host::web {
namespace {

// Modifier bits as page.js packs them.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4, kAltGraph = 8, kNumLock = 16;

// The program's share of a display refresh (16.7 ms at 60 Hz) when it runs
// unpaced: the rest is the browser's to draw and take input. Measured in
// headless chromium: with 8 ms it keeps 58 of 60 refreshes a second and runs
// more frames than with 12 ms, which misses every third refresh.
constexpr double kUnpacedSliceMs = 8;

// The text grid as rows of UTF-8, blanks as spaces, for scripts to read.
std::string textRows(const pc::Vga& vga) {
    std::string out;
    for (int row = 0; row < vga.rows; ++row) {
        int end = vga.columns;
        while (end > 0 && isBlank(vga.cell(row, end - 1))) --end;
        for (int column = 0; column < end; ++column) {
            const pc::TextCell& cell = vga.cell(row, column);
            appendUtf8(out, isBlank(cell) ? U' ' : cp437ToUnicode(cell.character));
        }
        out += '\n';
    }
    return out;
}

}  // namespace

WebScreen::WebScreen(Look look) : start_(emscripten_get_now()), lastYield_(start_), look_(look) {}

double WebScreen::seconds() const {
    return (emscripten_get_now() - start_) / 1000.0;
}

void WebScreen::present(pc::Pc& pc, Pacing pacing) {
    const double begin = emscripten_get_now();
    if (lastFrameEnd_ >= 0) programMs_ += begin - lastFrameEnd_;
    ++frames_;
    show(pc.vga, Redraw::always,
         pacing == Pacing::byRefresh ? Shown::frameByRefresh : Shown::frame);
    presentMs_ += emscripten_get_now() - begin;
    starfield_frame_timing(static_cast<int>(frames_), programMs_, presentMs_);
}

std::optional<double> WebScreen::refreshRate() const {
    const double hz = starfield_refresh_rate();
    return hz > 0 ? std::optional<double>(hz) : std::nullopt;
}

void WebScreen::waitForFrame(pc::Pc&, const FrameDue& due) {
    if (due.pacing == Pacing::byRefresh) {
        // The frame just drawn is shown with the coming refresh; the next
        // is drawn as the refresh after its last one begins.
        starfield_wait_for_refreshes(due.refreshes);
        lastYield_ = emscripten_get_now();
    } else if (due.pacing == Pacing::unpaced) {
        // Unpaced, the display still gets every refresh: the program works
        // for part of one and hands the browser the rest. A script waiting
        // for this very frame gets it before the next one is drawn.
        if (starfield_frame_awaited(static_cast<int>(frames_)) != 0) {
            emscripten_sleep(0);
            lastYield_ = emscripten_get_now();
        }
        if (emscripten_get_now() - lastYield_ >= kUnpacedSliceMs) {
            starfield_yield_to_display();
            lastYield_ = emscripten_get_now();
        }
    } else {
        double wait = 0;
        if (due.deadline)
            wait = std::chrono::duration<double, std::milli>(*due.deadline -
                                                             std::chrono::steady_clock::now())
                       .count();
        // Always through the event loop, so that the frame is shown and keys come in.
        emscripten_sleep(static_cast<unsigned>(std::max(0.0, std::floor(wait))));
        lastYield_ = emscripten_get_now();
    }
    lastFrameEnd_ = emscripten_get_now();
}

void WebScreen::pump(pc::Pc& pc) {
    char code[32];
    char key[32];
    for (int mods; (mods = starfield_next_key(code, sizeof code, key, sizeof key)) >= 0;) {
        const BrowserKey browserKey{code,
                                    key,
                                    (mods & kShift) != 0,
                                    (mods & kCtrl) != 0,
                                    (mods & kAlt) != 0,
                                    (mods & kAltGraph) != 0,
                                    (mods & kNumLock) != 0};
        if (const auto press = biosKeyForBrowser(browserKey)) pc.keyboard.press(*press);
    }
    // (The clock is a call out of the program, through the run-time's
    // exception trampolines: read only when there is a bell to queue.)
    if (!bells_.rang(pc.vga)) return;
    for (unsigned n = bells_.take(pc.vga, std::chrono::steady_clock::now()); n > 0; --n)
        starfield_beep();
}

void WebScreen::idle(pc::Pc& pc) {
    show(pc.vga, Redraw::whenChanged, Shown::update);
    // Until a key comes or the cursor's blink changes.
    const double now = seconds();
    starfield_wait_for_input(static_cast<int>(std::ceil((nextBlinkChange(now) - now) * 1000.0)) +
                             1);
    lastYield_ = emscripten_get_now();
}

void WebScreen::show(const pc::Vga& vga, Redraw redraw, Shown shown) {
    composeFrame(vga, blinkPhaseAt(seconds()), frame_);
    if (redraw == Redraw::always || frame_ != shownFrame_) {
        // (The box's size is the page's to tell, a call out of the program:
        // only the look needs it.)
        const int box = look_ == Look::crt ? starfield_box_size() : 0;
        const int width = box >> 16, height = box & 0xFFFF;
        const bool monitor = look_ == Look::crt && CrtLook::fits(height);
        if (look_ == Look::crt && !monitor && !lookFellBack_) {
            lookFellBack_ = true;
            starfield_warn(("starfield: the page's picture is " + std::to_string(height) +
                            " pixels high, too few for the lines of look=crt (" +
                            std::to_string(CrtLook::kLeastHeight) + "); drawing sharp pixels")
                               .c_str());
        }
        starfield_present(frame_.pixels.data(), frame_.width, frame_.height, 4, 3,
                          vga.isTextMode() ? 0 : 1, monitor ? width : 0, monitor ? height : 0,
                          static_cast<int>(shown));
        std::swap(shownFrame_, frame_);
    }
    if (vga.text != shownText_ || vga.biosMode != shownMode_ || vga.cursorRow != shownCursorRow_ ||
        vga.cursorColumn != shownCursorColumn_) {
        shownText_ = vga.text;
        shownMode_ = vga.biosMode;
        shownCursorRow_ = vga.cursorRow;
        shownCursorColumn_ = vga.cursorColumn;
        starfield_text_screen(textRows(vga).c_str(), vga.cursorRow, vga.cursorColumn);
    }
}

void WebScreen::finish(pc::Pc& pc, const Snapshot* screenshot) {
    pump(pc);  // a beep of the last words
    show(pc.vga, Redraw::always, Shown::update);
    if (!screenshot) return;
    if (!screenshot->taken()) {
        starfield_note("No frame was drawn, so there is no picture to save.");
        return;
    }
    // As the native --screenshot writes it: the palette scaled from 6 to 8 bits.
    std::array<std::uint8_t, 768> colours{};
    std::size_t at = 0;
    for (const pc::Rgb8& c : pc::dacColours(screenshot->palette())) {
        colours[at++] = c.red;
        colours[at++] = c.green;
        colours[at++] = c.blue;
    }
    starfield_offer_screenshot(screenshot->picture().data(), colours.data());
}

}  // namespace host::web
