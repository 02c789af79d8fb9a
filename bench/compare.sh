#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Compares the benchmarks of two builds of Quillo, "before" and "after", and
# writes a Markdown table: per bench and row the median of each build, their
# ratio (after/before), and per bench a summary (the median ratio of its rows,
# the worst row, the wall time of one run).
#
#   bench/compare.sh [OPTIONS] BEFORE_BUILD AFTER_BUILD [BENCH...]
#
# BEFORE_BUILD and AFTER_BUILD are build folders configured alike (the same
# CMAKE_BUILD_TYPE, -DQUILLO_BENCH=ON); the benches are BUILD/bench/BENCH.
# BENCH defaults to bench_fasteval bench_inspect bench_worst bench_worlds
# bench_game bench_grade.
#
# Each bench runs R times per build, the two builds alternately (before,
# after, then after, before, ...), so that a change of the machine's load
# during the comparison falls on both; a row's figure is the median of its
# samples. The runs are pinned with taskset to a fixed set of processors, so
# that both builds see the same number of processors (the grading's workers
# are as many as the processors it may use).
#
# Options:
#   -r, --runs R          runs of each bench per build (3)
#   --reps N              --benchmark_repetitions of each run of a Google
#                         Benchmark program, bench_inspect and bench_grade (3)
#   --cpus LIST           taskset's processor list (the last 4 processors of
#                         a machine of 8 or more, else all); "none": no pinning
#   --args BENCH=ARGS     the bench's arguments in place of its defaults
#   --only BENCH=NAMES    rows of one bench only: for bench_fasteval,
#                         bench_worst and bench_game a comma-separated list of
#                         sentence names (one run of the bench per name, by
#                         its --only); for bench_inspect and bench_grade a
#                         --benchmark_filter regular expression
#   --quick               shorter: one repetition of the Google Benchmark
#                         programs, bench_worst --cap 2 (a sentence of more
#                         than 2 s is shown as stopped and left out of the
#                         ratios), bench_game --max-depth 4, bench_worlds
#                         without the example document
#   -o, --output FILE     the table (standard output unless told)
#   --keep DIR            the benches' own outputs are kept in DIR
#   --report DIR          no runs: the table of what DIR (a --keep folder)
#                         holds, also of a comparison stopped halfway
#   -h, --help            this text
#
# What each bench is run with (the arguments of the README and the sources):
#   bench_fasteval --no-nltk     rows: each sentence's plain, fast and
#                                inspect@64 times (ms); NLTK is not this
#                                program and takes minutes, so it is left out
#   bench_inspect  (Google Benchmark, --benchmark_format=json) rows: each
#                                sentence and board, real time (ms)
#   bench_worst                  rows: each sentence's median time (ms)
#   bench_worlds EXAMPLE         EXAMPLE is examples/first-lesson.sem beside
#                                this script; rows: each set's median, 90 %
#                                and longest answer (ms)
#   bench_game                   rows: each sentence's inspection, and per
#                                claim the game's start and longest move (ms)
#   bench_grade    (Google Benchmark) rows: each mode, real time (ms)
# The figures the benches print with three decimals (bench_fasteval,
# bench_worst, bench_game in ms, bench_worlds in s) are too coarse below 50
# times their last digit: such rows are marked (coarse) and left out of the
# summary. Figures that do not depend on the machine (truth values, steps,
# moves, counters, the world engine's outcomes) are compared too, and the
# rows where they differ between the builds, or between runs of one build,
# are listed under the bench.
#
# A full comparison of the six benches, R = 3, takes about 12 minutes (one
# run of each bench and build, pinned to 4 processors: bench_fasteval 42 to
# 50 s, most of it the plain evaluation of 5 and 6 quantifiers; bench_inspect
# 31 s; bench_grade 19 s; bench_worlds 10 s; bench_worst 7 s, of which
# f7_witness_7 is 5.6 s; bench_game 7 s); --quick about 8 minutes by those
# times, most of it bench_fasteval, whose only filter is --only. Two
# comparisons at once pin to the same processors unless given --cpus.
set -euo pipefail

usage()
{
    sed -n '3,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
}

fail()
{
    echo "compare.sh: $*" >&2
    exit 2
}

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
runs=3
reps=3
cpus=""
quick=0
output=""
keep=""
reportFrom=""
declare -A extraArgs=()
declare -A only=()
positional=()

