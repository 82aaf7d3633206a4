#!/usr/bin/env python3
"""Checks that nothing a test starts or makes outlives it.

check_leftovers.py OWN_HOME_SH PRINT_TESTS DESKTOP_RUN_SH DESIGNER_DESKTOP_TESTS

Each case runs a test as CTest runs it (through own-home.sh), with a
temporary folder and a folder of homes of the check's own, and ends it one
way: the test ends by itself, it dies (SIGABRT, as the sanitizers end one),
or CTest kills it at its timeout (CTest stops and kills the test's process
and its children, SIGKILL, without a word). Afterwards no process of it runs
(the print tests' scheduler, the X server, the window manager, the program:
any process whose command line or environment names the check's temporary
folder), and the temporary folder and the homes are empty again (the homes
keep only their shared cache). A test that ends by itself has ended all of
it itself: own-home.sh, which ends what a test leaves, has nothing to name.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

own_home, print_tests, desktop_run, designer_desktop_tests = sys.argv[1:5]
failures = []
# The guard against a hang, not a measure of speed.
STATE_TIMEOUT = 60
DESKTOP_ENV = {"QT_STYLE_OVERRIDE": "Fusion", "QT_SCALE_FACTOR": "1", "QT_FONT_DPI": "96",
               "QT_QPA_PLATFORMTHEME": "", "QT_QPA_PLATFORM": None, "LC_ALL": "C.UTF-8"}
PRINT_ENV = {"QT_QPA_PLATFORM": "offscreen", "LC_ALL": "C.UTF-8"}


def fail(message):
    failures.append(message)
    print("FAIL:", message, flush=True)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return b""


def processes_of(folder):
    """(pid, command line) of every process running whose command line or
    environment names folder (zombies have neither)."""
    found = []
    key = folder.encode()
    for name in os.listdir("/proc"):
        if not name.isdigit() or int(name) == os.getpid():
            continue
        cmdline = read(f"/proc/{name}/cmdline")
        if key in cmdline or key in read(f"/proc/{name}/environ"):
            found.append((int(name), cmdline.replace(b"\0", b" ").decode(errors="replace")[:160]))
    return found


def children(pid):
    out = []
    for name in os.listdir("/proc"):
        if name.isdigit():
            stat = read(f"/proc/{name}/stat").decode(errors="replace")
            fields = stat[stat.rfind(")") + 2:].split()
            if len(fields) > 1 and int(fields[1]) == pid:
                out.append(int(name))
    return out


def ctest_kill(pid):
    """As CTest ends a test past its timeout: the process stopped, its
    children (found by their parent) killed the same way, then itself
    killed."""
    try:
        os.kill(pid, signal.SIGSTOP)
    except ProcessLookupError:
        return
    for child in children(pid):
        ctest_kill(child)
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def leftovers(tmp, homes):
    left = [f"process {pid}: {cmd}" for pid, cmd in processes_of(tmp)]
    left += [f"in the temporary folder: {n}" for n in sorted(os.listdir(tmp))]
    left += [f"in the homes: {n}" for n in sorted(os.listdir(homes)) if n != "cache"]
    return left


def wait_for(what, done, proc=None):
    """Polls done() until it holds; False (naming what) once the guard's
    time is up."""
    end = time.monotonic() + STATE_TIMEOUT
    while not done():
        if time.monotonic() > end:
            fail(f"waited in vain for {what}")
            return False
        if proc is not None and proc.poll() is not None:
            fail(f"the test ended while waiting for {what}:\n{proc.communicate()[0][-3000:]}")
            return False
        time.sleep(0.1)
    return True


def running(program):
    """Whether a process of the test whose temporary folder is tmp runs
    program."""
    return lambda tmp: any(os.path.basename(cmd.split(" ")[0]) == program for _pid, cmd in processes_of(tmp))


def case(what, args, env_extra, end, ready=None, status=0):
    """Runs args through own-home.sh and ends it as end says: "itself" (with
    that status), or, once ready(tmp) holds, "abort" (SIGABRT to the test
    program) or "ctest" (CTest's kill at a timeout)."""
    print(f"-- {what}", flush=True)
    tmp = tempfile.mkdtemp(prefix="leftovers.")
    homes = tempfile.mkdtemp(prefix="homes.")
    env = dict(os.environ, TMPDIR=tmp)
    env.pop("SORVAMET_TEST_HOME", None)
    for key, value in env_extra.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    proc = subprocess.Popen(["bash", own_home, homes] + args, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, start_new_session=True)
    try:
        if end == "itself":
            out = proc.communicate(timeout=600)[0]
            if proc.returncode != status:
                fail(f"{what}: the test ended with {proc.returncode}, not {status}:\n{out[-3000:]}")
            # Ended by itself: all of it has ended with it, nothing for
            # own-home.sh to end or remove.
            named = [line for line in out.splitlines() if line.startswith("own-home.sh: the test left")]
            if named:
                fail(f"{what}: " + "; ".join(named))
            left = leftovers(tmp, homes)
            if left:
                fail(f"{what}: left after it ended: {left}")
            return
        if not wait_for(f"{what}: the state to end it in", lambda: ready(tmp), proc):
            return
        if end == "abort":
            program = next((pid for pid, cmd in processes_of(tmp) if cmd.startswith(args[0])), None)
            if program is None:
                fail(f"{what}: no test program to end")
                return
            os.kill(program, signal.SIGABRT)
            proc.communicate(timeout=600)
        else:
            ctest_kill(proc.pid)
            proc.communicate(timeout=600)
        if not wait_for(f"{what}: nothing left of the test", lambda: not leftovers(tmp, homes)):
            print(f"   left: {leftovers(tmp, homes)}", flush=True)
    finally:
        if proc.poll() is None:
            ctest_kill(proc.pid)
            proc.wait()
        # What a failed case left, so that this check leaves nothing itself.
        for pid, _cmd in processes_of(tmp):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(tmp, ignore_errors=True)
        shutil.rmtree(homes, ignore_errors=True)


if not shutil.which("cupsd", path="/usr/sbin:/usr/bin:/sbin:/bin") or not shutil.which("Xvfb") \
        or not shutil.which("openbox"):
    if os.environ.get("CI") == "true":
        print("FAIL: the check needs cupsd, Xvfb and openbox (needed on CI)")
        sys.exit(1)
    print("SKIP: no cupsd, Xvfb or openbox")
    sys.exit(77)

# A print suite's scheduler, started on first use for the whole program; the
# cases that end the test midway run the whole suite.
printing = [print_tests, "--gtest_filter=SandboxTest.QueuesBecomePrintersWithTheDefaultOneCurrent:"
            "SandboxTest.ThreePagesArriveAsOnePdfWithTheirTextAndSize:SandboxTest.RawBytesArriveUnchanged",
            "--gtest_brief=1"]
whole_suite = [print_tests, "--gtest_filter=SandboxTest.*", "--gtest_brief=1"]
# The designer as the program opens it lists the scheduler's printers.
designer = ["bash", desktop_run, designer_desktop_tests,
            "--gtest_filter=ProgramDesigner.TheReportSettingsListThePrintersWithTheirPlacesAndTheOneClickedIsKept"]
# A desktop whose program waits for ever.
session = ["bash", desktop_run, "sleep", "infinity"]

case("a print suite that ends", printing, PRINT_ENV, "itself")
case("the designer on a desktop listing the printers", designer, DESKTOP_ENV, "itself")
case("a desktop whose program fails", ["bash", desktop_run, "sh", "-c", "exit 1"], DESKTOP_ENV, "itself",
     status=1)
case("a print suite that dies while its scheduler runs", whole_suite, PRINT_ENV, "abort", running("cupsd"))
case("a print suite killed by CTest while its scheduler runs", whole_suite, PRINT_ENV, "ctest", running("cupsd"))
case("a desktop killed by CTest", session, DESKTOP_ENV, "ctest", running("openbox"))
sys.exit(1 if failures else 0)
