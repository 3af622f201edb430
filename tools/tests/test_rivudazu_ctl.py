#!/usr/bin/env python3
"""Drives rivudazu-ctl.exe under Wine as the kit ships it: the build is
installed into a kit of its own first, and every case runs the tool (and the
TV viewer) from that kit's bin/x86/, beside the kit's Rivudazu.dll, with the test devices scripted into each failure the doctor names, and checks
the printed words, the JSON and the exit codes; bad input must leave the
registry and "SYSTEM.INI" byte for byte as they were.

    tools/tests/test_rivudazu_ctl.py BUILD_WIN_BIN_DIR [unittest options]

Runs in the Wine prefix named by RIVUDAZU_WINEPREFIX (ctest gives it one of
its own), of the architecture RIVUDAZU_WINEARCH (win32 by default, or win64:
the tool then runs under WoW64)."""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
BIN = None  # the installed kit's bin/x86/, set up before the cases run
BIN_BUILD = None  # the build's bin/, for the fixtures the kit does not ship (the test hosts too)
DRIVERS_KEY = r"HKLM\SOFTWARE\Orvak\Vendalore\Drivers"
TVCONTROL_KEY = r"HKLM\SOFTWARE\Orvak\Vendalore\TVControl"
DISPLAY_KEY = r"HKCR\Vendalore.Display"
STANDARD_DRIVER = "Test Capture Driver"
ADOPT = "rivudazu-ctl config --adopt-64bit-values"
NOT_SEEN = "in the 64-bit registry view, where Rivudazu.dll (32-bit) does not see it"


def run_captured(command, cwd=None, env=None):
    # Files, not pipes: Wine's own background processes inherit the output
    # handles and would hold a pipe open after the program has ended.
    with tempfile.TemporaryFile() as out_file, tempfile.TemporaryFile() as err_file:
        code = subprocess.run(command, stdout=out_file, stderr=err_file, timeout=120, cwd=cwd,
                              env=dict(os.environ, **(env or {}))).returncode
        out_file.seek(0)
        err_file.seek(0)
        out = out_file.read().decode("latin-1").replace("\r\n", "\n")
        err = err_file.read().decode("latin-1").replace("\r\n", "\n")
    return code, out, err


def wine(*args, cwd=None, env=None):
    return run_captured([WINE_RUN, *args], cwd=cwd, env=env)


def reg64(*args):
    """The 64-bit reg.exe, which writes the 64-bit registry view."""
    return wine("reg", *args, env={"RIVUDAZU_WINE64": "1"})


def is_wow64_prefix(path):
    try:
        with open(os.path.join(path, "system.reg"), "rb") as registry:
            return b"#arch=win64" in registry.read(4096)
    except OSError:
        return False


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def ctl(*args, **where):
    return wine(os.path.join(BIN, "rivudazu-ctl.exe"), *args, **where)


def ctl_json(*args, **where):
    code, out, err = ctl(*args, "--json", **where)
    try:
        return code, json.loads(out)
    except ValueError:
        raise AssertionError(f"not JSON (exit {code}): {out!r} {err!r}")


def reg(*args):
    return wine("reg", *args)


def prefix():
    return os.environ["RIVUDAZU_WINEPREFIX"]


def system_ini():
    return os.path.join(prefix(), "drive_c", "windows", "system.ini")


def snapshot():
    """Everything the library reads, as bytes: two registry exports and the profile file."""
    state = {}
    with tempfile.TemporaryDirectory() as scratch:
        for key in (r"HKLM\SOFTWARE\Orvak", DISPLAY_KEY):
            path = os.path.join(scratch, "export.reg")
            code, _, _ = reg("export", key, path, "/y")
            state[key] = None
            if code == 0:
                with open(path, "rb") as exported:
                    state[key] = exported.read()
    with open(system_ini(), "rb") as ini:
        state["system.ini"] = ini.read()
    return state


def reset_config():
    for key in (r"HKLM\SOFTWARE\Orvak", DISPLAY_KEY):
        reg("delete", key, "/f")
    with open(system_ini(), "rb") as ini:
        lines = ini.read().split(b"\n")
    # Drop the library's section: the tests write it as they need it.
    kept, skipping = [], False
    for line in lines:
        if line.strip().startswith(b"["):
            skipping = line.strip().lower() == b"[reruzuv]"
        if not skipping:
            kept.append(line)
    with open(system_ini(), "wb") as ini:
        ini.write(b"\n".join(kept))


def value_of(config, name):
    for value in config["values"]:
        if value["name"] == name:
            return value
    raise AssertionError(f"{name} missing from config --json")



def start_printing_pid(test, argv, what):
    """Starts a program under Wine that prints "pid N" and then waits: its
    Windows process id, the process and the file its output goes to."""
    output = tempfile.NamedTemporaryFile(delete=False)
    test.addCleanup(os.unlink, output.name)
    process = subprocess.Popen([WINE_RUN, *argv], stdout=output, stderr=subprocess.STDOUT)
    test.addCleanup(process.wait, 60)
    for _ in range(300):
        with open(output.name, "rb") as said:
            words = said.read().decode("latin-1").split()
        if "pid" in words:
            return int(words[words.index("pid") + 1]), process, output.name
        time.sleep(0.1)
    test.fail(f"{what} did not start")

def attach_until_traced(pid, out_file, marker):
    """`trace --attach PID` started with its output in out_file, once that
    output holds marker (or after 30 seconds): the tool's process."""
    tool = subprocess.Popen([WINE_RUN, os.path.join(BIN, "rivudazu-ctl.exe"), "trace", "--attach", str(pid)],
                            stdout=out_file, stderr=subprocess.STDOUT)
    for _ in range(300):
        out_file.seek(0)
        if marker in out_file.read():
            break
        time.sleep(0.1)
    return tool


class CtlTest(unittest.TestCase):
    def setUp(self):
        reset_config()

    def assertRun(self, expected_code, args, *words):
        code, out, err = ctl(*args)
        self.assertEqual(expected_code, code, f"rivudazu-ctl {' '.join(args)}:\n{out}{err}")
        for word in words:
            self.assertIn(word, out + err, f"rivudazu-ctl {' '.join(args)}")
        return out, err

    def configure_standard_driver(self):
        self.assertRun(0, ["set", "CaptureDescription", STANDARD_DRIVER])


class BadInput(CtlTest):
    CASES = [
        (["frobnicate"], "unknown command 'frobnicate'"),
        (["drivers", "--bogus"], "unknown option '--bogus'"),
        (["config", "--reg", "--json"], "exclude each other"),
        (["config", "--adopt-64bit-values", "--json"], "stands alone"),
        (["config", "--restore-backup", "--adopt-64bit-values"], "stands alone"),
        (["set"], "missing value name"),
        (["set", "NoSuchValue", "1"], "unknown value name 'NoSuchValue'"),
        (["set", "CaptureDescription"], "missing value"),
        (["set", "CaptureDescription", "x" * 256], "at most 255 characters"),
        (["set", "TVControlDLL", "p" * 100], "at most 99 characters"),
        (["set", "MaximumChannel", "abc"], "must be a number"),
        (["set", "MaximumChannel", "70000"], "0 to 65535"),
        (["set", "MinimumChannel", "-1"], "0 to 65535"),
        (["set", "DisplayBitMask", "zz"], "hexadecimal mask"),
        (["set", "DisplayBitMask", "0x1fff"], "hexadecimal mask"),
        (["set", "biCompression", "YUY22"], "BI_RGB or a four-character code"),
        (["set", "biBitCount", "24bit"], "must be a number"),
        (["set", "dddebug", "on"], "must be a number"),
        (["set", "CaptureDescription", "a", "b"], "unexpected argument 'b'"),
        (["unset", "Nope"], "unknown value name 'Nope'"),
        (["use-driver"], "missing slot index"),
        (["use-driver", "10"], "0 to 9"),
        (["use-driver", "x"], "must be a number"),
        (["use-driver", "3", "--test-devices"], "slot 3 is empty"),
        (["trace", "maybe"], "must be on or off"),
        (["trace", "--"], "missing the program"),
        (["trace", "--", "no-such-program.exe"], "cannot start 'no-such-program.exe'"),
        (["check", "--fault", "no-overlay"], "only with --test-devices"),
        (["check", "--test-devices", "--fault", "no-such-fault"], "unknown fault 'no-such-fault'"),
        (["check", "--test-devices", "--fault", "board-status"], "needs =VALUE"),
        (["check", "--test-devices", "--fault", "board-status=xyz"], "hexadecimal status"),
        (["trace", "--attach", "x"], "must be a number"),
        (["trace", "--attach", "0"], "above 0"),
        (["trace", "--filter"], "missing the text after --filter"),
        (["trace", "--attach", "1", "--", "x.exe"], "--attach takes no program"),
        (["run", "--", "host.exe"], "needs --test-devices"),
        (["run", "--test-devices"], "missing -- HOST.exe"),
        (["run", "--test-devices", "--"], "missing the host program"),
        (["run", "--test-devices", "--variant", "fancy", "--", "host.exe"], "--variant takes none, full"),
        (["run", "--test-devices", "--fault", "no-overlay", "--", "host.exe"], "unknown fault kind 'no-overlay'"),
        (["run", "--test-devices", "--fault", "CAPTURE_GRAB:0", "--", "host.exe"], "from 1 up"),
        (["run", "--test-devices", "--script", "no-such-script.txt", "--", "host.exe"], "cannot read the script"),
        (["run", "--test-devices", "--", "no-such-host.exe"], "run: cannot start 'no-such-host.exe'"),
        (["drivers", "--test-devices", "--fault", "no-overlay"], "changes nothing the listing shows"),
        (["check", "--all", "--trace"], "--all prints no trace"),
        (["tune"], "no action given"),
        (["tune", "--channel"], "missing the channel"),
        (["tune", "--channel", "eight"], "must be a number"),
        (["tune", "--input", "radio"], "--input"),
        (["tune", "--mute", "loud"], "must be on or off"),
        (["tune", "--zoom", "2"], "unknown action '--zoom'"),
    ]

    def test_bad_input_exits_2_with_a_message_and_writes_nothing(self):
        # Something stored in every place, so that a stray write would show.
        for args in (["CaptureDescription", "Kept Driver"], ["TVControlDLL", "kept.dll"],
                     ["MaximumChannel", "50"], ["DisplayBitMask", "1f"], ["dddebug", "1"], ["ValidSize", "7"]):
            self.assertRun(0, ["set", *args])
        before = snapshot()
        for args, message in self.CASES:
            with self.subTest(args=args):
                code, out, err = ctl(*args)
                self.assertEqual(2, code, f"{args}: {out}{err}")
                self.assertIn(message, err)
                self.assertIn("rivudazu-ctl: ", err)
        self.assertEqual(before, snapshot())

    def test_no_command_prints_the_usage(self):
        code, _, err = ctl()
        self.assertEqual(2, code)
        self.assertIn("usage: rivudazu-ctl COMMAND", err)

    def test_every_command_has_help(self):
        for command in ("drivers", "config", "set", "unset", "use-driver", "trace", "check", "tune", "controls",
                        "result", "run"):
            with self.subTest(command=command):
                self.assertRun(0, [command, "--help"], "usage: rivudazu-ctl " + command)


