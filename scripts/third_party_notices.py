#!/usr/bin/env python3
"""Writes one third-party notices file from the copyright files of the libraries a
download carries, with the full text of every licence they name:

    third_party_notices.py [--crlf] OUT TITLE NAME=FILE...

Debian's copyright files point to /usr/share/common-licenses/ for the long licences, which a
Windows user (or anyone holding only the zip) does not have: each such reference is
replaced by a pointer to the text, which follows at the end of the file. A machine-readable
copyright file may also name a licence by its short name only; its text comes from
/usr/share/common-licenses/ or, for the short ones Debian does not keep there, from
packaging/licenses/. A licence named with no text anywhere stops the build.
"""
import os
import re
import sys

COMMON = "/usr/share/common-licenses"
OWN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "licenses")
REF = re.compile(re.escape(COMMON) + r"/([A-Za-z0-9+_-]+(?:\.[0-9]+)*)")
RULE = "=" * 78

# Short names that mean a text kept under another name.
ALIASES = {"expat": "MIT", "bsd-3-clause": "BSD-3-Clause", "zlib": "Zlib", "isc": "ISC",
           "bsl-1.0": "BSL-1.0", "ofl-1.1": "OFL-1.1", "sil-ofl-1.1": "OFL-1.1"}


def common_name(name):
    """The file in /usr/share/common-licenses a reference or short name means, or None."""
    base = name.rstrip("+")
    for candidate in (base, base.upper()):
        path = os.path.join(COMMON, candidate)
        if os.path.isfile(path):
            # GPL and LGPL are links to the newest version: name that version.
            return os.path.basename(os.path.realpath(path))
    return None


def own_name(name):
    base = ALIASES.get(name.lower().rstrip("+"), name.rstrip("+"))
    for entry in os.listdir(OWN) if os.path.isdir(OWN) else []:
        if entry.lower() == base.lower() + ".txt":
            return entry[:-4]
    return None


def paragraphs(text):
    """The paragraphs of a machine-readable copyright file as lists of (field, first, body)."""
    out = []
    for block in re.split(r"\n[ \t]*\n", text):
        fields = []
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and fields:
                fields[-1][2].append(line)
            elif ":" in line and not line.startswith("#"):
                key, value = line.split(":", 1)
                fields.append((key.strip().lower(), value.strip(), []))
        if fields:
            out.append(fields)
    return out


def names_without_text(text):
    """Licence short names used in a machine-readable file that no paragraph gives a text for."""
    if not text.startswith("Format:"):
        return []
    defined, used = set(), []
    for para in paragraphs(text):
        keys = {f[0] for f in para}
        for key, first, body in para:
            if key != "license" or not first:
                continue
            if any(line.strip() not in ("", ".") for line in body):
                defined.add(first.lower())
                # A standalone paragraph defines its name; one inside Files has its own text.
                if "files" in keys:
                    break
            elif "files" in keys:
                used.append(first)
    missing = []
    for synopsis in used:
        if synopsis.lower() in defined:
            continue
        # "A or B, and C": the names between commas, "or" and "and".
        for part in re.split(r"\s*,\s*(?:(?:or|and)\s+)?|\s+(?:or|and)\s+", synopsis, flags=re.I):
            part = re.sub(r"\s+with\s+.*exception$", "", part.strip(), flags=re.I)
            if part and part.lower() not in defined and part not in missing:
                missing.append(part)
    return missing


def main():
    args = sys.argv[1:]
    crlf = bool(args) and args[0] == "--crlf"
    if crlf:
        args = args[1:]
    if len(args) < 3:
        sys.exit("usage: third_party_notices.py [--crlf] OUT TITLE NAME=FILE...")
    out_path, title, pairs = args[0], args[1], args[2:]
    texts = {}  # licence name -> (file, why)
    sections = []
    problems = []
    for pair in pairs:
        name, _, path = pair.partition("=")
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for short in names_without_text(text):
            known = common_name(short)
            if known:
                texts.setdefault(known, os.path.join(COMMON, known))
                continue
            own = own_name(short)
            if own:
                texts.setdefault(own, os.path.join(OWN, own + ".txt"))
                continue
            problems.append(f"{name} ({path}) names the licence {short!r} without its text")

        def resolve(match):
            known = common_name(match.group(1))
            if not known:
                problems.append(f"{name} ({path}) points to {match.group(0)}, which does not exist")
                return match.group(0)
            texts.setdefault(known, os.path.join(COMMON, known))
            return f"[the licence text \"{known}\" at the end of this file]"

        sections.append((name, REF.sub(resolve, text)))
    if problems:
        sys.exit("third_party_notices.py:\n  " + "\n  ".join(problems))

    lines = [title, "=" * len(title), "",
             "The programs contain the libraries below. Each section is the library's copyright",
             "notice as its Debian package ships it; the licences these notices name follow",
             "in full at the end of this file.", "", "Libraries:"]
    lines += [f"  {name}" for name, _ in sections]
    lines += ["", "Licence texts:"] + ([f"  {name}" for name in sorted(texts)] or ["  (all within the notices)"]) + [""]
    for name, text in sections:
        lines += [RULE, name, RULE, "", text.rstrip("\n"), ""]
    for name in sorted(texts):
        with open(texts[name], encoding="utf-8", errors="replace") as f:
            body = f.read()
        lines += [RULE, f"Licence text: {name}", RULE, "", body.rstrip("\n"), ""]
    data = "\n".join(lines) + "\n"
    if crlf:
        data = data.replace("\n", "\r\n")
    with open(out_path, "w", encoding="utf-8", newline="") as f:
        f.write(data)


if __name__ == "__main__":
    main()
