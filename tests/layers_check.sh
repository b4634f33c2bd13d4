#!/bin/sh
# The layers of the code run one way: no file includes the header of a unit
# in a layer above its own. A unit is named by its file stem (include/NAME.h
# beside src/FOLDER/NAME.cpp) and takes the layer of its folder; every header
# belongs to a unit. In src/platform, NAME-posix.cpp and NAME-win32.cpp are
# each system's source of the unit NAME.
#   layers_check.sh SOURCE_DIR
set -eu
cd "$1"
layer_of_folder() {
  case $1 in
    platform) echo 0 ;;
    output | util | sections | document) echo 1 ;;
    command_line | settings | listing | lookup | search | display) echo 2 ;;
    driver) echo 3 ;;
    *) echo "layers: src/$1 belongs to no layer" >&2; exit 1 ;;
  esac
}
# The unit a file belongs to: its stem, without the system's suffix.
unit_of() {
  stem=${1##*/}
  stem=${stem%.*}
  case $stem in
    *-posix | *-win32)
      case $1 in
        src/platform/*) ;;
        *) echo "layers: $1: only the platform's files are per system" >&2; exit 1 ;;
      esac
      stem=${stem%-*} ;;
  esac
  echo "$stem"
}
units=$(mktemp)
trap 'rm -f "$units"' EXIT
for f in src/*/*.cpp src/*/*.h; do
  folder=${f#src/}
  folder=${folder%%/*}
  # Assigned first, so that a file that belongs nowhere stops the check.
  unit=$(unit_of "$f")
  layer=$(layer_of_folder "$folder")
  echo "$unit $layer" >> "$units"
done
for h in include/*.h; do
  stem=${h##*/}
  grep -q "^${stem%.h} " "$units" || { echo "layers: $h has no source in src/" >&2; exit 1; }
done
status=0
for f in src/*/*.cpp src/*/*.h include/*.h; do
  unit=$(unit_of "$f")
  own=$(awk -v u="$unit" '$1 == u { print $2; exit }' "$units")
  for header in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f"); do
    name=${header##*/}
    used=$(awk -v u="${name%.h}" '$1 == u { print $2; exit }' "$units")
    if [ -n "$used" ] && [ "$used" -gt "$own" ]; then
      echo "layers: $f (layer $own) includes $header (layer $used)"
      status=1
    fi
  done
done
exit $status
