// fuzz_session.h - what every libFuzzer target shares: reading the input, a
// host session on a fresh simulated machine, and the checks that hold after
// any input (results in the export's set, nothing of the library left held,
// no misuse, no configuration written, every trace piece within a line).
#ifndef TESTS_FUZZ_FUZZ_SESSION_H
#define TESTS_FUZZ_FUZZ_SESSION_H

#include "harness/host.h"

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace fuzz {

// Reads an input front to back; past its end every read gives zeros.
class Input {
public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    uint8_t Byte();
    uint16_t Word();
    uint32_t Dword();
    // Up to count bytes: fewer when the input runs out.
    std::vector<uint8_t> Bytes(size_t count);
    // Text up to the next zero byte (consumed) or max characters.
    std::string Text(size_t max);

private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

// Reports a finding on stderr and aborts, so that libFuzzer keeps the input.
[[noreturn]] void Fail(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Fails unless got is one of allowed or one of the statuses the board driver
// was scripted to report (which the library hands on unchanged).
void ExpectResult(const char *call, DWORD got, std::initializer_list<DWORD> allowed,
                  const std::set<DWORD> *driverStatuses = nullptr);

// One host's life on a fresh machine: the test devices in front of the
// platform, the library loaded through the sim, one host window.
class Session {
public:
    // A fresh machine; tracing is switched on in "SYSTEM.INI" unless told not
    // to (the target then writes the switch itself).
    explicit Session(bool traceOn = true);
    // Loads the library (after the configuration is written); a refused load
    // is a finding.
    void LoadLibrary();
    // A profile entry the host writes while the library is loaded (null
    // value removes it); not counted as a write of the library's.
    void HostWritesIni(const char *section, const char *key, const char *value);
    // The host window the video goes into.
    void OpenHostWindow();
    // Between two calls nothing the library takes for one call may still be
    // held: registry keys, device contexts, memory blocks and their locks.
    void CheckNothingHeld(const char *after) const;
    // Takes video down, destroys the host window, unloads the library and
    // checks that nothing of it is left, that the platform saw no misuse, that
    // the library wrote no configuration and that every trace piece fits a line.
    void End();

    host::Library lib;
    HWND hostWindow = nullptr;

private:
    int configWritesAtLoad_ = 0;
};

}  // namespace fuzz

#endif  // TESTS_FUZZ_FUZZ_SESSION_H
