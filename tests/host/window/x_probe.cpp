// The window tests' eyes and hands beyond xdotool, on the display in DISPLAY:
//   x_probe grab WINDOW FILE.png     the window's pixels as the X server has them
//   x_probe stats FILE.png X Y W H   "lit grey-lit coloured" pixel counts in a rectangle
//   x_probe close WINDOW             what a window manager's close button sends
//   x_probe pointer                  "shown" or "hidden": the pointer's image as it is now
//   x_probe icon WINDOW FILE.png     whether the window's icon is that picture, pixel for pixel
//   x_probe find NAME SECONDS [visible]  waits for a window of that exact name, prints its id
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

int fail(const std::string& what) {
    // Prints one line on stderr and gives 1, so that a command can end with "return fail(...)" and
    // main passes that on as the exit status.
    std::fprintf(stderr, "x_probe: %s\n", what.c_str());
    return 1;
}

Window windowArg(const char* text) {
    // Base 0 takes decimal, as find prints it, as well as hexadecimal with 0x. Text that is no
    // number becomes 0.
    return static_cast<Window>(std::strtoul(text, nullptr, 0));
}

// Cuts one colour out of a pixel and stretches it to 0..255, whatever the width of its mask. With
// mask 0xF800 the shift is 11 and top is 31, so a value of 31 gives 255 and 16 gives 131.
unsigned char channel(unsigned long pixel, unsigned long mask) {
    // An empty mask has no lowest set bit to count to and would leave a division by zero below.
    if (mask == 0) return 0;
    const unsigned long value = (pixel & mask) >> __builtin_ctzl(mask);
    const unsigned long top = mask >> __builtin_ctzl(mask);
    return static_cast<unsigned char>(value * 255 / top);
}

int grab(Display* display, Window window, const char* path) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return fail("no such window");
    // The X server hands out pixels only for a viewable window that lies within the screen, so the
    // window must be mapped before it is grabbed.
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return fail("cannot read the window");
    std::vector<unsigned char> rgb;
    rgb.reserve(static_cast<std::size_t>(attributes.width * attributes.height * 3));
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // The masks come from the image itself, so the order of the bytes in rgb is red,
            // green, blue whatever the visual's own layout.
            rgb.push_back(channel(p, image->red_mask));
            rgb.push_back(channel(p, image->green_mask));
            rgb.push_back(channel(p, image->blue_mask));
        }
    // This frees the pixels and the masks together, so it has to come after the last look at
    // either.
    XDestroyImage(image);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(attributes.width);
    png.height = static_cast<png_uint_32>(attributes.height);
    png.format = PNG_FORMAT_RGB;
    // The rows in rgb follow each other without padding, hence a stride of three bytes a pixel.
    if (!png_image_write_to_file(&png, path, 0, rgb.data(), attributes.width * 3, nullptr))
        return fail(std::string("cannot write ") + path);
    std::printf("%d %d\n", attributes.width, attributes.height);
    return 0;
}

int stats(const char* path, int x0, int y0, int width, int height) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path))
        return fail(std::string("cannot read ") + path);
    // Set between the two read calls: libpng converts any PNG to this layout, and PNG_IMAGE_SIZE
    // works out the buffer from it.
    png.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr))
        return fail(std::string("cannot read ") + path);
    long lit = 0, grey = 0, coloured = 0;
    // The rectangle is cut off at the picture's right and bottom edges. One that starts beyond
    // them counts nothing and prints "0 0 0".
    for (int y = y0; y < y0 + height && y < static_cast<int>(png.height); ++y)
        for (int x = x0; x < x0 + width && x < static_cast<int>(png.width); ++x) {
            const unsigned char* p =
                &rgb[static_cast<std::size_t>((y * static_cast<int>(png.width) + x) * 3)];
            const int high = std::max({p[0], p[1], p[2]}), low = std::min({p[0], p[1], p[2]});
            // Near-black is background: (8,8,8) is skipped, while (9,0,0) is lit and coloured.
            if (high <= 8) continue;
            ++lit;
            // Channels may differ by 2 and still be grey: (170,170,168) is grey, (170,85,0) is
            // coloured. Each lit pixel lands in one of the two, so lit is their sum.
            if (high - low <= 2)
                ++grey;
            else
                ++coloured;
        }
    std::printf("%ld %ld %ld\n", lit, grey, coloured);
    return 0;
}

// Only asks: the message goes to the program, which decides itself whether to end. The window is
// not destroyed from here.
int close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the X server delivers the event to the client that created the
    // window.
    if (!XSendEvent(display, window, False, NoEventMask, &event))
        return fail("cannot send to the window");
    // Waits until the server has handled the message, before main closes the connection.
    XSync(display, False);
    return 0;
}

