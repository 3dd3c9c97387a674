#!/usr/bin/env bash
# Regenerates the committed outputs of the generator scripts in a scratch folder and fails on any
# difference from the tree, so that a change to a generator or to what it reads cannot leave a
# stale output behind.
#   check_generated.sh <source tree> <scratch folder>
set -euo pipefail
tree=$(cd "$1" && pwd)
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch/main/src/engine/base/data"
cd "$scratch"
# The face model's tables first: the beauty case's images are laid out from them, so they are read
# as regenerated, not as committed.
python3 "$tree/tools/face_model_tables.py" >/dev/null
python3 "$tree/tools/beauty_case_res.py" >/dev/null
python3 "$tree/tools/scene_case_res.py" >/dev/null
python3 "$tree/tools/model_case_res.py" >/dev/null
python3 "$tree/tools/drag_case_res.py" >/dev/null
python3 "$tree/tools/cube_case_models.py" >/dev/null
python3 "$tree/tools/gltf_animation_case_res.py" >/dev/null
python3 "$tree/tools/buttons_case_res.py" >/dev/null
python3 "$tree/tools/physics_drop_case_res.py" >/dev/null
python3 "$tree/tools/head_case_res.py" >/dev/null
python3 "$tree/tools/trail_case_res.py" >/dev/null
python3 "$tree/tools/tap_to_move_case_res.py" >/dev/null
python3 "$tree/tools/scene_api_case_res.py" >/dev/null
python3 "$tree/tools/actions_case_res.py" >/dev/null
python3 "$tree/tools/showcase_case_res.py" >/dev/null
stale=0
# The glTF load fuzz target's corpus also holds seeds of other origins: only the generated ones count.
for output in main/src/engine/base/data/face_model_tables.cpp examples/cases/beauty/res examples/cases/scene/res \
    examples/cases/model/res examples/cases/drag/res examples/cases/cube/res/model examples/cases/gltf_animation/res \
    examples/cases/physics_drop/res examples/cases/head/res/hat.gltf examples/cases/trail/res \
    examples/cases/buttons/res examples/cases/tap_to_move/res examples/cases/scene_api/res \
    examples/cases/actions/res fuzz/corpus/gltf_load_fuzz/animated_* \
    examples/cases/showcase/res/{blush.png,grade.png,knead.json,lips_colour.png,lips_mask.png} \
    examples/cases/showcase/res/{hat.gltf,ground.gltf,box.gltf,particles,texture}; do
  if ! diff -r -q "$tree/$output" "$scratch/$output"; then
    echo "stale: $output differs from what its generator writes now (run the generator from the tree's root)" >&2
    stale=1
  fi
done
exit $stale
