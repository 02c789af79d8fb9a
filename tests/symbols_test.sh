#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# No writable object at namespace, file or function-static scope in the
# libraries of core/, worlds/ and tools/: what an evaluation reads and keeps
# is its evaluation context's, so that evaluations can run side by side.
# Reads each static library's symbols with nm and names every data object
# that lives in a writable section (.data, .bss and their thread-local
# forms .tdata, .tbss; nm classes D d B b, and V v u for the weak and unique
# ones). Constant tables are in read-only data: .rodata (nm R r) or, for a
# table of pointers, .data.rel.ro, which the loader makes read-only once it
# has relocated it. What the compiler and the standard library make (guard
# variables, typeinfo, vtables, .L labels, __ names, DWARF references,
# <iostream>'s init object) is no object of ours and is passed over.
#
# Usage: symbols_test.sh LIBRARY.a...; prints each writable object with its
# library and exits 1 if there is any that the allow-list below does not name.
set -u

# library<TAB>symbol<TAB>why it is there: only constant tables that are
# made at their first use (the language's thread-safe initialisation of a
# static const) and never written after, which nm cannot tell from data.
allowed=$(cat <<'LIST'
libquillo_core.a	fasteval::TheSquareMasks()::masks	the squares' masks of the predicates of squares: a constant table, made once
LIST
)

if [ $# -eq 0 ]; then
    echo "usage: symbols_test.sh LIBRARY.a..." >&2
    exit 2
fi

bad=0
checked=0
for library in "$@"; do
    if [ ! -f "$library" ]; then
        echo "symbols_test: no library $library" >&2
        exit 2
    fi
    name=$(basename "$library")
    # Name|Value|Class|Type|Size|Line|Section, one line per symbol; awk
    # prints "checked N" and then one line per writable object not allowed.
    found=$(nm -C -f sysv --defined-only "$library" | awk -F'|' -v lib="$name" -v allowed="$allowed" '
        BEGIN {
            n = split(allowed, rows, "\n")
            for (i = 1; i <= n; i++) {
                split(rows[i], field, "\t")
                if (field[1] == lib)
                    ok[field[2]] = 1
            }
        }
        function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
        {
            symbol = trim($1); class = trim($3); type = trim($4); section = trim($7)
            if (class !~ /^[DdBbVvu]$/ || (type != "OBJECT" && type != "TLS" && type != ""))
                next
            checked++
            if (section ~ /^\.data\.rel\.ro/ || section !~ /^\.(data|bss|tdata|tbss)/)
                next # read-only once relocated, or not data at all
            if (symbol ~ /^(guard variable for |typeinfo |vtable for |VTT for |construction vtable |\.L|__|_GLOBAL_|DW\.ref\.)/ ||
                symbol == "std::__ioinit" || (symbol in ok))
                next
            printf "%s: writable object %s (nm class %s, section %s)\n", lib, symbol, class, section
        }
        END { printf "checked %d\n", checked }') || exit 2
    checked=$((checked + $(printf '%s\n' "$found" | sed -n 's/^checked //p')))
    report=$(printf '%s\n' "$found" | grep -v '^checked ')
    if [ -n "$report" ]; then
        printf '%s\n' "$report"
        bad=$((bad + $(printf '%s\n' "$report" | wc -l)))
    fi
done
if [ "$checked" -eq 0 ]; then
    echo "symbols_test: no data symbols read: is nm's output what this script expects?" >&2
    exit 2
fi
if [ "$bad" -gt 0 ]; then
    echo "symbols_test: $bad writable object(s) at namespace, file or function-static scope; keep such state in an evaluation context or a record the caller passes" >&2
    exit 1
fi
exit 0
