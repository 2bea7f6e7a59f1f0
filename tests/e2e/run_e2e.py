#!/usr/bin/env python3
"""Runs the end-to-end table against a built quorle, as a user would run it.

    run_e2e.py --program build/test/quorle --version 1.0 --manual quorle10.txt
    run_e2e.py --program "wine build/windows-release/quorle.exe" --platform windows ...

The program is a command line whose last word is the executable, so that the
same table runs a Windows build under Wine. The version and the manual's name
are the build's, as CMake gives them. Each case runs in a fresh directory;
standard output, standard error, the exit code and the files left behind are
compared byte for byte. Ends with "N passed, N failed".
"""
import argparse
import concurrent.futures
import contextlib
import errno
import os
import re
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cases as table  # noqa: E402


class Failure(Exception):
    pass


def show(data, limit=400):
    text = repr(data)
    return text if len(text) <= limit else text[:limit] + "..."


WINE_LOCALES = {932: "ja_JP.UTF-8", 1252: "C"}


def case_code_page(case):
    """The Windows code page a case's locale stands for."""
    locale = (case.env or {}).get("LC_ALL", "C.UTF-8")
    return 932 if locale.startswith("ja_JP") else None


def context_for(args, work, executable):
    return table.Context(work=work, platform=args.platform, executable=executable,
                         version=args.version, manual=args.manual,
                         codepage=args.codepage if args.platform == "windows" else None,
                         slow_files=os.path.abspath(args.slow_files) if args.slow_files else "",
                         slow_files_no_unnamed=(os.path.abspath(args.slow_files_no_unnamed)
                                                if args.slow_files_no_unnamed else ""))


def run_case(case, args):
    if case.platforms and args.platform not in case.platforms:
        return "skipped", "not on " + args.platform
    if args.platform == "windows":
        wanted = case_code_page(case)
        if wanted is not None and wanted != args.codepage:
            return "skipped", f"needs code page {wanted}"
    work = tempfile.mkdtemp(prefix="quorle-e2e-")
    try:
        return run_in(case, args, work)
    finally:
        if case.teardown:  # e.g. a file system the case mounted
            case.teardown(context_for(args, work, ""))
        # Cases may leave read-only directories behind.
        for root, dirs, _ in os.walk(work):
            for d in dirs:
                try:
                    os.chmod(os.path.join(root, d), 0o755)
                except OSError:
                    pass
        shutil.rmtree(work, ignore_errors=True)


