#include "host/temporary_files.hpp"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>

namespace host {
namespace {

// A slot's path is whole whenever `used` says so: it is written before
// `used` is set and not touched again until `used` is cleared.
struct Slot {
    volatile std::sig_atomic_t used = 0;
    char path[PATH_MAX] = {};
};

Slot gSlots[kTemporarySlots];

}  // namespace

int rememberTemporary(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kTemporarySlots; ++i) {
        Slot& slot = gSlots[i];
        if (slot.used) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.used = 1;
        return i;
    }
    return -1;
}

void forgetTemporary(int slot) {
    if (slot >= 0 && slot < kTemporarySlots) gSlots[slot].used = 0;
}

void removeTemporariesNow() {
    for (Slot& slot : gSlots)
        if (slot.used) ::unlink(slot.path);
}

}  // namespace host
