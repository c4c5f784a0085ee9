/*
 * Allocates array storage and runs the program body between a recorded start and a common end. A
 * body that returns is followed by endProgram, so a normal end is thrown and caught just like a
 * break or a run-time error. Each catch leads through terminate to finish, which waits for a key
 * if asked and only then restores the display, so the last output can still be read. The display
 * is restored only if clearScreen ran during the run.
 */
#include "runtime/lifecycle/lifecycle.hpp"

#include <cstdio>
#include <new>
#include <string>

#include "pc/video_bios.hpp"

namespace runtime {

void allocateArray(numeric::Integer lowerBound, numeric::Integer upperBound,
                   numeric::Integer elementSize, ArrayDescriptor& array,
                   const std::source_location& site) {
    if (array.allocated()) raiseRuntimeError(kDuplicateDefinition, site);
    if (upperBound < lowerBound) raiseRuntimeError(kSubscriptOutOfRange, site);
    // Counted in 64 bits because the full range -32768 to 32767 has 65536 elements, more than an
    // Integer holds.
    const std::int64_t count = std::int64_t{upperBound} - lowerBound + 1;
    const std::int64_t bytes = count * elementSize;
    if (elementSize <= 0 || bytes > 65536) raiseRuntimeError(kSubscriptOutOfRange, site);
    // Rounds up to a multiple of 16: 100 bytes become 115 / 16 = 7 units, or 112 bytes.
    const auto rounded = static_cast<std::size_t>((bytes + 15) / 16 * 16);
    try {
        array.block = std::make_unique<std::byte[]>(rounded);  // zero-filled
    } catch (const std::bad_alloc&) {
        raiseRuntimeError(kOutOfMemory, site);
    }
    // Set only once the block exists, so a failed allocation leaves the descriptor unallocated
    // with its old fields.
    array.lowerBound = lowerBound;
    array.count = static_cast<std::int32_t>(count);
    array.elementSize = elementSize;
}

namespace lifecycle {

int Lifecycle::run(const std::function<void(bool softwareArithmetic)>& body) {
    pc::Pc& pc = console_.pc();
    screenUsed_ = false;
    pc.dos.exitStatus.reset();
    int status = 0;
    try {
        const bool software = startNumericSettings();
        // Recorded before the body can change the mode or the cursor; restoreDisplay compares
        // against these values.
        display_ = {pc.vga.biosMode, pc.vga.columns, pc.vga.rows, pc.vga.cursorShape};
        console_.reset();
        editor_.reset();
        body(software);
        endProgram();
    } catch (const EndRequest& request) {
        status = terminate(request);
    } catch (const RuntimeError& error) {
        status = terminate(error);
    }
    pc.dos.exitStatus = status;
    return status;
}

void Lifecycle::clearScreen() {
    screenUsed_ = true;
    pc::Vga& vga = console_.pc().vga;
    pc::biosClearRows(vga, 0, vga.rows - 1);
    console_.homeCursor();
}

bool Lifecycle::startNumericSettings() {
    for (const std::string& entry : console_.pc().dos.environment) {
        if (entry.rfind("NO87=", 0) != 0) continue;
        // Position 5 is just past "NO87=". With "NO87=  hi" the text "hi" is printed; with nothing
        // or only spaces after the sign nothing is printed, but the software arithmetic is still
        // chosen.
        const std::size_t first = entry.find_first_not_of(' ', 5);
        if (first != std::string::npos) {
            console_.writeStandardOutput(std::string_view(entry).substr(first));
            console_.writeStandardOutput("\n");
        }
        return true;
    }
    return false;
}

int Lifecycle::terminate(const EndRequest& request) {
    switch (request.cause) {
        case EndRequest::Cause::end:
            return finish(0, false);
        case EndRequest::Cause::hostQuit:
            return finish(0, false);
        case EndRequest::Cause::breakKey:
            console_.pc().keyboard.flush();
            console_.writeStandardOutput("*Break*");
            return finish(0, true);
    }
    return finish(0, false);
}

int Lifecycle::terminate(const RuntimeError& error) {
    char location[16];
    std::snprintf(location, sizeof location, "%04X:%04X", error.address.segment,
                  error.address.offset);
    console_.writeStandardOutput("\n");
    console_.writeStandardOutput(errorText(error.number));
    console_.writeStandardOutput(" in module KLEMTOR  at address ");
    console_.writeStandardOutput(location);
    console_.writeStandardOutput("\n");
    // A failure ends with its error number as the exit status, so scripts can
    // tell it from success.
    return finish(error.number, true);
}

int Lifecycle::finish(int exitStatus, bool wait) {
    const pc::Dos& dos = console_.pc().dos;
    // With either stream redirected the wait is skipped, so a scripted run doesn't stop here.
    if (wait && dos.stdinIsConsole && dos.stdoutIsConsole) keyWait();
    if (screenUsed_) restoreDisplay();
    return exitStatus;
}

void Lifecycle::keyWait() {
    pc::Pc& pc = console_.pc();
    console_.writeStandardOutput("\nHit any key to return to system");
    // The pause before the wait is an empty countdown on the original; a
    // modern machine gets through it in no time, so it is left out.
    pc.keyboard.flush();
    // Pumping may bring in more keys, so the buffer is emptied again afterwards; otherwise an
    // earlier key press could end the wait at once.
    pc.host().pump(pc);
    pc.keyboard.flush();
    if (pc.host().waitForKey(pc)) pc.keyboard.read();
    console_.writeStandardOutput("\n");
}

void Lifecycle::restoreDisplay() {
    pc::Vga& vga = console_.pc().vga;
    // An unchanged mode and size skip the mode set. The cursor is restored after it, so that the
    // recorded shape is what remains.
    if (vga.biosMode != display_.biosMode || vga.columns != display_.columns ||
        vga.rows != display_.rows)
        pc::biosSetMode(vga, display_.biosMode);
    editor_.hideFunctionKeyRow();
    if (vga.isTextMode()) vga.cursorShape = display_.cursorShape;
    vga.cursorVisible = true;
}

}  // namespace lifecycle
}  // namespace runtime
