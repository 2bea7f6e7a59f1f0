"""Running the Windows programs under the project's Wine prefix in a given locale."""
import functools
import os
import shlex
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINE_ENV = os.path.join(ROOT, "scripts", "wine-env.sh")
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")


def command(program):
    """The command line running a Windows program of the build tree under Wine."""
    return shlex.join([WINE_RUN, os.path.join(ROOT, program)])


@functools.lru_cache(maxsize=None)
def _locale_path(locale):
    # Made usable before a shell starts under it, so that no shell warns it is missing.
    result = subprocess.run(
        ["bash", "-c", '. "$1" && quorle_use_locales "$2" && printf %s "${LOCPATH:-}"', "bash",
         WINE_ENV, locale],
        env=dict(_without_locale(os.environ), LC_ALL="C"), capture_output=True, check=True)
    return result.stdout.decode()


def _without_locale(env):
    return {k: v for k, v in env.items() if not k.startswith("LC_") and k not in ("LANG", "LOCPATH")}


def environment(locale):
    """The environment for a run whose Windows user locale and ANSI code page follow `locale`."""
    env = dict(_without_locale(os.environ), LC_ALL=locale, LANG=locale)
    path = _locale_path(locale)
    if path:
        env["LOCPATH"] = path
    return env
