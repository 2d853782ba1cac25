#!/usr/bin/env bash
# The Debian package: built by CPack, unpacked into a scratch root (dpkg -x), and the installed command-line
# tool builds the sample document there; the built test is then inspected.
# Usage: package-test.sh CPACK BUILD_DIR SOURCE_DIR
set -euo pipefail
cpack="$1"
build="$2"
source="$3"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/kvpkg-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cpack" --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    fail "cpack"
}
deb="$(ls "$scratch"/out/kvarton_*.deb)"
[ -f "$deb" ] || fail "no .deb"

# Dependencies: the Qt 6 runtime, libbz2 and the sound plug-ins; the office only recommended.
depends="$(dpkg-deb -f "$deb" Depends)"
recommends="$(dpkg-deb -f "$deb" Recommends)"
for p in libqt6core6 libqt6widgets6 libqt6webenginewidgets6 libqt6multimedia6 libbz2 libqt6webenginecore6-bin \
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad; do
    grep -q "$p" <<<"$depends" || fail "Depends lacks $p: $depends"
done
grep -q libreoffice <<<"$depends" && fail "LibreOffice must not be a dependency: $depends"
for p in libreoffice-writer python3-uno; do
    grep -q "$p" <<<"$recommends" || fail "Recommends lacks $p: $recommends"
done

root="$scratch/root"
dpkg -x "$deb" "$root"
for f in usr/bin/Kvarton usr/bin/kvarton-cli usr/share/kvarton/kvarton-help.html usr/share/kvarton/TPTL.dbf \
    usr/share/kvarton/protocol.rtf usr/share/applications/kvarton.desktop \
    usr/share/icons/hicolor/32x32/apps/kvarton.png usr/share/mime/packages/kvarton.xml; do
    [ -f "$root/$f" ] || fail "missing $f"
done
grep -q '^Icon=kvarton$' "$root/usr/share/applications/kvarton.desktop" || fail "desktop entry without the icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$root/usr/share/applications/kvarton.desktop" || fail "desktop entry not valid"
fi
grep -q 'pattern="\*.pkd"' "$root/usr/share/mime/packages/kvarton.xml" || fail "no MIME type for .pkd"
# Stripped: no symbol table in the installed programs.
for p in Kvarton kvarton-cli; do
    if readelf -S "$root/usr/bin/$p" | grep -q '\.symtab\|\.debug_info'; then
        fail "$p is not stripped"
    fi
done

# The installed tool builds the sample in a fresh work folder, with the installed protocol form.
work="$scratch/work"
mkdir -p "$work" "$scratch/tmp"
# The document and the media files it names, side by side.
cp "$source"/examples/sample.docx "$source"/examples/*.png "$source"/examples/*.wav "$work/"
cd "$work"
TMPDIR="$scratch/tmp" "$root/usr/bin/kvarton-cli" build sample.docx --template "$root/usr/share/kvarton/protocol.rtf" \
    >"$scratch/build.log" 2>&1 || {
    cat "$scratch/build.log" >&2
    fail "kvarton-cli build"
}
grep -q "Исполняемый тест создан!" "$scratch/build.log" || fail "no success message: $(cat "$scratch/build.log")"
[ -f TPTL.dbf ] || fail "no settings table in the work folder"
[ -f READYTEST/sample_1 ] || fail "no READYTEST/sample_1"
[ -x READYTEST/sample_1 ] || fail "the built test is not executable"
# The built test is the stripped program with the test appended.
[ "$(stat -c %s READYTEST/sample_1)" -gt "$(stat -c %s "$root/usr/bin/Kvarton")" ] || fail "built test too small"

"$root/usr/bin/kvarton-cli" inspect READYTEST/sample_1 >"$scratch/inspect.log" 2>&1 || {
    cat "$scratch/inspect.log" >&2
    fail "kvarton-cli inspect"
}
grep -q "Тест: " "$scratch/inspect.log" || fail "inspect shows no test: $(cat "$scratch/inspect.log")"
"$root/usr/bin/kvarton-cli" resources READYTEST/sample_1 >"$scratch/res.log" 2>&1 || fail "resources"
grep -q "IMG" "$scratch/res.log" && grep -q "SETT" "$scratch/res.log" && grep -q "PROT" "$scratch/res.log" ||
    fail "resources: $(cat "$scratch/res.log")"
echo "package test passed: $(basename "$deb"), $(stat -c %s READYTEST/sample_1) bytes test"
