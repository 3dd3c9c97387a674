#!/usr/bin/env bash
# The project's two commands, each doing all set-up on a fresh Debian 12 machine (as root):
#   ./dev.sh test          install what is missing, then every check CI runs: the test suite under
#                          AddressSanitizer and UBSan (each program also whole), the multi-threaded
#                          programs under ThreadSanitizer, and every fuzz target a fixed number of runs
#   ./dev.sh run [args]    install what is missing, build optimised, play an example case headless from Java:
#                          by default the beauty case on the drifting synthetic face, writing frame_NNNN.png
#                          and before_after.png (the last frame's input beside its output) to out/frames
#                          (args: --case NAME (beauty), --frames N (30), --size WIDTHxHEIGHT of the synthetic
#                          face (360x640), --input image.png in its place with --landmarks file (190 lines
#                          "x y" in image pixels; without it the face stages have nothing to draw on),
#                          --out folder)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  openjdk-17-jdk-headless
  liblua5.1-0-dev lua5.1 libtolua++5.1-dev
  libcjson-dev libglm-dev liblz4-dev libstb-dev
  libcapnp-dev capnproto libbullet-dev
  libtinygltf-dev liblodepng-dev libtinyexr-dev libjpeg62-turbo-dev
  clang libclang-rt-dev
  # The leak check of the Java-driven tests suppresses the dynamic loader's own blocks by their
  # source files, which only the C library's debug symbols name.
  libc6-dbg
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

# Configures, builds and tests one preset of CMakePresets.json; the tsan and fuzz presets build only
# the programs their tests run.
check_preset() {
  cmake --preset "$1" && cmake --build --preset "$1" -j "$(jobs)" && ctest --preset "$1" -j "$(jobs)"
}

# libFuzzer comes with Clang; a machine without it still runs every other check.
check_fuzz() {
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "clang++ not found: fuzzing skipped"
    return 0
  fi
  check_preset fuzz
}

case "${1:-}" in
  test)
    install_missing
    # Every check runs even after one fails, so that one run shows all that is wrong.
    failed=()
    check_preset asan || failed+=("asan")
    check_preset tsan || failed+=("tsan")
    check_fuzz || failed+=("fuzz")
    if ((${#failed[@]})); then
      echo "FAILED checks: ${failed[*]}" >&2
      exit 1
    fi
    echo "all checks passed"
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
    echo "usage: $0 test | run [--case NAME[,NAME...]] [--frames N] [--size WIDTHxHEIGHT] [--input image.png [--landmarks file]] [--out folder] [--no-cube-shadow] [--physics-debug-mode N] [--tap FRAME,X,Y]... [--clock-step MS]" >&2
    echo "  run plays a case (default beauty; actions, beauty, buttons, cube, drag, gltf_animation, grade, head, hello, model, physics_debug, physics_drop, scene, scene_api, showcase, tap_to_move, trail in examples/cases, or several in turn)" >&2
    echo "  on the drifting synthetic face (default 360x640) or on an image" >&2
    echo "  with its face's 190 landmarks (lines \"x y\", image pixels), writing frame_NNNN.png and" >&2
    echo "  before_after.png (the last frame's input beside its output) to --out (default out/frames)" >&2
    echo "  (each --tap, and each line \"FRAME X Y\" of the case's taps.txt, taps the frame at X, Y (fractions) before" >&2
    echo "  frame FRAME; --clock-step moves the engine's clock MS ms a frame, so that frame n is the same on any machine)" >&2
    exit 2
    ;;
esac
