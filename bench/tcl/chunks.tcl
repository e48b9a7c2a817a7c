# Chunk access: the k-th word, item and line of texts of 100 chunks each.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set n [expr {70000 * $::S}]
    set w {}; set it {}; set l {}
    for {set k 1} {$k <= 100} {incr k} {
        lappend w "w$k"; lappend it "i$k"; lappend l "l$k"
    }
    set words [join $w " "]
    set items [join $it ","]
    set lines [join $l "\n"]
    set total 0
    for {set i 1} {$i <= $n} {incr i} {
        set k [expr {$i % 100}]
        incr total [string length [lindex [split $words " "] $k]]
        incr total [string length [lindex [split $items ","] $k]]
        incr total [string length [lindex [split $lines "\n"] $k]]
    }
    puts $total
}
main
