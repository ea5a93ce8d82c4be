#!/usr/bin/env bash
# Installs every Debian package that the build, the programs and the tests need.
# Idempotent: does nothing when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libcpp-httplib-dev zlib1g-dev
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus-daemon
  xvfb xauth fonts-dejavu-core python3-pil x11-utils openbox xdotool
  clang-14 libclang-rt-14-dev
  desktop-file-utils appstream dpkg-dev man-db
  libreoffice-writer-nogui
  libxml2-dev
  nginx openssl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
# nginx is a program the tests and bench_research start themselves, on a port of their own; the
# system service that its package starts is not needed.
for p in "${missing[@]}"; do
  if [ "$p" = nginx ] && command -v systemctl >/dev/null 2>&1 && systemctl is-enabled nginx >/dev/null 2>&1; then
    $SUDO systemctl disable --now nginx >/dev/null 2>&1 || true
  fi
done
