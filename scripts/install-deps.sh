#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the application and the tests need.
# Installs only what is missing; safe to run any number of times.
set -euo pipefail

packages=(
    # toolchain
    g++ cmake ninja-build pkg-config make ccache git mold python3
    # the uncalled-function check reads the sources through ctags
    universal-ctags
    # Qt 6 Widgets, SVG, OpenGL widgets, translation tools
    qt6-base-dev qt6-svg-dev libqt6opengl6-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    # Qt's own texts (file dialogs, standard buttons) in French and Spanish
    qt6-translations-l10n
    # WebP and TIFF pictures for slides
    qt6-image-formats-plugins
    # HEIC pictures and PDF pages for slides
    libheif-dev libpoppler-qt6-dev
    libgl-dev libglx-mesa0 libgl1-mesa-dri
    # playback and media processing; the ffmpeg program makes test media
    libmpv-dev ffmpeg
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
    libavfilter-dev libavdevice-dev
    # person segmentation for cut-out players (HOG people detector, GrabCut)
    libopencv-imgproc-dev libopencv-objdetect-dev
    # data, text, network
    libsqlite3-dev sqlite3 nlohmann-json3-dev libpugixml-dev zlib1g-dev libssl-dev
    libcurl4-openssl-dev libcpp-httplib-dev libicu-dev libfmt-dev uuid-dev libre2-dev
    # the core's playlist movie lays out and draws its caption bars
    libpango1.0-dev libcairo2-dev
    # keyboard layouts (the unshifted character of a key)
    libxkbcommon-dev
    # the account's secrets in the desktop keyring; the tests start a keyring of their own
    libsecret-1-dev gnome-keyring dbus-daemon
    # tests and benchmarks
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    # desktop: icon theme, virtual display for running the app without a screen
    breeze-icon-theme xvfb xauth dbus-x11 fonts-dejavu-core
    # a second monitor on the virtual display, to try presenting to an audience screen
    x11-xserver-utils
    # the Debian package (make package) and the checks of what it installs
    dpkg-dev file desktop-file-utils appstream xdg-utils shared-mime-info
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
