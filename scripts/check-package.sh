#!/usr/bin/env bash
# Builds the Debian package and tries what it installs from a scratch root, with the checkout and
# its build folders out of reach: the binary prints its version and its usage with no display at
# all and says so when launched without one, starts on the offscreen platform, reads
# its catalogues from the package, opens an analysis given on its command line and quits on
# SIGTERM; the desktop entry and the AppStream data pass their validators; the MIME types are
# registered and Vantorel's desktop entry is their default application.
set -euo pipefail
cd "$(dirname "$0")/.."
checkout=$(pwd)

make package
deb=$(ls -t build/release/vantorel_*_amd64.deb | head -n 1)
echo "check-package: $deb"
dpkg-deb -f "$deb" Package Version Depends

scratch=$(mktemp -d /tmp/vantorel-package-check.XXXXXX)
trap '[ -n "${KEEP_SCRATCH:-}" ] || rm -rf "$scratch"' EXIT
root="$scratch/root"
dpkg -x "$deb" "$root"
share="$root/usr/share"

fail() { echo "check-package: $*" >&2; exit 1; }

# What the package lays out.
for file in usr/bin/vantorel usr/share/applications/vantorel.desktop usr/share/mime/packages/vantorel.xml \
            usr/share/metainfo/com.vantorel.vantorel.metainfo.xml usr/share/icons/hicolor/scalable/apps/vantorel.svg \
            usr/share/icons/hicolor/48x48/apps/vantorel.png usr/share/icons/hicolor/256x256/apps/vantorel.png \
            usr/share/icons/hicolor/48x48/mimetypes/application-x-vantorel-project.png \
            usr/share/vantorel/resources/l10n/app/en usr/share/vantorel/resources/l10n/app/fr \
            usr/share/vantorel/resources/l10n/core/es; do
    [ -e "$root/$file" ] || fail "the package lacks /$file"
done

desktop-file-validate "$share/applications/vantorel.desktop"
appstreamcli validate --no-net --pedantic "$share/metainfo/com.vantorel.vantorel.metainfo.xml"

# The MIME types and their default application, as the desktop's databases see them once the
# package's triggers have run.
update-mime-database "$share/mime"
update-desktop-database "$share/applications"
for type in application/x-vantorel-project application/x-vantorel-playlist application/x-vantorel-playbook; do
    grep -q "$type" "$share/mime/globs2" || fail "$type is not in the MIME database"
    default=$(env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" \
              XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_DIRS="$share" xdg-mime query default "$type")
    [ "$default" = "vantorel.desktop" ] || fail "the default application of $type is '$default'"
done

# The installed binary, run as a user would: its own home, no display, the checkout hidden.
version=$(sed -n 's/^project(Vantorel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
home="$scratch/home"
mkdir -p "$home" "$scratch/run"
chmod 700 "$scratch/run"
cmake --build build/release --target make_analysis
bundle=$(env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$scratch/run" QT_QPA_PLATFORM=offscreen \
         build/release/tests/make_analysis "$scratch" Check | tail -n 1)
cat > "$scratch/try.sh" <<TRY
set -eu
run() { exec env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$scratch/run" QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "\$@"; }
[ "\$(run "$root/usr/bin/vantorel" --version)" = "Vantorel $version" ] || { echo "--version printed the wrong text"; exit 1; }
# Without any display, as from a terminal on a text console: --help answers, a launch says why it cannot.
bare() { exec env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$scratch/run" LANG=C.UTF-8 "\$@"; }
[ "\$(bare "$root/usr/bin/vantorel" --help | head -n 1)" = "Usage: vantorel [FILE|URL...]" ] || { echo "--help printed no usage"; exit 1; }
[ "\$(bare "$root/usr/bin/vantorel" --version)" = "Vantorel $version" ] || { echo "--version needed a display"; exit 1; }
if (bare "$root/usr/bin/vantorel") > "$scratch/nodisplay.log" 2>&1; then echo "a launch without a display did not fail"; exit 1; fi
grep -q "^vantorel: no display" "$scratch/nodisplay.log" || { cat "$scratch/nodisplay.log"; echo "a launch without a display did not say why"; exit 1; }
run "$root/usr/bin/vantorel" "$bundle" > "$scratch/out.log" 2>&1 &
pid=\$!
log="$home/.local/share/Vantorel/Vantorel/Logs"
for i in \$(seq 1 120); do
    if grep -rqs "screen -> velView\\|project open failed" "\$log"; then break; fi
    kill -0 \$pid 2>/dev/null || break
    sleep 0.5
done
kill -TERM \$pid 2>/dev/null || true
wait \$pid
TRY
hide=()
if unshare -m --propagation private true 2>/dev/null; then
    # A private mount namespace lays an empty folder over the checkout for the run.
    hide=(unshare -m --propagation private sh -c "mount -t tmpfs none '$checkout' && exec sh '$scratch/try.sh'")
else
    echo "check-package: no mount namespace here; the checkout stays visible, the log shows what was read"
    hide=(sh "$scratch/try.sh")
fi
"${hide[@]}" || { cat "$scratch/out.log"; fail "the installed binary did not start, open the analysis and quit"; }
logs=$(find "$home" -name '*.log' -path '*Logs*' | head -n 1)
[ -n "$logs" ] || fail "the installed binary wrote no log"
grep -q "resources: $root/usr/share/vantorel/resources" "$logs" || { cat "$logs"; fail "the catalogues were not read from the package"; }
grep -q "screen -> velView" "$logs" && ! grep -q "project open failed" "$logs" ||
    { cat "$logs"; fail "the analysis given on the command line was not opened"; }
grep -q "app terminating cleanly" "$logs" || { cat "$logs"; fail "SIGTERM did not end the run cleanly"; }
echo "check-package: vantorel $version installs, starts, opens an analysis and quits"
