# Offset: the position of a substring near the end of a long text, N times.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set n [expr {60000 * $::S}]
    set t "[string repeat abcdefghij 2000]needleabc"
    set total 0
    for {set i 0} {$i < $n} {incr i} {
        incr total [expr {[string first needle $t] + 1}]
    }
    puts $total
}
main
