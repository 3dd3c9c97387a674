#!/usr/bin/env bash
# The project's two commands, each doing all set-up on a fresh Debian 12 machine (as root):
#   ./dev.sh test          install what is missing, build under the sanitizers, run every test
#   ./dev.sh run [args]    install what is missing, build optimised, play an example case headless from Java
#                          (args: --case NAME, --frames N, --input image.png, --out folder, --size WIDTHxHEIGHT)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  openjdk-17-jdk-headless
  liblua5.1-0-dev lua5.1 libtolua++5.1-dev
  libcjson-dev libglm-dev liblz4-dev libstb-dev
  libcapnp-dev capnproto libbullet-dev
  libtinygltf-dev liblodepng-dev libtinyexr-dev
)

install_missing() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

jobs() { nproc 2>/dev/null || echo 2; }

case "${1:-}" in
  test)
    install_missing
    cmake --preset asan
    cmake --build --preset asan -j "$(jobs)"
    ctest --preset asan -j "$(jobs)"
    ;;
  run)
    shift
    install_missing
    cmake --preset release
    cmake --build --preset release -j "$(jobs)"
    java -Djava.awt.headless=true -Dlumivo.lib.dir=build/release/main \
      -cp build/release/lumivo-host.jar com.vantrel.ar.lumivo.host.RenderDemo "$@"
    ;;
  *)
    echo "usage: $0 test | run [--case NAME] [--frames N] [--input image.png] [--out folder] [--size WIDTHxHEIGHT]" >&2
    exit 2
    ;;
esac