class SetAndConfig(CtlTest):
    # name, text given, stored type, stored data, value in force
    ROUND_TRIPS = [
        ("CaptureDescription", "My Capture Card", "REG_SZ", "My Capture Card\0", "My Capture Card"),
        ("TVControlDLL", "tvplugin.dll", "REG_SZ", "tvplugin.dll\0", "tvplugin.dll"),
        ("biCompression", "YUY2", "REG_SZ", "YUY2\0", "0x32595559"),
        ("biCompression", "BI_RGB", "REG_SZ", "BI_RGB\0", "0"),
        ("biBitCount", "24", "REG_SZ", "24\0", "24"),
        ("MaximumChannel", "0x40", "REG_DWORD", "\x40\0\0\0", "64"),
        ("MinimumChannel", "2", "REG_DWORD", "\x02\0\0\0", "2"),
        ("DisplayBitMask", "0x1F", "REG_SZ", "1f\0", "0x1F"),
        ("dddebug", "1", None, "1", "1"),
        ("ValidSize", "7", None, "7", "7"),
    ]

    def test_set_then_config_round_trips_every_value(self):
        for name, text, stored_type, data, in_force in self.ROUND_TRIPS:
            with self.subTest(name=name, text=text):
                out, _ = self.assertRun(0, ["set", name, text], "wrote " + name, "in force: ")
                code, config = ctl_json("config")
                self.assertEqual(0, code)
                value = value_of(config, name)
                self.assertTrue(value["stored"]["present"])
                self.assertEqual(data, value["stored"]["data"])
                if stored_type:
                    self.assertEqual(stored_type, value["stored"]["type"])
                self.assertEqual([], value["stored"]["problems"])
                self.assertEqual(in_force, value["inForce"]["value"])
                self.assertFalse(value["inForce"]["default"])

    def test_unset_brings_back_each_default(self):
        defaults = {"CaptureDescription": "", "biCompression": "", "MaximumChannel": "99",
                    "MinimumChannel": "1", "DisplayBitMask": "0x7", "dddebug": "0", "ValidSize": "15"}
        for name, text, *_ in self.ROUND_TRIPS:
            if name in defaults:
                self.assertRun(0, ["set", name, text])
        for name, default in defaults.items():
            with self.subTest(name=name):
                self.assertRun(0, ["unset", name], "removed " + name)
                self.assertRun(0, ["unset", name], "was not set")
        code, config = ctl_json("config")
        for name, default in defaults.items():
            with self.subTest(name=name):
                value = value_of(config, name)
                self.assertFalse(value["stored"]["present"])
                self.assertEqual(default, value["inForce"]["value"])
                self.assertTrue(value["inForce"]["default"])

    def test_the_channel_default_follows_a_configured_plugin(self):
        # The library decides at its load whether a plug-in is configured: 125 then, else 99.
        self.assertIn("99 (default without a plug-in", self.assertRun(0, ["config"])[0])
        out, _ = self.assertRun(0, ["set", "TVControlDLL", "anything.dll"])
        out, _ = self.assertRun(0, ["config"], "A plug-in is configured.")
        self.assertIn("125 (default with a plug-in configured)", out)

    def test_config_names_what_is_wrong_with_stored_values(self):
        long_text = "d" * 256
        reg("add", DRIVERS_KEY, "/v", "CaptureDescription", "/t", "REG_EXPAND_SZ", "/d", STANDARD_DRIVER, "/f")
        reg("add", DRIVERS_KEY, "/v", "biCompression", "/t", "REG_SZ", "/d", long_text[:30], "/f")
        reg("add", DRIVERS_KEY, "/v", "biBitCount", "/t", "REG_SZ", "/d", "abc", "/f")
        reg("add", DRIVERS_KEY, "/v", "MaximumChannel", "/t", "REG_SZ", "/d", "12", "/f")
        reg("add", DRIVERS_KEY, "/v", "MinimumChannel", "/t", "REG_BINARY", "/d", "0102030405", "/f")
        reg("add", DISPLAY_KEY, "/v", "DisplayBitMask", "/t", "REG_DWORD", "/d", "31", "/f")
        code, config = ctl_json("config")
        self.assertEqual(0, code)
        cases = [  # name, a problem named, value in force, default
            ("CaptureDescription", "wrong type: REG_EXPAND_SZ, must be REG_SZ", "", True),
            ("biCompression", "too long: 30 characters, at most 29", "", True),
            ("biBitCount", None, "", True),
            # the type is not checked: bytes 31 32 00 read as 0x3231
            ("MaximumChannel", "read all the same", "12849", False),
            ("MinimumChannel", "too long: 5 bytes of data, at most 4", "1", True),
            ("DisplayBitMask", "wrong type: REG_DWORD", "0x7", True),
        ]
        for name, problem, in_force, is_default in cases:
            with self.subTest(name=name):
                value = value_of(config, name)
                if problem:
                    self.assertTrue(any(problem in p for p in value["stored"]["problems"]), value["stored"])
                self.assertEqual(in_force, value["inForce"]["value"])
                self.assertEqual(is_default, value["inForce"]["default"])
        out, _ = self.assertRun(0, ["config"], "problem:  wrong type: REG_EXPAND_SZ",
                                "in force: none (not a string)", "reads as 0")

    def test_config_reg_imports_back_unchanged(self):
        self.assertRun(0, ["set", "CaptureDescription", 'Quote " and \\ backslash'])
        self.assertRun(0, ["set", "MaximumChannel", "80"])
        self.assertRun(0, ["set", "DisplayBitMask", "3"])
        self.assertRun(0, ["set", "TVControlDLL", r"C:\plugins\tv.dll"])
        self.assertRun(0, ["set", "dddebug", "1"])
        reg("add", DRIVERS_KEY, "/v", "biCompression", "/t", "REG_EXPAND_SZ", "/d", "%FOURCC%", "/f")
        reg("add", DRIVERS_KEY, "/v", "MinimumChannel", "/t", "REG_BINARY", "/d", "0300", "/f")
        before = snapshot()
        code, out, _ = ctl("config", "--reg")
        self.assertEqual(0, code)
        self.assertTrue(out.startswith("Windows Registry Editor Version 5.00\n"))
        self.assertIn("; SYSTEM.INI [ReruZuv] dddebug=1", out)
        with tempfile.NamedTemporaryFile("wb", suffix=".reg", delete=False) as exported:
            exported.write(out.replace("\n", "\r\n").encode("latin-1"))
        try:
            for key in (r"HKLM\SOFTWARE\Orvak", DISPLAY_KEY):
                reg("delete", key, "/f")
            code, imported, err = reg("import", exported.name)
            self.assertEqual(0, code, imported + err)
        finally:
            os.unlink(exported.name)
        after = snapshot()
        # The import recreates the value keys; their parents come back empty, as before.
        self.assertEqual(before, after)


class Drivers(CtlTest):
    def test_the_configured_description_selects_a_slot_ignoring_case(self):
        self.assertRun(0, ["set", "CaptureDescription", "test CAPTURE driver"])
        out, _ = self.assertRun(0, ["drivers", "--test-devices"], "[test devices]",
                                "* 0   Test Capture Driver", "selects slot 0", "  1   (empty)")
        code, listing = ctl_json("drivers", "--test-devices")
        self.assertEqual(0, code)
        self.assertEqual(0, listing["selected"])
        self.assertEqual(10, len(listing["slots"]))
        self.assertEqual({"index": 0, "present": True, "name": STANDARD_DRIVER, "version": "1.0", "selected": True},
                         listing["slots"][0])
        self.assertFalse(listing["slots"][1]["present"])

    def test_no_description_or_no_match_is_said(self):
        self.assertRun(0, ["drivers", "--test-devices"], 'No "CaptureDescription" is configured',
                       "rivudazu-ctl use-driver INDEX")
        self.assertRun(0, ["set", "CaptureDescription", "Test Capture Driver 2"])
        self.assertRun(0, ["drivers", "--test-devices"], "no slot matches it")
        code, listing = ctl_json("drivers", "--test-devices")
        self.assertIsNone(listing["selected"])

    def test_use_driver_writes_the_slot_name(self):
        self.assertRun(0, ["use-driver", "0", "--test-devices"], "wrote CaptureDescription",
                       'connects the first capture driver named "Test Capture Driver"')
        code, config = ctl_json("config")
        self.assertEqual(STANDARD_DRIVER, value_of(config, "CaptureDescription")["inForce"]["value"])


