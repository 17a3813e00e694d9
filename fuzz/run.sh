#!/bin/bash
# Runs each fuzzer for a while on a copy of its starting corpus and prints its
# speed and coverage. Fails when any fuzzer finds a crash, leak, hang or
# sanitizer report (the input is kept in the run directory's artifacts/).
#
#   fuzz/run.sh BUILD_DIR SECONDS [NAME...]
#
# The corpora in fuzz/corpus/ are only read; with FUZZ_MERGE=1 the new
# inputs that add coverage are merged back into them afterwards. Binary
# inputs are kept there as text, NAME.esc, with every byte that is not
# printable written \xHH; the run decodes them into NAME.
set -u
build=$1
seconds=$2
shift 2
source_dir=$(cd "$(dirname "$0")" && pwd)
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
    names=(expression session data_file bdf_font soft_font pcl_reader terminal_answers plot_view tty_keys
           program_options)
fi
run_root=$(cd "$build" && pwd)/fuzz-run
status=0
for name in "${names[@]}"; do
    fuzzer=$build/fuzz/fuzz_$name
    work=$run_root/$name
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
    for input in "$source_dir/corpus/$name/"*; do
        case $input in
            *.esc) printf '%b' "$(cat "$input")" >"$work/corpus/$(basename "$input" .esc)" ;;
            *) cp "$input" "$work/corpus/" ;;
        esac
    done
    dictionary=()
    if [ -f "$source_dir/$name.dict" ]; then dictionary=(-dict="$source_dir/$name.dict"); fi
    # The fuzzers make their scratch directories under TMPDIR.
    TMPDIR=$work/tmp \
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 "${dictionary[@]}" \
        -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1
    result=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")
    last=$(grep -E '^#[0-9]+' "$work/log" | tail -n 1)
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
    if [ $result -ne 0 ]; then
        echo "fuzz_$name: FAILED (status $result), log: $work/log"
        grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$work/log" | head -n 20
        status=1
        continue
    fi
    printf 'fuzz_%-16s %4ss  runs %-9s exec/s %-6s cov %-6s ft %s\n' \
        "$name" "$seconds" "${runs:-?}" "${speed:-?}" "${cov:-?}" "${ft:-?}"
    if [ "${FUZZ_MERGE:-0}" = 1 ]; then
        TMPDIR=$work/tmp "$fuzzer" -merge=1 "$source_dir/corpus/$name" "$work/corpus" >"$work/merge.log" 2>&1 ||
            { echo "fuzz_$name: merge failed, log: $work/merge.log"; status=1; }
    fi
done
exit $status
