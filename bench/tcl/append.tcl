# String building by appending a short text N times.
proc main {} {
    set n 8000000
    set s ""
    for {set i 0} {$i < $n} {incr i} {
        append s "ab"
    }
    puts [string length $s]
}
main
