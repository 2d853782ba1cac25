#!/usr/bin/env bash
# The one list of Debian packages the project needs to build, test and run.
# Sourced by scripts/run, scripts/test and scripts/test-sanitized; installs only what is missing.
set -euo pipefail

KV_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-multimedia-dev qt6-image-formats-plugins
    qt6-translations-l10n
    libgl-dev libxkbcommon-dev
    libbz2-dev libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth fonts-liberation fonts-dejavu-core
    # Qt Multimedia plays through GStreamer: WAV and MP3 (base, good), MIDI (bad: midiparse and fluiddec,
    # with a General MIDI sound font), video codecs (libav), sound output (alsa, pulseaudio). Without a sound
    # device GStreamer falls back to a silent sink.
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
    gstreamer1.0-alsa gstreamer1.0-pulseaudio timgm6mb-soundfont
    libreoffice-writer-nogui python3-uno
    python3 python3-docx python3-pil
    # The analysis test checks its statistics against an independent computation with numpy.
    python3-numpy
    # /usr/bin/time measures the peak memory in bench/player_start.sh.
    time
    imagemagick xdotool x11-xkb-utils poppler-utils
    # Candidates sit at Russian desktops: the tests also run under ru_RU.UTF-8 (decimal comma), which
    # kv_install_packages generates when the machine lacks it.
    locales
    # ccache keeps rebuilds short.
    ccache
)

# The sanitizer build of the tests (scripts/test-sanitized) also needs clang 14 with its sanitizer runtimes.
KV_SANITIZER_PACKAGES=(clang-14 libclang-rt-14-dev)

# kv_install_packages [EXTRA...]: installs the packages of the list, and the extra ones, that are missing.
kv_install_packages() {
    local missing=()
    local p
    for p in "${KV_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing missing packages: ${missing[*]}"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
    kv_generate_locale
}

# Generates the Russian desktop's locale (ru_RU.UTF-8) when the machine does not have it yet.
kv_generate_locale() {
    if locale -a 2>/dev/null | grep -ix 'ru_RU\.utf-\?8' >/dev/null; then
        return 0
    fi
    echo "Generating the locale ru_RU.UTF-8"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo sed -i 's/^# *\(ru_RU\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    if ! grep -q '^ru_RU\.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
        echo 'ru_RU.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
    fi
    $sudo locale-gen
}

# kv_build [FOLDER [BUILD_TYPE [TARGET...]]]: configures and builds in FOLDER of the repository (build,
# RelWithDebInfo and every target when not given).
kv_build() {
    local root dir type
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    dir="${1:-build}"
    type="${2:-RelWithDebInfo}"
    shift $(($# > 2 ? 2 : $#))
    local targets=()
    local t
    for t in "$@"; do
        targets+=(--target "$t")
    done
    cmake -S "$root" -B "$root/$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" $(kv_launcher)
    cmake --build "$root/$dir" -j "$(nproc)" "${targets[@]}"
}

# Compiles through ccache when it is installed. Paths below the folder that holds the repository are hashed
# relative to the build folder, so that clones and work trees side by side share the cache.
kv_launcher() {
    if command -v ccache >/dev/null; then
        echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
    fi
}
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}"

# kv_build_sanitized: configures and builds build-asan/ of the repository with clang and the address and
# undefined-behaviour sanitizers (KV_SANITIZE): the tests and the programs they start.
kv_build_sanitized() {
    local root
    root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++-14 \
        -DKV_SANITIZE=ON $(kv_launcher)
    cmake --build "$root/build-asan" -j "$(nproc)"
}