class Check(CtlTest):
    # fault, failed step (None: the bring-up succeeds), words the doctor says
    FAULTS = [
        (None, None, "board status                 ok: status ok, the input is in sync"),
        ("no-board-device", "board-driver", "no board driver device"),
        ("block-refused", "board-driver", "the board driver refused the control block"),
        ("block-null", "board-driver", "the control block is missing or corrupted"),
        ("block-corrupt", "board-driver", "the control block is missing or corrupted"),
        ("no-capture-window", "capture-window", "the capture window could not be made"),
        ("no-drivers", "driver-description", 'no capture driver slot is named "Test Capture Driver"'),
        ("connect-refused", "driver-connect", "the capture driver refused to connect"),
        ("no-overlay", None, "warning: no overlay: preview is used instead"),
        ("no-preview", "display", "refused preview too"),
        ("no-sync", None, "warning: status ok, but no signal on the input"),
        ("board-status=8001", "board-status", "the board reported status 0x00008001 after bring-up"),
    ]

    def setUp(self):
        super().setUp()
        self.assertRun(0, ["trace", "on"])
        self.configure_standard_driver()

    def check(self, *args):
        return ctl("check", "--test-devices", *args)

    def test_each_scripted_failure_is_named(self):
        for fault, step, words in self.FAULTS:
            with self.subTest(fault=fault):
                fault_args = ["--fault", fault] if fault else []
                code, out, err = self.check(*fault_args)
                self.assertEqual(1 if step else 0, code, out + err)
                self.assertIn("[test devices]", out)
                self.assertIn(words, out)
                self.assertIn(f"bring-up FAILED at: {step}" if step else "bring-up succeeded", out)
                code, report = ctl_json("check", "--test-devices", *fault_args)
                self.assertEqual(1 if step else 0, code)
                self.assertEqual(step, report["failedStep"])
                self.assertEqual(step is None, report["ok"])
                self.assertTrue(report["testDevices"])
                self.assertTrue(any(words.split(": ")[-1] in s["detail"] for s in report["steps"]), report)

    def test_no_description_names_the_slots_and_the_fix(self):
        self.assertRun(0, ["unset", "CaptureDescription"])
        code, out, _ = self.check()
        self.assertEqual(1, code)
        self.assertIn('FAILED: no "CaptureDescription" is configured', out)
        self.assertIn('slots present: 0 "Test Capture Driver"; to use slot 0: rivudazu-ctl use-driver 0', out)
        self.assertIn("InitKeloVideo(hidden window, 0, 0, 320, 240, cable, slot 0, 0, no channel) -> "
                      "0x70044007 VERR_DRIVER_CONNECT", out)
        self.assertRun(0, ["set", "CaptureDescription", "Some Other Card"])
        code, out, _ = self.check()
        self.assertIn('no capture driver slot is named "Some Other Card"', out)
        self.assertIn("rivudazu-ctl use-driver 0", out)

    def test_plugin_troubles_are_named_and_the_board_takes_over(self):
        cases = [
            ("no-such-plugin.dll", 'the plug-in "no-such-plugin.dll" is named but cannot be loaded'),
            ("testplugin_noset.dll", 'the plug-in "testplugin_noset.dll" loads but has no SetTVParam'),
        ]
        for plugin, words in cases:
            with self.subTest(plugin=plugin):
                self.assertRun(0, ["set", "TVControlDLL", plugin])
                code, out, _ = self.check()
                self.assertEqual(0, code, out)
                self.assertIn("TV control plug-in           warning: " + words, out)
                self.assertIn("board driver                 ok: opened", out)

    def test_trace_shows_the_load_time_pieces_too(self):
        code, out, _ = self.check("--trace")
        self.assertEqual(0, code)
        lines = out.splitlines()
        first = lines.index("trace caught (from the library's load on):")
        self.assertEqual("trace| Looking for TV Control DLL Registry Key", lines[first + 1])
        self.assertIn("trace| Rivudazu: Connected: Test Capture Driver", lines)
        code, report = ctl_json("check", "--test-devices", "--trace")
        self.assertEqual("Looking for TV Control DLL Registry Key\n", report["trace"][0])

    def test_without_the_trace_the_result_names_the_step(self):
        self.assertRun(0, ["trace", "off"])
        code, out, _ = self.check("--fault", "no-capture-window")
        self.assertEqual(1, code)
        self.assertIn("trace: off (dddebug is 0)", out)
        self.assertIn("capture window", out)
        self.assertIn("rivudazu-ctl trace on", out)
        code, report = ctl_json("check", "--test-devices", "--fault", "no-capture-window")
        self.assertFalse(report["traceOn"])
        self.assertEqual("capture-window", report["failedStep"])


class FaultKinds(CtlTest):
    def setUp(self):
        super().setUp()
        self.configure_standard_driver()

    def test_a_kind_of_the_kits_table_fails_the_next_requests_only(self):
        with tempfile.TemporaryDirectory() as scratch:
            picture = "Z:" + os.path.join(scratch, "frame.bmp").replace("/", "\\")
            code, out, err = ctl("tune", "--test-devices", "--fault", "CAPTURE_GRAB", "--grab", picture,
                                 "--grab", picture)
        self.assertEqual(1, code, out + err)
        grabs = [line for line in out.splitlines() if line.startswith("StartKeloFrameGrab")]
        self.assertEqual(2, len(grabs), out)
        self.assertIn("VERR_GRAB_FRAME", grabs[0])
        self.assertIn("RIVUDAZU_OK", grabs[1])
        for argument in ("CAPTURE_CONNECT=2", "CAPTURE_CONNECT:2"):
            code, out, err = ctl("check", "--test-devices", "--fault", argument)
            self.assertEqual(1, code, out + err)
            self.assertIn("bring-up FAILED at: driver-connect", out)
        self.assertIn("CAPTURE_CONNECT[=N]", ctl("check", "--help")[1])
        for count, message in (("0", "from 1 up"), ("-1", "from 1 up"), ("x", "a count of requests")):
            with self.subTest(count=count):
                code, _, err = ctl("check", "--test-devices", "--fault", "CAPTURE_CONNECT=" + count)
                self.assertEqual(2, code, err)
                self.assertIn(message, err)


class Tune(CtlTest):
    def setUp(self):
        super().setUp()
        self.configure_standard_driver()

    def test_each_call_is_printed_in_order_with_its_result(self):
        with tempfile.TemporaryDirectory() as scratch:
            picture = os.path.join(scratch, "frame.bmp")
            code, out, err = ctl("tune", "--test-devices", "--channel", "8", "--mute", "off", "--hue", "140",
                                 "--sync", "--sizes", "--input", "composite", "--channel", "9",
                                 "--grab", "Z:" + picture.replace("/", "\\"))
            self.assertEqual(1, code, out + err)  # the channel on composite is refused
            calls = [line for line in out.splitlines() if " -> " in line]
            self.assertEqual([
                "InitKeloVideo(hidden window, 0, 0, 320, 240, 4, 0, 0, 0) -> 0x00000000 RIVUDAZU_OK: success",
                "SetKeloVideoChannel(8) -> 0x00000000 RIVUDAZU_OK: success",
                "SetKeloAudioMuteOn(0) -> 0x00000000 RIVUDAZU_OK: success",
                "SetKeloVideoHue(140) -> 0x00000000 RIVUDAZU_OK: success",
                "IsSourceSyncd(&inSync) -> 0x00000000 RIVUDAZU_OK: success   | in sync",
                "GetKeloVideoSizesBitmap(&sizes) -> 0x00000000 RIVUDAZU_OK: success   "
                "| 0xF: bit 0 (s), bit 1 (m), bit 2 (l), bit 3",
                "SetKeloVideoSource(0) -> 0x00000000 RIVUDAZU_OK: success",
                "SetKeloVideoChannel(9) -> 0x7004400D VERR_NOT_TUNER_SOURCE: channel change while the input "
                "is not a tuner",
                "StartKeloFrameGrab() -> 0x00000000 RIVUDAZU_OK: success   | saved Z:" + picture.replace("/", "\\"),
                "DeInitKeloVideo() -> 0x00000000 RIVUDAZU_OK: success",
            ], calls)
            with open(picture, "rb") as bmp:
                data = bmp.read()
            self.assertEqual(b"BM", data[:2])
            self.assertEqual(len(data), int.from_bytes(data[2:6], "little"))
            self.assertEqual((320, 240), (int.from_bytes(data[18:22], "little", signed=True),
                                          abs(int.from_bytes(data[22:26], "little", signed=True))))

    def test_json_lists_the_calls(self):
        code, report = ctl_json("tune", "--test-devices", "--input", "antenna", "--channel", "3", "--sync")
        self.assertEqual(0, code)
        self.assertTrue(report["ok"])
        self.assertEqual(["InitKeloVideo", "SetKeloVideoSource", "SetKeloVideoChannel", "IsSourceSyncd",
                          "DeInitKeloVideo"], [call["call"] for call in report["calls"]])
        self.assertEqual("SetKeloVideoSource(1)", report["calls"][1]["text"])
        self.assertEqual("in sync", report["calls"][3]["note"])

    def test_a_failed_bring_up_runs_no_action(self):
        code, out, _ = ctl("tune", "--test-devices", "--fault", "no-board-device", "--channel", "5")
        self.assertEqual(1, code)
        self.assertIn("VERR_BOARD_NOT_OPEN", out)
        self.assertNotIn("SetKeloVideoChannel", out)
        self.assertIn("DeInitKeloVideo() -> 0x00000000", out)


class TraceAndVersion(CtlTest):
    def test_a_host_programs_trace_is_shown_live_in_whole_lines_with_time_and_thread(self):
        self.assertRun(0, ["trace", "on"])
        viewer = os.path.join(BIN, "tv_viewer.exe")
        self.assertTrue(os.path.exists(viewer), "the kit ships no tv_viewer.exe")
        code, out, err = ctl("trace", "--", viewer, "--test-devices", "--keys", "+q")
        self.assertEqual(0, code, out + err)
        lines = out.splitlines()
        self.assertRegex(lines[0], r"seconds\s+tid\s+debugger output of .*tv_viewer\.exe \(pid \d+\)")
        traced = [line for line in lines if line[:9].strip().replace(".", "").isdigit()]
        self.assertRegex(traced[0], r"^\s+\d+\.\d{3}\s+\d+  Looking for TV Control DLL Registry Key$")
        # The library writes these in two to four pieces each: one line each.
        texts = traced_texts(out)
        for whole in ("Looking for biCompression Format Registry Key (...\\Vendalore\\Drivers)",
                      "Capture Driver Description = Test Capture Driver",
                      "   -- using default (no Compression Bit Count specified to capt driver)!",
                      "Rivudazu: Connected: Test Capture Driver"):
            self.assertIn(whole, texts)
        self.assertFalse([line for line in traced if line.endswith("\\")], out)
        self.assertIn("exited with code 0", out)
        # --filter keeps the lines that hold its text, and nothing else of the trace.
        code, out, err = ctl("trace", "--filter", "Registry Key", "--", viewer, "--test-devices", "--keys", "+q")
        self.assertEqual(0, code, out + err)
        traced = [line for line in out.splitlines() if line[:9].strip().replace(".", "").isdigit()]
        self.assertGreater(len(traced), 3, out)
        self.assertTrue(all("Registry Key" in line for line in traced), out)

    def test_the_programs_exit_code_is_passed_through(self):
        code, out, _ = ctl("trace", "--", "cmd.exe", "/c", "exit", "7")
        self.assertEqual(7, code, out)
        self.assertIn("exited with code 7", out)

    def test_version_names_the_tool_and_the_dll(self):
        out, _ = self.assertRun(0, ["--version"])
        tool, dll = out.splitlines()[:2]
        self.assertRegex(tool, r"^rivudazu-ctl \d+\.\d+\.\d+$")
        self.assertRegex(dll, r"^Rivudazu\.dll \d+\.\d+\.\d+\.\d+ \(.*\\Rivudazu\.dll\)$")
        # One version for the whole kit.
        self.assertTrue(dll.split()[1].startswith(tool.split()[1] + "."), out)


def traced_texts(out):
    """The trace lines of trace or run output, without their time and thread columns
    (the thread "-" when the output names none)."""
    lines = (re.match(r"^ *\d+\.\d{3} +(?:\d+|-)  (.*)$", line) for line in out.splitlines())
    return [line.group(1) for line in lines if line]


