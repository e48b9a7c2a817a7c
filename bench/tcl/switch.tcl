# Switch: a switch on i mod 10 with constant cases and fall-through.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set n [expr {2000000 * $::S}]
    set total 0
    for {set i 1} {$i <= $n} {incr i} {
        set r [expr {$i % 10}]
        switch -- $r {
            0 { incr total 1 }
            1 - 2 { incr total 2 }
            3 { incr total 3; incr total 4 }
            4 { incr total 4 }
            5 { incr total 5 }
            default { incr total 6 }
        }
    }
    puts $total
}
main
