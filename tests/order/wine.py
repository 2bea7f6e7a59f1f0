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


# The ANSI code page Windows gives each language, as Python names it; 1252 for
# the rest, C and POSIX included (Wine makes those en-US).
_CODE_PAGES = {
    "cp874": ["th"], "cp932": ["ja"], "cp936": ["zh"], "cp949": ["ko"],
    "cp1250": ["pl", "cs", "hu", "sk", "sl", "hr", "ro", "bs", "sq"],
    "cp1251": ["ru", "uk", "bg", "be", "mk"], "cp1253": ["el"], "cp1254": ["tr", "az"],
    "cp1255": ["he"], "cp1256": ["ar", "fa", "ur"], "cp1257": ["lt", "lv", "et"],
    "cp1258": ["vi"],
}


# Where a language's countries differ: Chinese is written in the traditional
# characters' code page in these.
_COUNTRY_CODE_PAGES = {"zh_TW": "cp950", "zh_HK": "cp950", "zh_MO": "cp950"}


def code_page(locale):
    country = _COUNTRY_CODE_PAGES.get(locale.split(".")[0].split("@")[0])
    if country:
        return country
    language = locale.split("_")[0].split(".")[0]
    return next((page for page, languages in _CODE_PAGES.items() if language in languages),
                "cp1252")


def windows_locale(locale):
    """The POSIX locale Wine is started under: the same language, in UTF-8."""
    if locale in ("C", "POSIX") or locale.startswith(("C.", "POSIX.")):
        return "C"
    return locale.split(".")[0].split("@")[0] + ".UTF-8"