while (($#)); do
    case "$1" in
    -r | --runs) runs="${2:?}"; shift 2 ;;
    --reps) reps="${2:?}"; shift 2 ;;
    --cpus) cpus="${2:?}"; shift 2 ;;
    --args) [[ "${2:-}" == *=* ]] || fail "--args wants BENCH=ARGS"; extraArgs["${2%%=*}"]="${2#*=}"; shift 2 ;;
    --only) [[ "${2:-}" == *=* ]] || fail "--only wants BENCH=NAMES"; only["${2%%=*}"]="${2#*=}"; shift 2 ;;
    --quick) quick=1; shift ;;
    -o | --output) output="${2:?}"; shift 2 ;;
    --keep) keep="${2:?}"; shift 2 ;;
    --report) reportFrom="${2:?}"; shift 2 ;;
    -h | --help) usage; exit 0 ;;
    -*) fail "unknown option $1 (see --help)" ;;
    *) positional+=("$1"); shift ;;
    esac
done
if [[ -n "$reportFrom" ]]; then
    # The settings of the comparison that filled the folder, and the benches
    # it ran, in their order.
    work="$(cd "$reportFrom" && pwd)" || fail "no folder $reportFrom"
    [[ -f "$work/meta.tsv" && -f "$work/samples.tsv" ]] || fail "$reportFrom holds no comparison (see --keep)"
    while IFS=$'\t' read -r key value; do
        case "$key" in
        before) before="$value" ;; after) after="$value" ;; runs) runs="$value" ;;
        reps) reps="$value" ;; cpus) cpus="$value" ;; quick) quick="$value" ;;
        esac
    done < "$work/meta.tsv"
    mapfile -t benches < <(cut -f1 "$work/walls.tsv" | awk '!seen[$0]++')
    positional=("$before" "$after" "${benches[@]}")
