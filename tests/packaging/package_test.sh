#!/bin/bash
# The Debian package, from a built tree to a running program:
#   package_test.sh build BUILD_DIR OUT_DIR
#       builds the package with CPack into OUT_DIR (a fixture for the others)
#   package_test.sh contents OUT_DIR SOURCE_DIR MAINTAINER
#       unpacks it into a fresh root and checks its control data and files
#   package_test.sh lintian OUT_DIR
#       runs lintian on it: no errors, no warnings
#   package_test.sh start OUT_DIR
#       (in the lab, under Xvfb with openbox) starts the installed program
#       from that root, waits for its window, closes it as a user does and
#       expects a clean exit
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

step=$1

the_package() { # out_dir: the one .deb in it
    local found
    found=$(find "$1" -maxdepth 1 -name 'plim-discoverer_*.deb')
    [ "$(printf '%s\n' "$found" | grep -c .)" = 1 ] || { echo "expected one package in $1, found: $found" >&2; return 1; }
    echo "$found"
}

# Unpacks the package into a fresh root folder, as dpkg would install it.
fresh_root() { # deb root
    rm -rf "$2" && mkdir -p "$2" && dpkg-deb -x "$1" "$2"
}

case "$step" in
build)
    build_dir=$2
    out=$3
    rm -rf "$out" && mkdir -p "$out"
    # CPack installs into a staging folder of its own under OUT_DIR and runs
    # dpkg-shlibdeps on the binaries there.
    if ! cpack --config "$build_dir/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
        cat "$out/cpack.log"
        exit 1
    fi
    the_package "$out" >/dev/null || exit 1
    rm -rf "$out/_CPack_Packages"
    ;;

