# Nested chunks deep in a big text: item 3 of every line of a text of
# 300,000 lines, read in order.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set n [expr {300000 * $::S}]
    set t ""
    for {set i 1} {$i <= $n} {incr i} {
        append t "row $i,[expr {$i * 2}],[expr {$i % 97}],end\n"
    }
    set lines [split $t "\n"]
    set total 0
    for {set k 0} {$k < $n} {incr k} {
        incr total [lindex [split [lindex $lines $k] ","] 2]
    }
    puts $total
}
main