fi
((${#positional[@]} >= 2)) || { usage >&2; exit 2; }
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || fail "--runs wants a positive count"
[[ "$reps" =~ ^[1-9][0-9]*$ ]] || fail "--reps wants a positive count"
before="$(cd "${positional[0]}" && pwd)" || fail "no build folder ${positional[0]}"
after="$(cd "${positional[1]}" && pwd)" || fail "no build folder ${positional[1]}"
benches=("${positional[@]:2}")
((${#benches[@]})) || benches=(bench_fasteval bench_inspect bench_worst bench_worlds bench_game bench_grade)
example="$here/../examples/first-lesson.sem"

# The processors the runs are pinned to.
pin=()
if [[ -n "$reportFrom" ]]; then
    :
elif [[ "$cpus" != none ]] && command -v taskset > /dev/null; then
    if [[ -z "$cpus" ]]; then
        n="$(nproc --all)"
        if ((n >= 8)); then cpus="$((n - 4))-$((n - 1))"; else cpus="0-$((n - 1))"; fi
    fi
    pin=(taskset -c "$cpus")
    "${pin[@]}" true || fail "taskset cannot pin to $cpus"
else
    cpus="none"
fi

if [[ -n "$reportFrom" ]]; then
    :
elif [[ -n "$keep" ]]; then
    mkdir -p "$keep"
    work="$(cd "$keep" && pwd)"
else
    work="$(mktemp -d "${TMPDIR:-/tmp}/quillo-compare.XXXXXX")"
    trap 'rm -rf "$work"' EXIT
fi
if [[ -z "$reportFrom" ]]; then
    : > "$work/samples.tsv"
    : > "$work/notes.tsv"
    : > "$work/walls.tsv"
    : > "$work/loads.tsv"
    printf 'before\t%s\nafter\t%s\nruns\t%s\nreps\t%s\ncpus\t%s\nquick\t%s\n' \
        "$before" "$after" "$runs" "$reps" "$cpus" "$quick" > "$work/meta.tsv"
fi

isGoogleBenchmark()
{
    [[ "$1" == bench_inspect || "$1" == bench_grade ]]
}

# The arguments of one run of BENCH (without an --only NAME).
benchArgs()
{
    local bench="$1"
    if [[ -n "${extraArgs[$bench]+set}" ]]; then
        echo "${extraArgs[$bench]}"
        return
    fi
    case "$bench" in
    bench_fasteval) echo "--no-nltk" ;;
    bench_worst) ((quick)) && echo "--cap 2" || echo "" ;;
    bench_worlds) ((quick)) && echo "" || echo "$example" ;;
    bench_game) ((quick)) && echo "--max-depth 4" || echo "" ;;
    *) echo "" ;;
    esac
}

# Runs BENCH of BUILD once into OUT (stdout) and OUT.err; prints the wall
# time in seconds.
runOnce()
{
    local bench="$1" build="$2" out="$3" args status=0 start end
    read -r -a args <<< "$(benchArgs "$bench")"
    if isGoogleBenchmark "$bench"; then
        args+=(--benchmark_format=json --benchmark_repetitions="$((quick ? 1 : reps))")
        [[ -n "${only[$bench]+set}" ]] && args+=(--benchmark_filter="${only[$bench]}")
    fi
    start="$(date +%s%N)"
    if [[ -n "${only[$bench]+set}" ]] && ! isGoogleBenchmark "$bench"; then
        local names name
        IFS=, read -r -a names <<< "${only[$bench]}"
        : > "$out"
        : > "$out.err"
        for name in "${names[@]}"; do
            (cd "$work" && "${pin[@]}" "$build/bench/$bench" "${args[@]}" --only "$name") >> "$out" 2>> "$out.err" || status=$?
        done
    else
        (cd "$work" && "${pin[@]}" "$build/bench/$bench" "${args[@]}") > "$out" 2> "$out.err" || status=$?
    fi
    end="$(date +%s%N)"
    ((status == 0)) || echo "compare.sh: $bench of $build ended with status $status (see its output)" >&2
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f\n", (e - s) / 1e9 }'
}

# The rows of one output: "R<TAB>row<TAB>ms<TAB>resolution" for each timed
# figure ("inf" when the bench stopped it), "N<TAB>key<TAB>text" for each
# figure that does not depend on the machine.
AWK_COMMON='
BEGIN { OFS = "\t" }
function resolution(v,   dot) { dot = index(v, "."); return dot ? 10 ^ -(length(v) - dot) : 1 }
function R(row, v, scale) { if (v == "-" || v == "") return; print "R", row, v * scale, resolution(v) * scale }
function N(key, text) { print "N", key, text }
'

parse()
{
    local bench="$1" file="$2"
    case "$bench" in
    bench_inspect | bench_grade)
        # Google Benchmark's JSON, one field a line; the iterations' real time.
        awk "$AWK_COMMON"'
        function field(s) { sub(/^[^:]*: */, "", s); sub(/,$/, "", s); gsub(/"/, "", s); return s }
        /^ *\{ *$/ { name = ""; type = ""; unit = "" }
        /"run_name":/ { name = field($0) }
        /"run_type":/ { type = field($0) }
        /"error_message":/ { N(name " error", field($0)) }
        /"real_time":/ { t = field($0) }
        /"time_unit":/ {
            unit = field($0)
            f = unit == "ns" ? 1e-6 : unit == "us" ? 1e-3 : unit == "ms" ? 1 : 1000
            if (type == "iteration") print "R", name, t * f, 0
        }
        /"(SemVal|true|distinct)":/ && type == "iteration" {
            k = $0; sub(/^ *"/, "", k); sub(/".*/, "", k); N(name " " k, field($0) + 0)
        }' "$file"
        ;;
    bench_fasteval)
        # sentence depth true board plain fast ratio inspect@64 nltk
        awk "$AWK_COMMON"'
        NF == 9 && $2 ~ /^[0-9]+$/ && $4 ~ /^[0-9]+$/ {
            R($1 " plain", $5, 1); R($1 " fast", $6, 1); R($1 " inspect@64", $8, 1); N($1 " true", $3)
        }
        /disagree on/ { N("disagreements", $5) }' "$file"
        ;;
    bench_worst)
        # sentence tokens true ms steps, or "> CAP s" for ms
        awk "$AWK_COMMON"'
        NF == 5 && $2 ~ /^[0-9]+$/ { R($1, $4, 1); N($1 " steps", $5); N($1 " true", $3) }
        NF == 7 && $2 ~ /^[0-9]+$/ && $4 == ">" { print "R", $1, "inf", 0; N($1 " true", "stopped") }
        $2 == "not" { N($1, "not a sentence") }' "$file"
        ;;
    bench_game)
        # sentence depth objects truth inspect start longest moves step/insp winner,
        # a line for the claim "true", then one for "false"
        awk "$AWK_COMMON"'
        NF == 10 && $2 ~ /^[0-9]+$/ {
            claim = seen[$1]++ ? "claim false" : "claim true"
            if (claim == "claim true") R($1 " inspect", $5, 1)
            R($1 " " claim ": start", $6, 1); R($1 " " claim ": longest move", $7, 1)
            N($1 " " claim ": moves, winner", $8 " " $10)
        }' "$file"
        ;;
    bench_worlds)
        # NAME COUNT answers: median X s, 90% Y s, longest Z s; OUTCOMES[; finer descent cut short in K]
        awk "$AWK_COMMON"'
        /^solver:/ { N("solver", $2 " " $3) }
        / answers: median / {
            name = $0; sub(/ +[0-9]+ answers:.*/, "", name)
            R(name ": median", after($0, " median "), 1000)
            R(name ": 90 %", after($0, " 90% "), 1000)
            R(name ": longest", after($0, " longest "), 1000)
            s = $0; sub(/.* s; /, "", s); sub(/; finer.*/, "", s); N(name ": outcomes", s)
        }
        function after(line, label,   s) { s = substr(line, index(line, label) + length(label)); sub(/ .*/, "", s); return s }' "$file"
        ;;
    *)
        fail "no reader for $bench"
        ;;
    esac
}

