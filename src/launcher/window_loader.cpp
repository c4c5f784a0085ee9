#include "launcher/window_loader.hpp"

#if STARFIELD_HAVE_WINDOW

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/message_text.hpp"

namespace launcher {
namespace {

// The folder the running program is in, from the kernel, not from argv[0]
// or the environment: what is loaded must come from where the program
// itself was installed.
std::string programFolder() {
    std::vector<char> path(4096);
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0) return {};
    std::string folder(path.data(), static_cast<std::size_t>(n));
    const std::size_t slash = folder.rfind('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

}  // namespace

host::Result<const host::window::WindowModule*> loadWindowModule() {
    using host::window::WindowModule;
    const std::string folder = programFolder();
    if (folder.empty()) return host::failure("the program's own folder cannot be found");
    // Beside the program in the build tree; in the program's library folder,
    // relative to where it is installed, once installed.
    const std::string candidates[] = {
        folder + "/" + host::window::kWindowModuleFile,
        folder + "/" STARFIELD_MODULE_DIR_FROM_PROGRAM "/" + host::window::kWindowModuleFile,
    };
    std::string why;
    for (const std::string& path : candidates) {
        if (::access(path.c_str(), F_OK) != 0) continue;
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* error = ::dlerror();
            why = error ? error : path + " cannot be loaded";
            continue;
        }
        using Entry = const WindowModule* (*)();
        const auto entry =
            reinterpret_cast<Entry>(::dlsym(module, host::window::kWindowModuleEntry));
        if (entry) return entry();
        why = path + " is not the window's module";
    }
    if (why.empty()) why = "the window's module " + candidates[1] + " is not installed";
    return host::failure(host::shownInMessage(why));
}

}  // namespace launcher

#endif
