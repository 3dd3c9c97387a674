#!/usr/bin/env bash
# Checks that the project's includes run down the layer table of README.md ("Layers"): a source file
# may include files of its own row and of the rows above it, never of a row below. Every source
# folder must sit in some row.
#   tools/check_layers.sh [tree, default: this repository]
# Prints one line per offence as "file:line: ..." and exits 1; exits 0 when there is none and 2
# when the table cannot be read.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# "layer path" per folder of the table; a folder not starting with platforms/ is under main/src/engine.
table=$(awk -F'|' '
  /^\| *[0-9]+ *\|/ {
    layer = $2
    gsub(/ /, "", layer)
    count = split($3, parts, "`")
    for (i = 2; i <= count; i += 2) {
      path = parts[i]
      sub(/\/$/, "", path)
      if (path !~ /^platforms\//) path = "main/src/engine/" path
      print layer, path
    }
  }' README.md 2>/dev/null || true)
if [[ -z "$table" ]]; then
  echo "README.md: no layer table (rows \"| <layer> | \`folder\`, ... | ... |\")" >&2
  exit 2
fi

sources=$(find main/src/engine platforms -type f \
  \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.pkg' \) \
  2>/dev/null | sort)

# Each source as "file <path>", then each project include as "<path>:<line>:<text>".
{
  sed 's/^/file /' <<<"$sources"
  if [[ -n "$sources" ]]; then
    xargs grep -nHE '^[[:space:]]*\$?#[[:space:]]*include[[:space:]]*"(engine|egl_backend|host)/' <<<"$sources" || true
  fi
} | awk -v table="$table" '
  BEGIN {
    rows = split(table, lines, "\n")
    for (i = 1; i <= rows; ++i) {
      split(lines[i], field, " ")
      layer[i] = field[1] + 0
      folder[i] = field[2]
    }
    offences = 0
    includes = 0
  }
  # The row of the longest table folder that holds the path; 0 for none.
  function row_of(path,   i, best, length_best) {
    best = 0
    length_best = -1
    for (i = 1; i <= rows; ++i) {
      if ((path == folder[i] || index(path, folder[i] "/") == 1) && length(folder[i]) > length_best) {
        best = i
        length_best = length(folder[i])
      }
    }
    return best
  }
  # Table folders are named as the table names them.
  function name(row,   text) {
    text = folder[row]
    sub(/^main\/src\/engine\//, "", text)
    return text
  }
  function offence(text) {
    print text
    ++offences
  }
  $1 == "file" {
    if (!row_of($2)) offence($2 ": no row of the layer table in README.md holds this folder")
    next
  }
  {
    colon = index($0, ":")
    file = substr($0, 1, colon - 1)
    rest = substr($0, colon + 1)
    line = substr(rest, 1, index(rest, ":") - 1)
    included = rest
    sub(/^[^"]*"/, "", included)
    sub(/".*$/, "", included)
    if (included ~ /^engine\//) target = "main/src/" included
    else if (included ~ /^egl_backend\//) target = "platforms/Android/jni/" included
    else target = "platforms/host/include/" included
    ++includes
    from = row_of(file)
    to = row_of(target)
    if (!from) next  # already named as a file outside the table
    if (!to) {
      offence(file ":" line ": includes \"" included "\", which no row of the layer table holds")
    } else if (layer[to] > layer[from]) {
      offence(file ":" line ": " name(from) " (layer " layer[from] ") includes \"" included "\" of " \
              name(to) " (layer " layer[to] "), a higher layer")
    }
  }
  END {
    if (offences) {
      print offences " include(s) or folder(s) against the layer table of README.md" > "/dev/stderr"
      exit 1
    }
    print "layers: " includes " includes checked, all run down the table"
  }'
