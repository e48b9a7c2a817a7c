# Counting loop with arithmetic: the sum of 1..N.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set n [expr {10000000 * $::S}]
    set total 0
    for {set i 1} {$i <= $n} {incr i} {
        incr total $i
    }
    puts $total
}
main