contents)
    out=$2
    source_dir=$3
    maintainer=$4
    deb=$(the_package "$out") || exit 1
    root="$out/root-contents"
    trap 'rm -rf "$root"' EXIT
    check "the package unpacks into a fresh root" fresh_root "$deb" "$root"

    field() { dpkg-deb -f "$deb" "$1"; }
    check "package name" [ "$(field Package)" = plim-discoverer ]
    check "maintainer from the build ($(field Maintainer))" [ "$(field Maintainer)" = "$maintainer" ]
    doc="$root/usr/share/doc/plim-discoverer"
    check "machine-readable copyright file naming the MIT (Expat) licence" \
        grep -qx 'License: Expat' "$doc/copyright"
    check "... with the licence text of LICENSE" \
        grep -qF ' THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR' "$doc/copyright"
    check "... and the maintainer as contact" grep -qxF "Upstream-Contact: $maintainer" "$doc/copyright"
    changelog="$out/changelog-contents"
    zcat "$doc/changelog.gz" >"$changelog"
    check "German catalogue" msgunfmt "$root/usr/share/locale/de/LC_MESSAGES/plim-discoverer.mo" -o /dev/null
    check "changelog entry of this version, signed by the maintainer" \
        [ "$(dpkg-parsechangelog -l "$changelog" -S Version)/$(dpkg-parsechangelog -l "$changelog" -S Maintainer)" = "$(field Version)/$maintainer" ]
    rm -f "$changelog"
    check "a one-line summary over a long description" \
        [ "$(field Description | sed -n 2p)" = " Plim/OS Discoverer broadcasts a query on UDP port 10999 and lists every" ]
    check "architecture of this machine" [ "$(field Architecture)" = "$(dpkg --print-architecture)" ]
    depends=$(field Depends)
    # The dependencies come from the libraries the binaries link against.
    names=$(tr ',' '\n' <<<"$depends" | sed 's/(.*)//' | tr -d ' ')
    has_dependency() { # name prefix
        local name
        for name in $names; do [[ $name == "$1"* ]] && return 0; done
        return 1
    }
    for library in libwxgtk3 libwxbase3 libc6 libstdc++6 libgcc-s1; do
        check "depends on $library ($depends)" has_dependency "$library"
    done
    # Every dependency must exist: each is a package this machine has installed.
    for dependency in $(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/|.*//' | tr -d ' '); do
        check "dependency $dependency is a real package" dpkg-query -W "$dependency" >/dev/null
    done
    check "the ufw profile is a conffile" \
        grep -qx /etc/ufw/applications.d/plim-discoverer <(dpkg-deb --ctrl-tarfile "$deb" | tar -xOf - ./conffiles)

    for program in plim-discoverer plim-devsim plim-discover; do
        check "$program installed in /usr/bin" [ -x "$root/usr/bin/$program" ]
        check "$program is a stripped ELF executable" \
            grep -q 'ELF .*, stripped' <(file -b "$root/usr/bin/$program")
        check "man page of $program" gzip -t "$root/usr/share/man/man1/$program.1.gz"
    done
    desktop="$root/usr/share/applications/plim-discoverer.desktop"
    check "desktop entry installed" [ -f "$desktop" ]
    check "installed desktop entry validates" "$source_dir/tests/packaging/check_metadata.sh" desktop "$desktop"
    check "desktop entry starts the installed program" \
        [ -x "$root/usr/bin/$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")" ]
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
        png="$root/usr/share/icons/hicolor/$size/apps/$icon.png"
        check "icon $size" grep -q "PNG image data, ${size/x/ x }," <(file -b "$png" 2>&1)
    done
    check "scalable icon" grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg"
    metainfo="$root/usr/share/metainfo/com.velmor.plimdiscoverer.metainfo.xml"
    check "installed AppStream data validates" "$source_dir/tests/packaging/check_metadata.sh" appstream "$metainfo"
    check "AppStream data launches the desktop entry" \
        grep -q '<launchable type="desktop-id">plim-discoverer.desktop</launchable>' "$metainfo"
    check "firewalld service" "$source_dir/tests/packaging/check_metadata.sh" firewalld \
        "$root/usr/lib/firewalld/services/plim-discoverer.xml"
    check "ufw profile" "$source_dir/tests/packaging/check_metadata.sh" ufw "$root/etc/ufw/applications.d/plim-discoverer"
    # The manual that Help opens, in English and in German, each with every
    # picture it shows and the pages that lead to the sections the program
    # opens.
    for language in en de; do
        manual="$root/usr/share/doc/plim-discoverer/manual/$language/manual.html"
        check "the $language manual installed" grep -q "<html lang=\"$language\">" "$manual"
        pictures=$(grep -o '<img [^>]*src="[^"]*"' "$manual" | sed 's/.*src="//; s/"$//')
        missing=$(for picture in $pictures; do [ -f "$(dirname "$manual")/$picture" ] || echo "$picture"; done)
        check "the $language manual shows pictures" [ -n "$pictures" ]
        check "every picture of the $language manual installed beside it (missing: ${missing//$'\n'/ })" [ -z "$missing" ]
        for anchor in first-start main-window many-devices setup-window following-a-device firewall-linux \
            firewall-windows port-in-use no-network-card command-line troubleshooting keyboard; do
            check "$language/$anchor.html leads to the manual's section" \
                grep -q "url=manual.html#$anchor\"" "$(dirname "$manual")/$anchor.html"
            check "the $language manual has the section $anchor" grep -q "<h[23] id=\"$anchor\">" "$manual"
        done
    done
    # Nothing else: no headers, static libraries or build leftovers.
    unexpected=$(cd "$root" && find . -type f | grep -Ev '^\./usr/bin/plim-(discoverer|devsim|discover)$|^\./usr/share/(man/man1/[a-z-]+\.1\.gz|applications/plim-discoverer\.desktop|metainfo/com\.velmor\.plimdiscoverer\.metainfo\.xml|icons/hicolor/[0-9a-z]+/apps/plim-discoverer\.(png|svg)|doc/plim-discoverer/(copyright|changelog\.gz|README\.md|manual/(en|de)/([a-z-]+\.html|pictures/[a-z0-9-]+\.png))|locale/[a-z_]+/LC_MESSAGES/plim-discoverer\.mo)$|^\./usr/lib/firewalld/services/plim-discoverer\.xml$|^\./etc/ufw/applications\.d/plim-discoverer$')
    check "no unexpected files (${unexpected//$'\n'/ })" [ -z "$unexpected" ]
    finish
    ;;

lintian)
    out=$2
    deb=$(the_package "$out") || exit 1
    # Errors and warnings only; lintian as root says so, which is no finding.
    findings=$(lintian --fail-on none "$deb" 2>&1 | grep -E '^[EW]: ')
    check "lintian reports no errors or warnings${findings:+: $findings}" [ -z "$findings" ]
    finish
    ;;

start)
    out=$2
    # shellcheck disable=SC2119 # no lan namespace is needed, only the lab
    require_lab
    require_window_manager
    deb=$(the_package "$out") || exit 1
    root="$out/root-start"
    trap 'rm -rf "$root"' EXIT
    fresh_root "$deb" "$root" || exit 1

    title="Plim/OS Discoverer"

    check "installed plim-discover answers --help" "$root/usr/bin/plim-discover" --help >/dev/null
    check "installed plim-devsim answers --help" "$root/usr/bin/plim-devsim" --help >/dev/null

    "$root/usr/bin/plim-discoverer" >"$out/program.log" 2>&1 &
    program=$!
    if wait_until 30 window_open; then
        passed=$((passed + 1))
        # A close request from the window manager, as the close box sends.
        close_window_and_wait "$program" 15
        if [ "$run_status" -ne 124 ]; then
            check "the installed program exits with 0 after closing (log: $(tr '\n' ' ' <"$out/program.log"))" \
                [ "$run_status" -eq 0 ]
        else
            check "the installed program ends after its window is closed" false
        fi
    else
        check "the installed program shows its window '$title'" false
        cat "$out/program.log"
        kill -KILL $program 2>/dev/null
    fi
    finish
    ;;

*)
    echo "package_test: unknown step '$step'" >&2
    exit 2
    ;;
esac
