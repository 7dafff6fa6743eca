#!/usr/bin/env bash
# Checks that no room library of a layer uses a symbol that a room it may not use defines: the
# rooms' link lists run one way, and a static library does not stop a lower room from calling
# into a higher one on its own (the final link may still find the symbol).
#   check-room-links.sh <nm> <room>=<library file>=<rooms it may use, comma-separated> ...
# Prints one line per fault and fails when there is any.
set -euo pipefail
nm=$1
shift
declare -A library uses
rooms=()
for entry in "$@"; do
  IFS='=' read -r room file used <<<"$entry"
  rooms+=("$room")
  library[$room]=$file
  uses[$room]=$used
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for room in "${rooms[@]}"; do
  # Strong definitions only: an inline function or a template is defined in every room that uses it.
  "$nm" -g --defined-only "${library[$room]}" | awk 'NF == 3 && $2 ~ /^[TDBRGS]$/ { print $3 }' | sort -u >"$work/$room.defined"
  "$nm" -g --undefined-only "${library[$room]}" | awk 'NF >= 2 && $(NF - 1) == "U" { print $NF }' | sort -u >"$work/$room.undefined"
done
faults=0
for room in "${rooms[@]}"; do
  for other in "${rooms[@]}"; do
    [ "$other" = "$room" ] && continue
    case ",${uses[$room]}," in *",$other,"*) continue ;; esac
    while read -r symbol; do
      echo "$room uses $(c++filt "$symbol") of $other, a room it may not use"
      faults=$((faults + 1))
    done < <(comm -12 "$work/$room.undefined" "$work/$other.defined")
  done
done
if [ "$faults" -gt 0 ]; then
  echo "$faults symbol(s) used against the rooms' order"
  exit 1
fi
echo "${#rooms[@]} rooms: each uses symbols of its own room and of the rooms it may use only"
