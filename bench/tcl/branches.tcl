# Branching: i mod 10, an if / else if / else chain and a switch with
# fall-through in each pass.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set n [expr {2000000 * $::S}]
    set total 0
    for {set i 1} {$i <= $n} {incr i} {
        set r [expr {$i % 10}]
        if {$r < 3} {
            incr total 1
        } elseif {$r < 6} {
            incr total 2
        } else {
            incr total 3
        }
        switch -- $r {
            0 - 1 { incr total 10 }
            7 { incr total 20; incr total 30 }
            default { incr total 30 }
        }
    }
    puts $total
}
main