class RunHost(CtlTest):
    """run --test-devices: an unmodified host (tools/tests/test_host.c, which
    knows nothing of the kit) in a folder of its own with its own copy of
    Rivudazu.dll, as a host ships; linked with the import library, or loading
    the DLL itself and freeing it before its exit."""
    HOSTS = [("ctl_test_host.exe", "at the host's exit"),
             ("ctl_test_host_runtime.exe", "at the unload of Rivudazu.dll")]

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        for name, _ in cls.HOSTS:
            shutil.copy(os.path.join(BIN_BUILD, name), cls.folder.name)
        shutil.copy(os.path.join(BIN, "Rivudazu.dll"), cls.folder.name)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def setUp(self):
        super().setUp()
        self.assertRun(0, ["trace", "on"])
        # Values of the machine's own, which run must leave as they are.
        self.assertRun(0, ["set", "CaptureDescription", "Kept Driver"])
        self.assertRun(0, ["set", "TVControlDLL", "kept.dll"])
        self.before = snapshot()

    def host(self, name="ctl_test_host.exe"):
        return windows_path(os.path.join(self.folder.name, name))

    def run_host(self, *args, host="ctl_test_host.exe", host_args=()):
        code, out, err = ctl("run", *args, "--", self.host(host), *host_args)
        self.assertEqual(self.before, snapshot(), "run left the configuration changed")
        return code, out, err

    def test_a_host_that_fails_alone_succeeds_under_run_with_the_dump_and_its_exit_code(self):
        for name, when in self.HOSTS:
            with self.subTest(host=name):
                code, out, err = wine(os.path.join(self.folder.name, name))
                self.assertEqual(3, code, out + err)
                self.assertIn("test_host: InitKeloVideo -> 0x70044013 VERR_BOARD_NOT_OPEN", out)

                code, out, err = self.run_host("--test-devices", host=name)
                self.assertEqual(42, code, out + err)
                for words in ("[test devices] configuration pointed at them (RtdConfigure, plug-in: none)",
                              "test_host: InitKeloVideo -> 0x00000000 RIVUDAZU_OK",
                              "test_host: SetKeloVideoChannel(8) -> 0x00000000 RIVUDAZU_OK",
                              "the kit's records (RtdDumpRecords) " + when + ":\n",
                              "\n  board command 85 CHANNEL parameter=0x00000008 ",
                              "\n  state board-handles=0 board-closes=1 ",
                              "exited with code 42\n",
                              "[test devices] configuration put back as it was (RtdRestoreConfiguration)"):
                    self.assertIn(words, out)
                self.assertEqual("", err)
                texts = traced_texts(out)
                self.assertIn("[test devices] installed in front of Rivudazu.dll", texts)
                self.assertIn("Rivudazu: Connected: Test Capture Driver", texts)
                # The trace comes live, the dump after the last of it.
                self.assertLess(out.index("Rivudazu: Connected"), out.index("the kit's records"))

    def test_a_library_loaded_again_is_installed_again(self):
        code, out, err = self.run_host("--test-devices", host="ctl_test_host_runtime.exe", host_args=["--twice"])
        self.assertEqual(42, code, out + err)
        self.assertEqual(2, traced_texts(out).count("[test devices] installed in front of Rivudazu.dll"), out)
        self.assertEqual(2, out.count("the kit's records (RtdDumpRecords) at the unload of Rivudazu.dll:"), out)
        self.assertEqual(2, out.count("test_host: SetKeloVideoChannel(8) -> 0x00000000 RIVUDAZU_OK"), out)
        # Each load's records are its own (RtdInstall starts them afresh).
        self.assertEqual(2, out.count("\n  board command 85 CHANNEL parameter=0x00000008 "), out)

    def test_faults_scripts_and_the_plugin_variant_reach_the_host(self):
        with tempfile.TemporaryDirectory() as scratch:
            script = os.path.join(scratch, "requests.txt")
            with open(script, "w") as requests:
                requests.write("# the channel command fails; slot 0 has no overlay\n"
                               "command CHANNEL fails\n\nslot 0 hasOverlay=0\n")
            counted = os.path.join(scratch, "counted.txt")
            with open(counted, "w") as requests:
                # Bring-up tunes channel 7, the host channel 8: one failure is left.
                requests.write("command CHANNEL fails=3\n")
            # run's options, the host, its exit code, what the host said, what the dump holds
            cases = [
                # The board route reads the board's status after a refused connection.
                (["--fault", "CAPTURE_CONNECT:1"], "ctl_test_host.exe", 3,
                 "InitKeloVideo -> 0x70044005 VERR_NO_DRIVER_RESPONSE", "capture WM_CAP_DRIVER_CONNECT"),
                (["--fault", "BOARD_OPEN=1"], "ctl_test_host_runtime.exe", 3,
                 "InitKeloVideo -> 0x70044013 VERR_BOARD_NOT_OPEN", "refused"),
                (["--script", windows_path(script)], "ctl_test_host.exe", 3,
                 "SetKeloVideoChannel(8) -> 0x70044014 VERR_BOARD_CALL", "script capture slot 0 hasOverlay=0"),
                (["--script", windows_path(counted)], "ctl_test_host.exe", 3,
                 "SetKeloVideoChannel(8) -> 0x70044014 VERR_BOARD_CALL", "script command CHANNEL fails=1"),
                (["--variant", "full"], "ctl_test_host_runtime.exe", 42,
                 "SetKeloVideoChannel(8) -> 0x00000000 RIVUDAZU_OK", "plugin SetTVParam("),
            ]
            for args, host, expected, said, dumped in cases:
                with self.subTest(args=args, host=host):
                    code, out, err = self.run_host("--test-devices", *args, host=host)
                    self.assertEqual(expected, code, out + err)
                    self.assertIn("test_host: " + said, out)
                    dump = out[out.index("the kit's records (RtdDumpRecords)"):]
                    self.assertIn(dumped, dump)

    def test_a_bad_script_line_is_named_and_no_host_starts(self):
        cases = [  # the script, the line and reason named
            ("board inSync=0\n\n# fine so far\nboard inSync=2\n", ":4: inSync takes 0 or 1, not '2'"),
            ("slot 12 present=1\n", ":1: a slot is a number from 0 to 9"),
            ("fault CAPTURE_GRAB:2\ncommand CHANNEL fail\n", ":2: a command takes fails, fails=N, status=VALUE or"),
            ("tune 8\n", ":1: unknown request 'tune'"),
        ]
        with tempfile.TemporaryDirectory() as scratch:
            script = os.path.join(scratch, "bad.txt")
            for text, words in cases:
                with self.subTest(script=text):
                    with open(script, "w") as bad:
                        bad.write(text)
                    code, out, err = self.run_host("--test-devices", "--script", windows_path(script))
                    self.assertEqual(2, code, out + err)
                    self.assertIn("rivudazu-ctl: " + windows_path(script) + words, err)
                    self.assertNotIn("test_host:", out + err)
                    self.assertNotIn("RtdConfigure", out)

    def test_a_crashing_host_leaves_the_configuration_as_it_was(self):
        code, out, err = self.run_host("--test-devices", host_args=["--crash"])
        self.assertNotEqual(0, code, out + err)
        self.assertIn("test_host: InitKeloVideo -> 0x00000000 RIVUDAZU_OK", out)
        self.assertIn("ended by an unhandled exception 0xC0000005", out)
        self.assertIn("no records: the host crashed", out)
        self.assertIn("configuration put back as it was", out)

    def test_filter_keeps_only_the_trace_lines_that_hold_it(self):
        code, out, err = self.run_host("--test-devices", "--filter", "Capture Driver", "--filter", "biBitCount")
        self.assertEqual(42, code, out + err)
        texts = [text for text in traced_texts(out) if not text.startswith("[test devices]")]
        self.assertIn("Rivudazu: Connected: Test Capture Driver", texts)
        self.assertIn("No biBitCount Entry!", texts)
        self.assertEqual([], [text for text in texts if "Capture Driver" not in text and "biBitCount" not in text])
        self.assertIn("\n  board command 85 CHANNEL", out)  # the dump is not trace

    def start_waiting_host(self, *host_args):
        """A host that waits for a debugger; its Windows process id."""
        return start_printing_pid(self, [os.path.join(self.folder.name, "ctl_test_host.exe"), "--wait-for-debugger",
                                         *host_args], "the host")

    def test_attach_traces_a_running_host_until_it_exits(self):
        pid, host, _ = self.start_waiting_host()
        code, out, err = ctl("trace", "--attach", str(pid))
        self.assertEqual(3, code, out + err)  # the host's own exit code: alone, its bring-up fails
        self.assertIn(f"debugger output of process {pid} (attached; Ctrl-C detaches)", out)
        self.assertIn("Cannot open VxD", traced_texts(out))
        self.assertIn(f"process {pid} exited with code 3", out)
        self.assertEqual(3, host.wait(60))

    def test_ctrl_c_detaches_and_the_host_goes_on(self):
        pid, host, host_output = self.start_waiting_host("--wait-for-detach")
        with tempfile.NamedTemporaryFile() as out_file:
            # The host waits for its debugger to go before it ends.
            tool = attach_until_traced(pid, out_file, b"Cannot open VxD")
            tool.send_signal(signal.SIGINT)  # Wine hands it to the tool as Ctrl-C
            self.assertEqual(0, tool.wait(60))
            out_file.seek(0)
            out = out_file.read().decode("latin-1")
        self.assertIn(f"detached from process {pid}; it goes on", out)
        self.assertNotIn("exited with code", out)
        self.assertEqual(3, host.wait(60))
        with open(host_output, "rb") as said:
            self.assertIn(b"test_host: DeInitKeloVideo -> 0x00000000", said.read())


