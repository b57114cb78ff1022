# Reads Google Benchmark's console output and prints the headless machine
# against the plain switch loop on the same job, mix by mix: absolute
# figures swing from run to run, their ratio much less. The goal is 0.9 or
# more on each.
function rate(text) {
    sub(/.*items_per_second=/, "", text)
    sub(/\/s.*/, "", text)
    scale = text ~ /G$/ ? 1e9 : text ~ /M$/ ? 1e6 : text ~ /k$/ ? 1e3 : 1
    return (text + 0) * scale
}
# With repetitions, the medians stand for each benchmark.
/items_per_second=/ && ($1 !~ /_(mean|stddev|cv)$/) {
    name = $1
    sub(/\/.*/, "", name)
    median = sub(/_median$/, "", name)
    if (median || !(name in medians)) rates[name] = rate($0)
    if (median) medians[name] = 1
}
END {
    split("Pong KeyWait Arithmetic Drawing", mixes, " ")
    for (i = 1; i <= 4; i++) {
        mix = mixes[i]
        if (rates["Baseline" mix] > 0)
            printf "the machine against the switch loop, %s: %.2f (%.0f M/s against %.0f M/s)\n", mix,
                rates["Machine" mix] / rates["Baseline" mix], rates["Machine" mix] / 1e6, rates["Baseline" mix] / 1e6
    }
}
