#!/usr/bin/env bash
# Installs the Debian packages the client, its tools and its tests need, when missing.
# Usage: scripts/deps.sh [build|run|test]   (each level includes the ones before it)
set -euo pipefail
level=${1:-test}

build_pkgs=(build-essential ccache cmake ninja-build pkg-config libglib2.0-dev-bin libgtk-3-dev
  libwebkit2gtk-4.1-dev libx11-dev libxext-dev libsoup-3.0-dev libtinyxml2-dev libsodium-dev libjson-glib-dev
  fonts-noto-cjk fonts-dejavu-core)
run_pkgs=(xvfb openbox xcompmgr trayer xdotool imagemagick x11-utils xauth dbus-x11 curl
  xdg-utils libgl1-mesa-dri at-spi2-core)
# clang and its runtimes build the fuzz targets (libFuzzer, ASan, UBSan); llvm-14 brings
# the symbolizer that names the frames of a report.
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev desktop-file-utils iproute2
  clang-14 libclang-rt-14-dev llvm-14)

pkgs=("${build_pkgs[@]}")
case "$level" in
  build) ;;
  run) pkgs+=("${run_pkgs[@]}") ;;
  test) pkgs+=("${run_pkgs[@]}" "${test_pkgs[@]}") ;;
  *) echo "usage: $0 [build|run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}" >&2
if [[ $(id -u) -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