class Trace64(CtlTest):
    """trace of a 64-bit program (tools/tests/trace64_program.c), which a
    32-bit debugger cannot debug on 64-bit Windows: read from the system's
    debug output buffer.  Wine would let the tool debug it, so the cases check
    that the buffer is what was read: the tool's note and the "-" thread
    column.  Another 64-bit program writes to the buffer meanwhile, and none
    of its lines may show."""
    PROGRAM = "ctl_trace64_program.exe"
    NOTE = ("[64-bit program] its debugger output is read from the system's debug output buffer "
            "(a 32-bit debugger cannot debug it), which names no thread")
    ERROR_TAKEN = "another debug output reader has the system's debug output buffer (DBWIN_BUFFER exists)"

    @classmethod
    def setUpClass(cls):
        if not is_wow64_prefix(prefix()):
            raise unittest.SkipTest("a 32-bit prefix runs no 64-bit program: these cases run in the WoW64 prefix "
                                    "(RIVUDAZU_WINEARCH=win64, ctest rivudazu_ctl_wow64)")

    def program(self):
        return os.path.join(BIN_BUILD, self.PROGRAM)

    @staticmethod
    def lines_of(name):
        """What the program writes, in the order of each thread."""
        return ([f"{name}: begins in 3 pieces"], [f"{name}: thread A line {i}" for i in range(1, 6)],
                [f"{name}: thread B line {i}" for i in range(1, 6)], [f"{name}: ends without a line feed"])

    def assertTraced(self, out, name):
        lines = [line for line in out.splitlines() if re.match(r"^ *\d+\.\d{3} ", line)]
        self.assertTrue(lines and all(re.match(r"^ *\d+\.\d{3}      -  ", line) for line in lines), out)
        texts = traced_texts(out)
        self.assertEqual(self.NOTE, texts[0], out)
        self.assertEqual(1, texts.count(self.NOTE), out)
        begins, a_lines, b_lines, ends = self.lines_of(name)
        self.assertEqual(begins + sorted(a_lines + b_lines) + ends,
                         texts[1:2] + sorted(texts[2:-1]) + texts[-1:], out)
        self.assertEqual(a_lines, [text for text in texts if " thread A " in text], out)
        self.assertEqual(b_lines, [text for text in texts if " thread B " in text], out)

    def start_waiting(self, name, *args):
        """The program, waiting for a reader of the buffer: its process id and output."""
        return start_printing_pid(self, [self.program(), name, "5", "--wait-for-reader", *args], "the 64-bit program")

    def test_a_started_program_is_read_from_the_buffer_in_whole_lines_with_its_exit_code(self):
        for filters in ([], ["--filter", "thread A"]):
            with self.subTest(filters=filters):
                _, noise, _ = self.start_waiting("noise")
                code, out, err = ctl("trace", *filters, "--", self.program(), "t64", "7")
                self.assertEqual(7, code, out + err)
                self.assertEqual(5, noise.wait(60))
                self.assertRegex(out, r"(?m)^  seconds    tid  debugger output of .*ctl_trace64_program\.exe "
                                      r"\(pid \d+\)$")
                self.assertNotIn("noise", out)
                self.assertIn("ctl_trace64_program.exe exited with code 7\n", out)
                if filters:
                    self.assertEqual([self.NOTE] + self.lines_of("t64")[1], traced_texts(out))
                else:
                    self.assertTraced(out, "t64")

    def test_attached_until_it_exits(self):
        pid, program, _ = self.start_waiting("held")
        code, out, err = ctl("trace", "--attach", str(pid))
        self.assertEqual(5, code, out + err)
        self.assertIn(f"debugger output of process {pid} (attached; Ctrl-C stops reading)", out)
        self.assertTraced(out, "held")
        self.assertIn(f"process {pid} exited with code 5", out)
        self.assertEqual(5, program.wait(60))

    def test_a_taken_buffer_starts_nothing_and_ctrl_c_leaves_the_program_running(self):
        pid, program, program_output = self.start_waiting("held", "--wait-for-reader-gone")
        with tempfile.NamedTemporaryFile() as out_file:
            tool = attach_until_traced(pid, out_file, b"held: thread B line 5")
            # The buffer is the attached tool's: a second reader is refused before it starts its program.
            code, out, err = ctl("trace", "--", self.program(), "second", "7")
            self.assertEqual(1, code, out + err)
            self.assertIn("rivudazu-ctl: trace: " + self.ERROR_TAKEN, err)
            self.assertNotIn("pid", out)
            tool.send_signal(signal.SIGINT)  # Wine hands it to the tool as Ctrl-C
            self.assertEqual(0, tool.wait(60))
            out_file.seek(0)
            out = out_file.read().decode("latin-1").replace("\r\n", "\n")
        self.assertTraced(out, "held")
        self.assertIn(f"stopped reading process {pid}; it goes on", out)
        self.assertNotIn("exited with code", out)
        self.assertEqual(5, program.wait(60))
        with open(program_output, "rb") as said:
            self.assertIn(b"held: the reader is gone", said.read())

    def test_the_librarys_trace_from_a_64bit_host_of_the_bridge(self):
        # A host of build/win64's (built after this build: absent on a first build of this one), in the
        # kit's layout, bin/x64 with x86/ beside it.
        host = os.path.join(os.path.dirname(os.path.dirname(BIN_BUILD)), "win64", "sdk-layout", "x64",
                            "bridge_fault_host.exe")
        if not os.path.exists(host):
            self.skipTest(f"no {host}: build/win64 is not built (scripts/build.sh builds it after build/win)")
        self.assertRun(0, ["trace", "on"])
        code, out, err = ctl("trace", "--", host, "killed")
        self.assertEqual(0, code, out + err)
        self.assertIn("ok: the kit reaches the surrogate's devices", out)
        self.assertIn("bridge_fault_host.exe exited with code 0\n", out)
        texts = traced_texts(out)
        self.assertEqual(self.NOTE, texts[0], out)
        # The surrogate's library, brought up twice (again after the kill), traced through the bridge.
        self.assertEqual(2, texts.count("Rivudazu: Connected: Test Capture Driver"), out)
        self.assertIn("   -- using default (no Compression Bit Count specified to capt driver)!", texts)
        self.assertRegex(out, r"(?m)^ +\d+\.\d{3}      -  Capture Driver Description = Test Capture Driver$")

    def test_run_refuses_a_64bit_host_and_names_the_x64_kit(self):
        before = snapshot()
        code, out, err = ctl("run", "--test-devices", "--", self.program(), "host", "0")
        self.assertEqual(2, code, out + err)
        self.assertIn(" is a 64-bit program; run needs a 32-bit host", err)
        self.assertIn("A 64-bit test program links the x64 kit", err)
        self.assertEqual("", out)
        self.assertEqual(before, snapshot())


class PluginFile(CtlTest):
    """check names the file the loader took for a bare TVControlDLL, and warns
    when the directory it came from lets anyone plant a DLL of that name.
    Wine gives a directory an access list made from its Unix mode (0777: Everyone
    may add files), so those two cases are real; deny entries and inherited
    entries, which Wine does not make, are not exercised here."""

    def setUp(self):
        super().setUp()
        self.configure_standard_driver()
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.scratch = scratch.name

    def plugin_dir(self, name, mode):
        directory = os.path.join(self.scratch, name)
        os.mkdir(directory)
        shutil.copy(os.path.join(BIN, "testplugin_full.dll"), os.path.join(directory, "rivudazu_planted.dll"))
        os.chmod(directory, mode)
        return directory

    def test_a_bare_name_is_traced_to_its_directory_and_planting_is_warned_of(self):
        private = self.plugin_dir("private", 0o755)
        world_writable = self.plugin_dir("open", 0o777)
        planted = "rivudazu_planted.dll"
        # name, current directory, directory added to PATH, directory it comes from, resolved from, warning
        cases = [
            ("testplugin_full.dll", None, None, BIN, "the program's directory", None),
            (planted, private, None, private, "the current directory", "from the current directory ("),
            (planted, None, private, private, "a directory on PATH", None),
            (planted, None, world_writable, world_writable, "a directory on PATH",
             ", a directory any user can write to (Everyone may add files)"),
        ]
        for name, cwd, path, directory, resolved, warning in cases:
            with self.subTest(name=name, cwd=cwd, path=path):
                self.assertRun(0, ["set", "TVControlDLL", name])
                env = {"WINEPATH": windows_path(path)} if path else None
                code, report = ctl_json("check", "--test-devices", cwd=cwd, env=env)
                self.assertEqual(0, code, report)
                plugin = report["pluginFile"]
                self.assertEqual(windows_path(os.path.join(directory, name)).lower(), plugin["file"].lower())
                self.assertEqual((name, True, True, resolved), (plugin["configured"], plugin["bareName"],
                                                                 plugin["keptByLibrary"], plugin["resolvedFrom"]))
                self.assertFalse(plugin["redirected"])
                self.assertEqual(1 if warning else 0, len(plugin["warnings"]), plugin["warnings"])
                code, out, _ = ctl("check", "--test-devices", cwd=cwd, env=env)
                self.assertIn(f"  loaded:       {plugin['file']}, from {resolved}; held by Rivudazu.dll\n", out)
                if warning:
                    self.assertIn(warning, plugin["warnings"][0])
                    self.assertIn("  WARNING:      TVControlDLL is a bare name and the loader took it", out)
                    self.assertIn("rivudazu-ctl set TVControlDLL PATH", out)
                else:
                    self.assertNotIn("WARNING", out)

    def test_a_plugin_the_library_does_not_keep_or_cannot_load(self):
        cases = [  # name, loaded, words
            ("testplugin_noset.dll", True, "Rivudazu.dll did not keep it"),
            ("no-such-plugin.dll", False, "loaded:       none: the loader refused it, error 126"),
        ]
        for name, loaded, words in cases:
            with self.subTest(name=name):
                self.assertRun(0, ["set", "TVControlDLL", name])
                code, report = ctl_json("check", "--test-devices")
                self.assertEqual(loaded, report["pluginFile"]["loaded"])
                self.assertFalse(report["pluginFile"].get("keptByLibrary", False))
                self.assertRun(0, ["check", "--test-devices"], words)
        self.assertRun(0, ["unset", "TVControlDLL"])
        code, report = ctl_json("check", "--test-devices")
        self.assertIsNone(report["pluginFile"])


