# Conditions: an if/else chain chosen by i mod 7.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set n [expr {4000000 * $::S}]
    set total 0
    for {set i 1} {$i <= $n} {incr i} {
        set r [expr {$i % 7}]
        if {$r == 0} {
            incr total 1
        } elseif {$r == 1} {
            incr total 2
        } elseif {$r == 2} {
            incr total 3
        } elseif {$r == 3} {
            incr total 4
        } elseif {$r == 4} {
            incr total 5
        } elseif {$r == 5} {
            incr total 6
        } else {
            incr total 7
        }
    }
    puts $total
}
main
