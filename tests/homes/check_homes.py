#!/usr/bin/env python3
"""Checks that every test of the build runs with a home of its own.

check_homes.py BUILD_DIR OWN_HOME_SH UI_TESTS DESKTOP_RUN_SH DESKTOP_TESTS

1. Every test CTest knows (the tests registered by hand and those of every
   test program's suites) starts through own-home.sh.
2. A test program that saves settings and uses the file dialogs, run as CTest
   runs it, leaves a user's home exactly as it was: its settings, key store
   and file dialog history stay in the test's own home, which goes with it.
3. The test programs leave nothing in the temporary folder: a desktop test
   whose fixture keeps the program's settings in a folder of its own for a
   while, and uses the file dialogs, saves nothing there after the folder
   went.
4. own-home.sh hands back the test's status, keeps a home the test brings
   (SORVAMET_TEST_HOME) and gives tests running side by side different homes.
"""
import hashlib
import os
import re
import subprocess
import sys
import tempfile

build, own_home, ui_tests, desktop_run, desktop_tests = sys.argv[1:6]
homes = os.path.join(build, "test-homes")
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def registrations():
    """(file, line) of every add_test CTest reads in the build folder."""
    for root, _dirs, files in os.walk(build):
        if os.path.relpath(root, build).startswith("test-homes"):
            continue
        for name in files:
            if name == "CTestTestfile.cmake" or name.endswith("_suites.cmake"):
                path = os.path.join(root, name)
                with open(path, encoding="utf-8") as f:
                    for line in f:
                        if re.match(r"\s*add_test\(", line):
                            yield path, line.strip()


count = 0
for path, line in registrations():
    count += 1
    if "/own-home.sh" not in line.split(")")[0]:
        fail(f"{path}: a test starts without a home of its own: {line[:160]}")
if count < 20:
    fail(f"only {count} test registrations found under {build}")


def tree(folder):
    """Every file and folder under folder with the digest of its bytes."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for d in dirs:
            out[os.path.relpath(os.path.join(root, d), folder)] = "dir"
        for name in files:
            p = os.path.join(root, name)
            with open(p, "rb") as f:
                out[os.path.relpath(p, folder)] = hashlib.sha256(f.read()).hexdigest()
    return out


def run(args, env_extra, user_home):
    env = dict(os.environ)
    for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME",
                "XDG_RUNTIME_DIR", "SORVAMET_TEST_HOME"):
        env.pop(key, None)
    env["HOME"] = user_home
    for key, value in env_extra.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return subprocess.run(["bash", own_home, homes] + args, env=env,
                          capture_output=True, text=True, timeout=600)


with tempfile.TemporaryDirectory() as user_home:
    # A user's own settings, as the tests found them on a developer's machine.
    own = {
        ".config/sorvamet/registry.ini": "[Software\\Fonts]\nRecent=Users own font\n",
        ".config/sorvamet/Sorvamet.ini": "[Nastaveni]\nMyOwn=1\n",
        ".config/QtProject.conf": "[FileDialog]\nhistory=/home/user/Documents\n",
    }
    for rel, text in own.items():
        os.makedirs(os.path.dirname(os.path.join(user_home, rel)), exist_ok=True)
        with open(os.path.join(user_home, rel), "w", encoding="utf-8") as f:
            f.write(text)
    before = tree(user_home)

    def left_in_temporary_folder(args, env_extra, what):
        """Runs a test program as CTest does with a temporary folder of its
        own, which is empty again once the program has ended: own-home.sh
        found nothing of it there to remove (it names what it found), and
        nothing came after."""
        with tempfile.TemporaryDirectory() as tmp:
            r = run(args, dict(env_extra, TMPDIR=tmp), user_home)
            if r.returncode == 77 and os.environ.get("CI") != "true":
                print(f"SKIP: {what}: no desktop here")
                return
            if r.returncode != 0:
                fail(f"{what} failed in its own home:\n{r.stdout[-2000:]}{r.stderr[-2000:]}")
            named = [line for line in r.stderr.splitlines() if line.startswith("own-home.sh: the test left")]
            if named:
                fail(f"{what}: " + "; ".join(named))
            left = sorted(tree(tmp))
            if left:
                fail(f"{what} left in the temporary folder: {left[:10]}")

    # The suite that runs the file dialogs, as CTest starts it.
    left_in_temporary_folder([ui_tests, "--gtest_filter=QtServices.*", "--gtest_brief=1"], {},
                             "the file dialog suite")
    # The program's own dialogs on a desktop, in two tests whose fixture
    # keeps the program's settings in the test's folder: Qt's settings (the
    # file dialogs' history) first used in the first test are saved again in
    # the second.
    left_in_temporary_folder(["bash", desktop_run, desktop_tests,
                              "--gtest_filter=Desktop.AUsersRoadShowsEveryDialogOnTop:Desktop.TheOpenDialogDeletesNothing",
                              "--gtest_brief=1"],
                             {"QT_STYLE_OVERRIDE": "Fusion", "QT_SCALE_FACTOR": "1", "QT_FONT_DPI": "96",
                              "QT_QPA_PLATFORMTHEME": "", "QT_QPA_PLATFORM": None},
                             "the program's dialogs on a desktop")
    # A test that writes the settings the program and the library keep.
    probe = ('mkdir -p "$XDG_CONFIG_HOME/sorvamet" && '
             'echo tests > "$XDG_CONFIG_HOME/sorvamet/registry.ini" && '
             'echo tests > "$XDG_CONFIG_HOME/QtProject.conf" && '
             'echo tests > "$HOME/.probe" && printf "%s\\n%s\\n" "$HOME" "$XDG_CONFIG_HOME"')
    r = run(["sh", "-c", probe], {}, user_home)
    lines = r.stdout.split()
    if r.returncode != 0 or len(lines) != 2:
        fail(f"the probe failed: {r.returncode} {r.stdout} {r.stderr}")
    else:
        home, config = lines
        if not home.startswith(homes + "/") or config != home + "/.config":
            fail(f"the probe ran with HOME={home} XDG_CONFIG_HOME={config}, not in {homes}")
        if os.path.exists(home):
            fail(f"the probe's home {home} is still there after it ended")
    if tree(user_home) != before:
        fail("the user's home changed while the tests ran")

    # The test's own status comes back.
    r = run(["sh", "-c", "exit 3"], {}, user_home)
    if r.returncode != 3:
        fail(f"a test's status 3 came back as {r.returncode}")
    # Two tests side by side get two homes.
    a = subprocess.Popen(["bash", own_home, homes, "sh", "-c", 'echo "$HOME"; sleep 1'],
                         stdout=subprocess.PIPE, text=True)
    b = run(["sh", "-c", 'echo "$HOME"'], {}, user_home)
    a_home = a.communicate(timeout=60)[0].strip()
    if a_home == b.stdout.strip():
        fail("two tests running side by side shared one home")
    # A home the test brings is used and kept.
    with tempfile.TemporaryDirectory() as brought:
        r = run(["sh", "-c", 'echo kept > "$HOME/lpoptions"; echo "$HOME"'],
                {"SORVAMET_TEST_HOME": brought}, user_home)
        if r.stdout.strip() != brought or not os.path.exists(os.path.join(brought, "lpoptions")):
            fail(f"a home the test brought was not used and kept: {r.stdout} {r.stderr}")

print(f"{count} test registrations checked")
sys.exit(1 if failures else 0)
