#!/usr/bin/env bash
# The layer check on a tiny tree (tests/fixtures/layers), as given and with one change per case:
# each case names the change, the exit status the check must give and a text its output must hold.
#   check_layers_test.sh <tools/check_layers.sh> <fixture tree>
set -uo pipefail
check=$1
fixture=$2

# name | change, run inside a fresh copy of the tree | status | expected text
cases=(
  "the tree as given passes, peers including each other|:|0|10 includes checked, all run down the table"
  "a lower layer including a higher one fails at its file and line|echo '#include \"engine/top/top.h\"' >> main/src/engine/low/low.h|1|main/src/engine/low/low.h:2: low (layer 2) includes \"engine/top/top.h\" of top (layer 4), a higher layer"
  "the innermost folder of the table decides a file's row|echo '#include \"engine/top/top.h\"' >> platforms/Android/jni/egl_backend/backend.h|1|platforms/Android/jni/egl_backend/backend.h:2: platforms/Android/jni/egl_backend (layer 2)"
  "the host stand-ins include nothing above them|echo '#include \"egl_backend/backend.h\"' >> platforms/host/include/host/host.h|1|platforms/host/include/host/host.h:2:"
  "binding packages are checked as sources|echo '\$#include \"engine/top/top.h\"' > main/src/engine/low/low.pkg|1|main/src/engine/low/low.pkg:1:"
  "an include of a folder no row holds fails|echo '#include \"engine/nowhere/x.h\"' >> main/src/engine/top/top.cpp|1|main/src/engine/top/top.cpp:4: includes \"engine/nowhere/x.h\", which no row of the layer table holds"
  "a source folder no row holds fails|mkdir -p main/src/engine/stray && : > main/src/engine/stray/stray.cpp|1|main/src/engine/stray/stray.cpp: no row of the layer table in README.md holds this folder"
  "a tree without the table cannot be checked|echo '# no table' > README.md|2|no layer table"
)

failures=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name change status expected <<<"$entry"
  tree=$(mktemp -d)
  cp -R "$fixture"/. "$tree"
  (cd "$tree" && eval "$change")
  output=$(bash "$check" "$tree" 2>&1)
  actual=$?
  rm -rf "$tree"
  if [[ $actual == "$status" && $output == *"$expected"* ]]; then
    echo "ok      $name"
  else
    echo "FAILED  $name: status $actual (want $status), output:"
    echo "$output" | sed 's/^/        /'
    ((++failures))
  fi
done
((failures == 0))
