// main.cpp - rivudazu-ctl: list, configure, diagnose, drive and trace
// Rivudazu.dll on a real machine (or, with --test-devices, on any machine).
#include "core/config_rules.h"
#include "tools/rivudazu-ctl/commands.h"
#include "tools/rivudazu-ctl/library_session.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#ifndef RIVUDAZU_CTL_VERSION
#define RIVUDAZU_CTL_VERSION ""
#endif

namespace {

const char kUsage[] =
    "usage: rivudazu-ctl COMMAND [OPTIONS]   (rivudazu-ctl COMMAND --help for each)\n"
    "  drivers               the capture driver slots; the one \"" CONFIG_CAPTURE_DESCRIPTION
    "\" selects\n"
    "  config [--reg]        every value the library reads: where, as stored, as taken\n"
    "  config --restore-backup  put back what a killed test run of the kit left in its backup\n"
    "  set NAME VALUE        write one value with the type the library expects\n"
    "  unset NAME            remove one value (the default is then in force)\n"
    "  use-driver INDEX      make capture driver slot INDEX the configured one\n"
    "  trace on|off          switch the library's trace on or off\n"
    "  check                 the doctor: bring video up and name the step that fails\n"
    "  tune ACTION...        a short session: input, channel, mute, picture, sync, sizes, grab\n"
    "  trace -- PROGRAM ...  run a host program and show its debugger output live (Windows)\n"
    "  controls              the inputs and controls: ranges, defaults, back end (--json)\n"
    "  result CODE           a result code's name and meaning (--json)\n"
    "  trace --attach PID    show a running process's debugger output until it exits or Ctrl-C\n"
    "  run --test-devices -- HOST ...\n"
    "                        run an unmodified host with the test devices in its process\n"
    "  --version             this tool's version and Rivudazu.dll's\n"
    "--json (drivers, config, check, tune) prints the same facts for scripts.\n"
    "--test-devices (drivers, use-driver, check, tune) puts the test devices in front of\n"
    "the library, for a machine without the board.  Exit codes: 0 done, 1 the bring-up or\n"
    "a call failed, 2 bad input or a write refused (nothing written), 3 check --all could not start.\n";

std::string DllVersion(const std::string &path)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return "not found";
    if (size == 0) return "no version resource";
    std::vector<BYTE> data(size);
    VS_FIXEDFILEINFO *info = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()) ||
        !VerQueryValueA(data.data(), "\\", reinterpret_cast<void **>(&info), &length) || !info)
        return "no version resource";
    char text[64];
    std::snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(info->dwFileVersionMS)),
                  static_cast<unsigned long>(LOWORD(info->dwFileVersionMS)),
                  static_cast<unsigned long>(HIWORD(info->dwFileVersionLS)),
                  static_cast<unsigned long>(LOWORD(info->dwFileVersionLS)));
    return text;
}

int PrintVersion()
{
    const char *version = RIVUDAZU_CTL_VERSION;
    std::printf("rivudazu-ctl %s\n", version[0] ? version : "(no project version set)");
    const std::string path = LibraryPath();
    std::printf("Rivudazu.dll %s (%s)\n", DllVersion(path).c_str(), path.c_str());
    return EXIT_OK;
}

int Dispatch(const std::string &command, Arguments &arguments)
{
    if (command == "drivers") return RunDrivers(arguments);
    if (command == "config") return RunConfig(arguments);
    if (command == "set") return RunSet(arguments);
    if (command == "unset") return RunUnset(arguments);
    if (command == "use-driver") return RunUseDriver(arguments);
    if (command == "trace") return RunTrace(arguments);
    if (command == "check") return RunCheck(arguments);
    if (command == "tune") return RunTune(arguments);
    if (command == "controls") return RunControls(arguments);
    if (command == "result") return RunResult(arguments);
    if (command == "run") return RunHost(arguments);
    throw UsageError("unknown command '" + command + "'");
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fputs(kUsage, stderr);
        return EXIT_USAGE;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return EXIT_OK;
    }
    if (command == "--version") return PrintVersion();
    Arguments arguments(command, std::vector<std::string>(argv + 2, argv + argc));
    try {
        return Dispatch(command, arguments);
    } catch (const UsageError &error) {
        std::fflush(stdout);
        std::fprintf(stderr, "rivudazu-ctl: %s\n", error.what());
        std::fprintf(stderr, "run 'rivudazu-ctl %s' for help\n",
                     command[0] == '-' || std::strchr(command.c_str(), ' ') ? "--help" : (command + " --help").c_str());
        return EXIT_USAGE;
    } catch (const RunError &error) {
        std::fflush(stdout);
        std::fprintf(stderr, "rivudazu-ctl: %s\n", error.what());
        return EXIT_FAILED;
    }
}
