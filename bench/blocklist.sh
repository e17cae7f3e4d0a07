# Sourced by the benchmarks: the generated hosts file they import, the
# import scenario around it, and the median and summary of a column of
# figures.

# IPv6 lines in the file's localhost block: each one is answered at the
# address message during the import.
blocklist_ipv6_lines=8

# make_blocklist LINES FILE: a hosts file shaped like a public blocklist of
# LINES lines: a comment header, the usual localhost block with its IPv6
# lines, then "0.0.0.0 domain" lines, every tenth with a trailing comment,
# a section comment every 5,000 lines.  Prints the number of domain lines.
make_blocklist() {
    awk -v total="$1" -v domains="$2.domains" '
BEGIN {
    n = 0
    header[++h] = "# Title: generated blocklist for Ferrowyn benchmarks"
    header[++h] = "#"
    header[++h] = "# This hosts file blocks advertising and tracking domains."
    header[++h] = "# Last updated: 2026-12-18"
    header[++h] = "# Entries: " total
    header[++h] = "#"
    header[++h] = "# ==============================================================="
    header[++h] = ""
    header[++h] = "127.0.0.1 localhost"
    header[++h] = "127.0.0.1 localhost.localdomain"
    header[++h] = "127.0.0.1 local"
    header[++h] = "255.255.255.255 broadcasthost"
    header[++h] = "::1 localhost"
    header[++h] = "::1 ip6-localhost ip6-loopback"
    header[++h] = "fe80::1%lo0 localhost"
    header[++h] = "ff00::0 ip6-localnet"
    header[++h] = "ff00::0 ip6-mcastprefix"
    header[++h] = "ff02::1 ip6-allnodes"
    header[++h] = "ff02::2 ip6-allrouters"
    header[++h] = "ff02::3 ip6-allhosts"
    header[++h] = "0.0.0.0 0.0.0.0"
    header[++h] = ""
    for (i = 1; i <= h; i++) { print header[i]; n++ }
    d = 0
    while (n < total) {
        if (d % 5000 == 0 && section <= d / 5000) {
            section = d / 5000 + 1
            print "# Section " section; n++; continue
        }
        d++
        line = sprintf("0.0.0.0 ad%d.tracker%d.example.com", d, d % 997)
        if (d % 10 == 0) line = line " # tracking pixel"
        print line; n++
    }
    print d > domains
}' > "$2"
    cat "$2.domains"
    rm -f "$2.domains"
}

# make_import_scenario HOSTS SCENARIO: start, import HOSTS as \HOSTS
# (answering each IPv6 line's message and the success message), exit.
make_import_scenario() {
    {
        echo "file \\HOSTS"
        cat "$1"
        echo "end"
        echo "start"
        echo "press import"
        for _ in $(seq $((blocklist_ipv6_lines + 1))); do echo "answer"; done
        echo "press exit"
        echo "wait"
    } > "$2"
}

# make_add_scenarios ADDS DIR: DIR/startexit.scn (start, exit), DIR/add.scn
# (start, ADDS hosts typed and added, exit) and DIR/typing.scn (the same
# typing without the Adds), so that an Add's cost is the difference.
make_add_scenarios() {
    printf 'start\npress exit\nwait\n' > "$2/startexit.scn"
    {
        echo start
        for i in $(seq "$1"); do
            echo "type hostname bench-add-$i.example.net"
            echo "type address 10.9.0.$i"
            echo "press add"
        done
        echo "press exit"
        echo wait
    } > "$2/add.scn"
    grep -v '^press add$' "$2/add.scn" > "$2/typing.scn"
}

# column N FILE: the Nth figure of every run.
column() { cut -d' ' -f"$1" "$2"; }
# "MEDIAN (LOWEST-HIGHEST)" of the figures on standard input, in FORMAT.
summary() {
    sort -g | awk -v f="$1" '{ v[NR] = $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf f " (" f "-" f ")", m, v[1], v[NR] }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
