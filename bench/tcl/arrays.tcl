# Arrays: N elements set, then read back.
proc main {} {
    set n 1000000
    for {set i 1} {$i <= $n} {incr i} {
        set a($i) [expr {$i * 2}]
    }
    set total 0
    for {set i 1} {$i <= $n} {incr i} {
        incr total $a($i)
    }
    puts $total
}
main
