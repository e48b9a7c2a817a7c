# Walking every line of a big text, several times over.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set m [expr {200000 * $::S}]
    set passes 10
    set t ""
    for {set i 1} {$i <= $m} {incr i} {
        append t "line $i\n"
    }
    set total 0
    for {set p 0} {$p < $passes} {incr p} {
        foreach line [split $t "\n"] {
            incr total [string length $line]
        }
    }
    puts $total
}
main
