#!/usr/bin/env bash
# systemd-analyze verify on the user units as built, their programs taken from this build:
# any complaint, even one systemd only warns about (an unknown key), fails the test.
# Usage: verify_units.sh UNIT_DIR BIN_DIR. Exits 77 (skipped) where it cannot run.
set -uo pipefail
units=$1 bin=$2
command -v systemd-analyze >/dev/null || { echo "skipped: systemd-analyze is not installed (Debian package systemd)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/run"
for f in "$units"/*.service; do
  name=$(basename "$f")
  sed "s|^ExecStart=[^ ]*/|ExecStart=$bin/|" "$f" >"$work/$name"
done
# A template is checked through its instances.
for t in "$work"/*@.service; do
  [ -e "$t" ] || continue
  for i in A B; do cp "$t" "${t%@.service}@$i.service"; done
  rm "$t"
done
cd "$work"
out=$(XDG_RUNTIME_DIR=$work/run systemd-analyze --user verify ./*.service 2>&1)
rc=$?
if grep -q "Failed to initialize manager" <<<"$out"; then
  echo "skipped: systemd-analyze cannot start a user manager here: $out"
  exit 77
fi
[ -n "$out" ] && echo "$out"
[ $rc -eq 0 ] && [ -z "$out" ] || { echo "systemd-analyze verify failed"; exit 1; }
# The template hands its instance to --unit, so A and B keep separate configurations.
grep -q -- '--unit %i' "$units/vantrel-ostra@.service" || { echo "vantrel-ostra@.service does not pass %i to --unit"; exit 1; }
echo "units verified: $(ls "$work"/*.service | xargs -n1 basename | tr '\n' ' ')"
