# Token reads deep in a big text: the second token of every line of a
# script-like text of 10,000 lines, read in order through the whole text.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set n [expr {10000 * $::S}]
    set t ""
    for {set i 1} {$i <= $n} {incr i} { append t "put $i into x\n" }
    set tokens [regexp -all -inline {\S+} $t]
    set total 0
    for {set k 1} {$k <= $n} {incr k} { incr total [lindex $tokens [expr {4 * $k - 3}]] }
    puts $total
}
main
