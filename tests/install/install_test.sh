#!/usr/bin/env bash
# Installs the build to a fresh prefix and starts the installed programs
# from it with a clean environment: the designer prints the installed
# sample to a PDF, the thumbnailer makes a PNG of it, the print manager
# answers --help. The desktop entry and the MIME description are checked by
# the desktop's own validators when they are installed.
#   install_test.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build="$1"
src="$2"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
prefix="$root/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
mkdir -p "$root/home"
# Nothing of the build's environment but the sanitizers' settings.
clean=(env -i "HOME=$root/home" "PATH=/usr/bin:/bin")
for v in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
  if [ -n "${!v:-}" ]; then clean+=("$v=${!v}"); fi
done
fail() { echo "install test: $*" >&2; exit 1; }

# Nothing installed looks for its libraries in the build folder.
while IFS= read -r -d '' f; do
  if [ "$(head -c 4 "$f" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ]; then
    runpath="$(readelf -d "$f" | sed -n 's/.*R\(UN\)\{0,1\}PATH.*\[\(.*\)\]/\2/p')"
    case ":$runpath:" in *:/*) fail "$f looks for libraries outside its folder: $runpath" ;; esac
  fi
done < <(find "$prefix/lib/korvaline" -type f -print0)

for p in kvl kvthumbnail kvprnsvr; do
  [ -x "$prefix/bin/$p" ] || fail "bin/$p is not installed"
done
# The sample with the merge source and adaptive design beside it.
cp -r "$prefix/share/korvaline/samples" "$root/samples"
sample="$root/samples/summer.kvd"
"${clean[@]}" bash "$src/tools/print-sample.sh" "$prefix/bin" "$sample" 1 "$root/summer.pdf" ||
  fail "the installed designer did not print the sample"
head -c 5 "$root/summer.pdf" | grep -q '%PDF-' || fail "the print is no PDF"
"${clean[@]}" "$prefix/bin/kvthumbnail" -s 128 "$sample" "$root/thumb.png" ||
  fail "the installed thumbnailer did not start or failed"
[ "$(head -c 8 "$root/thumb.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the thumbnail is no PNG"
"${clean[@]}" "$prefix/bin/kvprnsvr" --help >/dev/null || fail "the installed print manager did not start"

for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/korvaline.png"
  [ -f "$icon" ] || fail "no ${size}px icon"
  python3 - "$icon" "$size" <<'PY' || fail "the ${size}px icon is not ${size} pixels square"
import struct, sys
b = open(sys.argv[1], 'rb').read(24)
w, h = struct.unpack('>II', b[16:24])
sys.exit(0 if b[:8] == b'\x89PNG\r\n\x1a\n' and w == h == int(sys.argv[2]) else 1)
PY
done
entry="$prefix/share/applications/korvaline.desktop"
grep -qx "Exec=$prefix/bin/kvl %F" "$entry" || fail "the desktop entry does not start the installed designer"
grep -q "$prefix/bin/kvthumbnail -s" "$prefix/share/thumbnailers/korvaline.thumbnailer" ||
  fail "the thumbnailer entry does not name the installed thumbnailer"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
fi
if command -v xmllint >/dev/null; then
  xmllint --noout "$prefix/share/mime/packages/korvaline.xml" || fail "the MIME description is not well-formed"
fi
