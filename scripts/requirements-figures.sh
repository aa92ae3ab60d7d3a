#!/usr/bin/env bash
# Measures the README's requirement figures (docs/development.md, "What building takes"):
#   bash scripts/requirements-figures.sh [SCRATCH_FOLDER]
# the size of a fresh clone of this repository's HEAD, the installed size of each package group with
# everything it depends on (the base system left out), the game's build folder, the largest compiler process
# and the first build's processor time (with the compiler cache off). The build runs in SCRATCH_FOLDER
# (default a new temporary folder), on the cores this script may use; nothing is written into the source.
set -euo pipefail
source_folder="$(cd "$(dirname "$0")/.." && pwd)"
scratch="${1:-$(mktemp -d)}"
mkdir -p "$scratch"

# The package lists as scripts/install-deps.sh names them.
eval "$(sed -n '/^\(game\|build\|tests\)_packages=(/,/^)/p' "$source_folder/scripts/install-deps.sh")"

# Installed megabytes and package count of the packages named and all they depend on, without those of
# priority required or important (every Debian system has them).
group_size() {
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
    --no-enhances "$@" | awk '/^[a-z0-9]/ { print $1 }' | sort -u |
    xargs apt-cache show --no-all-versions 2>/dev/null |
    awk '/^Package:/ { name = $2 } /^Priority:/ { priority = $2 }
         /^Installed-Size:/ { size[name] = $2; base[name] = (priority == "required" || priority == "important") }
         END { for (n in size) if (!base[n]) { kb += size[n]; count++ }
               printf "%d MB, %d packages\n", kb / 1024, count }'
}

echo "commit: $(git -C "$source_folder" rev-parse --short HEAD), $(nproc) cores, load: $(cut -d' ' -f1-3 /proc/loadavg)"
git clone -q "$source_folder" "$scratch/clone"
echo "the clone: $(du -sm "$scratch/clone" | cut -f1) MB"
echo "packages to build and play: $(group_size "${game_packages[@]}" "${build_packages[@]}")"
echo "with the test tools: $(group_size "${game_packages[@]}" "${build_packages[@]}" "${tests_packages[@]}")"

# Every compiler process's peak resident set goes into a log through a wrapper.
cat >"$scratch/g++" <<EOF
#!/usr/bin/env bash
exec /usr/bin/time -a -o "$scratch/compiler-peaks" -f %M /usr/bin/g++ "\$@"
EOF
chmod +x "$scratch/g++"
cmake -S "$scratch/clone" -B "$scratch/release" -DCMAKE_BUILD_TYPE=Release -DVANTORRA_TESTS=OFF \
  -DCMAKE_CXX_COMPILER="$scratch/g++" >/dev/null
CCACHE_DISABLE=1 /usr/bin/time -o "$scratch/build-time" -f "%U %S %e" \
  cmake --build "$scratch/release" -j"$(nproc)" --target vantorra >/dev/null
read -r user system wall <"$scratch/build-time"
echo "the game's build: $(du -sm "$scratch/release" | cut -f1) MB"
echo "a compiler process: $(sort -n "$scratch/compiler-peaks" | tail -1 | awk '{ printf "%d MB", $1 / 1024 }') at most"
awk -v u="$user" -v s="$system" -v w="$wall" 'BEGIN {
  printf "the first build: %.1f minutes of processor time (user %.0f s, system %.0f s; %.0f s on the wall clock)\n",
    (u + s) / 60, u, s, w }'