[[ -z "$reportFrom" ]] && for bench in "${benches[@]}"; do
    for build in "$before" "$after"; do
        [[ -x "$build/bench/$bench" ]] || fail "no $build/bench/$bench (configure with -DQUILLO_BENCH=ON and build it)"
    done
done

[[ -z "$reportFrom" ]] && echo "compare.sh: ${#benches[@]} benches, $runs runs each per build, pinned to $cpus" >&2
[[ -z "$reportFrom" ]] && for bench in "${benches[@]}"; do
    for ((r = 1; r <= runs; r++)); do
        if ((r % 2)); then order=(before after); else order=(after before); fi
        for side in "${order[@]}"; do
            if [[ "$side" == before ]]; then build="$before"; else build="$after"; fi
            out="$work/$bench.$side.$r.out"
            read -r load _ < /proc/loadavg
            wall="$(runOnce "$bench" "$build" "$out")"
            printf '%s\t%s\t%s\t%s\n' "$bench" "$side" "$r" "$wall" >> "$work/walls.tsv"
            printf '%s\t%s\n' "$bench" "$load" >> "$work/loads.tsv"
            echo "compare.sh: $bench $side run $r: $wall s (load $load)" >&2
            parse "$bench" "$out" | awk -F'\t' -v b="$bench" -v s="$side" -v r="$r" 'BEGIN { OFS = "\t" }
                $1 == "R" { print b, s, r, $2, $3, $4 > "'"$work/samples.tsv.part"'" }
                $1 == "N" { print b, s, r, $2, $3 > "'"$work/notes.tsv.part"'" }'
            [[ -f "$work/samples.tsv.part" ]] && cat "$work/samples.tsv.part" >> "$work/samples.tsv"
            [[ -f "$work/notes.tsv.part" ]] && cat "$work/notes.tsv.part" >> "$work/notes.tsv"
            rm -f "$work/samples.tsv.part" "$work/notes.tsv.part"
        done
    done
done

