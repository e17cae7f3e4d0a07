# Hosts enough for the limit's sort by prefix bytes (above 200,000): names
# in three spellings of one prefix, some of them eight bytes and shorter,
# every tenth line the name of the line nine before with a new address.
BEGIN {
    for (i = 0; i < 230000; i++) {
        c = (i % 3 == 0) ? "Shared-" : ((i % 3 == 1) ? "shared-" : "SHARED_")
        n = (i % 10 == 9) ? i - 9 : i
        printf "10.%d.%d.%d %s%x%s\n", i % 250, int(i / 250) % 250, i % 7, c, n, (n % 5 == 0) ? "" : ".example"
    }
}
