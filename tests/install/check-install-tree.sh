#!/usr/bin/env bash
# Installs the build into a staging folder (DESTDIR, prefix /usr) and checks what lands there:
# exactly the app, its desktop entry, icons, metadata, manual page and package documents, named by
# the application id; the desktop entry and the metadata pass their validators; the entry's
# Exec, Icon and StartupWMClass lead to what is installed; the metadata's release is the version
# the installed app prints.
# Usage: check-install-tree.sh <build folder> <application id> <X11 window class>
set -euo pipefail
build=$1
id=$2
wm_class=$3
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
cd "$stage"

expected=(
  usr/bin/trevanto
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  "usr/share/icons/hicolor/scalable/apps/$id.svg"
  usr/share/man/man1/trevanto.1.gz
  usr/share/doc/trevanto/copyright
  usr/share/doc/trevanto/changelog.gz
)
for size in 16 24 32 48 64 128 256 512; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done
# Exactly these files: nothing of the tests, the benchmarks or the demo world.
diff <(printf '%s\n' "${expected[@]}" | sort) <(find . -type f -printf '%P\n' | sort) ||
  fail "the install tree differs from the list above (< expected, > installed)"
[ -x usr/bin/trevanto ] || fail "usr/bin/trevanto is not executable"

for size in 16 24 32 48 64 128 256 512; do
  png="usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  # The PNG's header: the signature, then the width and height of its IHDR chunk.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x${height}, not ${size}x${size}"
done

desktop="usr/share/applications/$id.desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
value() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(value Exec)" = "trevanto %u" ] || fail "Exec is '$(value Exec)'"
[ "$(value Icon)" = "$id" ] || fail "Icon is '$(value Icon)'"
[ "$(value StartupWMClass)" = "$wm_class" ] || fail "StartupWMClass is '$(value StartupWMClass)'"
[ "$(value Categories)" = "AudioVideo;Video;Player;" ] || fail "Categories is '$(value Categories)'"
for key in Name GenericName Comment Keywords; do [ -n "$(value "$key")" ] || fail "no $key"; done

metainfo="usr/share/metainfo/$id.metainfo.xml"
out=$(appstreamcli validate --no-net --explain "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metadata launches no $id.desktop"

version=$(usr/bin/trevanto --version) || fail "trevanto --version failed"
[[ "$version" =~ ^trevanto\ ([0-9.]+)$ ]] || fail "trevanto --version printed '$version'"
grep -q "<release version=\"${BASH_REMATCH[1]}\"" "$metainfo" || fail "no release ${BASH_REMATCH[1]} in the metadata"

zcat usr/share/man/man1/trevanto.1.gz | grep -q '^\.TH TREVANTO 1 ' || fail "the manual page has no .TH line"
echo "install tree: ${#expected[@]} files, validators passed"