# The table: medians per bench, row and build; ratios; per bench a summary.
report()
{
    local benchList="${benches[*]}"
    awk -F'\t' -v benchList="$benchList" -v runs="$runs" -v cpus="$cpus" -v reps="$((quick ? 1 : reps))" \
        -v beforeDir="$before" -v afterDir="$after" -v quick="$quick" '
    function median(list,   v, n, i, j, t, inf) {
        n = split(list, v, " ")
        for (i = 1; i <= n; i++) v[i] = v[i] == "inf" ? 1e300 : v[i] + 0
        for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
        if (n % 2) return v[(n + 1) / 2]
        return v[n / 2] >= 1e300 || v[n / 2 + 1] >= 1e300 ? 1e300 : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    function shown(x) { return x >= 1e300 ? "stopped" : sprintf("%.4g", x) }
    FILENAME ~ /samples/ {
        key = $1 SUBSEP $4
        if (!(key in seen)) { seen[key] = 1; rows[$1] = rows[$1] $4 "\034" }
        values[key, $2] = values[key, $2] " " $5
        if ($6 + 0 > res[key]) res[key] = $6 + 0
        next
    }
    FILENAME ~ /notes/ {
        key = $1 SUBSEP $4
        if (!((key, $2) in first)) { first[key, $2] = $5; if (!(key in noteSeen)) { noteSeen[key] = 1; notes[$1] = notes[$1] $4 "\034" } }
        else if (first[key, $2] != $5) varies[key, $2] = varies[key, $2] " / " $5
        next
    }
    FILENAME ~ /walls/ { wall[$1, $2] = wall[$1, $2] " " $4; next }
    FILENAME ~ /loads/ { l = $2 + 0; if (!($1 in loMin) || l < loMin[$1]) loMin[$1] = l; if (l > loMax[$1]) loMax[$1] = l; next }
    END {
        nb = split(benchList, list, " ")
        printf "Before: `%s`; after: `%s`. Each bench run up to %d times per build, alternately; ", beforeDir, afterDir, runs
        printf "Google Benchmark programs: repetitions a run %d; pinned to processors %s%s.\n", reps, cpus, quick ? "; --quick" : ""
        printf "Times in ms, the median of the samples; after/before above 1 is slower.\n\n"
        for (b = 1; b <= nb; b++) {
            bench = list[b]
            printf "### %s\n\n| bench | row | before (median) | after (median) | after/before |\n|---|---|---:|---:|---:|\n", bench
            n = split(rows[bench], names, "\034") - 1
            count = 0; over = 0; worst = ""; worstRatio = 0; coarse = 0
            delete ratios
            for (i = 1; i <= n; i++) {
                key = bench SUBSEP names[i]
                mb = (key, "before") in values ? median(values[key, "before"]) : -1
                ma = (key, "after") in values ? median(values[key, "after"]) : -1
                text = "–"; mark = ""
                if (mb >= 0 && ma >= 0 && mb < 1e300 && ma < 1e300 && mb > 0) {
                    ratio = ma / mb
                    text = sprintf("%.3f", ratio)
                    if (res[key] > 0 && (mb < 50 * res[key] || ma < 50 * res[key])) { mark = " (coarse)"; coarse++ }
                    else {
                        ratios[++count] = ratio
                        if (ratio > 1.05) over++
                        if (ratio > worstRatio) { worstRatio = ratio; worst = names[i] }
                    }
                }
                printf "| %s | %s | %s | %s | %s%s |\n", bench, names[i], mb < 0 ? "–" : shown(mb), ma < 0 ? "–" : shown(ma), text, mark
            }
            for (i = 2; i <= count; i++) { t = ratios[i]; for (j = i - 1; j >= 1 && ratios[j] > t; j--) ratios[j + 1] = ratios[j]; ratios[j + 1] = t }
            med = count ? (count % 2 ? ratios[(count + 1) / 2] : (ratios[count / 2] + ratios[count / 2 + 1]) / 2) : 0
            wb = median(wall[bench, "before"]); wa = median(wall[bench, "after"])
            if (count)
                summary[bench] = sprintf("median after/before %.3f over %d rows; worst row %s (%.3f); %d rows more than 5 %% slower", med, count, worst, worstRatio, over)
            else
                summary[bench] = "no row fine enough to compare"
            if (coarse) summary[bench] = summary[bench] sprintf("; %d coarse rows left out", coarse)
            made = split(wall[bench, "after"], unused, " ")
            walls[bench] = sprintf("%d runs per build, one run %.1f s before, %.1f s after; load average %.1f to %.1f", made, wb, wa, loMin[bench], loMax[bench])
            printf "\n**%s**: %s; %s.\n", bench, summary[bench], walls[bench]
            m = split(notes[bench], keys, "\034") - 1
            differ = 0; unsteady = 0; out = ""; outV = ""
            for (i = 1; i <= m; i++) {
                key = bench SUBSEP keys[i]
                fb = (key, "before") in first ? first[key, "before"] : "–"
                fa = (key, "after") in first ? first[key, "after"] : "–"
                if (fb != fa) { if (++differ <= 12) out = out sprintf("- %s: before %s, after %s\n", keys[i], fb, fa) }
                if ((key, "before") in varies || (key, "after") in varies) {
                    if (++unsteady <= 12) outV = outV sprintf("- %s: before %s%s, after %s%s\n", keys[i], fb, varies[key, "before"], fa, varies[key, "after"])
                }
            }
            if (m) printf "Figures that do not depend on the machine: %d of %d differ between the builds%s", differ, m, differ ? " (first run):\n" out : ".\n"
            if (unsteady) printf "They vary between runs of one build in %d:\n%s", unsteady, outV
            printf "\n"
        }
        printf "### Summary\n\n| bench | after/before | wall time |\n|---|---|---|\n"
        for (b = 1; b <= nb; b++) printf "| %s | %s | %s |\n", list[b], summary[list[b]], walls[list[b]]
    }' "$work/samples.tsv" "$work/notes.tsv" "$work/walls.tsv" "$work/loads.tsv"
}

if [[ -n "$output" ]]; then
    report > "$output"
    echo "compare.sh: table written to $output" >&2
else
    report
fi
