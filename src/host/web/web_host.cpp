#include "host/web/web_host.hpp"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "host/cp437.hpp"
#include "host/text_cells.hpp"
#include "host/utf8.hpp"
#include "host/web/browser_keys.hpp"
#include "host/web/png_bytes.hpp"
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

EM_JS(void, starfield_present,
      (const void* rgba, int width, int height, int aspectWidth, int aspectHeight, int graphics),
      {
          const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
          StarfieldPage.present(pixels, width, height, aspectWidth, aspectHeight, graphics);
      });

EM_JS(void, starfield_text_screen, (const char* utf8), {
    StarfieldPage.textScreen(UTF8ToString(utf8));
});

EM_JS(void, starfield_beep, (), { StarfieldPage.beep(); });

EM_JS(void, starfield_frame_timing, (int frames, double programMs, double presentMs), {
    StarfieldPage.frameTiming(frames, programMs, presentMs);
});

EM_JS(void, starfield_offer_screenshot, (const void* indices, const void* png, int pngSize), {
    StarfieldPage.offerScreenshot(HEAPU8.slice(indices, indices + 64000),
                                  HEAPU8.slice(png, png + pngSize));
});

EM_JS(void, starfield_note, (const char* utf8), { StarfieldPage.note(UTF8ToString(utf8)); });

namespace host::web {
namespace {

// Modifier bits as page.js packs them.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4, kAltGraph = 8, kNumLock = 16;

// A frame's 0xAARRGGBB pixels as the bytes R, G, B, A that a canvas takes.
void toRgba(const std::vector<std::uint32_t>& argb, std::vector<std::uint32_t>& rgba) {
    rgba.resize(argb.size());
    std::transform(argb.begin(), argb.end(), rgba.begin(), [](std::uint32_t p) {
        return (p & 0xFF00FF00u) | (p >> 16 & 0xFFu) | (p & 0xFFu) << 16;
    });
}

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

WebHost::WebHost(const WebSettings& settings)
    : settings_(settings),
      start_(emscripten_get_now()),
      periodMs_(settings.fps > 0 ? 1000.0 / settings.fps : 0),
      lastYield_(start_) {}

double WebHost::seconds() const {
    return (emscripten_get_now() - start_) / 1000.0;
}

void WebHost::frameDone(pc::Pc& pc) {
    const double begin = emscripten_get_now();
    if (lastFrameEnd_ >= 0) programMs_ += begin - lastFrameEnd_;
    ++frames_;
    if (settings_.screenshot) {
        snapshotPicture_ = pc.vga.picture;
        snapshotPalette_ = pc.vga.palette;
        haveSnapshot_ = true;
    }
    show(pc.vga, true);
    presentMs_ += emscripten_get_now() - begin;
    starfield_frame_timing(static_cast<int>(frames_), programMs_, presentMs_);
    pace();
    pump(pc);
    if (settings_.frames && frames_ == *settings_.frames)
        pc.keyboard.press(pc::KeyPress{' ', 0x39});
    lastFrameEnd_ = emscripten_get_now();
}

void WebHost::pace() {
    const double now = emscripten_get_now();
    if (periodMs_ <= 0) {
        // Unpaced, but the page still gets its event loop now and then.
        if (now - lastYield_ >= 16) {
            emscripten_sleep(0);
            lastYield_ = emscripten_get_now();
        }
        return;
    }
    double wait = 0;
    if (!pacing_ || now > nextFrame_ + periodMs_) {
        // First frame, or fallen behind by more than a frame: start afresh
        // rather than catch up in a burst.
        pacing_ = true;
        nextFrame_ = now + periodMs_;
    } else {
        wait = nextFrame_ - now;
        nextFrame_ += periodMs_;
    }
    // Always through the event loop, so that the frame is shown and keys come in.
    emscripten_sleep(static_cast<unsigned>(std::max(0.0, std::floor(wait))));
    lastYield_ = emscripten_get_now();
}

void WebHost::pump(pc::Pc& pc) {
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
    if (pc.vga.bells != bellsSounded_) {
        for (; bellsSounded_ != pc.vga.bells; ++bellsSounded_) starfield_beep();
    }
}

bool WebHost::waitForKey(pc::Pc& pc) {
    for (;;) {
        pump(pc);
        if (pc.keyboard.hasKey()) return true;
        show(pc.vga, false);
        // Until a key comes or the cursor's blink changes.
        constexpr double blinkStep = 8.0 / 70.0;
        const double now = seconds();
        const double next = (std::floor(now / blinkStep) + 1) * blinkStep;
        starfield_wait_for_input(static_cast<int>(std::ceil((next - now) * 1000.0)) + 1);
        lastYield_ = emscripten_get_now();
    }
}

void WebHost::show(const pc::Vga& vga, bool always) {
    composeFrame(vga, blinkPhaseAt(seconds()), frame_);
    if (always || frame_ != shownFrame_) {
        toRgba(frame_.pixels, rgba_);
        starfield_present(rgba_.data(), frame_.width, frame_.height, 4, 3,
                          vga.isTextMode() ? 0 : 1);
        std::swap(shownFrame_, frame_);
    }
    if (vga.text != shownText_ || vga.biosMode != shownMode_) {
        shownText_ = vga.text;
        shownMode_ = vga.biosMode;
        starfield_text_screen(textRows(vga).c_str());
    }
}

void WebHost::finish(pc::Pc& pc, int) {
    pump(pc);  // a beep of the last words
    show(pc.vga, true);
    if (!settings_.screenshot) return;
    if (!haveSnapshot_) {
        starfield_note("No frame was drawn, so there is no picture to save.");
        return;
    }
    const std::string png = indexedPngBytes(snapshotPicture_, snapshotPalette_);
    starfield_offer_screenshot(snapshotPicture_.data(), png.data(), static_cast<int>(png.size()));
}

}  // namespace host::web
