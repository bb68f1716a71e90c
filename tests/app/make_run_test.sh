#!/bin/bash
# make run's first contact (scripts/run), with stand-ins for apt, sudo, cmake
# and the program, so that nothing is installed, built or started for real:
#   as root through sudo: builds and starts as the calling user, and hands
#     back a build folder an earlier root build left behind (or makes one
#     for that user in a tree root cloned);
#   as root without a calling user, in a root-owned tree: refuses before
#     building, with a message, leaving no build folder;
#   as an ordinary user: installs what is missing with sudo apt-get, builds
#     and starts as that user; a root-owned build folder stops it with the
#     command that gives it back.
# Needs root (it switches to the user nobody). Usage: make_run_test.sh SOURCE_DIR
set -u
# shellcheck source=SCRIPTDIR/../support/lab-test.sh
. "$(dirname "$0")/../support/lab-test.sh"

source_dir=$1
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root to act as the user nobody"
    exit 77
fi
make_work_dir
chmod 755 "$work"
user=nobody

# A tree with the two scripts, and stand-ins on PATH that log who ran them.
fake="$work/bin"
log="$work/log"
mkdir -p "$fake"
touch "$log" && chmod 666 "$log"
cat >"$fake/cmake" <<'FAKE'
#!/bin/bash
echo "$(id -un) cmake $*" >>"$FAKE_LOG"
if [ "$1" = --build ]; then
    mkdir -p "$2/app" || exit 1
    printf '#!/bin/bash\necho "$(id -un) program HOME=$HOME $*" >>"$FAKE_LOG"\n' >"$2/app/plim-discoverer"
    chmod +x "$2/app/plim-discoverer"
else
    mkdir -p "$4" || exit 1
fi
FAKE
cat >"$fake/dpkg-query" <<'FAKE'
#!/bin/bash
for missing in ${FAKE_MISSING:-}; do [ "${*: -1}" = "$missing" ] && exit 1; done
printf 'install ok installed'
FAKE
for command in sudo apt-get; do
    printf '#!/bin/bash\necho "$(id -un) %s $*" >>"$FAKE_LOG"\n' "$command" >"$fake/$command"
done
chmod +x "$fake"/*

fresh_tree() { # owner: a tree with scripts/run and scripts/install-deps
    tree="$work/tree-$RANDOM"
    mkdir -p "$tree/scripts"
    cp "$source_dir/scripts/run" "$source_dir/scripts/install-deps" "$tree/scripts/"
    chown -R "$1": "$tree"
    : >"$log"
}
run_in_tree() { # [env assignments...]: runs scripts/run in $tree; sets $status, $err
    env "$@" PATH="$fake:$PATH" FAKE_LOG="$log" "$tree/scripts/run" --jobs 2 >"$work/out" 2>"$work/err"
    status=$?
    err=$(cat "$work/err")
}

# --- sudo make run, with a build folder that an earlier root build left behind
fresh_tree "$user"
mkdir -p "$tree/build/app"
run_in_tree SUDO_USER="$user"
check "sudo: ends with the program's status (was $status: $err)" [ "$status" -eq 0 ]
check "sudo: configured and built as $user" [ "$(grep -c "^$user cmake" "$log")" -eq 2 ]
check "sudo: nothing built as root" [ "$(grep -c '^root cmake' "$log")" -eq 0 ]
check "sudo: the window started as $user in that user's home" \
    grep -qx "$user program HOME=$(getent passwd "$user" | cut -d: -f6) " "$log"
check "sudo: the build folder belongs to $user again" \
    [ -z "$(find "$tree/build" ! -user "$user")" ]

# --- sudo make run in a tree that root cloned
fresh_tree root
chmod 755 "$tree"
run_in_tree SUDO_USER="$user"
check "sudo, root's tree: built and started as $user (status $status: $err)" \
    [ "$status" -eq 0 ] && [ "$(grep -c "^$user " "$log")" -eq 3 ]
check "sudo, root's tree: the build folder is $user's" [ "$(stat -c %U "$tree/build")" = "$user" ]

# --- root without a calling user, in root's own tree
fresh_tree root
run_in_tree -u SUDO_USER
check "root alone: refused (status $status)" [ "$status" -ne 0 ]
check "root alone: says why and what to do ($err)" grep -q "not starting Plim/OS Discoverer as root" <<<"$err"
check "root alone: nothing built" [ ! -s "$log" ] && [ ! -e "$tree/build" ]

# --- an ordinary user: installs with sudo, then builds and runs as itself
fresh_tree "$user"
as_nobody=(runuser -u "$user" -- env PATH="$fake:$PATH" FAKE_LOG="$log")
"${as_nobody[@]}" FAKE_MISSING="libgtest-dev cmake" "$tree/scripts/run" --jobs 2 >"$work/out" 2>"$work/err"
status=$?
check "user: status 0 (was $status: $(cat "$work/err"))" [ "$status" -eq 0 ]
check "user: installs what is missing with sudo apt-get" \
    grep -qE "^$user sudo apt-get install .*cmake libgtest-dev" "$log"
check "user: builds and starts as itself, after the install" \
    [ "$(grep -v sudo "$log" | cut -d' ' -f1,2 | tr '\n' ' ')" = "$user cmake $user cmake $user program " ]

# --- an ordinary user finding a build folder of root's
fresh_tree "$user"
mkdir -p "$tree/build"
"${as_nobody[@]}" "$tree/scripts/run" >"$work/out" 2>"$work/err"
status=$?
check "user, root's build folder: refused (status $status)" [ "$status" -ne 0 ]
check "user, root's build folder: names the command that gives it back" \
    grep -qF "sudo chown -R $user: $tree/build" "$work/err"
check "user, root's build folder: nothing built" [ ! -s "$log" ]
finish