int icon(Display* display, Window window, const char* path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path))
        return fail(std::string("cannot read ") + path);
    png.format = PNG_FORMAT_BGRA;  // as the icon's cardinals hold it: 0xAARRGGBB
    std::vector<unsigned char> want(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, want.data(), 0, nullptr))
        return fail(std::string("cannot read ") + path);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // A window without the property still gives Success, but with no items. The count catches
    // that, and also ensures that the width and height in front of the pixels are there.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 24,
                           False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success ||
        !data || count < 2)
        return fail("the window has no icon");
    // Xlib returns items of format 32 as an array of long, even where a long has 64 bits.
    const auto* cardinals = reinterpret_cast<const unsigned long*>(data);
    const unsigned long width = cardinals[0], height = cardinals[1];
    // The count must fit exactly one picture, so a property holding several sizes is "different".
    // It also keeps the loop below inside both buffers.
    bool same = width == png.width && height == png.height && count == 2 + width * height;
    for (unsigned long i = 0; same && i < width * height; ++i) {
        const unsigned char* p = &want[i * 4];
        // Bytes 10 20 30 FF (blue, green, red, alpha) become 0xFF302010.
        const unsigned long argb =
            static_cast<unsigned long>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
        // Only the low 32 bits hold the pixel; the upper half of a 64-bit long is masked off
        // before comparing.
        same = (cardinals[2 + i] & 0xFFFFFFFFul) == argb;
    }
    XFree(data);
    // A different icon is an answer and not a failure: the status is 0 and the caller has to read
    // the word.
    std::printf("%lux%lu %s\n", width, height, same ? "same" : "different");
    return 0;
}

int pointer(Display* display) {
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) return fail("cannot read the pointer");
    bool visible = false;
    // The top byte of each 32-bit pixel is its alpha. One pixel that is not fully transparent
    // makes the pointer shown.
    for (int i = 0; i < image->width * image->height; ++i)
        visible = visible || (image->pixels[i] >> 24) != 0;
    XFree(image);
    std::puts(visible ? "shown" : "hidden");
    return 0;
}

// Windows come and go while the tree is walked (the window manager's, the
// program's own while it starts): one gone between the listing and the look
// at it is no match, not the end of the search. Debian's xdotool dies of
// that BadWindow, which under load made "no window appeared" out of a window
// that appeared.
int ignoreErrors(Display*, XErrorEvent*) {
    // Returning lets Xlib carry on where its default handler would end the process. The call that
    // failed then reports failure, which findIn takes as no match.
    return 0;
}

// Searches the windows below parent, depth first, and gives 0 when none matches. The parent's own
// name is not looked at.
Window findIn(Display* display, Window parent, const std::string& name, bool visible) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title) {
            const bool named = name == title;
            XFree(title);
            XWindowAttributes attributes{};
            // Viewable means that the window and all its ancestors are mapped. A window with the
            // right name that fails this is still searched for children.
            if (named && (!visible || (XGetWindowAttributes(display, children[i], &attributes) &&
                                       attributes.map_state == IsViewable))) {
                found = children[i];
                break;
            }
        }
        // Reached for untitled windows too, such as a window manager's frame with the program's
        // window inside it.
        found = findIn(display, children[i], name, visible);
    }
    if (children) XFree(children);
    return found;
}

int find(Display* display, const std::string& name, double seconds, bool visible) {
    // Has to be in place before the first walk, and holds for the whole process.
    XSetErrorHandler(ignoreErrors);
    // The seconds may have a fraction, so they are converted to the clock's own unit: 0.5 is half
    // a second.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    for (;;) {
        if (const Window w = findIn(display, DefaultRootWindow(display), name, visible)) {
            std::printf("%lu\n", w);
            return 0;
        }
        // Checked after a search, so that even a wait of 0 seconds looks once.
        if (std::chrono::steady_clock::now() > deadline) return fail("no window named " + name);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    // Works on a file alone, so it comes before anything that opens a display.
    if (command == "stats" && argc == 7)
        return stats(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                     std::atoi(argv[6]));
    // The argument counts are checked here, which is what lets the calls below index argv freely.
    if ((command == "grab" && argc == 4) || (command == "close" && argc == 3) ||
        (command == "pointer" && argc == 2) || (command == "icon" && argc == 4)) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return fail("cannot open the display");
        const int status = command == "grab"    ? grab(display, windowArg(argv[2]), argv[3])
                           : command == "close" ? close(display, windowArg(argv[2]))
                           : command == "icon"  ? icon(display, windowArg(argv[2]), argv[3])
                                                : pointer(display);
        XCloseDisplay(display);
        return status;
    }
    // A last word other than "visible" falls through to the usage text and status 2.
    if (command == "find" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "visible"))) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return fail("cannot open the display");
        const int status = find(display, argv[2], std::atof(argv[3]), argc == 5);
        XCloseDisplay(display);
        return status;
    }
    std::fprintf(stderr,
                 "usage: x_probe grab WINDOW FILE.png | stats FILE.png X Y W H | close WINDOW | "
                 "pointer | icon WINDOW FILE.png | find NAME SECONDS [visible]\n");
    return 2;
}