class Wow64Views(CtlTest):
    """A 64-bit Windows (a WoW64 prefix): the 32-bit library reads the 32-bit
    registry view, the 64-bit reg.exe writes the other one, and System32 is
    SysWOW64 for 32-bit programs.  What the library uses is seen on the real
    DLL: a bring-up that connects the test capture driver only when it reads
    that description, and the channel limits that GetKeloMaxChannel and
    GetKeloMinChannel answer."""

    @classmethod
    def setUpClass(cls):
        if not is_wow64_prefix(prefix()):
            raise unittest.SkipTest("a 32-bit prefix has one registry view and no SysWOW64: these cases run "
                                    "in the WoW64 prefix (RIVUDAZU_WINEARCH=win64, ctest rivudazu_ctl_wow64)")

    def setUp(self):
        super().setUp()
        self.clear_64bit_view()
        self.addCleanup(self.clear_64bit_view)
        self.assertRun(0, ["trace", "on"])

    @staticmethod
    def clear_64bit_view():
        reg64("delete", r"HKLM\SOFTWARE\Orvak", "/f")
        reg64("delete", DISPLAY_KEY, "/f")

    def write(self, writer, description, maximum):
        if description is not None:
            writer("add", DRIVERS_KEY, "/v", "CaptureDescription", "/d", description, "/f")
        if maximum is not None:
            writer("add", DRIVERS_KEY, "/v", "MaximumChannel", "/t", "REG_DWORD", "/d", str(maximum), "/f")

    def assertViewsReport(self, report, names):
        views = report["registryViews"]
        self.assertTrue(views["wow64"])
        self.assertEqual(names, [finding["name"] for finding in views["otherView"]])
        self.assertEqual(ADOPT if names else None, views["fix"])
        for finding in views["otherView"]:
            self.assertIn(NOT_SEEN, finding["message"])
            self.assertEqual(ADOPT, finding["fix"])
            self.assertIn(r"\SOFTWARE\WOW6432Node\Orvak", finding["libraryPlace"].replace("Software", "SOFTWARE"))

    def test_each_view_as_the_library_uses_it_and_the_tool_reports_it(self):
        other = "Other Card"
        # (description, maximum channel) in the 32-bit view, the same in the 64-bit view, the words reported
        cases = [
            ("only in the 32-bit view", (STANDARD_DRIVER, 50), None, None),
            ("only in the 64-bit view", None, (STANDARD_DRIVER, 80), "is "),
            ("in both, different", (STANDARD_DRIVER, 50), (other, 80), "has another value "),
            ("in both, the 32-bit one of no use", (other, 50), (STANDARD_DRIVER, 80), "has another value "),
            ("in both, the same", (STANDARD_DRIVER, 50), (STANDARD_DRIVER, 50), None),
        ]
        for label, view32, view64, words in cases:
            with self.subTest(label):
                self.setUp()
                self.write(reg, *(view32 or (None, None)))
                self.write(reg64, *(view64 or (None, None)))
                names = ["CaptureDescription", "MaximumChannel"] if words else []
                connects = view32 is not None and view32[0] == STANDARD_DRIVER
                code, report = ctl_json("check", "--test-devices")
                self.assertEqual(connects, report["ok"], report)
                if not connects:
                    self.assertEqual("driver-description", report["failedStep"])
                self.assertViewsReport(report, names)
                code, config = ctl_json("config")
                self.assertEqual(str(view32[1]) if view32 else "99",
                                 value_of(config, "MaximumChannel")["inForce"]["value"])
                self.assertViewsReport(config, names)
                for command in (["config"], ["check", "--test-devices"]):
                    out, _ = self.assertRun(0 if command == ["config"] or connects else 1, command)
                    if words:
                        self.assertIn("  CaptureDescription " + words + NOT_SEEN + "\n", out)
                        self.assertIn("  what to do: " + ADOPT, out)
                    else:
                        self.assertIn("the 64-bit view holds none of its values, or only the same ones", out)

    def test_the_shipped_reg_files_imported_each_way(self):
        plain = os.path.join(ROOT, "docs", "example.reg")
        wow64 = os.path.join(ROOT, "docs", "example-64bit-windows.reg")
        shipped = "Vendalore Video Capture"
        # importer, file, its options, whether the library sees it
        cases = [
            ("64-bit reg import (a double-click)", reg64, plain, [], False),
            ("64-bit reg import (a double-click)", reg64, wow64, [], True),
            ("64-bit reg import into the 32-bit view", reg64, plain, ["/reg:32"], True),
            ("32-bit reg import (SysWOW64)", reg, plain, [], True),
        ]
        for label, importer, path, options, seen in cases:
            with self.subTest(label, file=os.path.basename(path)):
                self.setUp()
                code, out, err = importer("import", path, *options)
                self.assertEqual(0, code, out + err)
                code, report = ctl_json("check", "--test-devices")
                step = next(s for s in report["steps"] if s["step"] == "driver-description")
                # The trace says what the real library read.
                self.assertEqual(f'no capture driver slot is named "{shipped}"' if seen
                                 else 'no "CaptureDescription" is configured', step["detail"])
                self.assertViewsReport(report, [] if seen else ["CaptureDescription"])
                code, config = ctl_json("config")
                self.assertEqual(shipped if seen else "", value_of(config, "CaptureDescription")["inForce"]["value"])

    def test_adopt_copies_each_value_and_the_library_then_uses_it(self):
        self.write(reg64, STANDARD_DRIVER, 80)
        reg("add", DRIVERS_KEY, "/v", "MinimumChannel", "/t", "REG_DWORD", "/d", "2", "/f")
        reg64("add", DRIVERS_KEY, "/v", "MinimumChannel", "/t", "REG_DWORD", "/d", "3", "/f")
        self.assertRun(1, ["check", "--test-devices"], "CaptureDescription is " + NOT_SEEN)
        out, _ = self.assertRun(0, ["config", "--adopt-64bit-values"])
        self.assertIn('adopted CaptureDescription: REG_SZ, 20 bytes: "Test Capture Driver"\n'
                      r"    from HKEY_LOCAL_MACHINE\SOFTWARE\Orvak\Vendalore\Drivers (64-bit view)" "\n"
                      r"    to   HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432Node\Orvak\Vendalore\Drivers "
                      "(32-bit view, read by Rivudazu.dll)\n", out)
        self.assertIn("adopted MaximumChannel: REG_DWORD, 4 bytes: 0x00000050 (80)", out)
        self.assertIn("adopted MinimumChannel: REG_DWORD, 4 bytes: 0x00000003 (3)", out)
        self.assertIn("    replacing REG_DWORD, 4 bytes: 0x00000002 (2)", out)
        self.assertEqual(3, out.count("adopted "))
        code, config = ctl_json("config")
        self.assertEqual(("80", "3"), (value_of(config, "MaximumChannel")["inForce"]["value"],
                                       value_of(config, "MinimumChannel")["inForce"]["value"]))
        self.assertViewsReport(config, [])
        self.assertRun(0, ["check", "--test-devices"], "bring-up succeeded")
        self.assertRun(0, ["config", "--adopt-64bit-values"], "nothing to adopt")

    def test_adopt_refuses_values_set_would_refuse_and_writes_nothing(self):
        # Good values before and between the bad ones, in the order the tool takes them.
        reg("add", DRIVERS_KEY, "/v", "CaptureDescription", "/d", "Kept Driver", "/f")
        reg64("add", TVCONTROL_KEY, "/v", "TVControlDLL", "/d", "tv.dll", "/f")
        reg64("add", DRIVERS_KEY, "/v", "biCompression", "/d", "YUY22", "/f")
        reg64("add", DRIVERS_KEY, "/v", "biBitCount", "/d", "24bit", "/f")
        reg64("add", DRIVERS_KEY, "/v", "CaptureDescription", "/d", STANDARD_DRIVER, "/f")
        reg64("add", DRIVERS_KEY, "/v", "MaximumChannel", "/t", "REG_SZ", "/d", "12", "/f")
        before = snapshot()
        code, out, err = ctl("config", "--adopt-64bit-values")
        self.assertEqual(2, code, out + err)
        self.assertNotIn("adopted", out)
        self.assertIn("nothing written", err)
        for words in ("biBitCount in the 64-bit view: biBitCount must be a number, not '24bit'",
                      "MaximumChannel in the 64-bit view: MaximumChannel is REG_SZ",
                      "biCompression in the 64-bit view: biCompression must be BI_RGB or a four-character code"):
            self.assertIn(words, err)
        self.assertEqual(before, snapshot())

    def test_the_display_key_is_shared_by_both_views(self):
        self.configure_standard_driver()
        self.assertRun(0, ["set", "TVControlDLL", "testplugin_full.dll"])
        reg64("add", DISPLAY_KEY, "/v", "DisplayBitMask", "/d", "1f", "/f")
        code, config = ctl_json("config")
        self.assertEqual("0x1F", value_of(config, "DisplayBitMask")["inForce"]["value"])
        self.assertViewsReport(config, [])
        # The real library, with a plug-in configured, reports the mask it read.
        self.assertRun(0, ["tune", "--test-devices", "--sizes"], "GetKeloVideoSizesBitmap(&sizes) -> "
                       "0x00000000 RIVUDAZU_OK: success   | 0x1F")

    def test_a_plugin_named_under_system32_comes_from_syswow64(self):
        name = "rivudazu_sys_plugin.dll"
        windows = os.path.join(prefix(), "drive_c", "windows")
        configured = "C:\\windows\\system32\\" + name
        # where the 32-bit plug-in file lies, whether it loads, words
        cases = [
            ("syswow64", True, "the loader took C:\\windows\\syswow64\\" + name + "; the real System32 holds no file"),
            ("system32", False, "the loader looked for C:\\windows\\syswow64\\" + name +
             "; the file of that name in the real System32 (64-bit) is not used"),
        ]
        self.configure_standard_driver()
        for folder, loads, words in cases:
            with self.subTest(folder=folder):
                placed = os.path.join(windows, folder, name)
                shutil.copy(os.path.join(BIN, "testplugin_full.dll"), placed)
                try:
                    self.assertRun(0, ["set", "TVControlDLL", configured])
                    code, report = ctl_json("check", "--test-devices")
                    plugin = report["pluginFile"]
                    self.assertEqual((configured, False, loads, True), (plugin["configured"], plugin["bareName"],
                                                                        plugin["loaded"], plugin["redirected"]))
                    self.assertIn(words, plugin["redirection"])
                    plugin_step = next(s for s in report["steps"] if s["step"] == "plugin")
                    self.assertIn("serves tuner and picture" if loads else "cannot be loaded", plugin_step["detail"])
                    out, _ = self.assertRun(0, ["check", "--test-devices"], "  redirection:  TVControlDLL names " +
                                            configured + ", but System32 is SysWOW64 for 32-bit programs")
                    if loads:
                        self.assertEqual("c:\\windows\\syswow64\\" + name, plugin["file"].lower())
                        self.assertTrue(plugin["keptByLibrary"])
                        self.assertIn("  loaded:       " + plugin["file"] + "; held by Rivudazu.dll", out)
                finally:
                    os.remove(placed)


class KitBackup(CtlTest):
    def test_restore_backup_puts_back_what_a_killed_test_run_found(self):
        reg("add", DRIVERS_KEY, "/v", "CaptureDescription", "/d", "Real Board Driver", "/f")
        reg("add", TVCONTROL_KEY, "/v", "TVControlDLL", "/t", "REG_EXPAND_SZ", "/d", "tv.dll", "/f")
        before = snapshot()
        self.assertRun(0, ["config", "--restore-backup"], "no configuration backup of the test kit is pending")
        # A test program that dies between RtdConfigure and the restore.
        code, out, err = wine(os.path.join(BIN_BUILD, "kit_configure_and_die.exe"), "1")
        self.assertEqual(3, code, out + err)
        self.assertNotEqual(before, snapshot())
        # config and check say that what is stored may be the dead run's.
        self.assertRun(0, ["config"], "a test program died with its configuration backup pending",
                       "rivudazu-ctl config --restore-backup")
        self.assertEqual("pending", ctl_json("config")[1]["kitBackup"])
        self.assertEqual("pending", ctl_json("check", "--test-devices")[1]["kitBackup"])
        out, _ = self.assertRun(0, ["config", "--restore-backup"])
        place = r"SOFTWARE\WOW6432Node\Orvak" if is_wow64_prefix(prefix()) else r"SOFTWARE\Orvak"
        self.assertIn("put back the configuration a test program of the kit left in\n"
                      rf"HKEY_LOCAL_MACHINE\{place}\Vendalore\TestDevicesBackup:" "\n"
                      '  CaptureDescription: REG_SZ, 18 bytes: "Real Board Driver"\n'
                      '  TVControlDLL:       REG_EXPAND_SZ, 7 bytes: "tv.dll"\n', out)
        self.assertEqual(before, snapshot())
        self.assertRun(0, ["config", "--restore-backup"], "nothing to put back")
        out, _ = self.assertRun(0, ["config"])
        self.assertNotIn("test kit:", out)
        self.assertEqual("none", ctl_json("config")[1]["kitBackup"])


