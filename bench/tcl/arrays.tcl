# Arrays: N elements set, then read back.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set n [expr {1000000 * $::S}]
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
