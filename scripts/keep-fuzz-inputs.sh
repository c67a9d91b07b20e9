#!/usr/bin/env bash
# Keeps what the fuzzing runs learnt: the inputs that the test runs and the long campaigns of
# build-fuzz/ found (build-fuzz/fuzz/work/<harness>/run/ and .../corpus/) and that reach code
# no kept input reaches go into fuzz/corpus/<harness>/, the smallest input for each new edge.
# Run it before a commit, after `bash scripts/test.sh fuzz` or a campaign (docs/fuzzing.md),
# and commit what it adds.
#   scripts/keep-fuzz-inputs.sh              every harness
#   scripts/keep-fuzz-inputs.sh evalx kd2    the named ones
# The committed inputs and the harness's seed folders count as known: only what adds to both
# is kept. An input that makes the harness fail is not kept (it is a finding: mend it first).
# KV_FUZZ_BUILD (build-fuzz/) and KV_FUZZ_KEEP_INTO (fuzz/corpus/) name other folders.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root="$PWD"
build="${KV_FUZZ_BUILD:-$root/build-fuzz}"
keep="${KV_FUZZ_KEEP_INTO:-$root/fuzz/corpus}"
[ -d "$build/fuzz/work" ] || { echo "no $build/fuzz/work: build and run the fuzz preset first" >&2; exit 1; }

# The harnesses and their seed folders, from their lines in fuzz/CMakeLists.txt.
declare -A seeds
while read -r name rest; do
    seeds[$name]="$rest"
done < <(sed -n 's/^kv_add_fuzzer(\([a-z0-9_]*\)\(.*\))$/\1 \2/p' fuzz/CMakeLists.txt |
         awk '{ s = ""; on = 0
                for (i = 2; i <= NF; ++i) {
                    if ($i == "SEEDS") { on = 1; continue }
                    if ($i == "LIBS" || $i == "DICT") { on = 0; continue }
                    if (on) s = s " " $i
                }
                print $1 s }')

harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=($(printf '%s\n' "${!seeds[@]}" | sort))

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
total=0
for name in "${harnesses[@]}"; do
    [ -n "${seeds[$name]+set}" ] || { echo "no harness $name in fuzz/CMakeLists.txt" >&2; exit 1; }
    program="$build/bin/fuzz_$name"
    [ -x "$program" ] || { echo "no $program: build the fuzz preset first" >&2; exit 1; }
    work="$build/fuzz/work/$name"
    found=()
    for dir in "$work/run" "$work/corpus"; do
        [ -d "$dir" ] && [ -n "$(ls -A "$dir")" ] && found+=("$dir")
    done
    [ ${#found[@]} -gt 0 ] || continue

    # What is known: the kept inputs and the seeds, below the merge folder, so that the new
    # inputs libFuzzer copies into its top level can be told from them.
    known="$scratch/$name"
    mkdir -p "$known/known"
    [ -d "$keep/$name" ] && cp -r "$keep/$name" "$known/known/kept"
    i=0
    for seed in ${seeds[$name]}; do
        cp -r "$seed" "$known/known/seed$i"
        i=$((i + 1))
    done
    (cd "$work" && "$program" -merge=1 -timeout=10 -rss_limit_mb=2560 \
        -merge_control_file="$scratch/$name.control" "$known" "${found[@]}") \
        > "$scratch/$name.log" 2>&1 || { cat "$scratch/$name.log" >&2; echo "merging $name failed" >&2; exit 1; }
    new=$(find "$known" -maxdepth 1 -type f | wc -l)
    if [ "$new" -gt 0 ]; then
        mkdir -p "$keep/$name"
        find "$known" -maxdepth 1 -type f -exec cp {} "$keep/$name/" \;
        echo "$name: $new new input(s) in $keep/$name/"
        total=$((total + new))
    fi
done
echo "$total new input(s) kept"