class ResultCodes(CtlTest):
    # CODE as given, the code, its name (None: a board status), exit code
    SPELLINGS = [
        ("70044014", 0x70044014, "VERR_BOARD_CALL", 0),
        ("0x70044014", 0x70044014, "VERR_BOARD_CALL", 0),
        ("1879326740", 0x70044014, "VERR_BOARD_CALL", 0),
        ("verr_board_call", 0x70044014, "VERR_BOARD_CALL", 0),
        ("0", 0, "RIVUDAZU_OK", 0),
        ("8001a", 0x8001A, None, 1),
        ("12340000", 0x12340000, None, 1),
        ("-1", 0xFFFFFFFF, None, 1),
    ]

    def test_every_code_of_the_kits_table_by_name(self):
        # The table as the kit installs it, read by the tool built from the same header.
        with open(os.path.join(os.path.dirname(os.path.dirname(BIN)), "docs", "result-codes.json"), encoding="utf-8") as table:
            codes = json.load(table)["codes"]
        self.assertEqual(26, len(codes))
        for entry in codes:
            with self.subTest(name=entry["name"]):
                code, out = ctl_json("result", entry["name"])
                self.assertEqual(0, code)
                self.assertEqual((entry["decimal"], entry["value"], entry["name"], entry["meaning"], True),
                                 (out["code"], out["codeHex"], out["name"], out["meaning"], out["known"]))

    def test_each_spelling_and_what_is_not_a_code(self):
        for text, value, name, exit_code in self.SPELLINGS:
            with self.subTest(text=text):
                code, out = ctl_json("result", text)
                self.assertEqual(exit_code, code)
                self.assertEqual((value, "0x%08X" % value, name), (out["code"], out["codeHex"], out["name"]))
                self.assertEqual(value & 0xFFFF == 0, out["boardStatusOk"])
        self.assertRun(1, ["result", "0x8001"], "0x00008001 is not one of the library's result codes",
                       "counts as a failure")
        self.assertRun(1, ["result", "16"], "(16 read as decimal; 0x16 for hexadecimal)")
        for text, message in (("VERR_NOPE", "not the name of a result code"), ("0x1ffffffff", "32 bits"),
                              ("12x", "a name or a number"), ("", "a name or a number")):
            with self.subTest(text=text):
                code, _, err = ctl("result", text)
                self.assertEqual(2, code, err)
                self.assertIn(message, err)

    def test_json_gives_every_result_code_as_hex_too(self):
        self.configure_standard_driver()
        found = []

        def walk(item):
            if isinstance(item, dict):
                if "code" in item:
                    found.append(item)
                for value in item.values():
                    walk(value)
            elif isinstance(item, list):
                for value in item:
                    walk(value)

        for args in (["tune", "--test-devices", "--channel", "8", "--fault", "BOARD_COMMAND"],
                     ["check", "--test-devices"], ["controls", "--test-devices"], ["result", "8001a"]):
            found.clear()
            walk(ctl_json(*args)[1])
            with self.subTest(command=args[0]):
                self.assertTrue(found)
                for item in found:
                    self.assertEqual("0x%08X" % item["code"], item.get("codeHex"), item)


class Controls(CtlTest):
    def controls(self, *args):
        code, report = ctl_json("controls", *args)
        self.assertEqual(0, code, report)
        return report, {c["control"]: c for c in report["controls"]}

    def test_ranges_defaults_and_the_back_end_the_library_chooses(self):
        self.configure_standard_driver()
        report, controls = self.controls("--test-devices")
        self.assertEqual(("board", None, "RIVUDAZU_OK"), (report["backEnd"], report["plugin"],
                                                          report["bringUp"]["name"]))
        self.assertEqual([(0, False, 0), (1, True, 5), (2, False, 2), (3, False, 1), (4, True, 4)],
                         [(i["source"], i["tuner"], i["pluginCode"]) for i in report["inputs"]])
        # control: minimum, maximum, default, now (after the tool's bring-up on the cable input)
        expected = {"input": (0, 4, None, 4), "channel": (1, 99, None, 0), "mute": (0, 1, 1, 1),
                    "brightness": (-32768, 32767, None, 128), "contrast": (-65537, 65535, None, 128),
                    "hue": (-32640, 32895, 128, 128), "saturation": (-65537, 65535, None, 128),
                    "sync": (None, None, None, 1)}
        self.assertEqual(expected, {name: (c["minimum"], c["maximum"], c["default"], c["now"])
                                    for name, c in controls.items()})
        self.assertEqual("board: the value - 128", controls["hue"]["received"])
        _, controls = self.controls("--test-devices", "--fault", "no-sync")
        self.assertEqual(0, controls["sync"]["now"])
        # With a plug-in named: 125 channels, any value, and the plug-in serves if it can.
        self.assertRun(0, ["set", "TVControlDLL", "testplugin_full.dll"])
        report, controls = self.controls()
        self.assertEqual(("plugin", "testplugin_full.dll"), (report["backEnd"], report["plugin"]))
        self.assertEqual((1, 125), (controls["channel"]["minimum"], controls["channel"]["maximum"]))
        self.assertEqual((-2 ** 31, 2 ** 31 - 1), (controls["hue"]["minimum"], controls["hue"]["maximum"]))
        self.assertNotIn("now", controls["hue"])
        self.assertEqual("plugin", self.controls("--test-devices")[0]["backEnd"])
        # A plug-in that cannot serve leaves the board serving, said with why.
        for plugin, why in (("testplugin_noset.dll", "has no SetTVParam"), ("no-such.dll", "cannot be loaded")):
            self.assertRun(0, ["set", "TVControlDLL", plugin])
            for args in ((), ("--test-devices",)):
                with self.subTest(plugin=plugin, args=args):
                    report, _ = self.controls(*args)
                    self.assertEqual("board", report["backEnd"])
                    self.assertIn(f'the board driver (the plug-in "{plugin}" {why}', report["backEndText"])


class Doctor(CtlTest):
    """check names each broken configuration's cause and fix from the
    configuration itself, with the trace on and off, and says what config
    says of the same value (one judgement for both)."""

    # what is stored (key, name, type, data), --fault, the failed step (None: bring-up
    # succeeds), the value named (None: no value), words of the cause, words of the fix
    BROKEN = [
        ("fresh machine", [], None, "driver-description", None,
         'no "CaptureDescription" is configured', "rivudazu-ctl use-driver 0"),
        ("description of the wrong type", [(DRIVERS_KEY, "CaptureDescription", "REG_EXPAND_SZ", STANDARD_DRIVER)],
         None, "driver-description", "CaptureDescription", "wrong type: REG_EXPAND_SZ, must be REG_SZ",
         'rivudazu-ctl set CaptureDescription "Test Capture Driver"'),
        ("description too long", [(DRIVERS_KEY, "CaptureDescription", "REG_SZ", "d" * 256)], None,
         "driver-description", "CaptureDescription", "too long: 256 characters, at most 255",
         "rivudazu-ctl use-driver 0"),
        ("bit count as a number", [(DRIVERS_KEY, "biBitCount", "REG_DWORD", "24")], None, None, "biBitCount",
         "wrong type: REG_DWORD, must be REG_SZ", "rivudazu-ctl set biBitCount 24"),
        ("compression not a code", [(DRIVERS_KEY, "biCompression", "REG_SZ", "YUY22")], None, None, "biCompression",
         "neither BI_RGB nor four characters", "rivudazu-ctl unset biCompression"),
        ("channel limit as text", [(DRIVERS_KEY, "MaximumChannel", "REG_SZ", "12")], None, None, "MaximumChannel",
         "read all the same as a little-endian number; the library takes: 12849", "rivudazu-ctl set MaximumChannel 12"),
        ("plug-in name of the wrong type", [(TVCONTROL_KEY, "TVControlDLL", "REG_EXPAND_SZ", "testplugin_full.dll")],
         None, None, "TVControlDLL", "wrong type: REG_EXPAND_SZ", "rivudazu-ctl set TVControlDLL testplugin_full.dll"),
        ("an ignored override where bring-up stops", [(DRIVERS_KEY, "biBitCount", "REG_DWORD", "24")],
         "no-board-device", "board-driver", "biBitCount", "wrong type: REG_DWORD", "rivudazu-ctl set biBitCount 24"),
        ("the board's status is the preset", [], "board-status=70044007", "board-status", None,
         "still 0x70044007, the preset the library writes", "the board driver runs but does not reach the board"),
    ]

    def test_each_broken_configuration_names_its_cause_and_fix_trace_on_and_off(self):
        for label, stored, fault, failed, name, cause, fix in self.BROKEN:
            for trace in ("on", "off"):
                with self.subTest(label, trace=trace):
                    reset_config()
                    self.assertRun(0, ["trace", trace])
                    if label != "fresh machine" and not any(v[1] == "CaptureDescription" for v in stored):
                        self.configure_standard_driver()
                    for key, value, kind, data in stored:
                        reg("add", key, "/v", value, "/t", kind, "/d", data, "/f")
                    args = ["check", "--test-devices"] + (["--fault", fault] if fault else [])
                    code, report = ctl_json(*args)
                    self.assertEqual(1 if failed else 0, code, report)
                    self.assertEqual(failed, report["failedStep"])
                    self.assertEqual(trace == "on", report["traceOn"])
                    said = [(s["detail"], s["advice"]) for s in report["steps"]]
                    said += [(f["cause"], f["fix"]) for s in report["steps"] for f in s["findings"]]
                    self.assertTrue(any(cause in c and fix in f for c, f in said), said)
                    if name:
                        code, config = ctl_json("config")
                        value = value_of(config, name)
                        fixes = [f for c, f in said if name in c]
                        self.assertTrue(value["fix"] and any(value["fix"] in f for f in fixes), (value, fixes))
                        self.assertTrue(any(value["stored"]["problems"][0] in c for c, _ in said)
                                        if value["stored"]["problems"] else True)

    def test_the_preset_status_reads_the_same_in_headline_steps_and_advice(self):
        self.configure_standard_driver()
        code, out, _ = self.check_text("--fault", "board-status=70044007")
        self.assertEqual(1, code, out)
        self.assertIn("-> 0x70044007 VERR_DRIVER_CONNECT: the board's last status, still the library's own preset "
                      "(the board never answered)", out)
        self.assertNotIn("no capture driver configured", out)
        self.assertIn("capture driver connection    ok: connected to slot 0", out)
        self.assertEqual(1, out.count("FAILED:"))
        self.assertIn("bring-up FAILED at: board-status", out)

    def check_text(self, *args):
        return ctl("check", "--test-devices", *args)

    def test_a_plugin_that_cannot_load_names_the_loaders_error_and_why(self):
        self.configure_standard_driver()
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        needs = os.path.join(scratch.name, "ctl_fixture_plugin_needs_dep.dll")
        shutil.copy(os.path.join(BIN_BUILD, "ctl_fixture_plugin_needs_dep.dll"), needs)
        # A 32-bit plug-in whose header names another processor, as a 64-bit build's does.
        wide = os.path.join(scratch.name, "wide.dll")
        with open(os.path.join(BIN, "testplugin_full.dll"), "rb") as file:
            image = bytearray(file.read())
        machine = int.from_bytes(image[0x3C:0x40], "little") + 4
        image[machine:machine + 2] = (0x8664).to_bytes(2, "little")
        with open(wide, "wb") as file:
            file.write(image)
        text = os.path.join(scratch.name, "readme.dll")
        with open(text, "w") as file:
            file.write("not a plug-in\n")
        # configured name, loader error, words of why, words of the advice, the missing DLL
        cases = [
            (windows_path(needs), "error 126", "needs ctl_fixture_missing_dep.dll, which the loader cannot find",
             "put ctl_fixture_missing_dep.dll beside the host program", "ctl_fixture_missing_dep.dll"),
            (windows_path(wide), "error 193", "is a 64-bit x64 DLL: the 32-bit Rivudazu.dll loads only 32-bit",
             "install the plug-in's 32-bit DLL", ""),
            (windows_path(text), "error 193", "is not a DLL: it does not start with the \"MZ\" header",
             "TVControlDLL must name the plug-in's DLL", ""),
            (windows_path(os.path.join(scratch.name, "gone.dll")), "error 126", "there is no file",
             "install the plug-in at", ""),
            ("rivudazu-no-such-plugin.dll", "error 126", "the library search finds no file named",
             "give its full path", ""),
        ]
        for name, error, why, advice, missing in cases:
            with self.subTest(name=name):
                self.assertRun(0, ["set", "TVControlDLL", name])
                code, report = ctl_json("check", "--test-devices")
                self.assertEqual(0, code, report)
                plugin = report["pluginFile"]
                self.assertFalse(plugin["loaded"])
                self.assertTrue(plugin["loadErrorText"].startswith(error), plugin)
                self.assertIn(why, plugin["why"])
                self.assertIn(advice, plugin["advice"])
                self.assertEqual(missing, plugin["missingDependency"])
                if "\\" in name:  # already a full path
                    self.assertNotIn("give its full path", plugin["advice"])
                step = next(s for s in report["steps"] if s["step"] == "plugin")
                self.assertEqual("warning", step["outcome"])
                self.assertIn(error, step["detail"])
                self.assertIn(why, step["detail"])
                out, _ = self.assertRun(0, ["check", "--test-devices"], "  why:          " + plugin["why"],
                                        "  what to do:   " + plugin["advice"])


