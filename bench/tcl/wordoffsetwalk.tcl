# Successive wordOffset and itemOffset matches: every word, then every
# item, holding "needle" of a text of 200,000 words (items), each search
# skipping the chunks up to the previous match.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc walk {chunks foundName} {
    upvar $foundName found
    set count [llength $chunks]
    set skip 0
    while {1} {
        set p 0
        for {set k $skip} {$k < $count} {incr k} {
            if {[string first needle [lindex $chunks $k]] >= 0} {
                set p [expr {$k - $skip + 1}]
                break
            }
        }
        if {$p == 0} { return $skip }
        incr skip $p
        incr found
    }
}
proc main {} {
    set n [expr {200000 * $::S}]
    set t ""
    for {set i 1} {$i <= $n} {incr i} {
        if {$i % 10 == 0} { append t "needle$i, " } else { append t "word$i, " }
    }
    set found 0
    set words [walk [regexp -all -inline {\S+} $t] found]
    set items [walk [split $t ","] found]
    puts "$found $words $items"
}
main
