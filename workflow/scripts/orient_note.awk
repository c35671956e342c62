# The line under a plot's title that says how genome 2 was oriented, from the
# pair's orient.tsv (genome2_records, records_turned, records_moved); nothing
# when genome 2 was used as it is.
#   awk -F '\t' -f orient_note.awk PAIR.orient.tsv
NR == 2 {
    n = $1 + 0; t = $2 + 0; m = $3 + 0
    if (n == 1) {
        if (t) print "genome 2 reverse-complemented"
    } else if (m && t) {
        printf "genome 2: %d contigs ordered and turned against genome 1 (%d moved, %d turned)\n", n, m, t
    } else if (m) {
        printf "genome 2: %d contigs ordered against genome 1 (%d moved)\n", n, m
    } else if (t) {
        printf "genome 2: %d contigs, %d turned against genome 1\n", n, t
    }
}
