#!/usr/bin/env bash
# Builds the Debian package from this build folder (cpack, as scripts/package.sh does from its
# own Release build), checks its control fields and files, unpacks it into a temporary root and
# runs the unpacked programs from there. Nothing is installed on the machine.
#   check_package.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
src="$1" build="$2" version="$3"
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/setup.sh installs it)"
done
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/cpack" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack failed"; }
arch="$(dpkg --print-architecture)"
deb="$tmp/cpack/velmora_${version}_${arch}.deb"
[ -f "$deb" ] || { ls "$tmp/cpack" >&2; fail "no package named velmora_${version}_${arch}.deb"; }

# Control fields: the dependencies come from dpkg-shlibdeps.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = velmora ] || fail "package name is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version is $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "package architecture is $(field Architecture)"
[ "$(field Suggests)" = "libreoffice-writer | abiword" ] || fail "Suggests is '$(field Suggests)'"
depends="$(field Depends)"
for lib in libqt6core6 libqt6network6 libc6 libstdc++6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

# Files.
contents="$(dpkg-deb --contents "$deb" | awk '{print $6}')"
expect=(
  ./usr/bin/velmora-cli
  ./usr/bin/velmora-searchd
  ./usr/share/velmora/corpus/
  ./usr/share/velmora/help/index.html
  ./usr/share/man/man1/velmora-cli.1.gz
  ./usr/share/man/man1/velmora-searchd.1.gz
)
if [ -x "$build/velmora" ]; then
  expect+=(
    ./usr/bin/velmora
    ./usr/share/velmora/images/background.gif
    ./usr/share/velmora/images/background@2x.gif
    ./usr/share/velmora/images/velmora-64.png
    ./usr/share/applications/velmora.desktop
    ./usr/share/metainfo/org.velmora.Velmora.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/velmora.svg
    ./usr/share/icons/hicolor/64x64/apps/velmora.png
    ./usr/share/icons/hicolor/128x128/apps/velmora.png
    ./usr/share/icons/hicolor/256x256/apps/velmora.png
  )
fi
for path in "${expect[@]}"; do
  grep -qxF -- "$path" <<<"$contents" || fail "the package lacks $path"
done
grep -qE '^\./usr/share/velmora/corpus/.+\.html$' <<<"$contents" || fail "the package holds no demo page"
stray="$(grep -vE '^\./$|^\./usr/' <<<"$contents" || true)"
[ -z "$stray" ] || fail "files outside /usr: $stray"
grep -q '/\.\./\|draw_images\|\.in$' <<<"$contents" && fail "the package holds build or source files"

# The unpacked programs run from their own folder and find their data beside it.
root="$tmp/root"
dpkg-deb -x "$deb" "$root"
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share"
export XDG_RUNTIME_DIR="$tmp/run" TMPDIR="$tmp"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
[ "$("$root/usr/bin/velmora-cli" --version)" = "velmora-cli $version" ] || fail "velmora-cli --version"
"$root/usr/bin/velmora-cli" --help | grep -q "usage: velmora-cli" || fail "velmora-cli --help"
"$root/usr/bin/velmora-searchd" --version | grep -qF "$version" || fail "velmora-searchd --version"
if [ -x "$root/usr/bin/velmora" ]; then
  QT_QPA_PLATFORM=offscreen "$root/usr/bin/velmora" --version | grep -qF "$version" || fail "velmora --version"
fi
out="$("$root/usr/bin/velmora-cli" research --backend demo --limit 50 "green tea")" ||
  fail "the unpacked velmora-cli research --backend demo failed"
count="$(sed -n 's/^Sentences (\([0-9]*\)):$/\1/p' <<<"$out")"
[ -n "$count" ] && [ "$count" -gt 0 ] || fail "the unpacked velmora-cli found no sentences: $out"
for page in velmora-cli velmora-searchd; do
  MANWIDTH=80 man -l "$root/usr/share/man/man1/$page.1.gz" >/dev/null 2>&1 || fail "man cannot open $page.1"
done
echo "package $(basename "$deb") builds and its programs run unpacked ($count sentences on green tea)"
