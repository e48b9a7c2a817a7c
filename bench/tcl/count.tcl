# Counting loop with arithmetic: the sum of 1..N.
proc main {} {
    set n 10000000
    set total 0
    for {set i 1} {$i <= $n} {incr i} {
        incr total $i
    }
    puts $total
}
main
