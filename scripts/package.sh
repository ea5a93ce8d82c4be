#!/usr/bin/env bash
# Builds the Debian package dist/velmora_<version>_<arch>.deb from a clean Release build in
# build-package/. Touches nothing else in the tree.
#
#   bash scripts/package.sh
#
# Environment: VELMORA_PACKAGE_BUILD_DIR and VELMORA_DIST_DIR put the build folder and the
# package elsewhere (the test run builds into a temporary folder). ccache is used when present.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${VELMORA_PACKAGE_BUILD_DIR:-$root/build-package}"
dist="${VELMORA_DIST_DIR:-$root/dist}"

for tool in cmake ninja cpack dpkg-deb dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "package: $tool is missing (bash scripts/setup.sh installs it)" >&2
    exit 1
  fi
done

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

rm -rf "$build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G DEB -B "$build/cpack" >/dev/null)

mkdir -p "$dist"
shopt -s nullglob
debs=("$build"/cpack/velmora_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "package: cpack made no package" >&2
  exit 1
fi
cp "${debs[0]}" "$dist/"
echo "$dist/$(basename "${debs[0]}")"
