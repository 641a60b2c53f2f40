#include "platform/sys/addr32.h"
#include "platform/sys/fixedrecords.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace space32 {
namespace {

uint8_t* gBlock = nullptr;
FaultHandler gFaultHandler = nullptr;

// Ends the process through the installed handler; without one (a program that never installed it) the
// fault is printed and the process aborts.
[[noreturn]] void report(const char* message, const char* detail) {
    if (gFaultHandler != nullptr) gFaultHandler(message, detail);
    std::fprintf(stderr, "%s\n", detail != nullptr ? detail : message);
    std::abort();
}
uint32_t gStaticNext = kFixedBase + kFixedBytes;
uint32_t gScratchNext = kScratchBase;

// Bump allocation in [*next, end), zeroed.
Addr32 bump(uint32_t* next, uint32_t end, uint32_t size, uint32_t align, const char* region) {
    if (align == 0 || (align & (align - 1)) != 0) align = 4;
    const uint64_t at = (uint64_t(*next) + align - 1) & ~uint64_t(align - 1);
    if (at + size > end) {
        char message[80];
        std::snprintf(message, sizeof message, "%s record space exhausted (%u bytes asked).", region, size);
        report(message, nullptr);
    }
    *next = uint32_t(at + size);
    std::memset(base() + at, 0, size);
    return Addr32(at);
}
char gFaultFiles[200] = "";
bool gFaulting = false;

} // namespace

uint8_t* base() {
    if (gBlock == nullptr) {
        // Reserved once and never freed: every Addr32 the game holds stays valid for the process.
        gBlock = static_cast<uint8_t*>(std::calloc(kSize, 1));
        if (gBlock == nullptr) {
            std::fprintf(stderr, "Unable to reserve the 32-bit space (%u bytes)\n", kSize);
            std::abort();
        }
    }
    return gBlock;
}

Addr32 allocStatic(uint32_t size, uint32_t align) {
    return bump(&gStaticNext, kScratchBase, size, align, "Static");
}

Addr32 allocScratch(uint32_t size, uint32_t align) {
    return bump(&gScratchNext, kStaticBase + kStaticBytes, size, align, "Scratch");
}

void resetScratch() { gScratchNext = kScratchBase; }

void setFaultHandler(FaultHandler handler) { gFaultHandler = handler; }

void setFaultFiles(const char* files) {
    std::snprintf(gFaultFiles, sizeof gFaultFiles, "%s", files != nullptr ? files : "");
}

void addressFault(const char* what, uint64_t value, uint64_t size) {
    // A fault on the way out (in a hook of the fatal routine) cannot be reported again.
    if (gFaulting) std::abort();
    gFaulting = true;
    struct Reset { // a test's fatal trap leaves by throwing
        ~Reset() { gFaulting = false; }
    } reset;
    char detail[120];
    std::snprintf(detail, sizeof detail, "%s: address 0x%llx (%llu) outside the 32-bit space", what,
                  static_cast<unsigned long long>(value), static_cast<unsigned long long>(size));
    if (gFaultFiles[0] == 0) report(detail, detail);
    char message[sizeof gFaultFiles + 20];
    std::snprintf(message, sizeof message, "Unable to load %s.", gFaultFiles);
    report(message, detail);
}

} // namespace space32
