#!/usr/bin/env bash
# The desktop entry, the AppStream metainfo and the man pages as the build installs them:
# each passes its validator, and the man pages render without a warning.
#   check_desktop_files.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
src="$1" build="$2" version="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/setup.sh installs it)"
done

desktop-file-validate "$src/src/app/velmora.desktop" || fail "velmora.desktop does not validate"

metainfo="$build/packaging/org.velmora.Velmora.metainfo.xml"
[ -f "$metainfo" ] || fail "$metainfo was not written"
appstreamcli validate --no-net "$metainfo" || fail "the metainfo does not validate"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo names no release $version"
grep -q '<launchable type="desktop-id">velmora.desktop</launchable>' "$metainfo" ||
  fail "the metainfo does not launch velmora.desktop"

for page in velmora-cli velmora-searchd; do
  gz="$build/packaging/$page.1.gz"
  [ -f "$gz" ] || fail "$gz was not written"
  # man -l renders the page; --warnings makes groff report bad requests and escapes.
  out="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$gz" 2>&1 >/dev/null)" || fail "man cannot open $page.1"
  [ -z "$out" ] || fail "$page.1 renders with warnings: $out"
  text="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$gz" 2>/dev/null)"
  grep -q "^NAME" <<<"$text" || fail "$page.1 has no NAME section"
  grep -q -- "--version" <<<"$text" || fail "$page.1 does not document --version"
  grep -q "Velmora $version" <<<"$text" || fail "$page.1 does not carry version $version"
done
echo "desktop entry, metainfo and man pages validate"
