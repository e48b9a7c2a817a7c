# Offset: the position of a substring near the end of a long text, N times.
proc main {} {
    set n 60000
    set t "[string repeat abcdefghij 2000]needleabc"
    set total 0
    for {set i 0} {$i < $n} {incr i} {
        incr total [expr {[string first needle $t] + 1}]
    }
    puts $total
}
main
