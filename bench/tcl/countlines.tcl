# Counting chunks of a big text: the number of lines, items, words and
# characters of a text of 200,000 lines, 5 times.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set t ""
    for {set i 1} {$i <= 200000 * $::S} {incr i} { append t "line $i, some words, and more\n" }
    set total 0
    for {set r 0} {$r < 5} {incr r} {
        incr total [regexp -all "\n" $t]
        incr total [expr {[regexp -all "," $t] + 1}]
        incr total [regexp -all {\S+} $t]
        incr total [string length $t]
    }
    puts $total
}
main
