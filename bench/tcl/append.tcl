# String building by appending a short text N times.
set S [expr {$argc > 0 ? [lindex $argv 0] : 1}]
proc main {} {
    set n [expr {8000000 * $::S}]
    set s ""
    for {set i 0} {$i < $n} {incr i} {
        append s "ab"
    }
    puts [string length $s]
}
main
