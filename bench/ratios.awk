# Reads Google Benchmark's console output and prints CPU::step against the
# plain switch loop on the same programs: absolute figures swing from run
# to run, their ratio much less.
function rate(text) {
    sub(/.*items_per_second=/, "", text)
    sub(/\/s.*/, "", text)
    scale = text ~ /G$/ ? 1e9 : text ~ /M$/ ? 1e6 : text ~ /k$/ ? 1e3 : 1
    return (text + 0) * scale
}
/items_per_second=/ { rates[$1] = rate($0) }
END {
    printf "CPU::step against the switch loop, arithmetic mix: %.2f\n", rates["StepArithmeticMix"] / rates["BaselineArithmeticMix"]
    printf "CPU::step against the switch loop, jumps, skips and calls: %.2f\n", rates["StepJumpsAndSkips"] / rates["BaselineJumpsAndSkips"]
}
