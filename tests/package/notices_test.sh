#!/usr/bin/env bash
# scripts/third_party_notices.py: references to Debian's licence folder and licences named
# only by their short name come out as full texts; a licence with no text anywhere stops it.
# Usage: notices_test.sh SCRIPT
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Machine-readable: GPL-2+ by reference, Apache-2.0 by short name only (after ", and",
# as SDL writes it), Foo with its text.
cat >"$work/a" <<'TXT'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/

Files: *
Copyright: someone
License: Foo or GPL-2+, and Apache-2.0

Files: gpl/*
Copyright: someone else
License: GPL-2+

License: Foo
 The Foo licence, in full.

License: GPL-2+
 On Debian systems the full text is in /usr/share/common-licenses/GPL-2.
TXT
# Free-form, as older packages write it: the unversioned GPL means its newest version.
printf 'See /usr/share/common-licenses/GPL for the licence.\n' >"$work/b"

python3 "$script" "$work/out" "Notices" "liba=$work/a" "libb=$work/b"
! grep -n /usr/share/common-licenses "$work/out" || fail "a reference left unresolved"
for name in GPL-2 GPL-3 Apache-2.0; do
  grep -qx "Licence text: $name" "$work/out" || fail "no text of $name"
done
grep -q 'Version 2, June 1991' "$work/out" || fail "GPL-2's text is not the real one"
! grep -qx "Licence text: Foo" "$work/out" || fail "Foo's own text was written twice"

printf 'Format: x\n\nFiles: *\nCopyright: c\nLicense: Nonesuch-1.0\n' >"$work/c"
if python3 "$script" "$work/out2" "Notices" "libc=$work/c" 2>"$work/err"; then
  fail "a licence without a text was let through"
fi
grep -q "Nonesuch-1.0" "$work/err" || fail "the error does not name the licence: $(cat "$work/err")"
echo "notices: ok"
