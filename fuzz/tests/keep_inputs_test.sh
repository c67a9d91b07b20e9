#!/usr/bin/env bash
# scripts/keep-fuzz-inputs.sh on one harness, in a build tree and a kept folder of its own:
# of what a run found, the inputs that reach new code are kept under the hash of their bytes;
# a second merge of the same finds nothing new, nor do known bytes under another name.
#   keep_inputs_test.sh SOURCE_ROOT HARNESS_PROGRAM SCRATCH_FOLDER
set -euo pipefail
root="$1" program="$2" scratch="$3"
name=signal_data
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$scratch"
run="$scratch/build/fuzz/work/$name/run"
kept="$scratch/keep/$name"
mkdir -p "$scratch/build/bin" "$run" "$scratch/keep"
ln -s "$program" "$scratch/build/bin/fuzz_$name"
keep() {
    KV_FUZZ_BUILD="$scratch/build" KV_FUZZ_KEEP_INTO="$scratch/keep" \
        bash "$root/scripts/keep-fuzz-inputs.sh" "$name"
}

# Nothing kept yet: the run found the committed inputs.
cp "$root/fuzz/corpus/$name/"* "$run/"
found=$(ls "$run" | wc -l)
out=$(keep)
n=$(ls "$kept" | wc -l)
[ "$n" -ge 1 ] && [ "$n" -le "$found" ] || fail "kept $n of $found inputs: $out"
echo "$out" | grep -qx "$n new input(s) kept" || fail "the summary: $out"
for f in "$kept"/*; do
    [ "$(basename "$f")" = "$(sha1sum < "$f" | cut -c1-40)" ] || fail "$f is not named by its hash"
    same=no
    for g in "$run"/*; do cmp -s "$f" "$g" && same=yes; done
    [ $same = yes ] || fail "$f is none of the run's inputs"
done

# The same run again, and one of its inputs under another name: nothing new.
cp "$(ls -d "$run"/* | head -1)" "$run/another_name"
out=$(keep)
echo "$out" | grep -qx "0 new input(s) kept" || fail "a second merge kept more: $out"
[ "$(ls "$kept" | wc -l)" -eq "$n" ] || fail "the kept folder changed"

# A harness that does not exist is refused.
if KV_FUZZ_BUILD="$scratch/build" KV_FUZZ_KEEP_INTO="$scratch/keep" \
       bash "$root/scripts/keep-fuzz-inputs.sh" no_such_harness 2>/dev/null; then
    fail "an unknown harness was accepted"
fi
rm -rf "$scratch"
echo "ok"