def run_in(case, args, work):
    command = shlex.split(args.program)
    executable = os.path.abspath(command[-1])
    command[-1] = executable
    if case.executable_name:
        renamed = os.path.join(work, "bin", case.executable_name)
        os.makedirs(os.path.dirname(renamed))
        shutil.copy2(executable, renamed)
        command[-1] = renamed
    for name, data in case.files.items():
        path = os.path.join(work, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    context = context_for(args, work, command[-1])
    if case.setup:
        skip = case.setup(context)
        if skip:
            return "skipped", skip

    env = dict(os.environ)
    for variable in ("LC_ALL", "LC_CTYPE", "LC_COLLATE", "LANG"):
        env.pop(variable, None)
    env.update({"LC_ALL": "C.UTF-8"} if case.env is None else case.env)
    if args.platform == "windows":
        # Under Wine the whole run has one locale, which sets the ANSI code page.
        env["LC_ALL"] = env["LANG"] = WINE_LOCALES[args.codepage]
    prefix = case.run_as(context) if case.run_as else []
    stdin = case.stdin if case.stdin is not None else b""
    stdin_file = None
    if case.stdin_path:
        # os.open, not open(): standard input may be a directory.
        stdin_file = os.open(os.path.join(work, case.stdin_path), os.O_RDONLY)

    def launch():
        if stdin_file is not None:
            os.lseek(stdin_file, 0, os.SEEK_SET)  # from the start again in a second run
        for attempt in range(20):
            try:
                return subprocess.run(
                    prefix + command + list(case.args),
                    input=None if stdin_file is not None else stdin,
                    stdin=stdin_file,
                    stdout=subprocess.PIPE if not case.stdout_path else open(case.stdout_path, "wb"),
                    stderr=subprocess.PIPE,
                    cwd=work,
                    env=env,
                    timeout=args.timeout,
                )
            except OSError as error:
                # A copy of the program just written by one thread can be held open
                # for writing by a child another thread is starting: try again.
                if error.errno != errno.ETXTBSY or attempt == 19:
                    raise
                time.sleep(0.05)

    # A check may run the case again, e.g. to compare two runs.
    context.rerun = launch
    try:
        result = launch()
        problems = []
        expect = case.expected(context)
        problems += compare(expect, result, case, work)
        if case.check:
            problems += case.check(context, result) or []
    finally:
        if stdin_file is not None:
            os.close(stdin_file)
    if problems:
        raise Failure("\n    ".join(problems))
    return "passed", ""


def compare(expect, result, case, work):
    problems = []
    if result.returncode != expect.code:
        problems.append(f"exit code {result.returncode}, expected {expect.code}")
    if expect.stdout is not None and not case.stdout_path and result.stdout != expect.stdout:
        problems.append(f"stdout {show(result.stdout)}\n      expected {show(expect.stdout)}")
    if expect.stderr is None:
        if result.stderr != b"" and expect.code != 1:
            problems.append(f"stderr {show(result.stderr)}, expected nothing")
    elif isinstance(expect.stderr, re.Pattern):
        if not expect.stderr.fullmatch(result.stderr):
            problems.append(f"stderr {show(result.stderr)}\n      expected /{show(expect.stderr.pattern)}/")
    elif result.stderr != expect.stderr:
        problems.append(f"stderr {show(result.stderr)}\n      expected {show(expect.stderr)}")
    for name, data in expect.files.items():
        path = os.path.join(work, name)
        if data is None:
            if os.path.lexists(path):
                problems.append(f"{name} exists, expected it absent")
            continue
        if not os.path.exists(path):
            problems.append(f"{name} is missing")
            continue
        with open(path, "rb") as f:
            got = f.read()
        if got != data:
            problems.append(f"{name} holds {show(got)}\n      expected {show(data)}")
    return problems


@contextlib.contextmanager
def wine_server_held(args):
    """Under Wine, one copy of the program waits on an open standard input for the
    whole run. Wine's server ends as its last client does, and a program started in
    that moment loses its connection ("recvmsg: Connection reset by peer"); with the
    cases between their programs now and then, a long run meets that moment, and the
    waiting copy keeps the server up until the run is over."""
    if args.platform != "windows":
        yield
        return
    env = dict(os.environ)
    env["LC_ALL"] = env["LANG"] = WINE_LOCALES[args.codepage]
    holder = subprocess.Popen(shlex.split(args.program), stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              cwd=tempfile.gettempdir(), env=env)
    # The cases start once a program has run beside it from start to end.
    subprocess.run(shlex.split(args.program), input=b"", stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, cwd=tempfile.gettempdir(), env=env,
                   timeout=args.timeout, check=True)
    try:
        yield
    finally:
        holder.stdin.close()
        holder.wait(timeout=args.timeout)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, help="command line running quorle")
    parser.add_argument("--version", required=True, help="the program's version text")
    parser.add_argument("--manual", required=True, help="the file name of the program's manual")
    parser.add_argument("--platform", default="linux", choices=["linux", "windows"])
    parser.add_argument("--codepage", type=int, default=932, choices=sorted(WINE_LOCALES),
                        help="the ANSI code page of a Windows run")
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--timeout", type=float, default=300)
    parser.add_argument("--slow-files", default="",
                        help="a library that, preloaded, makes every write to a file slow")
    parser.add_argument("--slow-files-no-unnamed", default="",
                        help="the same, also refusing to make unnamed files (O_TMPFILE)")
    parser.add_argument("--filter", default="", help="run only cases whose name holds this")
    args = parser.parse_args()

    cases = [c for c in table.CASES if args.filter in c.name]
    names = [c.name for c in table.CASES]
    duplicated = {n for n in names if names.count(n) > 1}
    if duplicated:
        sys.exit(f"case names used twice: {sorted(duplicated)}")

    counts = {"passed": 0, "failed": 0, "skipped": 0}
    with wine_server_held(args), \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(run_case, c, args): c for c in cases}
        for future in concurrent.futures.as_completed(futures):
            case = futures[future]
            try:
                outcome, note = future.result()
            except Failure as failure:
                outcome, note = "failed", str(failure)
            except Exception:  # a broken case is a failure too, not a crash of the run
                outcome, note = "failed", traceback.format_exc()
            counts[outcome] += 1
            if outcome != "passed":
                print(f"{outcome.upper()}: {case.name}" + (f"\n    {note}" if note else ""), flush=True)
    print(f"{counts['passed']} passed, {counts['failed']} failed, {counts['skipped']} skipped")
    sys.exit(1 if counts["failed"] else 0)


if __name__ == "__main__":
    main()