class CheckAll(CtlTest):
    def setUp(self):
        super().setUp()
        self.configure_standard_driver()

    # --fault, exit code, the failed calls, steps not run
    CASES = [
        (None, 0, [], 0),
        ("CAPTURE_GRAB", 1, ["StartKeloFrameGrab()"], 0),
        ("no-board-device", 3, ["InitKeloVideo"], 22),
    ]

    def test_every_export_in_one_session_with_totals_and_an_exit_code(self):
        for fault, exit_code, failed, not_run in self.CASES:
            with self.subTest(fault=fault):
                args = ["check", "--all", "--test-devices"] + (["--fault", fault] if fault else [])
                code, report = ctl_json(*args)
                self.assertEqual(exit_code, code, report)
                self.assertEqual(exit_code, report["exitCode"])
                totals = report["totals"]
                self.assertEqual((25, 25), (totals["exportsExercised"], totals["exports"]))
                self.assertEqual(len(report["steps"]), totals["steps"])
                self.assertEqual(totals["steps"], totals["passed"] + totals["warnings"] + totals["failed"] +
                                 totals["notRun"])
                fails = [s["call"] for s in report["steps"] if s["outcome"] == "fail"]
                self.assertEqual(len(failed), len(fails), fails)
                for call, want in zip(fails, failed):
                    self.assertTrue(call.startswith(want), fails)
                self.assertEqual(not_run, totals["notRun"])
                code, out, err = ctl(*args)
                self.assertEqual(exit_code, code, out + err)
                self.assertIn(f"totals: {totals['steps']} steps: {totals['passed']} passed, {totals['warnings']} "
                              f"warnings, {totals['failed']} failed, {totals['notRun']} not run; 25 of 25 exports "
                              "exercised", out)
                self.assertEqual(totals["steps"], sum(1 for line in out.splitlines()
                                                      if line[:3].strip().isdigit()))

    def test_a_refused_picture_control_fails_its_step_and_tune(self):
        self.assertRun(0, ["set", "TVControlDLL", "testplugin_full.dll"])
        code, report = ctl_json("check", "--all", "--test-devices", "--fault", "plugin-refuses-picture")
        self.assertEqual(1, code, report)
        fails = [s["call"] for s in report["steps"] if s["outcome"] == "fail"]
        self.assertEqual(["SetKeloVideoBrightness(128)", "SetKeloVideoContrast(128)", "SetKeloVideoHue(128)",
                          "SetKeloVideoSaturation(128)"], fails)
        for trace in ("off", "on"):
            with self.subTest(trace=trace):
                self.assertRun(0, ["trace", trace])
                code, report = ctl_json("tune", "--test-devices", "--fault", "plugin-refuses-picture",
                                        "--brightness", "10", "--channel", "5")
                self.assertEqual(1, code, report)
                self.assertFalse(report["ok"])
                brightness, channel = report["calls"][1], report["calls"][2]
                self.assertEqual((0, False), (brightness["code"], brightness["ok"]))
                self.assertIn("the plug-in refused it", brightness["note"])
                self.assertTrue(channel["ok"])


class NoDisplay(CtlTest):
    """Wine with its X11 driver and no DISPLAY: no window can be made."""

    def setUp(self):
        super().setUp()
        self.configure_standard_driver()
        reg("add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics", "/d", "x11", "/f")
        self.restart_wineserver()
        self.addCleanup(self.restart_wineserver)
        self.addCleanup(reg, "add", r"HKCU\Software\Wine\Drivers", "/v", "Graphics", "/d", "null", "/f")

    @staticmethod
    def restart_wineserver():
        env = dict(os.environ, WINEPREFIX=prefix())
        subprocess.run(["wineserver", "-k"], env=env)
        subprocess.run(["wineserver", "-p"], env=env)

    def test_no_display_is_said_plainly(self):
        for args, exit_code in ((["check"], 1), (["check", "--all"], 3), (["tune", "--channel", "5"], 1)):
            with self.subTest(args=args):
                code, out, err = ctl(*args, "--test-devices")
                self.assertEqual(exit_code, code, out + err)
                self.assertIn("there is no display", out + err)
                self.assertIn("DISPLAY is not set", out + err)
                self.assertNotIn("error 0", out + err)
        out, _ = self.assertRun(0, ["drivers", "--test-devices", "--fault", "no-drivers"],
                                "No capture driver slot is present")
        self.assertNotIn("use-driver", out)


class ShippedRegFiles(unittest.TestCase):
    def test_the_64bit_file_sets_what_the_plain_one_sets_in_the_32bit_view(self):
        def entries(name, key_in_view):
            with open(os.path.join(ROOT, "docs", name), encoding="latin-1") as reg_file:
                lines = [line.strip() for line in reg_file]
            # Keys and values, set or commented out; the comments around them may differ.
            kept = [line for line in lines if line.lstrip(";").startswith(("[", '"'))]
            return [line.replace(key_in_view, "HKEY_LOCAL_MACHINE\\SOFTWARE\\") for line in kept]

        plain = entries("example.reg", "HKEY_LOCAL_MACHINE\\SOFTWARE\\")
        self.assertIn("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Orvak\\Vendalore\\Drivers]", plain)
        self.assertEqual(plain, entries("example-64bit-windows.reg", "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\"))


class OneView(CtlTest):
    def test_a_32bit_windows_has_one_view(self):
        if is_wow64_prefix(prefix()):
            self.skipTest("the prefix is a WoW64 one: Wow64Views covers it")
        self.assertRun(0, ["config"], "registry views: 32-bit Windows, one view")
        self.assertRun(0, ["config", "--adopt-64bit-values"], "nothing to adopt")
        code, config = ctl_json("config")
        self.assertEqual({"wow64": False, "libraryView": "32-bit", "otherView": [], "fix": None},
                         config["registryViews"])


class Kit(unittest.TestCase):
    def test_the_tool_runs_from_the_installed_kit(self):
        self.assertTrue(os.path.exists(os.path.join(BIN, "rivudazu-ctl.exe")))
        code, out, _ = ctl("--version")
        self.assertEqual(0, code, out)
        self.assertIn(BIN.replace("/", "\\") + "\\Rivudazu.dll", out)


def install_kit(build_bin, kit):
    """Installs the build into kit and returns the kit's bin/x86/.  The test
    plug-ins are fixtures, not part of the kit: they are put beside the tool
    so that the library finds them by name, as a host's plug-in would be."""
    # One install at a time: each writes the build tree's install_manifest.txt.
    build = os.path.dirname(build_bin)
    subprocess.run(["flock", os.path.join(build, "install.lock"), "cmake", "--install", build, "--prefix", kit],
                   check=True, stdout=subprocess.DEVNULL)
    kit_bin = os.path.join(kit, "bin", "x86")
    for name in os.listdir(build_bin):
        if name.startswith("testplugin_") and name.endswith(".dll"):
            shutil.copy(os.path.join(build_bin, name), kit_bin)
    return kit_bin


if __name__ == "__main__":
    build_bin = os.path.abspath(sys.argv.pop(1))
    BIN_BUILD = build_bin
    arch = os.environ.setdefault("RIVUDAZU_WINEARCH", "win32")
    os.environ.setdefault("RIVUDAZU_WINEPREFIX", os.path.join(
        os.path.dirname(build_bin), "wine", "rivudazu_ctl" + ("_wow64" if arch == "win64" else "")))
    code, _, err = wine("cmd.exe", "/c", "exit", "0")  # makes the prefix on first use
    if code != 0:
        sys.exit(f"no Wine prefix to run in: {err.strip()}")
    kit_dir = tempfile.TemporaryDirectory()
    BIN = install_kit(build_bin, kit_dir.name)
    # A wineserver kept running makes each of the many runs cheap.
    env = dict(os.environ, WINEPREFIX=os.environ["RIVUDAZU_WINEPREFIX"])
    subprocess.run(["wineserver", "-p"], env=env)
    try:
        unittest.main(verbosity=2)
    finally:
        subprocess.run(["wineserver", "-k"], env=env)
        kit_dir.cleanup()
